/*
 * Works out when each read starts and ends from where the last one stopped, which bytes the buffer
 * holds and when the drive fell idle. A read is answered from the buffer if it can be; otherwise
 * spin-up, access or gap, and transfer add up to its cost. Each call leaves the state the next one
 * is charged by, so reads must be passed in serving order.
 */
#include "drive_model.h"

#include <algorithm>
#include <charconv>

namespace kx::cd {

std::optional<int> ParseSpeed(std::string_view text) {
  if (!text.empty() && (text.back() == 'x' || text.back() == 'X')) text.remove_suffix(1);
  int speed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), speed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (speed < kSlowestSpeed || speed > kFastestSpeed) return std::nullopt;
  return speed;
}

DriveFigures TypicalDrive(int speed) {
  DriveFigures figures;
  figures.speed = speed;
  figures.accessSeconds = TypicalAccessSeconds(speed);
  return figures;
}

ReadCost DriveModel::Serve(std::uint64_t offset, std::uint64_t bytes, double now) {
  const double rate = figures_.BytesPerSecond();
  ReadCost cost;
  counts_.bytes += bytes;
  counts_.reads += 1;
  if (served_ && offset >= bufferFrom_ && offset <= next_) {
    if (offset + bytes <= next_) {
      // Costs nothing even while the drive is busy, and leaves idleFrom_ alone, so it does not put
      // off the next spin-down.
      cost.start = cost.end = now;
      cost.buffered = true;
      counts_.buffered += 1;
      return cost;
    }
    bytes -= next_ - offset;  // the rest follows on from the buffer's end
    offset = next_;
  }
  cost.start = served_ ? std::max(now, idleFrom_) : now;
  cost.spinUp = !served_ || cost.start - idleFrom_ > figures_.restSeconds;
  double seconds = cost.spinUp ? figures_.spinUpSeconds : 0.0;
  std::uint64_t kept = bufferFrom_, passed = 0;
  if (served_ && offset == next_) {
    // follows on: the head is where it is needed
  } else if (served_ && offset > next_ && double(offset - next_) / rate < figures_.accessSeconds) {
    passed = offset - next_;  // reads on past the gap rather than seek
    seconds += double(passed) / rate;
  } else {
    seconds += figures_.accessSeconds;
    cost.access = true;
    // A seek drops the old buffer; the other branches keep it, gap included, up to bufferBytes.
    kept = offset;
  }
  seconds += double(bytes) / rate;
  cost.end = cost.start + seconds;

  served_ = true;
  next_ = offset + bytes;
  bufferFrom_ = next_ - std::min(next_ - kept, figures_.bufferBytes);
  idleFrom_ = cost.end;
  counts_.discBytes += passed + bytes;
  counts_.accesses += cost.access;
  counts_.spinUps += cost.spinUp;
  counts_.busySeconds += seconds;
  return cost;
}

}  // namespace kx::cd
