// The pictures drawn at build time: present in the program folder at the sizes the windows cut and show them,
// each window button's three looks distinct, the splash loop without a seam, the embedded welcome picture equal
// to the drawn one, and the generator repeatable and independent of the font.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"
#include "resources/welcome_picture.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;

  const unsigned char* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

Picture Decode(const unsigned char* bytes, std::size_t size) {
  Picture picture;
  int channels = 0;
  unsigned char* pixels =
      stbi_load_from_memory(bytes, static_cast<int>(size), &picture.width, &picture.height, &channels, 4);
  if (pixels) {
    picture.rgba.assign(pixels, pixels + static_cast<std::size_t>(picture.width) * picture.height * 4);
    stbi_image_free(pixels);
  }
  return picture;
}

Picture Load(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return {};
  return Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string ResourceFolder() {
  const char* dist = std::getenv("ZUVOLA_DIST_DIR");
  return std::string(dist && *dist ? dist : ZUVOLA_DIST_DIR) + "/资源文件";
}

std::string LogoFrame(const std::string& folder, int n) {
  return folder + "/logo/logo (" + std::to_string(n) + ").png";
}

// Mean absolute difference of two equally sized pictures over all channels, alpha included.
double MeanDifference(const Picture& a, const Picture& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int{a.rgba[i]} - int{b.rgba[i]});
  return sum / static_cast<double>(a.rgba.size());
}

TEST(ShippedPictures, EveryPictureIsThereAtItsSize) {
  const std::string folder = ResourceFolder();
  struct Expected {
    std::string path;
    int width, height;
  };
  std::vector<Expected> expected{
      // A strip is as wide as its last cut's right edge.
      {"systembutton/imagelist.systembutton.menu.png", 58 + 28, 26},
      {"systembutton/imagelist.systembutton.min.png", 52 + 25, 26},
      {"systembutton/imagelist.systembutton.max.png", 64 + 31, 26},
      {"systembutton/imagelist.systembutton.close.png", 68 + 31, 26},
      {"movie.png", 48, 48},
      {"image.png", 48, 48},
      {"PDF.png", 48, 48},
      {"WORD.png", 48, 48},
      {"PPT.png", 48, 48},
      {"about.png", 48, 48},
  };
  for (int n = 1; n <= 130; ++n) expected.push_back({LogoFrame(folder, n).substr(folder.size() + 1), 240, 240});
  for (const Expected& e : expected) {
    const Picture picture = Load(folder + "/" + e.path);
    EXPECT_EQ(picture.width, e.width) << e.path;
    EXPECT_EQ(picture.height, e.height) << e.path;
  }
  EXPECT_FALSE(platform::PathExists(LogoFrame(folder, 131)));
}

TEST(ShippedPictures, WindowButtonLooksDifferAndShowTheirGlyph) {
  struct Strip {
    const char* file;
    int cutX[3];
    int width;
  };
  const Strip strips[] = {
      {"imagelist.systembutton.menu.png", {0, 29, 58}, 28},
      {"imagelist.systembutton.min.png", {0, 26, 52}, 25},
      {"imagelist.systembutton.max.png", {0, 32, 64}, 31},
      {"imagelist.systembutton.close.png", {0, 34, 68}, 31},
  };
  for (const Strip& strip : strips) {
    const Picture picture = Load(ResourceFolder() + "/systembutton/" + strip.file);
    ASSERT_EQ(picture.height, 26) << strip.file;
    const auto cut = [&](int look) {
      std::vector<unsigned char> pixels;
      for (int y = 0; y < 26; ++y)
        for (int x = 0; x < strip.width; ++x) {
          const unsigned char* p = picture.At(strip.cutX[look] + x, y);
          pixels.insert(pixels.end(), p, p + 4);
        }
      return pixels;
    };
    const std::vector<unsigned char> looks[] = {cut(0), cut(1), cut(2)};
    EXPECT_NE(looks[0], looks[1]) << strip.file << ": normal and mouse over";
    EXPECT_NE(looks[1], looks[2]) << strip.file << ": mouse over and pressed";
    EXPECT_NE(looks[0], looks[2]) << strip.file << ": normal and pressed";
    // The normal look has no background of its own but must show its glyph.
    int opaque = 0, clear = 0;
    for (std::size_t i = 3; i < looks[0].size(); i += 4) {
      if (looks[0][i] > 200) ++opaque;
      if (looks[0][i] == 0) ++clear;
    }
    EXPECT_GT(opaque, 10) << strip.file;
    EXPECT_GT(clear, static_cast<int>(looks[0].size() / 8)) << strip.file;
  }
}

TEST(ShippedPictures, LogoLoopMovesSmoothlyWithoutSeam) {
  const std::string folder = ResourceFolder();
  std::vector<Picture> frames;
  for (int n = 1; n <= 130; ++n) {
    frames.push_back(Load(LogoFrame(folder, n)));
    ASSERT_EQ(frames.back().rgba.size(), 240u * 240 * 4) << n;
  }
  // step[i] is the change from frame i+1 to the next one shown; the last is the loop's step from 130 back to 1.
  std::vector<double> step;
  for (std::size_t i = 0; i < frames.size(); ++i) step.push_back(MeanDifference(frames[i], frames[(i + 1) % 130]));
  // Smooth motion changes its speed gradually, so no step may stand out from both of its neighbours; a seam or a
  // frame out of place makes one step (or two) much larger than the ones around it.
  for (std::size_t i = 0; i < step.size(); ++i) {
    const int from = static_cast<int>(i) + 1;
    const int to = from % 130 + 1;
    EXPECT_GT(step[i], 0) << "frames " << from << " and " << to << " are equal";
    const double neighbours = std::min(step[(i + 129) % 130], step[(i + 1) % 130]);
    EXPECT_LE(step[i], neighbours * 1.5) << "the step from frame " << from << " to " << to << " jumps";
  }
}

TEST(ShippedPictures, EmbeddedWelcomePictureIsTheDrawnOne) {
  const std::span<const unsigned char> embedded = zuvola::WelcomePicturePng();
  std::string drawn;
  ASSERT_TRUE(platform::ReadWholeFile(ZUVOLA_WELCOME_PICTURE_PNG, drawn));
  EXPECT_EQ(std::string(embedded.begin(), embedded.end()), drawn);
  const Picture picture = Decode(embedded.data(), embedded.size());
  EXPECT_EQ(picture.width, 1754);
  EXPECT_EQ(picture.height, 1083);
  // It fills a window, so it has no transparent corners.
  EXPECT_EQ(picture.At(0, 0)[3], 255);
  EXPECT_EQ(picture.At(1753, 1082)[3], 255);
}

class PictureGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("zuvola_pictures_" + std::to_string(platform::OwnProcessId()));
    std::filesystem::remove_all(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Runs the generator into its own folder and returns its exit code.
  int Generate(const std::string& name, const std::string& font) {
    const std::string out = (root_ / name).string();
    std::vector<std::string> arguments{ZUVOLA_PICTUREGEN, out + "/资源文件", out + "/welcome.png",
                                       out + "/welcome.cpp"};
    if (!font.empty()) arguments.push_back(font);
    const platform::StartedProcess started = platform::StartProcess({ZUVOLA_PICTUREGEN, arguments, {}, false});
    if (started.processId == 0) return -1;
    return platform::WaitForExit(started.processId);
  }

  std::string Read(const std::string& name, const std::filesystem::path& relative) {
    std::string bytes;
    platform::ReadWholeFile((root_ / name / relative).string(), bytes);
    return bytes;
  }

  std::filesystem::path root_;
};

TEST_F(PictureGenerator, SameBytesEveryRunAndLetteringIsOptional) {
  const std::string font = ZUVOLA_PICTURE_FONT;
  ASSERT_EQ(Generate("first", font), 0);
  ASSERT_EQ(Generate("second", font), 0);
  ASSERT_EQ(Generate("no-font", ""), 0);

  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_ / "first")) {
    if (!entry.is_regular_file()) continue;
    const std::filesystem::path relative = std::filesystem::relative(entry.path(), root_ / "first");
    EXPECT_EQ(Read("first", relative), Read("second", relative)) << relative;
    ++files;
  }
  EXPECT_EQ(files, 4 + 6 + 130 + 2);

  // Without the font only the welcome picture's lettering is missing; every other picture is the same.
  EXPECT_EQ(Read("first", "资源文件/movie.png"), Read("no-font", "资源文件/movie.png"));
  const std::string withFont = Read("first", "welcome.png");
  const std::string withoutFont = Read("no-font", "welcome.png");
  const Picture plain = Decode(reinterpret_cast<const unsigned char*>(withoutFont.data()), withoutFont.size());
  EXPECT_EQ(plain.width, 1754);
  EXPECT_EQ(plain.height, 1083);
  if (!font.empty()) {
    EXPECT_NE(withFont, withoutFont) << "the lettering was not drawn";
  }
}

TEST_F(PictureGenerator, UnwritableFolderFails) {
  std::filesystem::create_directories(root_);
  platform::WriteWholeFile((root_ / "blocker").string(), "a file where a folder must go");
  const std::string blocked = (root_ / "blocker").string();
  std::vector<std::string> arguments{ZUVOLA_PICTUREGEN, blocked + "/资源文件", blocked + "/w.png",
                                     blocked + "/w.cpp"};
  const platform::StartedProcess started = platform::StartProcess({ZUVOLA_PICTUREGEN, arguments, {}, false});
  ASSERT_NE(started.processId, 0);
  EXPECT_NE(platform::WaitForExit(started.processId), 0);
}

}  // namespace
