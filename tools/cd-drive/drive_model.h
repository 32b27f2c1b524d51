// How long a CD-ROM drive takes to serve a read: the timing of the simulated drive, apart from
// the file system that serves the bytes, so that it is tested natively.
#ifndef KX_CD_DRIVE_MODEL_H
#define KX_CD_DRIVE_MODEL_H

#include <cstdint>
#include <optional>
#include <string_view>

#include "drive_figures.h"

namespace kx::cd {

struct DriveFigures {
  int speed = 4;                 // N in N x 150 KB/s, sustained
  double accessSeconds = 0.150;  // each read that does not follow the last one
  double spinUpSeconds = kTypicalSpinUpSeconds;  // the first read after a rest
  double restSeconds = 60.0;     // idle this long, the drive spins down
  std::uint64_t bufferBytes = 256 * 1024;  // the drive's read buffer
  double BytesPerSecond() const { return speed * kBytesPerSecondAt1x; }
};

// "4x", "4X" or "4": the speed, when it is one of 1 to 52.
std::optional<int> ParseSpeed(std::string_view text);

// Figures of a drive of that speed with its typical access time.
DriveFigures TypicalDrive(int speed);

// What one read cost, and when the drive can serve the next.
struct ReadCost {
  double start = 0;    // when the drive began it: the ask, or the end of the read before
  double end = 0;      // when its last byte is there
  bool spinUp = false;  // it woke the drive
  bool access = false;  // it moved the head: it did not follow the last read
  bool buffered = false;  // every byte of it was still in the drive's buffer
};

struct DriveCounts {
  std::uint64_t bytes = 0;      // served
  std::uint64_t discBytes = 0;  // of them, read off the disc (the rest came from the buffer)
  std::uint64_t reads = 0, accesses = 0, spinUps = 0, buffered = 0;
  double busySeconds = 0;  // the sum of every read's cost
};

// A drive serving reads one at a time, at byte offsets on the disc. Times are seconds on any
// clock that never goes back. A read follows the last one when it starts where that one ended;
// one that starts a little further on costs the time to read past the gap, or an access when
// that is shorter; any other read costs an access. The buffer keeps the last bytes read off
// the disc: a read among them costs nothing, one that begins among them and goes on is read on
// from where the buffer ends.
class DriveModel {
 public:
  explicit DriveModel(const DriveFigures& figures) : figures_(figures) {}

  ReadCost Serve(std::uint64_t offset, std::uint64_t bytes, double now);

  const DriveFigures& figures() const { return figures_; }
  const DriveCounts& counts() const { return counts_; }

 private:
  DriveFigures figures_;
  DriveCounts counts_;
  bool served_ = false;  // a read since the disc went in
  std::uint64_t bufferFrom_ = 0, next_ = 0;  // the buffer holds [bufferFrom_, next_)
  double idleFrom_ = 0;
};

}  // namespace kx::cd

#endif
