// The launcher's settings: the "[vernambrique]" section of autorun.inf, read as plain text.
#ifndef KX_LAUNCHER_SETTINGS_H
#define KX_LAUNCHER_SETTINGS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// Byte strings in the ANSI code page (Windows-1252 for the launcher's own texts).
struct LauncherSettings {
  std::string launcherDirectory;
  std::string program;
  std::string regkey;
  std::string caption;
  std::string quit;
  std::string launch;
  std::string install;
  std::string reinstall;
  std::string installexe;
  std::string bitmap;
  std::string mutex;
  std::int32_t topquit = 0;
  std::int32_t leftquit = 0;
  std::int32_t toplaunch = 0;
  std::int32_t leftlaunch = 0;
};

// What a key's value is for: the disc checker asks different things of each.
enum class KeyRole {
  Text,      // taken as it stands (program, regkey, caption, mutex)
  Path,      // names a file beside the launcher: its directory goes first
  Label,     // a button's text
  Position,  // a button's place in pixels, "left..." across, "top..." down
};

// The keys of the section in the order the launcher reads them, with the default each
// takes and the setting its value goes to. Required keys come first, in this order: the
// first one missing decides the message a user sees. The disc checker predicts the
// launcher from this same table.
struct SettingsKey {
  const char* name;
  const char* fallback;                          // nullptr: required
  std::string LauncherSettings::*text = nullptr;  // a text setting, or
  std::int32_t LauncherSettings::*number = nullptr;  // a number (the value's leading integer)
  KeyRole role = KeyRole::Text;
};
inline constexpr SettingsKey kSettingsKeys[] = {
    {"program", nullptr, &LauncherSettings::program},
    {"regkey", nullptr, &LauncherSettings::regkey},
    {"caption", "", &LauncherSettings::caption},
    {"quit", "Quitter", &LauncherSettings::quit, nullptr, KeyRole::Label},
    {"launch", "Lancer", &LauncherSettings::launch, nullptr, KeyRole::Label},
    {"install", "Installer", &LauncherSettings::install, nullptr, KeyRole::Label},
    {"reinstall", "R\xE9installer", &LauncherSettings::reinstall, nullptr, KeyRole::Label},
    {"installexe", "Setup.exe", &LauncherSettings::installexe, nullptr, KeyRole::Path},
    {"bitmap", "Autorun.bmp", &LauncherSettings::bitmap, nullptr, KeyRole::Path},
    {"mutex", "", &LauncherSettings::mutex},
    {"topquit", "0", nullptr, &LauncherSettings::topquit, KeyRole::Position},
    {"leftquit", "0", nullptr, &LauncherSettings::leftquit, KeyRole::Position},
    {"toplaunch", "0", nullptr, &LauncherSettings::toplaunch, KeyRole::Position},
    {"leftlaunch", "0", nullptr, &LauncherSettings::leftlaunch, KeyRole::Position},
};

// The mutex the launcher claims when autorun.inf names none (or an empty one).
inline constexpr std::string_view kDefaultMutex = "KX_AUTORUN_MUTEX";

// A message the launcher shows: a string resource, and for the "'%s' %s" messages the
// text quoted before it (a key name or a path). stringId 0 means no message.
struct LauncherMessage {
  enum class Shape { Plain, Quoted, QuotedThenLineBreak };
  int stringId = 0;
  std::string quoted;
  Shape shape = Shape::Plain;  // Plain: the string; Quoted: "'%s' %s"; else "'%s' \n%s"
  bool operator==(const LauncherMessage& o) const {
    return stringId == o.stringId && quoted == o.quoted && shape == o.shape;
  }
};

// The text a message box shows, given the loaded string resource `resourceText`.
std::string ComposeMessage(const LauncherMessage& message, std::string_view resourceText);

// The default of a required key, and what ReadKey gives back when such a key is missing.
inline constexpr std::string_view kRequired = "!";

// Directory of the launcher from the whole process command line, ending with a backslash
// (empty when the command line is quoted and holds no backslash).
std::string LauncherDirectory(std::string_view commandLine);

// Looks `key` up in `text` (letter case of A-Z ignored): the key must begin a line that
// follows a CR LF, be followed by optional white space and "=", and the value runs to the
// next CR LF, trimmed. Absent or empty: `defaultValue`; when that is kRequired, `missing`
// (if given) receives the message that names the key.
std::string ReadKey(std::string_view text, std::string_view key, std::string_view defaultValue,
                    LauncherMessage* missing = nullptr);

// Where ReadKey finds `key`'s value: the bytes after the "=" up to the line's CR LF (or the
// end of the text), blanks included. Empty when the key is absent.
struct KeyValuePlace {
  std::size_t begin = 0, end = 0;
};
std::optional<KeyValuePlace> FindKeyValue(std::string_view text, std::string_view key);

// The section test of LoadSettings: "[vernambrique]" anywhere in `text`, A-Z folded.
bool ContainsSectionHeader(std::string_view text);

// What the lookups see of a file: its bytes up to the first NUL (a UTF-16 file ends after
// its first byte).
std::string_view SettingsText(std::string_view fileContent);

// Optional white space, an optional sign, decimal digits; 0 without digits. Values beyond
// the 32-bit range saturate instead of wrapping.
std::int32_t LeadingInteger(std::string_view value);

// The largest settings file the launcher reads: far above any real autorun.inf, and far
// below what could exhaust a 32-bit process's memory, where a failed allocation would end
// the launcher without a word. A larger file counts as one that cannot be read.
inline constexpr std::size_t kSettingsFileLimit = 16u << 20;

// Reads a whole file; false when it cannot be opened or read.
using FileReader = std::function<bool(const std::string& path, std::string& content)>;

struct SettingsOutcome {
  bool loaded = false;
  LauncherMessage message;  // shown with the error icon when stringId != 0
};

// Fills `settings` from autorun.inf in the launcher's directory. On failure `message`
// holds the message to show (or nothing, for a required key whose value is literally "!").
// A file larger than kSettingsFileLimit gives the message of a file that cannot be read.
SettingsOutcome LoadSettings(std::string_view commandLine, const FileReader& readFile,
                             LauncherSettings& settings);

// The same from the file's content, once the directory is known.
SettingsOutcome AssembleSettings(std::string_view fileContent, LauncherSettings& settings);

}  // namespace kx

#endif
