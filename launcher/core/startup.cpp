#include "startup.h"

#include <cstring>

#include "text.h"

namespace kx {

std::string TitleLookedFor(std::string_view program) {
  const std::string low = LowerAscii(program);
  std::size_t end = low.find(".exe");
  if (end == std::string::npos) {
    const std::size_t dot = low.rfind('.');
    const std::size_t slash = low.find_last_of("\\/");
    const bool dotInLastComponent =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    end = dotInLastComponent ? dot : low.size();
  }
  return low.substr(0, end);
}

bool IsTitleWindow(std::string_view windowTitle, std::string_view className,
                   std::string_view lookedFor) {
  // Most windows have no title: an empty title looked for would match any of them.
  if (lookedFor.empty()) return false;
  return LowerAscii(windowTitle) == lookedFor && className != "CabinetWClass";
}

bool RunningProgramSearch::Examine(std::string_view windowTitle, std::string_view className) {
  ++examined;
  if (IsTitleWindow(windowTitle, className, lookedFor)) {
    found = true;
    return false;
  }
  return examined < kWindowLimit;
}

std::string InstallDirectoryFromData(const char* data, std::size_t size) {
  // Registry strings need not be NUL-terminated, and the type is not checked.
  const void* nul = size ? std::memchr(data, '\0', size) : nullptr;
  std::string dir(data, nul ? static_cast<const char*>(nul) - data : size);
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

}  // namespace kx
