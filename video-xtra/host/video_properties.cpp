/*
 * Matches script names, converts media seconds to whole units and applies a movie rate to the
 * player. Ticks, milliseconds and frames share TruncateUnits, which snaps near-whole readings
 * before TruncateToInt32 clamps them.
 */
#include "video_properties.h"

#include <cmath>

namespace kx {

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const NameRow<Function> kSpriteFunctions[4] = {
    {"DispRect", Function::DispRect},
    {"DestRect", Function::DestRect},
    {"SrceRect", Function::SrceRect},
    {"ScreenShot", Function::ScreenShot},
};

bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (FoldAscii(*a) != FoldAscii(*b)) return false;
    // Both bytes matched, so a zero here ends both names at once.
    if (*a == 0) return true;
  }
}

int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);  // the cast truncates toward zero
}

int32_t TruncateUnits(double units, double secondsPerUnit) {
  double nearest = std::nearbyint(units);
  // Seconds of tolerance become units: for ticks 2e-7 * 60 = 1.2e-5, so 30.999999 reads 31 but
  // 30.999 reads 30. The cap takes over for units under 0.2 ms.
  double margin = std::fmin(kWholeUnitTolerance / std::fabs(secondsPerUnit), 1e-3);
  // NaN and the infinities fail the comparison and truncate as before.
  if (std::fabs(units - nearest) <= margin) return TruncateToInt32(nearest);
  return TruncateToInt32(units);
}

int32_t FramesIn(double seconds, double frameTime) {
  return frameTime == 0.0 ? 0 : TruncateUnits(seconds / frameTime, frameTime);
}

const char* StateName(uint32_t state) {
  static const char* const kNames[] = {"Uninitialized", "Stopped", "Paused", "Playing"};
  // States of 4 and above would index past the table, so they read as "Uninitialized".
  return state < 4 ? kNames[state] : kNames[0];
}

void SetMovieRate(Player& player, double rate) {
  if (rate == 0.0) {
    player.Pause();
    player.RecordRate(0.0);
    return;
  }
  if (rate != player.rate()) player.SetRate(rate);
  if (player.state() != Player::Playing) player.Play();
}

}  // namespace kx
