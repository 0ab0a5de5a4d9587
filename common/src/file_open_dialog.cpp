#include "common/shell_globals.h"

#include "common/wide_text.h"

namespace zuvola {

void FileOpenDialogControl::SetFilter(std::string filter) {
  std::lock_guard lock(mutex_);
  filter_ = std::move(filter);
}

std::string FileOpenDialogControl::Filter() const {
  std::lock_guard lock(mutex_);
  return filter_;
}

void FileOpenDialogControl::SetFileName(std::string fileName) {
  std::lock_guard lock(mutex_);
  fileName_ = std::move(fileName);
}

std::string FileOpenDialogControl::FileName() const {
  std::lock_guard lock(mutex_);
  return fileName_;
}

bool FileOpenDialogControl::Open() {
  std::u16string filter = AnsiToWide(Filter());
  std::u16string initialName = AnsiToWide(FileName());
  // The form has no window of its own to own the dialog, so it opens without an owner.
  std::string chosen = WideToAnsi(XC_OpenFileDialog(nullptr, filter.c_str(), initialName.c_str()));
  if (chosen.empty()) return false;
  SetFileName(std::move(chosen));
  return true;
}

}  // namespace zuvola
