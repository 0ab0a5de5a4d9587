#include "tasks/file_adding.h"

#include "tasks/adding_steps.h"

namespace zuvola {

void AddVideoFromDialog() { AddFromDialog(VideoFamily()); }
void AddImageFromDialog() { AddFromDialog(ImageFamily()); }
void AddPdfFromDialog() { AddFromDialog(PdfFamily()); }

int OnAddFilesButtonClick(BOOL* handled) { return AddFilesToCurrentPage(handled); }
int OnAddFilesButtonClickAdapter(BOOL* handled) { return OnAddFilesButtonClick(handled); }

int AddFilesToCurrentPage(BOOL*) {
  // The current page decides, not the button: every add button adds to the list of the page chosen last.
  AddToCurrentPage([](const auto& family) { AddFromDialog(family); });
  return 0;
}
int AddFilesToCurrentPageAdapter(BOOL* handled) { return AddFilesToCurrentPage(handled); }

}  // namespace zuvola
