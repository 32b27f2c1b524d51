/*
 * Checks the drive's timing against expected figures. Tables cover the speed texts and typical
 * access times; a scripted run then sends reads through a single DriveModel, each charged on the
 * state the reads before it left. Scattered reads at several speeds check only bounds on the
 * totals.
 */
#include "drive_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx::cd {
namespace {

TEST(DriveSpeed, ParsesOneToFiftyTwo) {
  // Only one x is dropped, so 4xx fails; x leaves nothing to parse; -4 parses but is out of range;
  // 4.5 stops at the point.
  const struct { const char* text; std::optional<int> speed; } cases[] = {
      {"4x", 4}, {"4X", 4}, {"4", 4}, {"1x", 1}, {"52x", 52}, {"24x", 24},
      {"0x", std::nullopt}, {"53x", std::nullopt}, {"x", std::nullopt}, {"", std::nullopt},
      {"4xx", std::nullopt}, {"-4x", std::nullopt}, {"4.5x", std::nullopt}, {" 4x", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseSpeed(c.text), c.speed) << '"' << c.text << '"';
}

TEST(DriveSpeed, TypicalAccessFallsWithSpeed) {
  // A speed between two rows of the table takes the lower row: 3x has the 300 ms of 2x, 24x the 90
  // ms of 18x.
  const struct { int speed; double seconds; } cases[] = {
      {1, 0.400}, {2, 0.300}, {3, 0.300}, {4, 0.150}, {6, 0.150}, {8, 0.100},
      {16, 0.100}, {24, 0.090}, {32, 0.085}, {52, 0.080}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TypicalAccessSeconds(c.speed), c.seconds) << c.speed;
}

// One drive, 4x (614 400 bytes a second), access 0.15 s, spin-up 1.5 s, rest 60 s, a buffer
// of 256 KB: reads in order, each with what it must cost.
TEST(DriveModel, ChargesRateAccessSpinUpAndBuffer) {
  struct Step {
    const char* what;
    std::uint64_t offset, bytes;
    double now;
    double start, seconds;
    bool access, spinUp, buffered;
  };
  // The order matters. The third read ends at 737280, so the 262144-byte buffer begins at 475136;
  // the read at 475135 misses it by a byte, seeks and starts the buffer afresh. Its end is 479231,
  // so the next read, from 477183, takes 2048 bytes from the buffer and 2048 off the disc. The gap
  // of 30720 bytes costs 0.05 s, less than the 0.15 s access. Exactly 60 s idle is not yet a rest.
  const std::vector<Step> steps = {
      {"first read after insertion: spin-up and access", 0, 61440, 10.0, 10.0, 1.5 + 0.15 + 0.1, true, true, false},
      {"the next bytes follow on", 61440, 614400, 20.0, 20.0, 1.0, false, false, false},
      {"asked while the drive is busy: waits for it", 675840, 61440, 20.5, 21.0, 0.1, false, false, false},
      {"bytes still in the buffer cost nothing", 737280 - 262144, 4096, 21.5, 21.5, 0.0, false, false, true},
      {"bytes just out of the buffer seek", 737280 - 262144 - 1, 4096, 21.5, 21.5, 0.15 + 4096 / 614400.0, true, false, false},
      {"a read that begins in the buffer goes on from its end", 737280 - 262144 - 1 + 2048, 4096, 22.0, 22.0, 2048 / 614400.0, false, false, false},
      {"a small gap forward is read past", 737280 - 262144 - 1 + 6144 + 30720, 61440, 30.0, 30.0, 0.05 + 0.1, false, false, false},
      {"a gap longer than an access seeks", 2000000, 61440, 31.0, 31.0, 0.15 + 0.1, true, false, false},
      {"backwards, out of the buffer, seeks", 0, 61440, 32.0, 32.0, 0.25, true, false, false},
      {"after 60 s idle it is still spinning", 61440, 61440, 32.25 + 60.0, 92.25, 0.1, false, false, false},
      {"after more than 60 s idle it spins up again", 122880, 61440, 92.35 + 60.5, 152.85, 1.5 + 0.1, false, true, false},
      {"the buffer outlives a rest", 0, 61440, 400.0, 400.0, 0.0, false, false, true},
  };
  DriveModel drive(DriveFigures{4, 0.15, 1.5, 60.0, 256 * 1024});
  DriveCounts expected;
  for (const Step& s : steps) {
    const ReadCost cost = drive.Serve(s.offset, s.bytes, s.now);
    EXPECT_NEAR(cost.start, s.start, 1e-9) << s.what;
    EXPECT_NEAR(cost.end - cost.start, s.seconds, 1e-9) << s.what;
    EXPECT_EQ(cost.access, s.access) << s.what;
    EXPECT_EQ(cost.spinUp, s.spinUp) << s.what;
    EXPECT_EQ(cost.buffered, s.buffered) << s.what;
    expected.bytes += s.bytes;
    expected.accesses += s.access;
    expected.spinUps += s.spinUp;
    expected.buffered += s.buffered;
    expected.busySeconds += s.seconds;
  }
  EXPECT_EQ(drive.counts().bytes, expected.bytes);
  EXPECT_EQ(drive.counts().reads, steps.size());
  EXPECT_EQ(drive.counts().accesses, expected.accesses);
  EXPECT_EQ(drive.counts().spinUps, expected.spinUps);
  EXPECT_EQ(drive.counts().buffered, expected.buffered);
  EXPECT_NEAR(drive.counts().busySeconds, expected.busySeconds, 1e-9);
  // The 4 accesses and 2 spin-ups are those of the steps; the remaining time is transfer, with the
  // gap read past counted in discBytes.
  EXPECT_NEAR(drive.counts().busySeconds,
              double(drive.counts().discBytes) / 614400.0 + 4 * 0.15 + 2 * 1.5, 1e-9);
}

// Whatever the pattern, a drive never serves faster than its rate: the bytes over the rate
// bound the busy time from below, at every speed.
TEST(DriveModel, NeverFasterThanItsRate) {
  for (int speed : {1, 2, 4, 8, 24, 52}) {
    DriveModel drive(TypicalDrive(speed));
    double now = 0;
    for (std::uint64_t i = 0; i < 64; ++i) {
      // Offsets jump 4054528 bytes forward, or far back at the wrap. Even at 52x reading past that
      // takes 0.51 s against an access of 0.08 s, so every read costs an access.
      const ReadCost cost = drive.Serve((i * 7919) % 100000 * 512, 4096 + i * 100, now);
      now = cost.end - 0.001 * double(i % 2);  // sometimes asks before the last read ended
    }
    EXPECT_GE(drive.counts().busySeconds,
              double(drive.counts().discBytes) / drive.figures().BytesPerSecond())
        << speed;
    EXPECT_GT(drive.counts().discBytes, drive.counts().bytes / 2) << speed;
  }
}

}  // namespace
}  // namespace kx::cd
