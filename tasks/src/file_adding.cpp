#include "tasks/file_adding.h"

namespace zuvola {

// Not built yet.
int OnAddFilesButtonClick(BOOL* handled) { return 0; }
int OnAddFilesButtonClickAdapter(BOOL* handled) { return OnAddFilesButtonClick(handled); }

int AddFilesToCurrentPage(BOOL* handled) { return 0; }
int AddFilesToCurrentPageAdapter(BOOL* handled) { return AddFilesToCurrentPage(handled); }

}  // namespace zuvola
