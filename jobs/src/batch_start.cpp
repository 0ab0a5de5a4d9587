#include "jobs/batch_start.h"

namespace zuvola {

// Not built yet.
int OnStartCompressionClick(BOOL* handled) { return 0; }
int OnStartCompressionClickAdapter(BOOL* handled) { return OnStartCompressionClick(handled); }

int OnChooseOutputFolderClick(BOOL* handled) { return 0; }
int OnChooseOutputFolderClickAdapter(BOOL* handled) { return OnChooseOutputFolderClick(handled); }

}  // namespace zuvola
