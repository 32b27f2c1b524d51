// Any bytes as autorun.inf: the parser must neither crash nor read outside its input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/dialog_logic.h"
#include "core/settings.h"
#include "core/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  kx::LauncherSettings s;
  const kx::FileReader reader = [&](const std::string&, std::string& out) {
    out = content;
    return true;
  };
  if (kx::LoadSettings("\"D:\\Autorun.exe\"", reader, s).loaded) {
    (void)kx::TitleLookedFor(s.program);
    (void)kx::LayoutButtons(640, 480, 88, 23, s);
  }
  (void)kx::InstallDirectoryFromData(content.data(), content.size());
  return 0;
}
