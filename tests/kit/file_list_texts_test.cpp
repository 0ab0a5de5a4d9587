// The file dialog's own texts: sizes as the task lists write them, and type names in Chinese.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "common/text_helpers.h"
#include "file_list_texts.h"

namespace zuvola::kit {
namespace {

TEST(KitFileListTexts, SizesReadAsTheTaskListsWriteThem) {
  EXPECT_EQ(FileSizeText(1536), QStringLiteral("1.5 KB"));
  EXPECT_EQ(FileSizeText(157286400), QStringLiteral("150 MB"));
  // Every unit's boundaries, the byte counts whose hundredths end in a half, and sizes from bytes to terabytes.
  std::vector<std::int64_t> sizes = {0, 1, 999, 1000, 1023, 1029, 1034, 1035};
  for (std::int64_t unit = 1024; unit <= (std::int64_t{1} << 40); unit *= 1024) {
    for (std::int64_t near = -3; near <= 3; ++near) sizes.push_back(unit + near);
    for (std::int64_t times : {2, 5, 1000, 1023}) sizes.push_back(unit * times - 1);
    sizes.push_back(unit + unit / 200);  // x.005 of the unit
  }
  std::mt19937_64 random(20261215);
  for (int i = 0; i < 20000; ++i) sizes.push_back(static_cast<std::int64_t>(random() >> (24 + i % 40)));
  for (std::int64_t bytes : sizes) {
    ASSERT_EQ(FileSizeText(bytes).toStdString(), FormatSizeText(static_cast<double>(bytes))) << bytes;
  }
}

TEST(KitFileListTexts, TypeNamesAreChinese) {
  struct Case {
    bool folder;
    QString suffix;
    QString systemName;
    QString expected;
  } cases[] = {
      {true, QString(), QStringLiteral("Folder"), QStringLiteral("文件夹")},
      {true, QStringLiteral("d"), QStringLiteral("文件夹"), QStringLiteral("文件夹")},
      {false, QStringLiteral("mp4"), QStringLiteral("MPEG-4 视频"), QStringLiteral("MPEG-4 视频")},
      {false, QStringLiteral("avif"), QStringLiteral("AVIF image"), QStringLiteral("AVIF 文件")},
      {false, QString(), QStringLiteral("application/octet-stream"), QStringLiteral("文件")},
      {false, QStringLiteral("bin"), QString(), QStringLiteral("BIN 文件")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileTypeText(c.folder, c.suffix, c.systemName), c.expected) << c.systemName.toStdString();
  }
}

}  // namespace
}  // namespace zuvola::kit
