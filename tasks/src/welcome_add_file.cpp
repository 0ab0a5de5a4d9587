#include "tasks/welcome_add_file.h"

namespace zuvola {

// Not built yet.
int OnWelcomeAddFileClick(BOOL* handled) { return 0; }
int OnWelcomeAddFileClickAdapter(BOOL* handled) { return OnWelcomeAddFileClick(handled); }

}  // namespace zuvola
