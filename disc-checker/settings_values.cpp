// The values: what LoadSettings ends with, and each value the launcher will use, against
// what Windows does with it (paths, the program, the mutex, the registry key, the numbers,
// the labels).
#include <algorithm>

#include "ansi_text.h"
#include "check_state.h"
#include "dialog_metrics.h"
#include "key_lookup.h"
#include "launcher_texts.h"
#include "resource.h"
#include "text.h"

namespace kx::check {

namespace {

// Win32's limit on a path (MAX_PATH, with its final NUL) and on a registry key's name.
constexpr std::size_t kMaxPath = 260;
constexpr std::size_t kMaxKeyName = 255;
// The launcher reads a window's title into 256 bytes (255 and the NUL).
constexpr std::size_t kWindowTitleBytes = 255;

// Built from the launcher's own string resource through ComposeMessage, so the finding quotes the
// same wording as the launcher's message box.
std::string NotFoundMessage(const std::string& path, LauncherMessage::Shape shape) {
  return QuoteMessage(
      ComposeMessage({IDS_NOT_FOUND, path, shape}, LauncherString(IDS_NOT_FOUND)));
}

// What a path key's file missing from the disc does, said after "is not on the disc: ".
std::string MissingConsequence(const SettingsKey& key, const LauncherSettings& s) {
  // Settings are told apart by their pointer to member, not by the key's name.
  if (key.text == &LauncherSettings::installexe)
    return "the action button of a player without the title shows " +
           NotFoundMessage(s.installexe, LauncherMessage::Shape::QuotedThenLineBreak) +
           " and starts nothing";
  // Each path key other than installexe ends here, so a new key with the Path role needs its own
  // branch or its finding will speak of a picture.
  return "the launcher shows " + NotFoundMessage(s.*key.text, LauncherMessage::Shape::Quoted) +
         " and its dialog has no picture";
}

// The three tests exclude each other and the first that holds wins, so a key gets at most one
// finding here. An absolute path is then not also reported as missing.
void CheckPath(CheckState& s, const SettingsKey& key) {
  const std::string& full = s.r.settings.*key.text;
  // The colon test and the file lookup use the value as OnDisc gives it, while the length test
  // uses the full path, because that is what Windows has to open.
  const std::string value = s.OnDisc(full);
  const int line = s.RowLine(key.name);
  // A colon counts anywhere, a backslash only in front: "D:\a.bmp" and "\a.bmp" stop here,
  // "Art\a.bmp" goes on.
  if (value.find(':') != std::string::npos || (!value.empty() && value[0] == '\\')) {
    s.Add("absolute-path", line, key.name,
          std::string("'") + key.name + "' is joined to the launcher's folder, giving " +
              Quote(full) + "; give a path relative to the disc's root");
  } else if (full.size() >= kMaxPath) {
    // The size leaves out the final NUL, so 259 bytes pass and 260 are reported.
    s.Add("path-too-long", line, key.name,
          std::string("'") + key.name + "' makes a path of " + std::to_string(full.size()) +
              " bytes, more than Windows opens (259); shorten it");
  } else if (DeviceIn(value).empty() && !s.FindFile(value)) {  // a device: CheckDeviceNames
    s.Add("missing-file", line, key.name,
          Quote(value) + " is not on the disc: " + MissingConsequence(key, s.r.settings));
  }
}

// These tests are independent of each other, so one value can give several findings.
void CheckProgram(CheckState& s) {
  const LauncherSettings& set = s.r.settings;
  const int line = s.RowLine("program");
  const std::string wanted = NormalPath(set.program);
  // A file matches by its whole normalised path or by a tail that starts just after a backslash:
  // "game.exe" is found in "bin\game.exe" but not in "mygame.exe". The strict size comparison must
  // come first, since it keeps both subtractions below from wrapping under zero.
  const bool onDisc = std::any_of(s.files.begin(), s.files.end(), [&](const auto& f) {
    return f.normal == wanted ||
           (f.normal.size() > wanted.size() &&
            f.normal.compare(f.normal.size() - wanted.size(), wanted.size(), wanted) == 0 &&
            f.normal[f.normal.size() - wanted.size() - 1] == '\\');
  });
  if (!onDisc)
    s.Add("program-not-on-disc", line, "program",
          Quote(set.program) +
              " is nowhere on the disc: the launcher starts it from the installation "
              "directory, so the installer must put it there");
  if (set.program.find_first_of("*?") != std::string::npos)
    s.Add("program-wildcard", line, "program",
          "'program' holds '*' or '?', which no file name holds: the launcher looks for "
          "exactly that file, never finds the title installed and always offers " +
              Quote(set.reinstall) + " once a directory is recorded; give the .exe's name");
  // Only a lower-cased copy is searched, so "Title.EXE" passes.
  if (LowerAscii(set.program).find(".exe") == std::string::npos)
    s.Add("program-not-exe", line, "program",
          "'program' names no .exe: the launcher looks for a window titled " +
              Quote(s.r.titleLookedFor) + " to know that the title runs; give the .exe's name");
  if (s.r.titleLookedFor.size() > kWindowTitleBytes)
    s.Add("title-too-long", line, "program",
          "the window title looked for is " + std::to_string(s.r.titleLookedFor.size()) +
              " bytes long; the launcher reads window titles into 255 bytes, so a running title "
              "is never seen; shorten 'program'");
}

// Two passes: the paths that the settings name, then the disc's files. A setting that names a
// device file present on the disc is therefore reported twice, under two codes. CheckPath leaves
// device names to this function, so both must go on using DeviceIn.
void CheckDeviceNames(CheckState& s) {
  for (const SettingsKey& k : kSettingsKeys) {
    const bool program = k.text == &LauncherSettings::program;
    // 'program' is let through whatever its role, because a device name there also keeps the title
    // from starting.
    if (k.role != KeyRole::Path && !program) continue;
    const std::string& path = s.r.settings.*k.text;
    const std::string device = DeviceIn(path);
    if (device.empty()) continue;
    const char* consequence =
        program ? "the installed title can never be started from there"
        : k.text == &LauncherSettings::bitmap
            ? "the launcher finds no picture there and shows its warning"
            : "the launcher cannot start it and shows its warning";
    // Without a backslash find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
    // quoted.
    s.Add("device-name", s.RowLine(k.name), k.name,
          std::string("'") + k.name + "' names " + Quote(path.substr(path.find_last_of('\\') + 1)) +
              ", which Windows takes for its device " + device + ", not a file: " + consequence +
              "; rename the file");
  }
  for (const auto& f : s.files) {
    const std::string device = DeviceIn(f.name);
    if (!device.empty())
      s.Add("device-file", 0, {},
            Quote(f.name) + " on the disc has the name of Windows's device " + device +
                ": Windows cannot open it; rename it");
  }
}

// CreateMutexA refuses names longer than MAX_PATH and backslashes outside the namespace
// prefixes (seen under Wine: 300 bytes fail, 260 pass; "A\B" fails, "Global\B" passes); the
// launcher then ends without a word.
void CheckMutex(CheckState& s) {
  const std::string& mutex = s.r.settings.mutex;
  // Lower-cased only to compare the prefixes, so "GLOBAL\B" is accepted like "Global\B".
  const std::string low = LowerAscii(mutex);
  // With a prefix, this first backslash is the prefix's own, and a second one is searched for
  // after it: "Global\B" passes, "Global\A\B" is reported.
  const std::size_t slash = mutex.find('\\');
  const bool prefixed = low.rfind("global\\", 0) == 0 || low.rfind("local\\", 0) == 0;
  // The bound itself passes here, unlike in CheckPath: 260 bytes are accepted, 261 are not.
  if (mutex.size() > kMaxPath)
    s.Add("mutex-too-long", s.RowLine("mutex"), "mutex",
          "'mutex' is " + std::to_string(mutex.size()) +
              " bytes long; Windows creates no mutex of a name longer than 260, and the "
              "launcher then ends without a word; shorten it");
  else if (slash != std::string::npos &&
           !(prefixed && mutex.find('\\', slash + 1) == std::string::npos))
    s.Add("mutex-backslash", s.RowLine("mutex"), "mutex",
          "'mutex' holds a backslash, which Windows refuses in a mutex's name: the launcher "
          "then ends without a word; remove it");
}

// Measures each part between backslashes, not the whole key. "Software\Test" gives 8 - 0 = 8, then
// 13 - 9 = 4, and ends without a finding.
void CheckRegkey(CheckState& s) {
  const std::string& regkey = s.r.settings.regkey;
  for (std::size_t start = 0;;) {
    const std::size_t end = regkey.find('\\', start);
    const std::size_t length = (end == std::string::npos ? regkey.size() : end) - start;
    if (length > kMaxKeyName) {
      s.Add("regkey-too-long", s.RowLine("regkey"), "regkey",
            "a part of 'regkey' is " + std::to_string(length) +
                " bytes long, more than a registry key's name holds (255): the title always "
                "counts as not installed; shorten it");
      // One finding is enough: later parts that are too long are not reported.
      return;
    }
    // Must stay after the length test, or the last part would never be measured.
    if (end == std::string::npos) return;
    // After a trailing backslash start equals the size, which is still valid for find: the last
    // part has length 0 and the loop ends.
    start = end + 1;
  }
}

// Works on the text as written in the file, because the finding quotes what stands there. An empty
// value gives no finding.
void CheckNumber(CheckState& s, const SettingsKey& k) {
  const KeyHit hit = LocateKey(s.text, k.name);
  if (hit.value.empty()) return;
  std::string_view v = TrimBlanks(hit.value);
  // Drops one sign only, and then just the first character is tested: "-12px" passes, "+-5" and
  // "px12" are reported. A lone "-" leaves v empty, which the next test must catch before it reads
  // v[0].
  if (!v.empty() && (v[0] == '+' || v[0] == '-')) v.remove_prefix(1);
  if (v.empty() || v[0] < '0' || v[0] > '9')
    s.Add("not-a-number", s.RowLine(k.name), k.name,
          std::string("'") + k.name + "' is " + Quote(hit.value) +
              ", which holds no number: the launcher reads 0 and places the button itself; "
              "give a number of pixels, or remove the line");
}

void CheckLabel(CheckState& s, const SettingsKey& k) {
  const std::string& label = s.r.settings.*k.text;
  const std::string shown = ShownLabel(label);
  const std::string key = k.name;
  if (shown != label)
    s.Add("label-ampersand", s.RowLine(key), key,
          "'" + key + "' label " + Quote(label) + " shows as " + Quote(shown) +
              " with the letter after '&' underlined; write '&&' for an ampersand");
  const int room = LabelRoom(TemplateInPixels().buttonWidth);
  // Measured on the text as shown, not on the label as written, so that an '&' which is not drawn
  // adds no width. A width equal to the room still fits.
  const int width = LabelWidth(shown);
  if (width > room)
    s.Add("label-too-wide", s.RowLine(key), key,
          "'" + key + "' label " + Quote(label) + " is " + std::to_string(width) +
              " pixels wide in the dialog's font, and the button shows " + std::to_string(room) +
              ": both ends are cut; shorten it");
}

}  // namespace

// Speaks only when loading failed, and then adds exactly one finding: the message that the
// launcher shows, or its silent end.
void CheckOutcome(CheckState& s) {
  if (s.r.loaded) return;
  const LauncherSettings& set = s.r.settings;
  // A setting still equal to kRequired is the one that stopped the load. 'program' is looked at
  // first, so it alone is named when both are missing.
  const char* missing = set.program == kRequired ? "program"
                        : set.regkey == kRequired ? "regkey"
                                                  : nullptr;
  if (!s.r.message.empty()) {
    // A required key's line only when it is there but empty.
    const int line = missing ? s.RowLine(missing) : 0;
    s.Add("launcher-message", line, missing ? missing : "",
          "the launcher shows " + QuoteMessage(s.r.message) + " and ends");
  } else {
    const char* key = missing ? missing : "regkey";
    s.Add("required-bang", s.RowLine(key), key,
          std::string("'") + key + "' is '!', which the launcher takes for a missing key: it "
          "ends without a word; give the real value");
  }
}

// 'program' has its own check because it is started from the installation directory, not joined to
// the launcher's folder like the path keys.
void CheckValues(CheckState& s) {
  for (const SettingsKey& k : kSettingsKeys)
    if (k.role == KeyRole::Path) CheckPath(s, k);
  CheckProgram(s);
  CheckDeviceNames(s);
  // One loop serves both roles, so label and number findings are added in the order of
  // kSettingsKeys.
  for (const SettingsKey& k : kSettingsKeys) {
    if (k.role == KeyRole::Label) CheckLabel(s, k);
    if (k.role == KeyRole::Position) CheckNumber(s, k);
  }
  CheckMutex(s);
  CheckRegkey(s);
}

}  // namespace kx::check
