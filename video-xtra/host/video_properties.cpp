#include "video_properties.h"

#include <cmath>

namespace kx {

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsOpen(const Player& player) { return player.state() != Player::Uninitialized; }

constexpr int32_t kTrue = -1;  // what a flag reads as when set
int32_t Flag(int32_t value) { return value ? kTrue : 0; }

PropertyReading Integer(int32_t n) { return {PropertyReading::Integer, n, 0.0, nullptr}; }
PropertyReading Float(double v) { return {PropertyReading::Float, 0, v, nullptr}; }
PropertyReading Text(const char* t) { return {PropertyReading::Text, 0, 0.0, t}; }

}  // namespace

const NameRow<Property> kAssetProperties[11] = {
    {"WantEvent", Property::WantEvent},         {"FileName", Property::FileName},
    {"FrameRate", Property::FrameRate},         {"Duration", Property::Duration},
    {"Video", Property::Video},                 {"NativeWidth", Property::NativeWidth},
    {"NativeHeight", Property::NativeHeight},   {"PausedAtStart", Property::PausedAtStart},
    {"Loop", Property::Loop},                   {"Controller", Property::Controller},
    {"DirectToStage", Property::DirectToStage},
};

const NameRow<Property> kSpriteProperties[20] = {
    {"FileName", Property::FileName},           {"State", Property::State},
    {"MovieRate", Property::MovieRate},         {"FrameRate", Property::FrameRate},
    {"MovieTime", Property::MovieTime},         {"MovieTimeLoad", Property::MovieTimeLoad},
    {"CurrentFrame", Property::CurrentFrame},   {"CurrentTime", Property::CurrentTime},
    {"Duration", Property::Duration},           {"Volume", Property::Volume},
    {"Visible", Property::Visible},             {"PointWnd", Property::PointWnd},
    {"Video", Property::Video},                 {"NativeWidth", Property::NativeWidth},
    {"NativeHeight", Property::NativeHeight},   {"PausedAtStart", Property::PausedAtStart},
    {"Loop", Property::Loop},                   {"Controller", Property::Controller},
    {"DirectToStage", Property::DirectToStage}, {"WantEvent", Property::WantEvent},
};

const NameRow<Function> kSpriteFunctions[4] = {
    {"DispRect", Function::DispRect},
    {"DestRect", Function::DestRect},
    {"SrceRect", Function::SrceRect},
    {"ScreenShot", Function::ScreenShot},
};

bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (FoldAscii(*a) != FoldAscii(*b)) return false;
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
  return state < 4 ? kNames[state] : kNames[0];
}

bool ReadProperty(Property property, Player& player, PropertyReading* out) {
  const bool open = IsOpen(player);
  switch (property) {
    case Property::WantEvent: *out = Integer(player.wantEvent()); return true;
    case Property::FileName: *out = Text(open ? player.path() : ""); return true;
    case Property::State: *out = Text(StateName(player.state())); return true;
    // Closed, the rate reads as the integer 0, not as a float.
    case Property::MovieRate: *out = open ? Float(player.rate()) : Integer(0); return true;
    case Property::FrameRate:
      *out = Integer(open ? FramesIn(player.rate(), player.GetFrameTime()) : 0);
      return true;
    case Property::Duration:
      *out = Integer(open ? SecondsToTicks(player.GetDuration()) : 0);
      return true;
    case Property::MovieTime:
      *out = Integer(open ? SecondsToTicks(player.GetPosition()) : 0);
      return true;
    case Property::CurrentFrame:
      *out = Integer(open ? FramesIn(player.GetPosition(), player.GetFrameTime()) : 0);
      return true;
    case Property::CurrentTime:
      *out = Integer(open ? SecondsToMilliseconds(player.GetPosition()) : 0);
      return true;
    case Property::Volume: *out = Integer(open ? player.GetVolume() : -1); return true;
    case Property::Visible: *out = Integer(Flag(player.visible())); return true;
    case Property::Video: *out = Integer(open ? kTrue : 0); return true;
    case Property::NativeWidth: *out = Integer(open ? player.nativeWidth() : 0); return true;
    case Property::NativeHeight: *out = Integer(open ? player.nativeHeight() : 0); return true;
    case Property::PausedAtStart: *out = Integer(Flag(player.pausedAtStart())); return true;
    case Property::Loop: *out = Integer(Flag(player.loop())); return true;
    case Property::Controller: *out = Integer(0); return true;
    case Property::DirectToStage: *out = Integer(kTrue); return true;
    case Property::MovieTimeLoad:
    case Property::PointWnd: return false;  // set only
  }
  return false;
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

namespace {

// n frames a second; 0 pauses and -1 asks for the normal rate.
void SetFrameRate(Player& player, int32_t frames) {
  if (frames == 0) {
    player.Pause();
    return;
  }
  double wanted = frames == -1 ? 1.0 : player.GetFrameTime() * frames;
  // Without a frame time no frame rate can be had: stand still as "MovieRate" 0 does,
  // rather than ask DirectShow for a rate of 0.
  if (wanted == 0.0) {
    SetMovieRate(player, 0.0);
    return;
  }
  if (wanted != player.rate()) player.SetRate(wanted);
  player.Play();
}

}  // namespace

bool SetIntegerProperty(Property property, int32_t value, Player& player) {
  switch (property) {
    case Property::FrameRate: SetFrameRate(player, value); return true;
    case Property::MovieTime: player.SetPosition(TicksToSeconds(value)); return true;
    case Property::MovieTimeLoad: player.SetStartPosition(TicksToSeconds(value)); return true;
    case Property::CurrentFrame: player.SetPosition(player.GetFrameTime() * value); return true;
    case Property::CurrentTime: player.SetPosition(MillisecondsToSeconds(value)); return true;
    case Property::Volume: player.SetVolume(value); return true;
    case Property::Visible: player.SetVisible(value != 0); return true;
    case Property::PointWnd: player.ShowPointWindow(value != 0); return true;
    case Property::PausedAtStart: player.SetPausedAtStart(value != 0); return true;
    case Property::Loop: player.SetLoop(value != 0); return true;
    default: return false;
  }
}

}  // namespace kx
