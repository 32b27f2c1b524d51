// Any bytes as the launcher's command line, a key and autorun.inf: the parser must neither
// crash nor read outside its input, and its results keep their stated shape.
//
// Input: <command line> NUL <key> NUL <file content>. Without a NUL the whole input is the
// file, read for "\"D:\Autorun.exe\"" and the key "program"; with one, the key is "program".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialog_logic.h"
#include "settings.h"
#include "startup.h"

namespace {

// Cuts `rest` at its first NUL; false (and nothing cut) without one.
bool Cut(std::string_view* rest, std::string_view* part) {
  const std::size_t nul = rest->find('\0');
  if (nul == std::string_view::npos) return false;
  *part = rest->substr(0, nul);
  rest->remove_prefix(nul + 1);
  return true;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string_view commandLine = "\"D:\\Autorun.exe\"";
  std::string_view key = "program";
  if (Cut(&rest, &commandLine)) Cut(&rest, &key);
  const std::string content(rest);

  kx::LauncherSettings s;
  std::string pathAsked;
  const kx::FileReader reader = [&](const std::string& path, std::string& out) {
    pathAsked = path;
    out = content;
    return true;
  };
  const kx::SettingsOutcome outcome = kx::LoadSettings(commandLine, reader, s);
  // The file is looked for in the launcher's own folder, whatever the command line holds
  // (the current folder for a quoted bare name).
  Check(s.launcherDirectory.empty() || s.launcherDirectory.back() == '\\');
  Check(pathAsked == s.launcherDirectory + "autorun.inf");
  if (outcome.loaded) {
    (void)kx::TitleLookedFor(s.program);
    const kx::ButtonPlaces places = kx::LayoutButtons(640, 480, 88, 23, s);
    for (const kx::Point& p : {places.quit, places.action}) Check(p.x <= 640 - 88 && p.y <= 480 - 23);
  }

  // A value runs to the end of its line: it never holds a line break of the file.
  kx::LauncherMessage missing;
  const std::string value = kx::ReadKey(content, key, kx::kRequired, &missing);
  Check(value.find("\r\n") == std::string::npos);
  (void)kx::LeadingInteger(value);
  (void)kx::InstallDirectoryFromData(content.data(), content.size());
  return 0;
}
