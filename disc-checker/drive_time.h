// How long the player's CD-ROM drive takes to read files: the one model of time the checker
// uses, kept small so that it can be held against the simulated drive (tools/cd-drive), whose
// published figures it shares.
#ifndef KX_DISC_CHECKER_DRIVE_TIME_H
#define KX_DISC_CHECKER_DRIVE_TIME_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "disc_order.h"
#include "drive_figures.h"

namespace kx::check {

// 1x reads 150 KB a second.
constexpr double kBytesPerDriveSpeed = cd::kBytesPerSecondAt1x;

// A move of the head to data that does not follow the last read: the average access of
// drives of that speed (150 ms at 4x).
constexpr double AccessSeconds(int driveSpeed) { return cd::TypicalAccessSeconds(driveSpeed); }

// Seconds to read `bytes` with `accesses` moves of the head at `driveSpeed` (in multiples of
// 1x). No spin-up: before the dialog, AutoPlay's read of autorun.inf has spun the drive up.
constexpr double DriveSeconds(std::uint64_t bytes, int accesses, int driveSpeed) {
  return double(bytes) / (driveSpeed * kBytesPerDriveSpeed) + accesses * AccessSeconds(driveSpeed);
}

// The accesses the launcher's reads cost before its dialog shows, `picture` being its disc
// path (backslashes). AutoPlay reads autorun.inf before it starts the launcher; the launcher
// reads Autorun.exe, autorun.inf again (still in the drive's buffer), then the picture. The
// mastering lays the files of the reading order (kDiscOrder) first, one after the other, so
// Autorun.exe follows autorun.inf, and a picture listed right after Autorun.exe follows it;
// any other picture lies elsewhere: one access (at most; the drive reads through a small gap).
inline int AccessesBeforeDialog(std::string_view picture) {
  std::string path(picture);
  std::replace(path.begin(), path.end(), '\\', '/');
  const auto launcher = std::find(std::begin(kDiscOrder), std::end(kDiscOrder),
                                  std::string_view("Autorun.exe"));
  const bool follows = launcher != std::end(kDiscOrder) && launcher + 1 != std::end(kDiscOrder) &&
                       launcher[1] == path;
  return follows ? 0 : 1;
}

// What the splitter reads of a clip before its first picture: the clip's start, its end and
// data ahead of the clock, measured at 1.3 to 2.5 MB from the simulated drive.
constexpr std::uint64_t kReadBeforeFirstPicture = 2 * 1024 * 1024;

// The least the title's first picture of a clip takes from the drive: the spin-up, the Xtra
// (`xtraBytes`, 0 when it is not on the disc) and the clip's start read, and two accesses (the
// clip's start and its end). A lower bound: the splitter's further accesses and re-reads vary,
// and measurements ran 1.2 to 2.9 times over it.
constexpr double FirstPictureSeconds(std::uint64_t xtraBytes, std::uint64_t clipBytes,
                                     int driveSpeed) {
  return cd::kTypicalSpinUpSeconds +
         DriveSeconds(xtraBytes + std::min(clipBytes, kReadBeforeFirstPicture), 2, driveSpeed);
}

}  // namespace kx::check

#endif
