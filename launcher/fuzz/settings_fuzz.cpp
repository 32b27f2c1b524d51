// Any bytes as the launcher's command line, a key and autorun.inf: the parser must neither
// crash nor read outside its input, and every value it reads must be what a second,
// deliberately naive reading of the same bytes finds (tools/fuzz/inf_model.h): the same
// place, the same value, the same defaults, the same message.
//
// Input: <command line> NUL <key> NUL <file content>. Without a NUL the whole input is the
// file, read for "\"D:\Autorun.exe\"" and the key "program"; with one, the key is "program".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialog_logic.h"
#include "fuzz_check.h"
#include "inf_model.h"
#include "resource.h"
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

bool HasSection(std::string_view text) {
  constexpr std::string_view kSection = "[vernambrique]";
  for (std::size_t at = 0; at + kSection.size() <= text.size(); ++at) {
    std::size_t k = 0;
    while (k < kSection.size() && inf_model::Fold(text[at + k]) == kSection[k]) ++k;
    if (k == kSection.size()) return true;
  }
  return false;
}

// The settings record as the model reads the file: the section must be there, then the two
// required keys in order (a literal "!" stops without a message), then the defaults.
void CheckSettingsAgainstModel(std::string_view file, const kx::SettingsOutcome& outcome,
                               const kx::LauncherSettings& s) {
  using inf_model::Value;
  const std::string_view text = inf_model::Text(file);
  if (!HasSection(text)) {
    FUZZ_CHECK(!outcome.loaded && outcome.message.stringId == IDS_NO_SECTION);
    return;
  }
  const std::string program = Value(text, "program", "!");
  const std::string regkey = Value(text, "regkey", "!");
  if (program == "!" || regkey == "!") {
    // Stopped at the first of them that is missing: named in the message, unless its
    // value is literally "!".
    const char* key = program == "!" ? "program" : "regkey";
    const bool absent = Value(text, key, "").empty();
    FUZZ_CHECK(!outcome.loaded);
    FUZZ_CHECK(outcome.message.stringId == (absent ? IDS_KEY_NOT_FOUND : 0));
    if (absent) FUZZ_CHECK(outcome.message.quoted == key);
    FUZZ_CHECK(s.program == program);
    if (program != "!") FUZZ_CHECK(s.regkey == "!");
    return;
  }
  FUZZ_CHECK(outcome.loaded && outcome.message.stringId == 0);
  const std::string& dir = s.launcherDirectory;
  FUZZ_CHECK(s.program == program);
  FUZZ_CHECK(s.regkey == regkey);
  FUZZ_CHECK(s.caption == Value(text, "caption", ""));
  FUZZ_CHECK(s.quit == Value(text, "quit", "Quitter"));
  FUZZ_CHECK(s.launch == Value(text, "launch", "Lancer"));
  FUZZ_CHECK(s.install == Value(text, "install", "Installer"));
  FUZZ_CHECK(s.reinstall == Value(text, "reinstall", "R\xE9installer"));
  FUZZ_CHECK(s.installexe == dir + Value(text, "installexe", "Setup.exe"));
  FUZZ_CHECK(s.bitmap == dir + Value(text, "bitmap", "Autorun.bmp"));
  FUZZ_CHECK(s.mutex == Value(text, "mutex", "KX_AUTORUN_MUTEX"));
  FUZZ_CHECK(s.topquit == inf_model::Number(Value(text, "topquit", "")));
  FUZZ_CHECK(s.leftquit == inf_model::Number(Value(text, "leftquit", "")));
  FUZZ_CHECK(s.toplaunch == inf_model::Number(Value(text, "toplaunch", "")));
  FUZZ_CHECK(s.leftlaunch == inf_model::Number(Value(text, "leftlaunch", "")));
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
  // The file is looked for in the launcher's own folder: the command line up to its last
  // backslash, without an opening quote (none at all for a quoted bare name).
  const bool quoted = !commandLine.empty() && commandLine[0] == '"';
  const std::size_t slash = commandLine.rfind('\\');
  const std::string folder =
      slash == std::string_view::npos
          ? std::string(quoted ? "" : "\\")
          : std::string(commandLine.substr(quoted, slash - quoted)) + "\\";
  FUZZ_CHECK(s.launcherDirectory == folder);
  FUZZ_CHECK(pathAsked == s.launcherDirectory + "autorun.inf");
  CheckSettingsAgainstModel(content, outcome, s);
  if (outcome.loaded) {
    (void)kx::TitleLookedFor(s.program);
    const kx::ButtonPlaces places = kx::LayoutButtons(640, 480, 88, 23, s);
    for (const kx::Point& p : {places.quit, places.action}) FUZZ_CHECK(p.x <= 640 - 88 && p.y <= 480 - 23);
  }

  // The fuzzed key over the whole content, NULs included: the same place as the model's.
  const inf_model::Reading expected = inf_model::Find(content, key);
  const auto place = kx::FindKeyValue(content, key);
  FUZZ_CHECK(place.has_value() == expected.found);
  if (place) FUZZ_CHECK(place->begin == expected.valueBegin && place->end == expected.valueEnd);
  kx::LauncherMessage missing;
  const std::string value = kx::ReadKey(content, key, kx::kRequired, &missing);
  FUZZ_CHECK(value == inf_model::Value(content, key, "!"));
  const bool absent = inf_model::Value(content, key, "").empty();
  FUZZ_CHECK(missing.stringId == (absent ? IDS_KEY_NOT_FOUND : 0));
  FUZZ_CHECK(kx::ReadKey(content, key, "") == inf_model::Value(content, key, ""));
  FUZZ_CHECK(kx::LeadingInteger(value) == inf_model::Number(value));
  (void)kx::InstallDirectoryFromData(content.data(), content.size());
  return 0;
}
