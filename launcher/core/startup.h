// The start-up decisions: the title window looked for and the installation state.
#ifndef KX_LAUNCHER_STARTUP_H
#define KX_LAUNCHER_STARTUP_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

enum class InstallState { NotInstalled = 0, Installed = 1, ProgramMissing = 2 };

// The window title that marks a running title: `program` before its first ".exe" (letter
// case ignored), lowered; Bin\Title.exe gives bin\title.
// Without ".exe" (Title.com, Title) the title is `program` before the extension of its
// last path component, if it has one, lowered likewise: the window a program of that name
// shows is titled the same way. An empty result matches no window.
std::string TitleLookedFor(std::string_view program);

// The search over top-level windows. The launcher keeps one of these process-wide, and
// `examined` is never reset, which bounds the whole search (repeats included) to
// kWindowLimit windows.
struct RunningProgramSearch {
  static constexpr int kWindowLimit = 200;
  std::string lookedFor;
  bool found = false;
  int examined = 0;

  // One window; returns whether the enumeration goes on.
  bool Examine(std::string_view windowTitle, std::string_view className);
};

// A window of the title: its title equals `lookedFor` with A-Z folded, and it is not a
// shell folder window ("CabinetWClass", exact case) that merely shows a folder of that name.
bool IsTitleWindow(std::string_view windowTitle, std::string_view className,
                   std::string_view lookedFor);

// The registry data of the installation directory as text: the bytes returned, up to the
// first NUL among them, ending with a backslash. Reads no byte beyond `size`.
std::string InstallDirectoryFromData(const char* data, std::size_t size);

}  // namespace kx

#endif
