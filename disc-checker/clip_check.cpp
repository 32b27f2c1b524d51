/*
 * Turns what is known of each clip on a disc into findings, a text report and JSON. CheckClips
 * picks the clip files, gathers up to two views of each (the native probe's facts and the Windows
 * player's result), has ClipFindings judge them and appends both clip and findings to the
 * DiscReport, which ClipsText and ClipsJson later print. The native view must be judged before the
 * Windows one, because it leaves flags in the shared ClipContext that keep the second from
 * reporting the same fault again. ClipViewLine and ParseClipViewLine carry a Windows view between
 * two processes as one line of text, so their cells must stay in step.
 */
#include "clip_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "text.h"
#include "disc_check.h"
#include "disc_names.h"
#include "finding_table.h"
#include "report.h"
#include "video_properties.h"

namespace kx::check {

namespace {

// Only the last path component is searched, so a dot in a folder name does not count: "a.b\clip"
// has no extension, while "video\INTRO.MPG" gives "mpg". A name without a dot and a name that ends
// in one both give an empty string.
std::string Extension(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : LowerAscii(name.substr(dot + 1));
}

// Compares by content and exactly, so the lists must be in lower case, as Extension returns it.
bool OneOf(const std::string& ext, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* e) { return ext == e; });
}

// The extensions of MPEG files, which the system's MPEG-1 splitter is asked to read.
bool HasMpegExtension(std::string_view path) {
  return OneOf(Extension(path), {"mpg", "mpeg", "mpe", "m1v", "dat"});
}

// The value is rounded, not cut: 2.996 with two digits reads "3.00". snprintf keeps within the 64
// bytes whatever the value.
std::string Fixed(double v, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

// A KB is 1024 bytes here, so 614400 bytes a second reads "600 KB/s"; the bit rates in this code
// count kbit in thousands.
std::string Kb(double bytesPerSecond) { return Fixed(bytesPerSecond / 1024, 0) + " KB/s"; }

std::string Quote(const std::string& path) { return "'" + path + "'"; }

// Ten characters at all times, "0x" and eight digits, which fit the buffer with its terminator.
// ParseClipViewLine reads this form back in base 16.
std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", unsigned(v));
  return text;
}

std::string Json(std::string_view utf8) { return JsonText(utf8); }

// The audio the system's MPEG-1 splitter passes on: MPEG-1 audio, layers 1 to 3.
bool Mpeg1Audio(const StreamFacts& s) {
  return s.codec == "mp1" || s.codec == "mp2" || s.codec == "mp3";
}

// Ticks of 1/60 s, truncated as "Duration" truncates.
int Ticks(double seconds) { return SecondsToTicks(seconds); }

// Gives the part of a stream's line after its kind, for ClipsText. Figures that would mislead are
// left out: an audio bit rate of 0 means unknown and is not printed, and decoding is mentioned
// only when it fails.
std::string StreamText(const StreamFacts& s) {
  if (s.kind == StreamFacts::Video)
    return s.codecName + " (" + s.codec + "), " + std::to_string(s.width) + " x " +
           std::to_string(s.height) + ", " + Fixed(s.frameRate, 2) + " frame/s, " +
           std::to_string(s.frames) + " frames, key frames at most " +
           std::to_string(s.largestKeyInterval) +
           (s.largestKeyInterval == 1 ? " frame (" : " frames (") + Fixed(s.largestKeySeconds, 2) +
           " s) apart" + (s.decodes ? "" : ", does not decode");
  if (s.kind == StreamFacts::Audio)
    return s.codecName + " (" + s.codec + "), " + std::to_string(s.sampleRate) + " Hz, " +
           std::to_string(s.channels) + (s.channels == 1 ? " channel" : " channels") +
           (s.bitRate > 0 ? ", " + std::to_string(s.bitRate / 1000) + " kbit/s" : "") +
           (s.decodes ? "" : ", does not decode");
  return s.codecName + " (" + s.codec + ")";
}

// The frame rates an MPEG-1 video stream can carry; ffmpeg refuses any other.
constexpr double kMpeg1Rates[] = {23.976, 24, 25, 29.97, 30, 50, 59.94, 60};

// "-r 25 " when the clip's rate is none that MPEG-1 carries: the next one up that
// ffmpeg's encoder takes as a whole number.
std::string RateOption(const StreamFacts* video) {
  // With no picture, or a rate the stream does not give, there is nothing to convert from, so
  // ffmpeg is left to choose.
  if (!video || video->frameRate <= 0) return {};
  // The tolerance lets the exact fractions match their rounded names, as 30000/1001 = 29.97003
  // matches 29.97, yet is narrow enough to keep 23.976 and 24 apart.
  for (double r : kMpeg1Rates)
    if (std::fabs(video->frameRate - r) < 0.01) return {};
  // Going up repeats frames instead of dropping them: 15 frame/s becomes 24 and 26 becomes 30.
  // Only a rate above 60 has to come down, to the 60 after the loop.
  for (int r : {24, 25, 30, 50, 60})
    if (r >= video->frameRate) return "-r " + std::to_string(r) + " ";
  return "-r 60 ";
}

// The file's name in its folder, and the name of the clip a command makes of it.
std::string NameOnly(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
// Drops the folder and the last extension, so "video\intro.avi" becomes "intro-mpeg1.mpg". The
// added suffix keeps the output's name different from the input's even when the clip is already an
// .mpg, since ffmpeg cannot write over the file it is reading.
std::string Remade(const std::string& path) {
  const std::string name = NameOnly(path);
  const std::size_t dot = name.rfind('.');
  return name.substr(0, dot == std::string::npos ? name.size() : dot) + "-mpeg1.mpg";
}

// Audio of the clip at the most 128 kbit/s that MPEG-1 layer 2 carries at its rate, or
// none: the bit rate left for the picture follows from the drive.
constexpr int kAudioKbit = 128;
// Of what the drive reads, the share the streams may be asked for: the rest is the
// container's packs and the encoder's swings (noise asked for 261 KB/s came out at a mean of
// 285 and a worst second of 326).
constexpr double kDriveShare = 0.7;

// The picture's bit rate that, with the sound, keeps within the drive.
int FittingVideoKbit(const ClipFacts& f, int driveSpeed) {
  // Bytes a second become kbit a second. For a drive that reads 614400 bytes a second: 614400 *
  // 0.7 * 8 / 1000 = 3440, less 128 for the sound, leaves 3312 for the picture.
  const double budget = driveSpeed * kBytesPerDriveSpeed * kDriveShare * 8 / 1000;
  const int audio = f.First(StreamFacts::Audio) ? kAudioKbit : 0;
  // The floor keeps the rate positive when the sound alone would use up the budget.
  return std::max(64, int(budget) - audio);
}

// The command that makes an MPEG-1 clip of it at a bit rate the drive keeps up with, in the
// clip's folder.
std::string Mpeg1Command(const ClipReport& clip, int videoKbit) {
  // The clip must have a native view. The callers are all reached through NativeView, which runs
  // only when there is one.
  const ClipFacts& f = *clip.native;
  const bool sound = f.First(StreamFacts::Audio) != nullptr;
  const std::string kbit = std::to_string(videoKbit) + "k";
  // The maximum equals the mean rate and the buffer holds half a second of it, which limits how
  // far the encoder may swing above what the drive can read. A key frame every 12 frames comes
  // about every half second at 24 frame/s, well inside the second that KeyFrames allows.
  return "ffmpeg -i '" + NameOnly(clip.path) + "' -c:v mpeg1video " +
         RateOption(f.First(StreamFacts::Video)) + "-b:v " + kbit + " -maxrate " + kbit +
         " -bufsize " + std::to_string(videoKbit / 2) + "k -g 12 " +
         (sound ? "-c:a mp2 -b:a " + std::to_string(kAudioKbit) + "k " : std::string("-an ")) +
         "-f mpeg '" + Remade(clip.path) + "'";
}

// The state of one ClipFindings call. It holds references, so the clip and the list of findings
// must outlive it.
struct ClipContext {
  const ClipReport& clip;
  int driveSpeed;
  std::vector<Finding>& out;
  // Set by the native checks and read by WindowsView, which then stays silent about a fault
  // already reported.
  bool unreadable = false, noVideo = false;
  void Add(std::string_view code, std::string text) {
    out.push_back(MakeFinding(code, 0, {}, std::move(text), clip.path));
  }
  std::string Q() const { return Quote(clip.path); }
};

void StreamsAgainstTheTitle(ClipContext& c) {
  const ClipFacts& f = *c.clip.native;
  const std::string& p = c.clip.path;
  const StreamFacts* video = f.First(StreamFacts::Video);
  // A sound-only file is a fault only when its name promises a picture; the same stream in a .wav
  // passes.
  if (!video && HasVideoExtension(p)) {
    c.noVideo = true;
    const StreamFacts* audio = f.First(StreamFacts::Audio);
    c.Add("clip-no-video",
          c.Q() + " holds no picture, only " + (audio ? audio->codecName : std::string("sound")) +
              ": the title's player opens it and shows nothing (\"NativeWidth\" reads 0); give "
              "it a video stream, or name it as a sound file (.mp2, .wav)");
  }
  // Either the name or the container puts a file on the MPEG path, so an .mpg that really holds an
  // AVI is judged here too. Each foreign stream gets its own finding, so a clip with both wrong
  // picture and wrong sound gets two. Streams that are neither picture nor sound are passed over.
  if (HasMpegExtension(p) || f.container == "mpeg" || f.container == "mpegvideo") {
    for (const StreamFacts& s : f.streams) {
      const bool foreign = (s.kind == StreamFacts::Video && s.codec != "mpeg1video") ||
                           (s.kind == StreamFacts::Audio && !Mpeg1Audio(s));
      if (!foreign) continue;
      c.Add("clip-not-mpeg1",
            c.Q() + " holds " + s.codecName + " (" + s.codec +
                "): the system's MPEG-1 splitter, the title's own path for MPEG files, takes "
                "MPEG-1 streams only, so a player's machine without another decoder " +
                (s.kind == StreamFacts::Video ? "shows no picture" : "plays no sound") +
                " (Wine's own decoders render it here); encode it as MPEG-1, in its folder: " +
                Mpeg1Command(c.clip, FittingVideoKbit(f, c.driveSpeed)));
    }
  } else if (video) {
    c.Add("clip-not-mpeg",
          c.Q() + " is " + f.containerName + " with " + video->codecName +
              ", not MPEG-1: the title's MPEG decoders do not take it, so it renders only where "
              "a decoder for " + video->codec +
              " is installed (Wine's own decoders render it here); for the title's own path "
              "encode it as MPEG-1 in an .mpg, in its folder: " + Mpeg1Command(c.clip, FittingVideoKbit(f, c.driveSpeed)));
  }
}

// Two independent checks: a clip may be both damaged and too fast for the drive. When errors were
// counted, the text prefers them to the plain truncation message, because they come with a time.
void DamageAndRate(ClipContext& c) {
  const ClipFacts& f = *c.clip.native;
  if (f.truncated || f.damageReports > 0)
    c.Add("clip-damaged",
          c.Q() + " is cut short or damaged: " +
              (f.damageReports > 0
                   ? "FFmpeg's libraries report " + std::to_string(f.damageReports) +
                         (f.damageReports == 1 ? " error" : " errors") +
                         " reading and decoding it, the first at " + Fixed(f.damagedAt, 2) + " s"
                   : std::string("its data ends before the clip its headers describe")) +
              ", so it stops or breaks up there (" + std::to_string(f.bytes) +
              " bytes); copy or encode it again");
  const double drive = c.driveSpeed * kBytesPerDriveSpeed;
  // The worst second is compared, not the mean: a clip whose mean fits the drive can still run dry
  // in a busy passage. A peak exactly equal to the drive's rate passes.
  if (f.peakRate > drive) {
    const int kbit = FittingVideoKbit(f, c.driveSpeed);
    c.Add("clip-data-rate",
          c.Q() + " needs up to " + Kb(f.peakRate) + " in the second from " + Fixed(f.peakAt, 1) +
              " s (mean " + Kb(f.meanRate) + "), more than a " + std::to_string(c.driveSpeed) +
              "x drive reads (" + Kb(drive) + "): it stutters when played from such a drive; "
              "encode the picture at " + std::to_string(kbit) + " kbit/s at most" +
              (f.First(StreamFacts::Audio) ? " with the sound at " + std::to_string(kAudioKbit) + " kbit/s" : "") +
              ", in its folder: " + Mpeg1Command(c.clip, kbit) +
              " (or give the drive the title needs with --drive)");
  }
}

void KeyFrames(ClipContext& c) {
  const StreamFacts* video = c.clip.native->First(StreamFacts::Video);
  // The small slack keeps rounding from reporting a clip whose key frames are exactly one second
  // apart, such as every 25 frames at 25 frame/s.
  if (!video || video->largestKeySeconds <= 1.0 + 1e-6) return;
  // Rounded down so that the advice meets the limit: at 29.97 frame/s, 29 frames last 0.97 s, but
  // 30 would last 1.001 s and be reported again. An unknown rate counts as 25.
  const int perSecond = video->frameRate > 0 ? int(std::floor(video->frameRate)) : 25;
  c.Add("clip-key-frames",
        c.Q() + " has key frames up to " + std::to_string(video->largestKeyInterval) + " frames (" +
            Fixed(video->largestKeySeconds, 2) +
            " s) apart: a seek lands on a key frame, and under Wine on a later one than asked "
            "for (measured: a paused seek to 2.5 s of a 29.97 frame/s MPEG-1 clip with a key "
            "frame every 12 showed 2.94 s; see the platform notes), so a seek into it can "
            "show a picture up to that far off; encode it with a key frame at least every "
            "second (ffmpeg -g " + std::to_string(perSecond) + ")");
}

// The probe may have filled in streams and rates before it found the problem, as when no stream
// decodes. Stopping here keeps the other checks from judging those partial facts.
void NativeView(ClipContext& c) {
  const ClipFacts& f = *c.clip.native;
  if (!f.problem.empty()) {
    c.unreadable = true;
    c.Add("clip-unreadable",
          c.Q() + " cannot be read as a clip: " + f.problem +
              "; the title's player shows nothing for it; make it again (for example as MPEG-1 "
              "with ffmpeg)");
    return;
  }
  StreamsAgainstTheTitle(c);
  DamageAndRate(c);
  KeyFrames(c);
}

// Gives at most one finding. An opened clip of width 0 is reported only if its name promises a
// picture and the native view, where there is one, found a video stream; without a native view the
// name alone decides.
void WindowsView(ClipContext& c) {
  const ClipView& w = *c.clip.windows;
  const std::string& p = c.clip.path;
  // A name Windows refuses opens nothing, whatever the file holds: the names' finding says so.
  if (!w.opened && !c.unreadable && !NameRefused(p))
    c.Add("clip-not-rendered",
          "the title's player cannot open " + c.Q() + " (DirectShow result " + Hex(w.result) +
              "): \"FileName\" takes it and the sprite shows nothing; make it again as MPEG-1");
  else if (w.opened && w.width == 0 && !c.noVideo && HasVideoExtension(p) &&
           !(c.clip.native && !c.clip.native->First(StreamFacts::Video)))
    c.Add("clip-no-picture",
          "the title's player opens " + c.Q() +
              " but shows no picture (\"NativeWidth\" reads 0); make it again as MPEG-1");
}

}  // namespace

std::optional<int> ParseDriveSpeed(std::string_view text) {
  // One suffix letter is removed at most: "4xx" fails on the letter left over, and "x" alone
  // becomes empty and is refused below.
  if (!text.empty() && (text.back() == 'x' || text.back() == 'X')) text.remove_suffix(1);
  // Two digits at most, so the sum below cannot overflow. "04" is taken as 4, but "004" is
  // refused.
  if (text.empty() || text.size() > 2) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 64) return std::nullopt;
  return n;
}

// The list is that of HasVideoExtension plus the sound files. A new video extension belongs in
// both: missing here, it would be checked only when the native probe recognises its contents.
bool HasClipExtension(std::string_view path) {
  return OneOf(Extension(path), {"mpg", "mpeg", "mpe", "m1v", "m2v", "dat", "vob",  "avi",
                                 "mov", "qt",   "mp4", "m4v", "wmv", "asf", "mkv",  "webm",
                                 "flv", "wav",  "mp2", "mp3", "mpa", "aif", "aiff", "ogg"});
}

bool HasVideoExtension(std::string_view path) {
  return OneOf(Extension(path), {"mpg", "mpeg", "mpe", "m1v", "m2v", "dat", "vob", "avi", "mov",
                                 "qt", "mp4", "m4v", "wmv", "asf", "mkv", "webm", "flv"});
}

namespace {

// A file's bytes; nothing for an empty folder or a file that vanished.
std::optional<std::string> ReadQuietly(const DiscFolder& disc, const std::string& path) {
  // An empty optional means the read failed; an empty file still gives a string, of size 0.
  try {
    return disc.Read(path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The bytes of the title's video Xtra on the disc, which the player reads from the drive before
// a clip's first picture; 0 when the disc carries none.
std::uint64_t VideoXtraBytes(const DiscFolder& disc, const std::vector<std::string>& files) {
  // The whole path is compared, in any letter case, so only a file in the Xtras folder at the
  // disc's root counts. A match that cannot be read does not end the search.
  for (const std::string& path : files)
    if (LowerAscii(path) == "xtras\\kxvideo.x32")
      if (const std::optional<std::string> bytes = ReadQuietly(disc, path)) return bytes->size();
  return 0;
}

}  // namespace

std::vector<Finding> ClipFindings(const ClipReport& clip, int driveSpeed) {
  std::vector<Finding> out;
  ClipContext c{clip, driveSpeed, out};
  // The native view goes first, because WindowsView reads the flags it sets. A clip with neither
  // view gives no findings.
  if (clip.native) NativeView(c);
  if (clip.windows) WindowsView(c);
  return out;
}

void CheckClips(const DiscFolder& disc, const CheckOptions& options, DiscReport& report) {
  std::vector<std::string> files = disc.Files();
  // Sorting fixes the order of the report and is what the folder test below relies on.
  std::sort(files.begin(), files.end());
  // Both callbacks are needed to look inside files. Without them clips are chosen by extension
  // alone and get no native view.
  const bool native = options.probeClip && options.looksLikeClip;
  const std::uint64_t xtraBytes = VideoXtraBytes(disc, files);
  for (std::size_t i = 0; i < files.size(); ++i) {
    // A path such as "video" followed by "video\a.mpg" is a folder and is skipped. The size
    // comparison has to come first, so that the character after the prefix exists when it is read.
    const std::string& path = files[i];
    // Folders are listed before what they hold: sorted, their contents follow at once.
    if (i + 1 < files.size() && files[i + 1].size() > path.size() &&
        files[i + 1].compare(0, path.size(), path) == 0 && files[i + 1][path.size()] == '\\')
      continue;
    const bool byName = HasClipExtension(path);
    if (!byName && !native) continue;
    ClipReport clip;
    clip.path = path;
    // Kept from the native read so that the file need not be read again for its size.
    std::optional<std::uint64_t> size;
    if (native) {
      const std::optional<std::string> bytes = ReadQuietly(disc, path);
      if (bytes) size = bytes->size();
      if (!bytes) {
        // What cannot be read and is not named like a clip is no concern of this check; with a
        // clip's extension it becomes a clip with a problem, which NativeView reports.
        if (!byName) continue;
        ClipFacts facts;
        facts.problem = "the file cannot be read";
        clip.native = facts;
      } else {
        constexpr std::size_t kHead = 1 << 16;
        // Only files without a clip's extension must pass this look at their first 64 KB. A named
        // clip goes to the probe regardless, so one with a ruined header is still reported.
        if (!byName && !options.looksLikeClip(std::string_view(*bytes).substr(0, kHead))) continue;
        clip.native = options.probeClip(*bytes, path);
      }
    }
    // Still unset when there was no native probe or its read failed. If this read fails too, the
    // time to the first picture stays empty.
    if (!size)
      if (const std::optional<std::string> bytes = ReadQuietly(disc, path)) size = bytes->size();
    if (size) clip.firstPictureSeconds = FirstPictureSeconds(xtraBytes, *size, options.driveSpeed);
    // Opening the clip here takes precedence over views measured elsewhere. A path absent from
    // those leaves the Windows view empty.
    if (options.openClip) {
      clip.windows = options.openClip(path);
    } else {
      const auto view = options.windowsViews.find(path);
      if (view != options.windowsViews.end()) clip.windows = view->second;
    }
    for (Finding& f : ClipFindings(clip, options.driveSpeed)) report.findings.push_back(f);
    // The reason is passed on only when some clip lacks its Windows view. This and the findings
    // use the clip, so both must come before it is moved into the report.
    if (!clip.windows) report.windowsViewMissing = options.windowsViewMissing;
    report.clips.push_back(std::move(clip));
  }
}

// The speed must be the one CheckClips used: it is printed beside each clip's stored time to the
// first picture, which is not worked out again here.
std::string ClipsText(const DiscReport& report, int driveSpeed) {
  if (report.clips.empty()) return "Clips:         none\n";
  std::string out = "Clips (drive " + std::to_string(driveSpeed) + "x, " +
                    Kb(driveSpeed * kBytesPerDriveSpeed) + "):\n";
  for (const ClipReport& c : report.clips) {
    out += "  " + c.path + "\n";
    if (c.native) {
      const ClipFacts& f = *c.native;
      // An unreadable clip shows only its problem, since its container, streams and rates may be
      // unset.
      if (!f.problem.empty()) {
        out += "    not readable: " + f.problem + "\n";
      } else {
        out += "    container " + f.containerName + " (" + f.container + "), " +
               Fixed(f.duration, 2) + " s, " + std::to_string(f.bytes) + " bytes\n";
        for (const StreamFacts& s : f.streams)
          out += std::string("    ") +
                 (s.kind == StreamFacts::Video   ? "video     "
                  : s.kind == StreamFacts::Audio ? "audio     "
                                                 : "other     ") +
                 StreamText(s) + "\n";
        out += "    data rate mean " + Kb(f.meanRate) + ", peak " + Kb(f.peakRate) +
               " (the second from " + Fixed(f.peakAt, 1) + " s)\n";
      }
    }
    if (c.firstPictureSeconds)
      out += "    first picture from a " + std::to_string(driveSpeed) + "x drive: at least " +
             Fixed(*c.firstPictureSeconds, 1) +
             " s (spin-up, the video Xtra, the clip's start and end; a lower bound)\n";
    // The two views side by side: what the libraries read, what the title's player opens.
    out += "    view      renders   size        \"Duration\"\n";
    if (c.native) {
      const ClipFacts& f = *c.native;
      const StreamFacts* v = f.First(StreamFacts::Video);
      const bool readable = f.problem.empty();
      const std::string size =
          v && readable ? std::to_string(v->width) + " x " + std::to_string(v->height) : "-";
      // The size is padded to 12 columns to line up with the heading: "352 x 288" has nine
      // characters and gets three spaces. A longer one still gets one, so the cells never touch.
      out +=
          "    native    " +
          std::string(readable ? (v ? "video     " : "sound     ") : "no        ") + size +
          std::string(size.size() < 12 ? 12 - size.size() : 1, ' ') +
          (readable ? std::to_string(Ticks(f.duration)) + " ticks (" + Fixed(f.duration, 2) + " s)"
                    : "-") +
          "\n";
    }
    if (c.windows) {
      const ClipView& w = *c.windows;
      // A clip that opened with width 0 has no picture, so it gets a dash here and counts as sound
      // in the row below.
      const std::string size =
          w.opened && w.width ? std::to_string(w.width) + " x " + std::to_string(w.height) : "-";
      out += "    Windows   " +
             std::string(!w.opened ? "no        "
                         : w.width ? "video     "
                                   : "sound     ") +
             size + std::string(size.size() < 12 ? 12 - size.size() : 1, ' ') +
             (w.opened ? std::to_string(w.ticks) + " ticks (" + Fixed(w.duration, 2) + " s)"
                       : "- (" + Hex(w.result) + ")") +
             "\n";
    } else {
      out +=
          "    Windows   not measured: " +
          (report.windowsViewMissing.empty()
               ? std::string("check-disc alone reads clips with FFmpeg's libraries; the title's "
                             "player's view comes from check-disc.exe under Wine, which make "
                             "check-disc runs when the Windows build and Wine are there")
               : report.windowsViewMissing) +
          "\n";
    }
  }
  return out;
}

// Returns a fragment, not a whole document: two members of an object, ending in a comma. The
// caller supplies the braces and must write another member after it.
std::string ClipsJson(const DiscReport& report, int driveSpeed) {
  std::string out = "  \"drive\": {\"speed\": " + std::to_string(driveSpeed) +
                    ", \"bytesPerSecond\": " + Fixed(driveSpeed * kBytesPerDriveSpeed, 0) +
                    "},\n  \"clips\": [";
  for (std::size_t i = 0; i < report.clips.size(); ++i) {
    const ClipReport& c = report.clips[i];
    // The comma goes before every clip but the first, so none trails at the end of the array; the
    // streams below do the same.
    out += std::string(i ? "," : "") + "\n    {\"path\": " + Json(c.path) +
           ", \"firstPictureSeconds\": " +
           (c.firstPictureSeconds ? Fixed(*c.firstPictureSeconds, 3) : std::string("null")) +
           ", \"native\": ";
    // A view that was not taken is null, which differs from an object whose "readable" or "opened"
    // is false.
    if (c.native) {
      const ClipFacts& f = *c.native;
      out += "{\"readable\": " + std::string(f.problem.empty() ? "true" : "false") +
             ", \"problem\": " + (f.problem.empty() ? std::string("null") : Json(f.problem)) +
             ", \"container\": " + Json(f.container) +
             ", \"containerName\": " + Json(f.containerName) +
             ", \"bytes\": " + std::to_string(f.bytes) + ", \"duration\": " + Fixed(f.duration, 3) +
             ", \"ticks\": " + std::to_string(Ticks(f.duration)) +
             ", \"truncated\": " + (f.truncated ? "true" : "false") +
             ", \"meanRate\": " + Fixed(f.meanRate, 0) + ", \"peakRate\": " + Fixed(f.peakRate, 0) +
             ", \"peakAt\": " + Fixed(f.peakAt, 3) + ", \"streams\": [";
      for (std::size_t k = 0; k < f.streams.size(); ++k) {
        const StreamFacts& s = f.streams[k];
        out += std::string(k ? ", " : "") + "{\"kind\": " +
               Json(s.kind == StreamFacts::Video   ? "video"
                    : s.kind == StreamFacts::Audio ? "audio"
                                                   : "other") +
               ", \"codec\": " + Json(s.codec) + ", \"codecName\": " + Json(s.codecName) +
               ", \"decodes\": " + (s.decodes ? "true" : "false");
        // Picture and sound figures appear only for their own kind, so a reader must look at
        // "kind" before expecting these keys.
        if (s.kind == StreamFacts::Video)
          out += ", \"width\": " + std::to_string(s.width) +
                 ", \"height\": " + std::to_string(s.height) +
                 ", \"frameRate\": " + Fixed(s.frameRate, 3) +
                 ", \"frames\": " + std::to_string(s.frames) +
                 ", \"keyFrames\": " + std::to_string(s.keyFrames) +
                 ", \"largestKeyInterval\": " + std::to_string(s.largestKeyInterval) +
                 ", \"largestKeySeconds\": " + Fixed(s.largestKeySeconds, 3);
        if (s.kind == StreamFacts::Audio)
          out += ", \"sampleRate\": " + std::to_string(s.sampleRate) +
                 ", \"channels\": " + std::to_string(s.channels) +
                 ", \"bitRate\": " + std::to_string(s.bitRate);
        out += "}";
      }
      out += "]}";
    } else {
      out += "null";
    }
    out += ", \"windows\": ";
    if (c.windows) {
      const ClipView& w = *c.windows;
      // The result is written as a string, because JSON has no hexadecimal numbers.
      out += "{\"opened\": " + std::string(w.opened ? "true" : "false") +
             ", \"result\": " + Json(Hex(w.result)) + ", \"width\": " + std::to_string(w.width) +
             ", \"height\": " + std::to_string(w.height) +
             ", \"duration\": " + Fixed(w.duration, 3) + ", \"ticks\": " + std::to_string(w.ticks) +
             "}";
    } else {
      out += "null";
    }
    out += "}";
  }
  // With no clips the bracket closes on the same line, giving "clips": [].
  out += std::string(report.clips.empty() ? "" : "\n  ") + "],\n";
  return out;
}

// Seven cells in the order ParseClipViewLine expects; a change to one needs the same change in the
// other. The path is written as it stands, without escaping.
std::string ClipViewLine(const std::string& path, const ClipView& v) {
  return path + "\t" + (v.opened ? "1" : "0") + "\t" + Hex(v.result) + "\t" +
         std::to_string(v.width) + "\t" + std::to_string(v.height) + "\t" + Fixed(v.duration, 6) +
         "\t" + std::to_string(v.ticks) + "\n";
}

// On false, path and view are left untouched, since nothing is assigned until the number of cells
// has been checked.
bool ParseClipViewLine(std::string_view line, std::string& path, ClipView& view) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  std::vector<std::string> cells;
  std::size_t start = 0;
  // Splits at each tab and keeps empty cells, so a missing value cannot shift the later ones. Even
  // an empty line yields one cell, which makes looking at the first one below valid.
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    cells.emplace_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (cells.size() != 7 || cells[0].empty()) return false;
  char* end = nullptr;
  path = cells[0];
  view.opened = cells[1] == "1";
  // Base 16 accepts the "0x" that Hex writes. In this and the other numeric cells, text that holds
  // no number reads as 0.
  view.result = uint32_t(std::strtoul(cells[2].c_str(), &end, 16));
  view.width = std::atoi(cells[3].c_str());
  view.height = std::atoi(cells[4].c_str());
  view.duration = std::strtod(cells[5].c_str(), &end);
  view.ticks = std::atoi(cells[6].c_str());
  return true;
}

}  // namespace kx::check
