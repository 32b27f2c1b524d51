/*
 * Holds the fixed table that gives each finding code its severity, and builds findings from it.
 * Code that raises a finding passes only the code, the place and the wording to MakeFinding, which
 * looks the code up through FindingKindOf and takes the severity from the row found. A check
 * therefore cannot give one code two severities. The table is constant data, so lookups share no
 * changing state and need no set-up call first.
 */
#include "finding_table.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace kx::check {

namespace {

// Short names that keep each row of the table on one line.
constexpr Severity E = Severity::Error, W = Severity::Warning;

// Each row is code, severity, description. The severity reaches the exit status: if "dialog-slow"
// is the only finding on a disc whose settings loaded, its W gives status 1, and E would give 2.
// Codes must be unique, since a lookup stops at the first match and a second row would never be
// found. The fuzz test also relies on the "clip-" prefix: a finding whose code starts with it must
// name a reported clip as its file.
constexpr FindingKind kKinds[] = {
    // The settings file and its lines.
    {"no-autorun-inf", E, "no autorun.inf the launcher can read at the disc's root"},
    {"utf16", E, "autorun.inf saved in UTF-16, which the launcher reads as nothing"},
    {"utf8-bom", W, "a UTF-8 byte-order mark before the first key"},
    {"nul-byte", W, "a NUL byte, where the launcher's text ends"},
    {"utf8-text", W, "UTF-8 bytes in a value read in the ANSI code page"},
    {"not-1252", W, "a byte that is no Windows-1252 text"},
    {"lf-line-ends", W, "lines that end without CR LF"},
    {"mixed-line-ends", W, "some lines end without CR LF"},
    {"value-runs-on", W, "a value that takes the next line in, for want of CR LF"},
    {"commented-out", W, "a key after ';' whose value differs from the one used"},
    {"indented", W, "an indented key, which the launcher does not read"},
    {"first-line", W, "a key on the first line, which the launcher never reads"},
    {"not-after-crlf", W, "a key after a line that ends without CR LF"},
    {"duplicate", W, "a key set again, after the line that wins"},
    {"outside-section", W, "a key read from outside [vernambrique]"},
    {"misspelt", W, "a word close to one of the launcher's keys"},
    {"unknown-key", W, "a word of [vernambrique] that is no key"},
    {"launcher-message", E, "the launcher shows an error message and ends"},
    {"required-bang", E, "a required key given as '!', which ends the launcher silently"},
    // The values.
    {"absolute-path", E, "a path that is not relative to the disc's root"},
    {"path-too-long", E, "a path longer than Windows opens"},
    {"missing-file", E, "a file of the disc that 'installexe' or 'bitmap' names and is not there"},
    {"program-not-on-disc", W, "'program' is nowhere on the disc (the installer must put it)"},
    {"program-wildcard", E, "'program' holds '*' or '?'"},
    {"program-not-exe", W, "'program' names no .exe"},
    {"title-too-long", W, "the window title looked for is longer than the launcher reads"},
    {"device-name", E, "a path that names a DOS device"},
    {"device-file", W, "a file of the disc with a DOS device's name"},
    {"mutex-too-long", E, "a mutex name longer than Windows takes"},
    {"mutex-backslash", E, "a backslash in the mutex name"},
    {"regkey-too-long", W, "a part of 'regkey' longer than a registry key's name"},
    {"not-a-number", W, "a position that holds no number"},
    {"position-clamped", W, "a position past the picture's edge"},
    {"label-ampersand", W, "a '&' in a label, which underlines the next letter"},
    {"label-too-wide", W, "a label wider than its button"},
    {"caption-cut", W, "a window title wider than the title bar"},
    // The picture.
    {"bitmap-unloadable", E, "a picture the launcher cannot load"},
    {"bitmap-empty", E, "a picture without width or height"},
    {"bitmap-broken", W, "a picture Wine shows and Windows may refuse"},
    {"bitmap-rle-cut", W, "compressed pixels that end before the picture does"},
    {"bitmap-too-large", W, "a picture larger than a 1024 x 768 screen"},
    {"bitmap-too-small", W, "a picture too small for the buttons"},
    {"dialog-slow", W, "the drive needs more than a second before the dialog shows"},
    // The names the disc carries.
    {"name-too-long", E, "a name longer than Joliet's 64 characters"},
    {"name-character", E, "a character that Joliet or Windows refuses in a name"},
    {"too-deep", E, "a folder deeper than ISO 9660's eight levels"},
    {"name-twins", E, "names equal but for letter case"},
    {"mastered-name", E, "a path of autorun.inf that the mastering writes otherwise"},
    // The clips.
    {"clip-unreadable", E, "a file named as a clip that cannot be read as one"},
    {"clip-no-video", E, "a video file with no picture"},
    {"clip-not-mpeg1", E, "a stream the title's MPEG-1 path does not take"},
    {"clip-not-mpeg", W, "a container other than MPEG"},
    {"clip-damaged", E, "a clip cut short or damaged"},
    {"clip-data-rate", W, "a data rate above the drive's"},
    {"clip-key-frames", W, "key frames more than a second apart"},
    {"clip-not-rendered", E, "a clip the engine's Open cannot render under Wine"},
    {"clip-no-picture", E, "a video the engine opens without a picture"},
};

}  // namespace

// The pointer refers to static storage: it stays valid for the whole run and the caller must not
// free it. `count` is only written, so its value on entry does not matter.
const FindingKind* FindingKinds(std::size_t& count) {
  count = std::size(kKinds);
  return kKinds;
}

// The comparison is exact, letter case included: "too-deep" finds its row, "Too-Deep" gets
// nullptr.
const FindingKind* FindingKindOf(std::string_view code) {
  for (const FindingKind& k : kKinds)
    if (k.code == code) return &k;
  return nullptr;
}

Finding MakeFinding(std::string_view code, int line, std::string key, std::string text,
                    std::string file) {
  const FindingKind* kind = FindingKindOf(code);
  if (!kind) {
    // A string_view need not end in NUL, so the length is passed along with the pointer.
    std::fprintf(stderr, "check-disc: finding code '%.*s' is not in the table\n",
                 int(code.size()), code.data());
    // Unlike an assert, this also stops builds that define NDEBUG, so a mistyped code cannot pass
    // there with a made-up severity.
    std::abort();
  }
  Finding f;
  f.severity = kind->severity;
  f.line = line;
  // Copied, so the finding does not depend on the caller's buffer for its code.
  f.code = std::string(code);
  f.text = std::move(text);
  f.file = std::move(file);
  f.key = std::move(key);
  return f;
}

}  // namespace kx::check
