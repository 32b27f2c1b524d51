// The smaller picture the checker suggests, made with the command it gives (ImageMagick):
// the launcher's loader takes the file as the checker predicts it (8 bits, its compression,
// every row drawn), about the size predicted, and as near the original as predicted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "bmp_header.h"
#include "disc_check.h"

namespace kx::check {
namespace {

std::string Work() { return std::string(KX_TEST_WORK_DIR) + "/pictures"; }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a command prints, standard error included.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

class OneFolder : public DiscFolder {
 public:
  explicit OneFolder(std::string picture) : picture_(std::move(picture)) {}
  std::vector<std::string> Files() const override { return {"autorun.inf", "Autorun.bmp"}; }
  std::optional<std::string> Read(const std::string& path) const override {
    if (path == "Autorun.bmp") return picture_;
    return std::string("[vernambrique]\r\nprogram=T.exe\r\nregkey=Software\\T\r\n");
  }

 private:
  std::string picture_;
};

TEST(PictureCost, TheSuggestedCommandMakesWhatThePredictionSays) {
  ASSERT_EQ(std::system(("mkdir -p '" + Work() + "'").c_str()), 0);
  const struct {
    const char* name;
    const char* make;  // ImageMagick's picture, written as Autorun.bmp
    const char* compression;
  } cases[] = {
      // A title screen: smooth gradients and flat shapes, 24-bit as authors save it.
      {"gradient", "-size 640x480 gradient:navy-gold -fill white -draw 'rectangle 40,40 600,120' "
                   "-fill maroon -draw 'circle 320,300 320,420' BMP3:", "RLE8"},
      // ImageMagick's default for a PNG with an alpha channel: 32 bits a pixel.
      {"gradient, 32-bit", "-size 800x600 gradient:white-teal -alpha set BMP:", "RLE8"},
      // Fine noise: RLE8 finds no runs, the plain 8-bit picture is the smaller.
      {"plasma", "-seed 3 -size 320x240 plasma:fractal BMP3:", "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = Work() + "/" + std::string(c.name).substr(0, 5) +
                               std::to_string(std::string(c.name).size());
    ASSERT_EQ(std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "' && cd '" + folder +
                           "' && convert " + c.make + "Autorun.bmp").c_str()), 0);
    const std::string original = ReadAll(folder + "/Autorun.bmp");
    const DiscReport r = CheckDisc(OneFolder(original));
    ASSERT_TRUE(r.picture);
    ASSERT_TRUE(r.picture->smaller) << r.picture->format.bitsPerPixel;
    const PictureSuggestion& s = *r.picture->smaller;
    EXPECT_EQ(s.format.compression, c.compression);
    ASSERT_EQ(std::system(("cd '" + folder + "' && " + s.command).c_str()), 0) << s.command;
    const std::string madeName = s.command.substr(s.command.rfind(":'") + 2);
    const std::string made = ReadAll(folder + "/" + madeName.substr(0, madeName.size() - 1));
    const BmpInfo info = ReadBmpHeader(made);
    ASSERT_TRUE(info.loadable) << info.problem;
    EXPECT_EQ(info.windowsMayRefuse, "");
    EXPECT_EQ(info.bitCount, 8);
    EXPECT_STREQ(CompressionName(info.compression), c.compression);
    EXPECT_EQ(info.rowsNotDrawn, 0);
    EXPECT_EQ(info.width, s.format.width);
    EXPECT_EQ(info.height, s.format.height);
    // ImageMagick's palette is not the checker's: the size and the difference agree roughly.
    EXPECT_NEAR(double(made.size()), double(s.format.bytes), 0.35 * double(s.format.bytes));
    const std::string psnr = Output("compare -metric PSNR '" + folder + "/Autorun.bmp' '" +
                                    folder + "/" + madeName.substr(0, madeName.size() - 1) +
                                    "' null:");
    const double theirs = std::atof(psnr.c_str());
    std::printf("picture-table: %s | %d x %d %d-bit %zu bytes, %.2f s | %s %llu bytes predicted, "
                "%zu made, %.2f s | PSNR %.1f dB predicted, %.1f dB made\n",
                c.name, r.picture->format.width, r.picture->format.height,
                r.picture->format.bitsPerPixel, original.size(), r.picture->format.dialogSeconds,
                c.compression, static_cast<unsigned long long>(s.format.bytes), made.size(),
                s.format.dialogSeconds, s.psnr, theirs);
    if (s.nearlySame) EXPECT_GE(theirs, 30.0) << psnr;
  }
}

}  // namespace
}  // namespace kx::check
