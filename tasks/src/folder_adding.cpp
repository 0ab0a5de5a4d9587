#include "tasks/folder_adding.h"

namespace zuvola {

// Not built yet.
int AddFolderToCurrentPage(BOOL* handled) { return 0; }
int AddFolderToCurrentPageAdapter(BOOL* handled) { return AddFolderToCurrentPage(handled); }

}  // namespace zuvola
