// The disc check in order: the settings file's lines and keys, the values, the picture, the
// dialog; then the names the disc carries and its clips.
#include "disc_check.h"

#include <algorithm>

#include "ansi_text.h"
#include "check_state.h"
#include "disc_names.h"
#include "finding_table.h"
#include "launcher_texts.h"
#include "resource.h"
#include "text.h"

namespace kx::check {

std::string LauncherString(int id) { return std::string(LauncherTextOf(id)); }

int DiscReport::Count(Severity s) const {
  return int(std::count_if(findings.begin(), findings.end(),
                           [s](const Finding& f) { return f.severity == s; }));
}

// Notes do not count: a report of notes only gives 0, one warning among them gives 1. Settings
// that did not load give 2 whatever the findings say.
int DiscReport::ExitStatus() const {
  if (!loaded || Count(Severity::Error) > 0) return 2;
  return Count(Severity::Warning) > 0 ? 1 : 0;
}

std::string Quote(std::string_view ansi) { return "'" + ShowAnsi(ansi) + "'"; }
// A message box's text, which may itself hold quotes.
std::string QuoteMessage(std::string_view ansi) { return "\"" + ShowAnsi(ansi) + "\""; }

// Lets paths be compared whatever their case or slashes: "/Video/Intro.AVI" becomes
// "video\intro.avi". Both sides of a comparison must pass through it.
std::string NormalPath(std::string_view path) {
  std::string out = LowerAscii(path);
  std::replace(out.begin(), out.end(), '/', '\\');
  while (!out.empty() && out.front() == '\\') out.erase(0, 1);
  return out;
}

// Windows opens the device of such a file name (before any extension), whatever file of
// that name the disc holds.
std::string DeviceIn(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  std::string name = LowerAscii(path.substr(slash == std::string_view::npos ? 0 : slash + 1));
  // Cut at the first dot, not the last: "video\com1.tar.gz" gives "com1" and is returned as
  // "COM1". A name without a dot stays whole, as substr accepts npos.
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // The length is tested first, so name[3] exists; "com0" and "com10" count as ordinary names.
  const bool numbered = name.size() == 4 && (name.rfind("com", 0) == 0 || name.rfind("lpt", 0) == 0) &&
                        name[3] >= '1' && name[3] <= '9';
  if (!numbered && name != "con" && name != "prn" && name != "aux" && name != "nul") return {};
  for (char& c : name) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name;
}

CheckState::CheckState(const DiscFolder& d, const CheckOptions& o, DiscReport& report)
    : disc(d), options(o), r(report) {
  // Keeps two spellings of each path: the normal one to search by and the disc's own, which Read
  // expects.
  for (const std::string& f : disc.Files()) files.push_back({NormalPath(f), f});
}

void CheckState::Add(std::string_view code, int line, std::string key, std::string message) {
  r.findings.push_back(MakeFinding(code, line, std::move(key), std::move(message)));
}

// The pointer goes into files and gives the disc's own spelling. Of two names that differ only in
// case, the first listed wins.
const std::string* CheckState::FindFile(std::string_view path) const {
  const std::string wanted = NormalPath(path);
  for (const DiscFile& f : files)
    if (f.normal == wanted) return &f.name;
  return nullptr;
}

const SettingRow* CheckState::Row(std::string_view key) const {
  for (const SettingRow& row : r.rows)
    if (row.key == key) return &row;
  return nullptr;
}

int CheckState::RowLine(std::string_view key) const {
  const SettingRow* row = Row(key);
  return row ? row->line : 0;
}

// Removes the launcher directory by its length without comparing it, so full must begin with it:
// "D:\video\a.avi" less "D:\" is "video\a.avi". The min keeps substr from throwing when full is
// shorter; the result is then empty.
std::string CheckState::OnDisc(const std::string& full) const {
  return full.substr(std::min(full.size(), r.launcherDirectory.size()));
}

namespace {

// No settings file the launcher can read: its message, and a record of nothing read.
void NoSettingsFile(CheckState& s, const std::string* name, const std::optional<std::string>& content) {
  const bool tooLarge = content && content->size() > kSettingsFileLimit;
  // The missing name is asked about first, since the last case dereferences it.
  const std::string what =
      !name      ? "there is no autorun.inf at the disc's root"
      : tooLarge ? "autorun.inf is " + std::to_string(content->size()) +
                       " bytes, more than the launcher reads (" + std::to_string(kSettingsFileLimit) +
                       ")"
      : s.disc.IsDirectory(*name) ? "autorun.inf at the disc's root is a folder"
                                  : "autorun.inf at the disc's root cannot be read";
  s.Add("no-autorun-inf", 0, {},
        what + ": the launcher shows " + QuoteMessage(LauncherString(IDS_INF_NOT_FOUND)) +
            " and ends; put the settings file beside Autorun.exe");
  s.r.message = LauncherString(IDS_INF_NOT_FOUND);
  // Every key still gets a row, marked as not read, so the record has its full length.
  for (const SettingsKey& k : kSettingsKeys) s.r.rows.push_back({k.name, false, false, 0, {}});
}

void CheckSettings(CheckState& s) {
  DiscReport& r = s.r;
  r.launcherDirectory = s.options.launcherDirectory;
  r.settings.launcherDirectory = s.options.launcherDirectory;
  const std::string* name = s.FindFile("autorun.inf");
  std::optional<std::string> content;
  if (name) content = s.disc.Read(*name);
  // A file of exactly kSettingsFileLimit bytes passes. A missing name and a failed read both leave
  // content empty and end here.
  if (!content || content->size() > kSettingsFileLimit) return NoSettingsFile(s, name, content);
  s.content = *content;
  s.text = SettingsText(s.content);
  const SettingsOutcome outcome = AssembleSettings(s.content, r.settings);
  r.loaded = outcome.loaded;
  if (outcome.message.stringId != 0)
    r.message = ComposeMessage(outcome.message, LauncherString(outcome.message.stringId));
  s.lines = SplitLines(s.text);
  if (r.loaded) r.titleLookedFor = TitleLookedFor(r.settings.program);
  // The record first: the findings on a line say who reads it.
  BuildRows(s, outcome);
  if (!CheckEncoding(s)) {
    CheckLineEnds(s);
    CheckSwallowedLines(s);
    CheckKeyLines(s);
  }
  CheckOutcome(s);
  // Nothing below runs without loaded settings, so the report's dialog stays unset;
  // DescribeInstallState tests loaded before it uses the dialog.
  if (!r.loaded) return;
  CheckValues(s);
  CheckPicture(s);
  PredictDialog(s);
}

}  // namespace

DiscReport CheckDisc(const DiscFolder& disc, const CheckOptions& options) {
  DiscReport report;
  CheckState state(disc, options, report);
  CheckSettings(state);
  DescribeInstallState(state);
  std::stable_sort(report.findings.begin(), report.findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  CheckNames(disc, report);
  CheckClips(disc, options, report);
  return report;
}

}  // namespace kx::check
