#include "drive_time.h"

#include <gtest/gtest.h>

#include <string>

namespace kx::check {
namespace {

// Bytes at N x 153 600 a second, plus the access of that speed's drives for each move of the
// head: the figures the simulated drive serves by default.
TEST(DriveTime, BytesAtTheRateAndAccessesOfTheSpeed) {
  const struct { std::uint64_t bytes; int accesses, speed; double seconds; } cases[] = {
      {614400, 0, 4, 1.0},
      {0, 1, 4, 0.150},
      {0, 2, 1, 0.800},
      {153600, 1, 1, 1.400},
      {307200, 1, 2, 1.300},
      {960732, 0, 4, 1.56369140625},  // a 24-bit 640 x 480 picture, Autorun.exe, autorun.inf
      {960732, 0, 2, 3.1273828125},
      {1228800, 1, 8, 1.100},
      {0, 1, 52, 0.080}};
  for (const auto& c : cases)
    EXPECT_NEAR(DriveSeconds(c.bytes, c.accesses, c.speed), c.seconds, 1e-9)
        << c.bytes << " bytes, " << c.accesses << " accesses at " << c.speed << "x";
}

// The mastering lays autorun.inf, Autorun.exe and Autorun.bmp first, one after the other: only
// a picture of another name (or in another letter case, which the mastering's list misses)
// makes the head move.
TEST(DriveTime, APictureElsewhereCostsAnAccess) {
  const struct { const char* picture; int accesses; } cases[] = {
      {"Autorun.bmp", 0},
      {"autorun.bmp", 1},
      {"AUTORUN.BMP", 1},
      {"Images\\Autorun.bmp", 1},
      {"Fond.bmp", 1}};
  for (const auto& c : cases) EXPECT_EQ(AccessesBeforeDialog(c.picture), c.accesses) << c.picture;
}

// The bound held against the first pictures measured from the simulated drive (docs/cd-drive.md:
// the title's player with a 67 086-byte KXVideo.x32, each clip from its start): never above
// the measurement, and the measurements no more than three times over it.
TEST(DriveTime, FirstPictureIsALowerBoundOfTheMeasured) {
  constexpr std::uint64_t kXtra = 67086;
  const struct { const char* clip; std::uint64_t bytes; int speed; double bound, measured; } cases[] = {
      {"Jardins.mpg", 538624, 1, 6.243, 10.9},
      {"Jardins.mpg", 538624, 2, 4.072, 7.8},
      {"Jardins.mpg", 538624, 4, 2.786, 3.6},
      {"bars-100k.mpg", 833536, 1, 8.163, 19.0},
      {"bars-100k.mpg", 833536, 2, 5.032, 14.1},
      {"bars-100k.mpg", 833536, 4, 3.266, 6.8},
      {"bars-400k.mpg", 3272704, 1, 16.390, 22.2},  // only its first 2 MB count
      {"bars-400k.mpg", 3272704, 2, 9.145, 13.1},
      {"bars-400k.mpg", 3272704, 4, 5.323, 7.1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.clip) + " at " + std::to_string(c.speed) + "x");
    const double bound = FirstPictureSeconds(kXtra, c.bytes, c.speed);
    EXPECT_NEAR(bound, c.bound, 0.001);
    EXPECT_LE(bound, c.measured);
    EXPECT_GE(3 * bound, c.measured);
  }
  // Without the Xtra on the disc: the spin-up, the clip's bytes, two accesses.
  EXPECT_NEAR(FirstPictureSeconds(0, 307200, 2), 1.5 + 1.0 + 0.6, 1e-9);
}

}  // namespace
}  // namespace kx::check
