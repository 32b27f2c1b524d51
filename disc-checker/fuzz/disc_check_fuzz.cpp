// Any autorun.inf, background picture and clip through the whole disc check and both
// reports, held against sources of its own: both reports are well-formed UTF-8, the report
// for scripts is strict JSON that says what the record says, and every line a finding names
// holds what the finding is about, by a second reading of the file (tools/fuzz/inf_model.h).
//
// Input: two bytes (little-endian) giving the length n of autorun.inf, its n bytes, then the
// picture's bytes (no picture on the disc when there are none). Where the checker reads
// clips (natively, through FFmpeg's libraries) the same bytes are also the title's clip, so
// that cut and spoilt clip headers reach the clip checks. The disc also holds the installer
// and the title that the sample settings name, so the file checks are reached.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef KX_FUZZ_NO_CLIPS
#include "clip_probe.h"
#endif
#include "disc_check.h"
#include "finding_table.h"
#include "fuzz_check.h"
#include "inf_model.h"
#include "json_check.h"
#include "report.h"

namespace {

using kx::check::Finding;

class MemoryDisc : public kx::check::DiscFolder {
 public:
  std::map<std::string, std::string> files;
  std::vector<std::string> Files() const override {
    std::vector<std::string> names;
    for (const auto& entry : files) names.push_back(entry.first);
    return names;
  }
  std::optional<std::string> Read(const std::string& path) const override {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
};

constexpr const char* kKeys[] = {"program", "regkey", "caption", "quit", "launch", "install",
                                 "reinstall", "installexe", "bitmap", "mutex", "topquit",
                                 "leftquit", "toplaunch", "leftlaunch"};

bool IsKey(std::string_view word) {
  for (const char* k : kKeys)
    if (word == k) return true;
  return false;
}

// The number after `lead` in a finding's text ("line 7"), or -1.
long NumberAfter(std::string_view text, std::string_view lead) {
  const std::size_t at = text.find(lead);
  if (at == std::string_view::npos) return -1;
  long n = 0;
  std::size_t i = at + lead.size();
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 1000000; ++i)
    n = n * 10 + (text[i] - '0');
  return n;
}

class Oracle {
 public:
  explicit Oracle(std::string_view text) : text_(text), lines_(inf_model::LineCount(text)) {}

  // The line the launcher reads `key` from (of its "="), 0 when it reads none.
  int ReadLine(std::string_view key) const {
    const inf_model::Reading r = inf_model::Find(text_, key);
    return r.found ? inf_model::LineOf(text_, r.equals) : 0;
  }

  // Line n is written as `key` = ..., perhaps indented or after a ';' (letter case aside).
  bool WrittenAs(int n, std::string_view key) const {
    const std::string_view line = inf_model::Line(text_, n).content;
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size() && line[i] == ';') ++i;
    while (i < line.size() && inf_model::Blank(line[i])) ++i;
    if (line.size() - i < key.size()) return false;
    for (std::size_t k = 0; k < key.size(); ++k)
      if (inf_model::Fold(line[i + k]) != key[k]) return false;
    i += key.size();
    while (i < line.size() && inf_model::Blank(line[i])) ++i;
    return i < line.size() && line[i] == '=';
  }

  std::string_view Content(int n) const {
    std::string_view c = inf_model::Line(text_, n).content;
    if (n == 1 && c.substr(0, 3) == "\xEF\xBB\xBF") c.remove_prefix(3);
    return c;
  }

  int FirstBareBreak() const {
    for (int n = 1; n <= lines_; ++n) {
      const int end = inf_model::Line(text_, n).end;
      if (end == 2 || end == 3) return n;
    }
    return 0;
  }

  static bool HoldsUtf8Pair(std::string_view s) {
    auto tailByte = [&](std::size_t i) {
      return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
      const unsigned char b = static_cast<unsigned char>(s[i]);
      if (b >= 0xC2 && b <= 0xDF && tailByte(i + 1)) return true;
      if (b >= 0xE0 && b <= 0xEF && tailByte(i + 1) && tailByte(i + 2)) return true;
    }
    return false;
  }

  // What the line of a finding must hold, by its code. A code without a rule here may
  // only speak of the file as a whole (line 0).
  void Check(const Finding& f, std::string_view file) const {
    const int line = f.line;
    const std::string& code = f.code;
    const std::string& key = f.key;
    // Each code stands in the table, with its severity.
    const kx::check::FindingKind* kind = kx::check::FindingKindOf(code);
    FUZZ_CHECK(kind != nullptr);
    FUZZ_CHECK(kind->severity == f.severity);
    // AutoPlay's lines count in the whole file; the launcher's end at its first NUL.
    const bool autoPlayLine = code == "mastered-name" && key != "bitmap" && key != "installexe";
    FUZZ_CHECK(line >= 0 && line <= (autoPlayLine ? inf_model::LineCount(file) : lines_));
    // Findings about where the launcher reads a key: exactly that line, or none when it
    // reads none.
    const auto readLineOf = [&](std::string_view key) {
      FUZZ_CHECK(IsKey(key));
      FUZZ_CHECK(line == ReadLine(key));
    };
    if (code == "utf16" || code == "utf8-bom") {
      FUZZ_CHECK(line == 1);
      if (code == "utf8-bom") FUZZ_CHECK(file.substr(0, 3) == "\xEF\xBB\xBF");
    } else if (code == "nul-byte") {
      FUZZ_CHECK(text_.size() < file.size() && line == lines_);
    } else if (code == "utf8-text") {
      FUZZ_CHECK(line > 0 && HoldsUtf8Pair(Content(line)));
    } else if (code == "not-1252") {
      const std::size_t at = f.text.find("byte 0x");
      FUZZ_CHECK(line > 0 && at != std::string::npos && at + 9 <= f.text.size());
      const char byte = char(std::stoi(f.text.substr(at + 7, 2), nullptr, 16));
      FUZZ_CHECK(Content(line).find(byte) != std::string_view::npos);
    } else if (code == "lf-line-ends" || code == "mixed-line-ends") {
      FUZZ_CHECK(line > 0 && line == FirstBareBreak());
    } else if (code == "commented-out" || code == "indented" || code == "first-line" ||
               code == "not-after-crlf" || code == "misspelt" || code == "unknown-key") {
      // A line written as that key or word; for one of the launcher's keys, a line that
      // the launcher does not read it from.
      FUZZ_CHECK(line > 0 && !key.empty() && WrittenAs(line, key));
      const bool misspelt = code == "misspelt" || code == "unknown-key";
      FUZZ_CHECK(misspelt != IsKey(key));
      if (!misspelt) FUZZ_CHECK(line != ReadLine(key));
      if (code == "first-line") FUZZ_CHECK(line == 1);
      if (code == "not-after-crlf") FUZZ_CHECK(inf_model::Line(text_, line - 1).end >= 2);
    } else if (code == "duplicate") {
      FUZZ_CHECK(line > 0 && IsKey(key) && WrittenAs(line, key));
      const long winner = NumberAfter(f.text, "line ");
      FUZZ_CHECK(winner > 0 && winner == ReadLine(key) && winner != line);
    } else if (code == "outside-section") {
      FUZZ_CHECK(line > 0);
      readLineOf(key);
    } else if (code == "value-runs-on") {
      readLineOf(key);
      // The line the value ends on: that of its last byte that is not white space.
      const inf_model::Reading r = inf_model::Find(text_, key);
      std::size_t last = r.valueEnd;
      while (last > r.valueBegin && inf_model::Blank(text_[last - 1])) --last;
      FUZZ_CHECK(last > r.valueBegin);
      FUZZ_CHECK(NumberAfter(f.text, "runs on to line ") == inf_model::LineOf(text_, last - 1));
    } else if (code == "launcher-message") {
      // Only a required key that is there but empty has a line.
      if (key.empty()) FUZZ_CHECK(line == 0);
      else readLineOf(key);
    } else if (code == "required-bang" || code == "absolute-path" || code == "path-too-long" ||
               code == "not-a-number" || code == "position-clamped" ||
               code == "label-ampersand" || code == "label-too-wide") {
      readLineOf(key);
    } else if (code == "program-not-exe" || code == "title-too-long" ||
               code == "program-wildcard" || code == "program-not-on-disc") {
      FUZZ_CHECK(key == "program");
      readLineOf("program");
    } else if (code == "caption-cut") {
      FUZZ_CHECK(key == "caption");
      readLineOf("caption");
    } else if (code == "device-name") {
      readLineOf(key);
    } else if (code == "mastered-name") {
      // The launcher's paths from the lines it reads them from; AutoPlay's from the lines
      // of section [autorun] that set them, anywhere in the file.
      if (key == "bitmap" || key == "installexe") {
        readLineOf(key);
      } else {
        FUZZ_CHECK(key == "open" || key == "icon" || key == "shellexecute");
        FUZZ_CHECK(line > 0 && Oracle(file).WrittenAs(line, key));
      }
    } else if (code == "mutex-too-long" || code == "mutex-backslash" ||
               code == "regkey-too-long") {
      FUZZ_CHECK(key == (code == "regkey-too-long" ? "regkey" : "mutex"));
      readLineOf(key);
    } else if (code == "bitmap-unloadable" || code == "bitmap-too-large" ||
               code == "bitmap-too-small" || code == "bitmap-empty" ||
               code == "bitmap-broken" || code == "bitmap-rle-cut" || code == "dialog-slow") {
      FUZZ_CHECK(key == "bitmap");
      readLineOf("bitmap");
    } else if (code == "missing-file") {
      FUZZ_CHECK(key == "bitmap" || key == "installexe");
      readLineOf(key);
    } else {
      FUZZ_CHECK(line == 0);
    }
  }

 private:
  std::string_view text_;
  int lines_;
};

const char* SeverityName(kx::check::Severity s) {
  switch (s) {
    case kx::check::Severity::Error: return "error";
    case kx::check::Severity::Warning: return "warning";
    default: return "note";
  }
}

// A JSON line number: null for 0.
bool SameLine(const json_check::Value* v, int line) {
  using Kind = json_check::Value::Kind;
  if (!v) return false;
  if (line == 0) return v->kind == Kind::Null;
  return v->kind == Kind::Number && v->text == std::to_string(line);
}

bool IsString(const json_check::Value* v, std::string_view s) {
  return v && v->kind == json_check::Value::Kind::String && v->text == s;
}

void CheckJson(const std::string& json, const kx::check::DiscReport& report) {
  using Kind = json_check::Value::Kind;
  json_check::Value root;
  json_check::Reader reader(json);
  const bool parsed = reader.Read(&root);
  if (!parsed) std::fprintf(stderr, "JSON report: %s\n", reader.error.c_str());
  FUZZ_CHECK(parsed);
  FUZZ_CHECK(root.kind == Kind::Object);
  const json_check::Value* status = root.Member("status");
  FUZZ_CHECK(status && status->text == std::to_string(report.ExitStatus()));
  const json_check::Value* settings = root.Member("settings");
  FUZZ_CHECK(settings && settings->kind == Kind::Array &&
             settings->items.size() == report.rows.size());
  for (std::size_t i = 0; i < report.rows.size(); ++i) {
    const json_check::Value& row = settings->items[i];
    FUZZ_CHECK(IsString(row.Member("key"), report.rows[i].key));
    if (report.rows[i].read) FUZZ_CHECK(SameLine(row.Member("line"), report.rows[i].line));
  }
  const json_check::Value* findings = root.Member("findings");
  FUZZ_CHECK(findings && findings->kind == Kind::Array &&
             findings->items.size() == report.findings.size());
  for (std::size_t i = 0; i < report.findings.size(); ++i) {
    const Finding& f = report.findings[i];
    const json_check::Value& item = findings->items[i];
    FUZZ_CHECK(SameLine(item.Member("line"), f.line));
    FUZZ_CHECK(IsString(item.Member("code"), f.code));
    FUZZ_CHECK(IsString(item.Member("severity"), SeverityName(f.severity)));
    FUZZ_CHECK(IsString(item.Member("text"), f.text));
    const json_check::Value* key = item.Member("key");
    FUZZ_CHECK(f.key.empty() ? key && key->kind == Kind::Null : IsString(key, f.key));
  }
  // The picture's cost, under the keys a drive's measurement is held against.
  const json_check::Value* picture = root.Member("picture");
  FUZZ_CHECK(picture && (picture->kind == Kind::Null) == !report.picture);
  if (report.picture) {
    const json_check::Value* bytes = picture->Member("bytes");
    FUZZ_CHECK(bytes && bytes->kind == Kind::Number &&
               bytes->text == std::to_string(report.picture->format.bytes));
    FUZZ_CHECK(picture->Member("dialogSeconds") &&
               picture->Member("dialogSeconds")->kind == Kind::Number);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t infSize = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
  const char* bytes = reinterpret_cast<const char*>(data) + 2;
  MemoryDisc disc;
  disc.files["autorun.inf"].assign(bytes, infSize);
  const bool picture = size - 2 > infSize;
  if (picture) disc.files["Autorun.bmp"].assign(bytes + infSize, size - 2 - infSize);
  disc.files["Setup.exe"] = "MZ";
  disc.files["Titre\\Jardins.exe"] = "MZ";
  kx::check::CheckOptions options;
#ifndef KX_FUZZ_NO_CLIPS
  const bool clip = picture;
  if (clip) disc.files["Titre\\Jardins.mpg"] = disc.files["Autorun.bmp"];
  options.looksLikeClip = &kx::check::LooksLikeClip;
  options.probeClip = &kx::check::ProbeClip;
#endif
  const std::string_view file(bytes, infSize);
  const std::string_view text = inf_model::Text(file);

  const kx::check::DiscReport report = kx::check::CheckDisc(disc, options);
  // The status agrees with the findings, and the record holds the fourteen keys, each
  // from the line the launcher reads it from.
  const int status = report.ExitStatus();
  const int errors = report.Count(kx::check::Severity::Error);
  const int warnings = report.Count(kx::check::Severity::Warning);
  FUZZ_CHECK(status == (!report.loaded || errors ? 2 : warnings ? 1 : 0));
  FUZZ_CHECK(report.rows.size() == std::size(kKeys));
  const Oracle oracle(text);
  for (std::size_t i = 0; i < report.rows.size(); ++i) {
    const kx::check::SettingRow& row = report.rows[i];
    FUZZ_CHECK(row.key == kKeys[i]);
    if (!row.read) continue;
    const inf_model::Reading r = inf_model::Find(text, row.key);
    FUZZ_CHECK(row.line == oracle.ReadLine(row.key));
    FUZZ_CHECK(row.fromFile ==
               (r.found && !inf_model::Trimmed(text.substr(r.valueBegin, r.valueEnd - r.valueBegin)).empty()));
  }
  for (const Finding& f : report.findings) oracle.Check(f, file);
#ifndef KX_FUZZ_NO_CLIPS
  // A file named as a clip is always reported, read or not (the picture too when its bytes
  // are a clip), and every clip finding names a reported clip; an unreadable clip says why.
  std::vector<std::string> clipPaths;
  for (const auto& c : report.clips) {
    FUZZ_CHECK(c.native.has_value());
    clipPaths.push_back(c.path);
    const kx::check::ClipFacts& facts = *c.native;
    FUZZ_CHECK(facts.recognised || !facts.problem.empty());
    FUZZ_CHECK(facts.peakRate >= 0 && facts.meanRate >= 0 && facts.duration >= 0);
    for (const auto& s : facts.streams)
      FUZZ_CHECK(s.largestKeyInterval >= 0 && s.largestKeyInterval <= s.frames);
  }
  FUZZ_CHECK(std::count(clipPaths.begin(), clipPaths.end(), "Titre\\Jardins.mpg") == (clip ? 1 : 0));
  for (const auto& finding : report.findings)
    FUZZ_CHECK(finding.code.rfind("clip-", 0) != 0 ||
               std::count(clipPaths.begin(), clipPaths.end(), finding.file) == 1);
#endif

  // Both reports are UTF-8 throughout, whatever bytes the file holds.
  const std::string human = kx::check::HumanReport(report, "autorun.inf");
  const std::string json = kx::check::JsonReport(report, "autorun.inf");
  for (const std::string* r : {&human, &json}) {
    const std::size_t bad = json_check::FirstBadUtf8(*r);
    if (bad != std::string::npos)
      std::fprintf(stderr, "%s report: byte 0x%02X at %zu is no UTF-8\n", r == &human ? "human" : "JSON",
                   static_cast<unsigned char>((*r)[bad]), bad);
    FUZZ_CHECK(bad == std::string::npos);
  }
  // The report for people gives each finding as "where: severity: text", where is
  // autorun.inf's line or the other file of the disc it is about.
  for (const Finding& f : report.findings) {
    std::string where = f.file;
    std::replace(where.begin(), where.end(), '\\', '/');
    if (f.file.empty()) where = "autorun.inf" + (f.line ? ":" + std::to_string(f.line) : std::string());
    FUZZ_CHECK(human.find(where + ": " + SeverityName(f.severity) + ": " + f.text + "\n") !=
               std::string::npos);
  }
  CheckJson(json, report);
  return 0;
}
