// The published figures of CD-ROM drives by speed: what the simulated drive serves by default
// and what the disc checker predicts with, from one table (where they come from:
// docs/cd-drive.md). Plain C++, no platform header: both builds include it.
#ifndef KX_CD_DRIVE_FIGURES_H
#define KX_CD_DRIVE_FIGURES_H

namespace kx::cd {

// One "x" of a drive's speed: 75 sectors of 2048 bytes a second.
inline constexpr double kBytesPerSecondAt1x = 75.0 * 2048.0;
inline constexpr int kSlowestSpeed = 1, kFastestSpeed = 52;

// The wait of the first read after the disc goes in or after a rest: the middle of the 1 to
// 2 s quoted for drives of the 4x era.
inline constexpr double kTypicalSpinUpSeconds = 1.5;

// The average access time that drives of that speed were sold with: 400 ms at 1x down to
// 80 ms at 52x.
constexpr double TypicalAccessSeconds(int speed) {
  // Slowest speed first: a drive of at least that speed, its average access in ms.
  constexpr struct { int speed, ms; } kTable[] = {
      {1, 400}, {2, 300}, {4, 150}, {8, 100}, {18, 90}, {32, 85}, {36, 80}};
  int ms = kTable[0].ms;
  for (const auto& row : kTable)
    if (speed >= row.speed) ms = row.ms;
  return ms / 1000.0;
}

}  // namespace kx::cd

#endif
