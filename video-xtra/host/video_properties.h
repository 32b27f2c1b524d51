#pragma once
// The script-facing side of the player: property and function names, the units scripts
// use (ticks of 1/60 s, milliseconds, frames) and what each property reads. Plain C++:
// the host's values are built from these results by the asset and the sprite.
#include <cstddef>
#include <cstdint>

#include "system_calls.h"

namespace kx {

enum class Function { DispRect, DestRect, SrceRect, ScreenShot };

template <class Id>
struct NameRow {
  const char* text;
  Id id;
};

// A host symbol's text, as the asset and sprite ask for it: a 32-byte buffer, limit 31.
constexpr int32_t kNameBufferSize = 32;
constexpr int32_t kNameLimit = 31;

// Whole names, A-Z and a-z taken as equal; every other byte must match.
bool SameName(const char* a, const char* b);

// The row of a table (of rows with a `text`) whose name is `text`; null for none.
template <class Row, size_t N>
const Row* FindName(const Row (&table)[N], const char* text) {
  for (const Row& row : table)
    if (SameName(row.text, text)) return &row;
  return nullptr;
}

extern const NameRow<Function> kSpriteFunctions[4];

// --- Units. Every conversion to an integer truncates toward zero; a value beyond the
// 32-bit range gives the nearest end of it and a NaN gives 0, where a plain cast would be
// undefined.
int32_t TruncateToInt32(double value);
// A position comes back through binary floating point and DirectShow's 100-ns unit, so a
// whole number of ticks, milliseconds or frames that was set can read a hair below itself
// (31 ticks are 30.999... once multiplied by 1/60 and by 60). A reading within
// kWholeUnitTolerance seconds of media time of a whole unit is that unit; one further off is
// a true fraction and truncates. The margin never reaches a thousandth of a unit.
constexpr double kWholeUnitTolerance = 2e-7;  // two of DirectShow's 100-ns units
// `units` of which one lasts `secondsPerUnit`, truncated as above.
int32_t TruncateUnits(double units, double secondsPerUnit);
constexpr double kSecondsPerTick = 1.0 / 60.0;  // 0.016666666666666666
constexpr double kSecondsPerMillisecond = 0.001;
inline double TicksToSeconds(int32_t ticks) { return ticks * kSecondsPerTick; }
inline double MillisecondsToSeconds(int32_t ms) { return ms * kSecondsPerMillisecond; }
inline int32_t SecondsToTicks(double seconds) {
  return TruncateUnits(seconds * 60, kSecondsPerTick);
}
inline int32_t SecondsToMilliseconds(double seconds) {
  return TruncateUnits(seconds * 1000, kSecondsPerMillisecond);
}
// Frames at a position, and frames per second at a rate: 0 without a frame time.
int32_t FramesIn(double seconds, double frameTime);

// What a property reads as.
struct PropertyReading {
  enum Kind { Integer, Float, Text } kind;
  int32_t integer;
  double number;
  const char* text;
};

// "MovieRate": 0.0 pauses and records the rate without DirectShow; any other rate is asked
// for when it differs, and the player plays. "FrameRate" asking for a rate of 0 (a medium
// without a frame time) is the same standstill.
void SetMovieRate(Player& player, double rate);

// The name of a player state as scripts see it.
const char* StateName(uint32_t state);

}  // namespace kx
