// Shortening a one-line text to its width: "…" at the end, a file name's extension kept.
#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>

#include "text_elide.h"

namespace zuvola::kit {
namespace {

class KitTextElide : public ::testing::Test {
 protected:
  // A QGuiApplication is created once for the suite because QFont and QFontMetrics need one. argc
  // and argv are static because the application keeps referring to them. The instance check avoids
  // creating a second application if one already exists.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "kit_logic_tests";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
  }
  QFontMetrics metrics{QFont(QStringLiteral("WenQuanYi Micro Hei"), 12)};
};

TEST_F(KitTextElide, ALongTextEndsInAnEllipsisAndAFileNameKeepsItsExtension) {
  const QString ellipsis = QStringLiteral("…");
  const QString longName = QStringLiteral("二零二六年全家福旅行视频合集第一部分高清原始素材");
  // Half the long name's width forces every case to be shortened, including those with an
  // extension to keep.
  const int width = metrics.horizontalAdvance(longName) / 2;
  struct Case {
    const char* name;
    QString text;
    QString expectedEnd;
  } cases[] = {
      {"no extension: the end is cut", longName, ellipsis},
      {"a video file keeps .mp4", longName + QStringLiteral(".mp4"), ellipsis + QStringLiteral(".mp4")},
      {"a number is no extension", longName + QStringLiteral(" 1.5"), ellipsis},
      {"a Chinese end after a dot is no extension", longName + QStringLiteral(".视频"), ellipsis},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString shown = ElideToWidth(c.text, metrics, width);
    EXPECT_TRUE(shown.endsWith(c.expectedEnd)) << shown.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shown), width);
    // The part before the ellipsis must be a prefix of the original text, so characters are only
    // ever dropped from the cut point onwards.
    EXPECT_TRUE(c.text.startsWith(shown.left(shown.indexOf(ellipsis)))) << shown.toStdString();
  }
}

TEST_F(KitTextElide, AFittingTextStaysWholeAndANarrowPlaceCutsTheExtensionToo) {
  const QString name = QStringLiteral("视频.mp4");
  // A width exactly equal to the text's advance counts as fitting, so nothing is cut.
  EXPECT_EQ(ElideToWidth(name, metrics, metrics.horizontalAdvance(name)), name);
  // Too narrow for the extension and one character: the whole text's end is cut instead.
  const QString narrow = ElideToWidth(name, metrics, metrics.horizontalAdvance(QStringLiteral(".mp4")));
  EXPECT_TRUE(narrow.endsWith(QStringLiteral("…"))) << narrow.toStdString();
  EXPECT_FALSE(narrow.endsWith(QStringLiteral(".mp4")));
}

}  // namespace
}  // namespace zuvola::kit
