// The asset's and the sprite's property tables, and the functions their rows name.
#include "properties.h"

#include "kxvideo.h"

namespace kx {

namespace {

// Stopped, Paused and Playing all count as open; only Uninitialized is closed.
bool IsOpen(const Player& player) { return player.state() != Player::Uninitialized; }

constexpr int32_t kTrue = -1;  // what a flag reads as when set
// Any nonzero input becomes -1: "Loop" set to 5 is stored as 1 and reads back as -1.
int32_t Flag(int32_t value) { return value ? kTrue : 0; }

// These three fill only the field that their kind names; the other fields are placeholders, so a
// reader must look at the kind first.
PropertyReading Integer(int32_t n) { return {PropertyReading::Integer, n, 0.0, nullptr}; }
PropertyReading Float(double v) { return {PropertyReading::Float, 0, v, nullptr}; }
// Holds the pointer, not a copy, so the reading must be turned into a host value before the
// player's path changes.
PropertyReading Text(const char* t) { return {PropertyReading::Text, 0, 0.0, t}; }

// --- How they read. A closed player reads its defaults.
PropertyReading ReadWantEvent(Player& p) { return Integer(p.settings.wantEvent); }
// The state decides, not the buffer: a closed player reads as empty text whatever its path still
// holds.
PropertyReading ReadFileName(Player& p) { return Text(IsOpen(p) ? p.settings.path : ""); }
PropertyReading ReadState(Player& p) { return Text(StateName(p.state())); }
// Closed, the rate reads as the integer 0, not as a float.
PropertyReading ReadMovieRate(Player& p) { return IsOpen(p) ? Float(p.rate()) : Integer(0); }
// At rate 2.0 two seconds of media pass each second, so the frames in "rate" seconds are the
// frames shown per second. This is the inverse of the multiplication in ApplyFrameRate.
PropertyReading ReadFrameRate(Player& p) {
  return Integer(IsOpen(p) ? FramesIn(p.rate(), p.GetFrameTime()) : 0);
}
PropertyReading ReadDuration(Player& p) {
  return Integer(IsOpen(p) ? SecondsToTicks(p.GetDuration()) : 0);
}
PropertyReading ReadMovieTime(Player& p) {
  return Integer(IsOpen(p) ? SecondsToTicks(p.GetPosition()) : 0);
}
PropertyReading ReadCurrentFrame(Player& p) {
  return Integer(IsOpen(p) ? FramesIn(p.GetPosition(), p.GetFrameTime()) : 0);
}
PropertyReading ReadCurrentTime(Player& p) {
  return Integer(IsOpen(p) ? SecondsToMilliseconds(p.GetPosition()) : 0);
}
// The -1 of a closed player lies outside the 0 to 255 levels, so a script can tell it from
// silence.
PropertyReading ReadVolume(Player& p) { return Integer(IsOpen(p) ? p.GetVolume() : -1); }
// Read without the open test, as are "PausedAtStart" and "Loop": these hold whether or not a file
// is open.
PropertyReading ReadVisible(Player& p) { return Integer(Flag(p.visible())); }
// Only the open state is tested; the native size plays no part in the answer.
PropertyReading ReadVideo(Player& p) { return Integer(IsOpen(p) ? kTrue : 0); }
PropertyReading ReadNativeWidth(Player& p) { return Integer(IsOpen(p) ? p.nativeWidth() : 0); }
PropertyReading ReadNativeHeight(Player& p) { return Integer(IsOpen(p) ? p.nativeHeight() : 0); }
PropertyReading ReadPausedAtStart(Player& p) { return Integer(Flag(p.settings.pausedAtStart)); }
PropertyReading ReadLoop(Player& p) { return Integer(Flag(p.settings.loop)); }
PropertyReading ReadZero(Player&) { return Integer(0); }
PropertyReading ReadTrue(Player&) { return Integer(kTrue); }

// --- How integers are set on the player.
// n frames a second; 0 pauses and -1 asks for the normal rate.
void ApplyFrameRate(Player& player, int32_t frames) {
  // Must come before the multiplication: this case pauses and returns, while a usable nonzero
  // count goes on to Play and so also starts a paused player.
  if (frames == 0) {
    player.Pause();
    return;
  }
  // With a frame time of 0.04 s, 50 frames a second gives 0.04 * 50 = rate 2.0. Since -1 is taken
  // for the normal rate, it never means one frame a second backwards, whereas -2 gives -0.08.
  double wanted = frames == -1 ? 1.0 : player.GetFrameTime() * frames;
  // Without a frame time no frame rate can be had: stand still as "MovieRate" 0 does,
  // rather than ask DirectShow for a rate of 0.
  if (wanted == 0.0) {
    // The count is not 0 here, so a product of 0 comes from the frame time.
    SetMovieRate(player, 0.0);
    return;
  }
  // An unchanged rate is not sent again, but Play still follows, so setting the same frame rate
  // resumes playback.
  if (wanted != player.rate()) player.SetRate(wanted);
  player.Play();
}
void ApplyMovieTime(Player& p, int32_t ticks) { p.SetPosition(TicksToSeconds(ticks)); }
// Only records the position; unlike "MovieTime", it does not seek the player now.
void ApplyMovieTimeLoad(Player& p, int32_t ticks) {
  p.settings.startPosition = TicksToSeconds(ticks);
}
// Frame 50 at 0.04 s a frame seeks to 2.0 s; with a frame time of 0, every frame number seeks to
// 0.
void ApplyCurrentFrame(Player& p, int32_t frame) { p.SetPosition(p.GetFrameTime() * frame); }
void ApplyCurrentTime(Player& p, int32_t ms) { p.SetPosition(MillisecondsToSeconds(ms)); }
void ApplyVolume(Player& p, int32_t level) { p.SetVolume(level); }
void ApplyVisible(Player& p, int32_t show) { p.SetVisible(show != 0); }
void ApplyPointWnd(Player& p, int32_t show) { p.ShowPointWindow(show != 0); }
void ApplyPausedAtStart(Player& p, int32_t flag) { p.settings.pausedAtStart = flag != 0; }
void ApplyLoop(Player& p, int32_t flag) { p.settings.loop = flag != 0; }
// The asset keeps "WantEvent" as 1 or 0.
void ApplyWantEventFlag(Player& p, int32_t flag) { p.settings.wantEvent = flag != 0; }

// --- How they are set.
// An integer the player takes; a value that is none is kErrNotInteger.
template <void (*Apply)(Player&, int32_t)>
KxResult SetInteger(PropertyTarget& target, const HostValue* value) {
  // Apply is a template argument, so each instantiation is a plain function that fits
  // PropertyRow's set pointer. A failed conversion returns before Apply runs and leaves the player
  // as it was.
  int32_t integer = 0;
  if (target.values->ops->valueToInteger(target.values, value, &integer) != 0)
    return kErrNotInteger;
  Apply(target.player, integer);
  return 0;
}
// The sprite keeps "WantEvent" as given (5 stays 5), and passes the host's result back.
KxResult SetWantEventAsGiven(PropertyTarget& target, const HostValue* value) {
  int32_t integer = 0;
  KxResult result = target.values->ops->valueToInteger(target.values, value, &integer);
  // Stored only on success, so a refused value keeps the earlier setting.
  if (result == 0) target.player.settings.wantEvent = integer;
  return result;
}
// Taken and kept nowhere: the host's result of reading it as an integer.
KxResult CheckInteger(PropertyTarget& target, const HostValue* value) {
  // The integer is read only to test the value: "Controller" set to 1 succeeds and still reads 0.
  int32_t integer = 0;
  return target.values->ops->valueToInteger(target.values, value, &integer);
}
KxResult SetMovieRateValue(PropertyTarget& target, const HostValue* value) {
  double rate = 0.0;
  // The conversion's own result is replaced by kErrNotNumber, and the rate stays untouched.
  if (target.values->ops->valueToFloat(target.values, value, &rate) != 0) return kErrNotNumber;
  SetMovieRate(target.player, rate);
  return 0;
}
KxResult SetFileNameValue(PropertyTarget& target, const HostValue* value) {
  // The movie and casts go on as pointers to the object's own fields, because SetFileName may
  // replace what they hold; casts is null for the asset.
  return SetFileName(target.values, target.playerServices, target.movie, target.casts,
                     &target.player, value);
}

// A row without a fourth entry gets Takes::Nothing, which must go with a null set, since
// kxvideo_tables prints that entry as what the property accepts. "FrameRate" is read only here but
// settable on the sprite.
const PropertyRow kAssetRows[] = {
    {"WantEvent", ReadWantEvent, SetInteger<ApplyWantEventFlag>, Takes::Integer},
    {"FileName", ReadFileName, SetFileNameValue, Takes::Text},
    {"FrameRate", ReadFrameRate, nullptr},
    {"Duration", ReadDuration, nullptr},
    {"Video", ReadVideo, nullptr},
    {"NativeWidth", ReadNativeWidth, nullptr},
    {"NativeHeight", ReadNativeHeight, nullptr},
    {"PausedAtStart", ReadPausedAtStart, SetInteger<ApplyPausedAtStart>, Takes::Integer},
    {"Loop", ReadLoop, SetInteger<ApplyLoop>, Takes::Integer},
    {"Controller", ReadZero, CheckInteger, Takes::HostInteger},
    {"DirectToStage", ReadTrue, CheckInteger, Takes::HostInteger},
};

// A null read, as for "PointWnd", makes SpriteGetProperty answer kErrUnknownProperty, just as a
// null set does in SpriteSetProperty. "WantEvent" has a different setter from the asset's, so the
// two rows are not interchangeable.
const PropertyRow kSpriteRows[] = {
    {"FileName", ReadFileName, SetFileNameValue, Takes::Text},
    {"State", ReadState, nullptr},
    {"MovieRate", ReadMovieRate, SetMovieRateValue, Takes::Number},
    {"FrameRate", ReadFrameRate, SetInteger<ApplyFrameRate>, Takes::Integer},
    {"MovieTime", ReadMovieTime, SetInteger<ApplyMovieTime>, Takes::Integer},
    {"MovieTimeLoad", nullptr, SetInteger<ApplyMovieTimeLoad>, Takes::Integer},
    {"CurrentFrame", ReadCurrentFrame, SetInteger<ApplyCurrentFrame>, Takes::Integer},
    {"CurrentTime", ReadCurrentTime, SetInteger<ApplyCurrentTime>, Takes::Integer},
    {"Duration", ReadDuration, nullptr},
    {"Volume", ReadVolume, SetInteger<ApplyVolume>, Takes::Integer},
    {"Visible", ReadVisible, SetInteger<ApplyVisible>, Takes::Integer},
    {"PointWnd", nullptr, SetInteger<ApplyPointWnd>, Takes::Integer},
    {"Video", ReadVideo, nullptr},
    {"NativeWidth", ReadNativeWidth, nullptr},
    {"NativeHeight", ReadNativeHeight, nullptr},
    {"PausedAtStart", ReadPausedAtStart, SetInteger<ApplyPausedAtStart>, Takes::Integer},
    {"Loop", ReadLoop, SetInteger<ApplyLoop>, Takes::Integer},
    {"Controller", ReadZero, CheckInteger, Takes::HostInteger},
    {"DirectToStage", ReadTrue, CheckInteger, Takes::HostInteger},
    {"WantEvent", ReadWantEvent, SetWantEventAsGiven, Takes::HostInteger},
};

}  // namespace

// The count follows the array, so a new row needs no second edit. The extern declarations in the
// header give these constants the external linkage that other files need.
const PropertyTable kAssetProperties = {kAssetRows, sizeof kAssetRows / sizeof kAssetRows[0]};
const PropertyTable kSpriteProperties = {kSpriteRows, sizeof kSpriteRows / sizeof kSpriteRows[0]};

// A linear search in which the first match wins, so a second row with the same name would never be
// reached. The result points into the static table and is never freed.
const PropertyRow* FindName(const PropertyTable& table, const char* text) {
  for (size_t i = 0; i < table.count; ++i)
    if (SameName(table.rows[i].text, text)) return &table.rows[i];
  // LookUpName still returns 0 for this; its caller has to test the row and choose the error.
  return nullptr;
}

}  // namespace kx
