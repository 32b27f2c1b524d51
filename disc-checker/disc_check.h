// The disc checker: what Autorun.exe will make of a disc folder, said before the disc is
// burnt. The settings come from the launcher's own code; the findings explain what that
// code will do with each line that looks meant for it.
#ifndef KX_DISC_CHECKER_DISC_CHECK_H
#define KX_DISC_CHECKER_DISC_CHECK_H

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <optional>
#include <string>
#include <vector>

#include "clip_check.h"
#include "clip_facts.h"
#include "dialog_logic.h"
#include "settings.h"
#include "startup.h"

namespace kx::check {

// The disc's files, by paths relative to its root with backslashes.
class DiscFolder {
 public:
  virtual ~DiscFolder() = default;
  // Every file below the root, in any order.
  virtual std::vector<std::string> Files() const = 0;
  // The whole content of a file of Files(); nothing when it cannot be read (a folder, a
  // device, a file without the rights to read it).
  virtual std::optional<std::string> Read(const std::string& path) const = 0;
  // Whether an entry of Files() is a folder.
  virtual bool IsDirectory(const std::string& path) const { (void)path; return false; }
};

enum class Severity { Note, Warning, Error };

struct Finding {
  Severity severity = Severity::Warning;  // the code's, from kFindingKinds
  int line = 0;          // 1-based line of autorun.inf, 0 for the file or disc as a whole
  std::string code;      // stable name for scripts, such as "lf-line-ends"
  std::string text;      // what the launcher will do, then what to do about it (UTF-8)
  std::string file;      // the disc file it is about when not autorun.inf (a clip, a name)
  // The key of autorun.inf it is about, as written on its line ("progam" for a misspelt
  // one, "open" for AutoPlay's): empty for the file or a disc file as a whole.
  std::string key;
};

// One key of the settings record, as the launcher stores it.
struct SettingRow {
  std::string key;
  bool read = false;       // false: the launcher stopped before this key
  bool fromFile = false;   // the value came from the file; else it is the default
  int line = 0;            // the line it came from, or the line whose empty value gave the default
  std::string value;       // as stored (Windows-1252), numbers in decimal
};

struct ButtonPrediction {
  std::string label;
  Point at;
  int labelWidth = 0;  // pixels in the dialog's font
};

// The dialog for one installation state.
struct ActionPrediction {
  InstallState state = InstallState::NotInstalled;
  ButtonPrediction button;
  std::string target;            // what the button starts; the installed program's path
                                 // begins with the installation directory ("<dir>\")
  std::string workingDirectory;
};

struct DialogPrediction {
  std::string title;
  int titleWidth = 0;   // pixels in the title bar's font (Wine's)
  int titleRoom = 0;    // what the title bar shows of it
  bool pictureLoads = false;
  // Rows at the top of the picture that its compressed pixels never reach: they show black.
  int pictureBlackRows = 0;
  std::string pictureMessage;  // the warning shown when it does not load (Windows-1252)
  int clientWidth = 0, clientHeight = 0;
  int buttonWidth = 0, buttonHeight = 0;
  ButtonPrediction quit;
  ActionPrediction actions[3];  // NotInstalled, Installed, ProgramMissing
};

// One format of the background picture and what the drive needs before the dialog shows.
struct PictureFormat {
  int width = 0, height = 0;
  int bitsPerPixel = 0;
  std::string compression;  // "none", "RLE8", ...
  std::uint64_t bytes = 0;  // the file
  double dialogSeconds = 0;  // Autorun.exe, autorun.inf and this picture read from the drive
                             // (drive_time.h; the drive spun up by AutoPlay)
};

// The same picture in 256 colours, as the launcher's loader takes it.
struct PictureSuggestion {
  PictureFormat format;
  double psnr = 0;        // of the palettised pixels against the picture's own, dB
  double meanError = 0;   // mean absolute channel error (0..255)
  int maxError = 0;       // largest channel error
  bool nearlySame = false;  // the difference is too small to see (PSNR of 30 dB or more)
  std::string command;      // makes it from the picture, run in the disc's folder
};

struct PictureCost {
  std::string path;                 // on the disc
  PictureFormat format;
  std::uint64_t launcherBytes = 0;  // Autorun.exe (0 when the folder has none)
  bool launcherOnDisc = false;
  std::uint64_t settingsBytes = 0;  // autorun.inf
  int accesses = 0;                 // moves of the head before the dialog (AccessesBeforeDialog)
  double accessSeconds = 0;         // each, at the drive's speed
  std::optional<PictureSuggestion> smaller;
};

struct DiscReport {
  std::string launcherDirectory;  // as the launcher would derive it on the player's machine
  bool loaded = false;            // LoadSettings succeeds
  std::string message;            // the error message box the launcher shows, if any (Windows-1252)
  LauncherSettings settings;
  std::vector<SettingRow> rows;   // the 14 keys in the launcher's order
  std::string titleLookedFor;     // the window title that marks a running title
  std::optional<DialogPrediction> dialog;  // when the launcher gets as far as its dialog
  std::optional<PictureCost> picture;      // when the picture loads
  std::optional<InstallState> installKnown;  // when this machine could ask the registry
  std::string installDirectory;   // what the registry gave, with its final backslash
  std::string installState;       // what can be said of it here, for people
  std::vector<ClipReport> clips;   // every clip of the disc, by path
  std::string windowsViewMissing;  // why a clip has no Windows view, when it was said
  std::vector<Finding> findings;  // autorun.inf's by line, then the names', then the clips'

  int Count(Severity s) const;
  // 0 clean, 1 warnings only, 2 errors: the launcher shows an error, or cannot start anything.
  int ExitStatus() const;
};

struct InstallFinding {
  InstallState state = InstallState::NotInstalled;
  std::string installDirectory;
};

struct CheckOptions {
  std::string launcherDirectory = "D:\\";  // the disc's root on the player's machine
  // Asks this machine's registry and file system as the launcher does; unset where the
  // registry cannot be read (the native build).
  std::function<InstallFinding(const LauncherSettings&)> installProbe;
  // The slowest drive the title must play from, in multiples of 150 KB a second.
  int driveSpeed = 4;
  // The native view of clips (FFmpeg's libraries); unset where they are not built in.
  std::function<bool(std::string_view head)> looksLikeClip;
  std::function<ClipFacts(std::string_view bytes, const std::string& name)> probeClip;
  // The Windows view: the engine's own Open of a disc path; unset natively.
  std::function<ClipView(const std::string& path)> openClip;
  // Windows views measured elsewhere (check-disc.exe under Wine), by disc path.
  std::map<std::string, ClipView> windowsViews;
  // Why no Windows view was measured, for the report (empty: check-disc ran alone).
  std::string windowsViewMissing;
};

DiscReport CheckDisc(const DiscFolder& disc, const CheckOptions& options = {});

// The launcher's string resources, as its resource script holds them (Windows-1252).
std::string LauncherString(int id);

}  // namespace kx::check

#endif
