// The picture generator, run by the build:
//   zuvola_picturegen <resource folder> <welcome picture file> <welcome picture source> [font file]
// It draws the pictures that ship in the resource folder ("资源文件" of the program folder), and the welcome
// picture, which the program carries inside itself, as a PNG file and as a C++ source holding its bytes. The font
// is optional: without it the pictures are drawn without their lettering.
#include <atomic>
#include <cstdio>
#include <future>
#include <string>
#include <string_view>

#include "picture_files.h"
#include "pictures.h"

int main(int argc, char** argv) {
  using namespace zuvola::pictures;
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: %s <resource folder> <welcome picture file> <welcome picture source> [font file]\n",
                 argv[0]);
    return 2;
  }
  const std::string resourceFolder = argv[1];
  const std::string welcomeFile = argv[2];
  const std::string welcomeSource = argv[3];
  const Lettering lettering(argc == 5 ? argv[4] : "");

  // A file that cannot be written fails the run, so that the build stops rather than ship a partial set.
  std::atomic<bool> failed = false;
  const auto write = [&failed](const std::string& path, std::string_view bytes) {
    if (failed || WriteFileIfChanged(path, bytes)) return;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    failed = true;
  };
  const PictureSink writeResource = [&](const std::string& relativePath, const Canvas& picture) {
    if (!failed) write(resourceFolder + "/" + relativePath, EncodePng(picture));
  };
  // The large welcome picture is drawn alongside the small ones.
  std::future<std::string> welcome =
      std::async(std::launch::async, [&lettering] { return EncodePng(DrawWelcomePicture(lettering)); });
  DrawWindowButtonStrips(writeResource);
  DrawNavigationIcons(writeResource);
  DrawLogoFrames(writeResource);

  const std::string welcomePng = welcome.get();
  write(welcomeFile, welcomePng);
  write(welcomeSource, EmbeddedPictureSource(welcomePng));
  return failed ? 1 : 0;
}
