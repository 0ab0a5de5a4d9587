#include "tasks/folder_adding.h"

#include <algorithm>
#include <optional>

#include "common/message_pump.h"
#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "platform/files.h"
#include "tasks/adding_steps.h"

namespace zuvola {
namespace {

constexpr int kSameFolderCheck = 31;
constexpr int kOutputFolderEdit = 33;

// The folder browser, with files shown beside the folders; "" when the user cancels.
std::string ChooseFolder() {
  return WideToAnsi(XC_BrowseForFolder(MainWindow, AnsiToWide("请设置文件路径").c_str(), TRUE));
}

// The output folder rule over the two controls as they are now. The user may change them while a folder is
// listed, so their values are read anew for every file; the controls themselves are looked up once per add.
class OutputFolderControls {
 public:
  OutputFolderControls()
      : sameFolderCheck_(MainWindowElement(kSameFolderCheck)),
        outputFolderEdit_(MainWindowElement(kOutputFolderEdit)) {}

  std::string OutputFolderFor(const std::string& path) const {
    bool sameFolder = XBtn_IsCheck(sameFolderCheck_) == 1;
    std::string editText;
    int length = sameFolder ? 0 : XRichEdit_GetTextLength(outputFolderEdit_);
    if (length > 0) {
      std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
      XRichEdit_GetText(outputFolderEdit_, buffer.data(), length + 1);
      editText = WideToAnsi(buffer.c_str());
    }
    return zuvola::OutputFolderFor(path, sameFolder, editText);
  }

 private:
  HELE sameFolderCheck_;
  HELE outputFolderEdit_;
};

template <typename Item>
void AddFromFolder(const ListFamily<Item>& family) {
  std::optional<MediaProbe> probe;
  if (MeasurementNeedsProbe(family.folderMeasurement)) probe.emplace();
  std::string folder = ChooseFolder();
  if (folder.empty()) return;

  OutputFolderControls controls;
  std::vector<std::string> paths;
  std::vector<std::string> names;
  for (const char* pattern : family.folderPatterns) {
    ListFilesInFolder(folder, pattern, names, true);
    paths.insert(paths.end(), names.begin(), names.end());
  }
  // The folder's files are added in the order of their names (the bytes of their UTF-8 names), as a folder is listed
  // by name, not pattern by pattern. They share one folder, so their paths sort as their names do.
  std::sort(paths.begin(), paths.end());
  // Each item starts from its creation values; nothing carries over from the file before it. Measuring and appending
  // process no messages, and the list's lock makes each append whole, whatever ran while the folder was listed.
  for (const std::string& path : paths) {
    std::string outputPath = family.folderSetsOutputPath ? controls.OutputFolderFor(path) : std::string();
    AppendNewItem(family, path, family.folderMeasurement, probe ? &*probe : nullptr, outputPath);
  }
  if (!paths.empty() || !family.folderRebuildsOnlyWhenFound) family.refresh();
}

}  // namespace

int ListFilesInFolder(const std::string& folder, const std::string& pattern, std::vector<std::string>& names,
                      bool withFolder) {
  names.clear();
  std::string dir = folder;
  if (dir.empty() || dir.back() != '/') dir += '/';
  for (const platform::FileEntry& entry : platform::ListFolder(dir, pattern)) {
    if (entry.IsDirectory()) continue;
    names.push_back(withFolder ? dir + entry.name : entry.name);
    ProcessPendingMessages();
  }
  return static_cast<int>(names.size());
}

void AddVideosFromFolder() { AddFromFolder(VideoFamily()); }
void AddImagesFromFolder() { AddFromFolder(ImageFamily()); }
void AddPdfsFromFolder() { AddFromFolder(PdfFamily()); }

int AddFolderToCurrentPage(BOOL*) {
  AddToCurrentPage([](const auto& family) { AddFromFolder(family); });
  return 0;
}
int AddFolderToCurrentPageAdapter(BOOL* handled) { return AddFolderToCurrentPage(handled); }

}  // namespace zuvola
