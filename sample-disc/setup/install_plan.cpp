/*
 * Turns a caption or program path into an install directory or window title by working on strings
 * alone; nothing here looks at the disk.
 */
#include "install_plan.h"

namespace {

// The unsigned cast keeps bytes such as 0xE9 from counting as control characters where char is
// signed.
bool ForbiddenInName(char c) {
  return static_cast<unsigned char>(c) < 32 || std::string_view("\\/:*?\"<>|").find(c) !=
                                                   std::string_view::npos;
}

std::string FileName(std::string_view path) {
  const size_t slash = path.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::string WithFinalBackslash(std::string_view directory) {
  std::string out(directory);
  if (out.empty() || out.back() != '\\') out += '\\';
  return out;
}

std::string WindowTitleFor(std::string_view path) {
  std::string name = FileName(path);
  const size_t dot = name.rfind('.');
  // A dot at index 0 is kept, or ".hidden" would give an empty title.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string InstallDirectory(std::string_view programFiles, std::string_view caption,
                             std::string_view program) {
  std::string name(caption.empty() ? WindowTitleFor(program) : std::string(caption));
  for (char& c : name)
    if (ForbiddenInName(c)) c = '_';
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  // A caption such as "..." has been trimmed to nothing by now.
  if (name.empty() || programFiles.empty()) return {};
  return WithFinalBackslash(programFiles) + std::string(kMakerFolder) + '\\' + name + '\\';
}
