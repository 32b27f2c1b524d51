// How long the player's CD-ROM drive takes to read files: the one model of time the checker
// uses, kept small so that it can be held against a measured drive.
#ifndef KX_DISC_CHECKER_DRIVE_TIME_H
#define KX_DISC_CHECKER_DRIVE_TIME_H

#include <cstdint>

namespace kx::check {

// 1x reads 150 KB a second.
constexpr double kBytesPerDriveSpeed = 150.0 * 1024;
// A drive's access to a file (seek and spin-up to the data), a typical 4x drive's figure.
constexpr double kAccessSeconds = 0.1;

// Seconds to read `bytes` spread over `files` files at `driveSpeed` (in multiples of 1x).
constexpr double DriveSeconds(std::uint64_t bytes, int files, int driveSpeed) {
  return double(bytes) / (driveSpeed * kBytesPerDriveSpeed) + files * kAccessSeconds;
}

}  // namespace kx::check

#endif
