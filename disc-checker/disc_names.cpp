#include "disc_names.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <vector>

#include "ansi_text.h"
#include "text.h"
#include "disc_check.h"
#include "finding_table.h"

namespace kx::check {

namespace {

// Empty parts are dropped, so leading, doubled and trailing separators vanish: "\a\\b/" gives a
// and b. A path of separators alone gives no parts, which callers must test before using back().
std::vector<std::string> Split(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Joins the first count parts with backslashes; a count of 0 gives the empty string, which stands
// for the root.
std::string Join(const std::vector<std::string>& parts, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count && i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
  return out;
}

// Characters of UTF-8 text, as UTF-16 units (what Joliet counts).
std::size_t Utf16Length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // Continuation bytes add nothing; the lead byte counts for its whole character, two units from
    // 0xF0 up because such characters need a surrogate pair.
    if ((b & 0xC0) == 0x80) continue;
    n += b >= 0xF0 ? 2 : 1;
  }
  return n;
}

// The UTF-8 characters of a name, each as its bytes.
std::vector<std::string> Characters(std::string_view s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // A continuation byte joins the character before it; one at the very start has none to join
    // and stands alone.
    if ((b & 0xC0) == 0x80 && !out.empty())
      out.back() += s[i];
    else
      out.emplace_back(1, s[i]);
  }
  return out;
}

// Letter case folded as Windows compares names: ASCII and the Latin-1 letters.
std::string Fold(std::string_view s) {
  std::string out = LowerAscii(s);
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(out[i]),
                        c = static_cast<unsigned char>(out[i + 1]);
    // In UTF-8 the capitals from À to Þ are C3 80 to C3 9E, and their small letters lie 0x20
    // higher: É (C3 89) becomes é (C3 A9). C3 97 is the multiplication sign, which has no small
    // form.
    if (b == 0xC3 && c >= 0x80 && c <= 0x9E && c != 0x97) out[i + 1] = char(c + 0x20);
  }
  return out;
}

// Refused by Joliet (the mastering writes '_' for them): * / : ; ? \ and control characters.
bool JolietRefuses(unsigned char c) {
  // The parameter is unsigned so that bytes of 0x80 and above, parts of UTF-8 letters, do not
  // compare as negative and pass for control characters.
  return c < 0x20 || c == '*' || c == '/' || c == ':' || c == ';' || c == '?' || c == '\\';
}
// Refused in a FAT or Windows name; Joliet keeps them, Windows cannot open the file.
bool FatRefuses(unsigned char c) { return c == '"' || c == '<' || c == '>' || c == '|'; }

// Seen with xorriso 1.5.4 as `make disc` runs it (-J -joliet-long): a name keeps at most 103
// characters besides the dot of its extension, which survives the cut.
constexpr std::size_t kMasteredLimit = 103;

// Control bytes are written out, a line feed as \x0A, so that a name cannot break the line of a
// finding.
std::string Printable(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::string Quote(std::string_view path) { return "'" + Printable(path) + "'"; }

Finding NameFinding(const std::string& path, std::string_view code, std::string text) {
  return MakeFinding(code, 0, {}, std::move(text), path);
}

// autorun.inf's lines "key=value" of section [autorun], with their line numbers.
struct AutoPlayPath {
  std::string key, path;
  int line;
};

std::vector<AutoPlayPath> AutoPlayPaths(std::string_view text) {
  std::vector<AutoPlayPath> out;
  std::string section;
  int number = 0;
  std::size_t start = 0;
  // The test is <= so that empty text, or the empty rest after a final line break, still passes as
  // a line; the break at the end of the body ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    ++number;
    const std::string_view line = TrimBlanks(text.substr(start, end - start));
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = LowerAscii(TrimBlanks(line.substr(1, line.size() - 2)));
    } else if (section == "autorun" && !line.empty() && line.front() != ';') {
      const std::size_t eq = line.find('=');
      const std::string key =
          eq == std::string_view::npos ? "" : LowerAscii(TrimBlanks(line.substr(0, eq)));
      // A line without '=' has an empty key and fails this test, so eq is a real position below.
      if (key == "open" || key == "icon" || key == "shellexecute") {
        std::string_view value = TrimBlanks(line.substr(eq + 1));
        std::string path;
        // A quoted value ends at its closing quote, or at the end of the line when there is none:
        // "a b.exe" /x gives a b.exe. Unquoted, an icon ends at the comma before its index and a
        // command at its first blank.
        if (!value.empty() && value.front() == '"') {
          const std::size_t close = value.find('"', 1);
          path = std::string(
              value.substr(1, close == std::string_view::npos ? value.npos : close - 1));
        } else if (key == "icon") {
          path = std::string(TrimBlanks(value.substr(0, value.find(','))));
        } else {
          path = std::string(value.substr(0, value.find(' ')));
        }
        if (!path.empty()) out.push_back({key, path, number});
      }
    }
    if (end == text.size()) break;
    // CR LF is one line break; a lone CR or LF is one too, which keeps the numbers right in files
    // with mixed line ends.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return out;
}

// The characters of a name that Joliet or Windows refuses, each once.
std::string RefusedCharacters(std::string_view name) {
  std::string refused;
  for (char c : name)
    if ((JolietRefuses(static_cast<unsigned char>(c)) ||
         FatRefuses(static_cast<unsigned char>(c))) &&
        refused.find(c) == std::string::npos)
      refused += c;
  return refused;
}

}  // namespace

bool NameRefused(std::string_view path) {
  for (const std::string& part : Split(path))
    if (!RefusedCharacters(part).empty()) return true;
  return false;
}

// Works on whole characters, so the cut cannot split a UTF-8 sequence. Refused characters are
// replaced first, one for one, which leaves the length and the dots as they were.
std::string MasteredName(std::string_view name) {
  std::vector<std::string> chars = Characters(name);
  for (std::string& c : chars)
    if (c.size() == 1 && JolietRefuses(static_cast<unsigned char>(c[0]))) c = "_";
  // Without a dot this stays at the end of the name, and the whole name then counts as its stem.
  std::size_t dot = chars.size();
  for (std::size_t i = chars.size(); i-- > 0;)
    if (chars[i] == ".") {
      dot = i;
      break;
    }
  const std::size_t counted = chars.size() - (dot < chars.size() ? 1 : 0);
  if (counted > kMasteredLimit) {
    const std::size_t extension = dot < chars.size() ? chars.size() - dot - 1 : 0;
    // The stem gives way, never the extension: 116 characters and ".mpg" count as 119, so 103 - 3
    // = 100 of the stem stay and the result has 104 with its dot. An extension of 103 or more
    // leaves no stem.
    const std::size_t keep = kMasteredLimit > extension ? kMasteredLimit - extension : 0;
    std::vector<std::string> cut(chars.begin(), chars.begin() + std::min(keep, dot));
    if (dot < chars.size()) cut.insert(cut.end(), chars.begin() + dot, chars.end());
    chars = cut;
  }
  std::string out;
  for (const std::string& c : chars) out += c;
  return out;
}

namespace {

// Too long, refused characters, too deep: what the mastering does to one name.
void CheckName(const std::string& entry, bool folder, std::vector<Finding>& found) {
  const std::vector<std::string> parts = Split(entry);
  const std::string& name = parts.back();
  const std::size_t length = Utf16Length(name);
  if (length > kJolietNameLimit)
    found.push_back(NameFinding(
        entry, "name-too-long",
        Quote(entry) + " has a name of " + std::to_string(length) +
            " characters, more than the 64 that Joliet holds: the mastering writes it " +
            (MasteredName(name) == name ? std::string("beyond Joliet's rule")
                                        : "cut, as " + Quote(MasteredName(name))) +
            ", and a reader that keeps to the rule cuts or refuses it; shorten it to 64"));
  const std::string refused = RefusedCharacters(name);
  if (!refused.empty()) {
    const std::string mastered = MasteredName(name);
    found.push_back(NameFinding(
        entry, "name-character",
        Quote(entry) + " holds " + Quote(refused) + ", which " +
            (mastered != name
                 ? "Joliet refuses: the mastering writes the name as " + Quote(mastered) +
                       ", so a program that asks for it finds nothing"
                 : std::string("Windows refuses in a name: no program can open it")) +
            "; rename it with letters, digits, blanks, '-' or '_'"));
  }
  // ISO 9660 keeps eight levels of folders below the root: name the first folder past them.
  if (folder && parts.size() == std::size_t(kIsoFolderLevels) + 1)
    found.push_back(NameFinding(
        entry, "too-deep",
        Quote(entry) + " is " + std::to_string(parts.size()) +
            " folders deep, more than the 8 levels ISO 9660 allows: readers that keep to the "
            "rule do not find what lies in it; move it nearer the root"));
}

// Names of one folder that are equal, once mastered, but for letter case.
void CheckTwins(const std::set<std::string>& entries, std::vector<Finding>& found) {
  std::map<std::string, std::vector<std::string>> byFolded;  // parent + folded mastered name
  for (const std::string& entry : entries) {
    const std::vector<std::string> parts = Split(entry);
    byFolded[Fold(Join(parts, parts.size() - 1) + "\\" + MasteredName(parts.back()))].push_back(entry);
  }
  for (const auto& group : byFolded) {
    const std::vector<std::string>& twins = group.second;
    if (twins.size() < 2) continue;
    std::string names;
    for (std::size_t i = 0; i < twins.size(); ++i)
      names += (i ? (i + 1 == twins.size() ? " and " : ", ") : "") + Quote(twins[i]);
    const auto renamed = [](const std::string& path) {
      return MasteredName(Split(path).back()) != Split(path).back();
    };
    found.push_back(NameFinding(
        twins.front(), "name-twins",
        names + " differ only in letter case" +
            std::string(renamed(twins[0]) || renamed(twins[1]) ? " once mastered" : "") +
            ": Windows opens one of them under every spelling and the other is lost; rename one"));
  }
}

// The paths that autorun.inf names: AutoPlay's, and the launcher's once it loads.
std::vector<AutoPlayPath> NamedPaths(const DiscFolder& disc, const std::set<std::string>& entries,
                                     const DiscReport& report) {
  std::vector<AutoPlayPath> paths;
  for (const std::string& entry : entries) {
    if (Fold(entry) != "autorun.inf") continue;
    try {
      if (const std::optional<std::string> text = disc.Read(entry)) paths = AutoPlayPaths(*text);
    } catch (const std::exception&) {
      // Not a readable file: the launcher's check says so.
    }
  }
  if (!report.loaded) return paths;
  const std::size_t root = report.launcherDirectory.size();
  for (const SettingsKey& k : kSettingsKeys) {
    if (k.role != KeyRole::Path) continue;
    const std::string& full = report.settings.*k.text;
    int line = 0;
    for (const SettingRow& row : report.rows)
      if (row.key == k.name) line = row.line;
    if (full.size() > root) paths.push_back({k.name, ShowAnsi(full.substr(root)), line});
  }
  return paths;
}

// autorun.inf's own paths, looked for as Windows looks (any letter case) among the names as
// the mastering writes them.
void CheckNamedPaths(const std::vector<AutoPlayPath>& paths, const std::set<std::string>& entries,
                     std::vector<Finding>& found) {
  std::map<std::string, std::string> byLower;  // folded path -> path on the folder
  for (const std::string& entry : entries) byLower.emplace(Fold(entry), entry);
  for (const AutoPlayPath& p : paths) {
    const std::vector<std::string> parts = Split(p.path);
    if (parts.empty()) continue;
    const auto hit = byLower.find(Fold(Join(parts, parts.size())));
    // A path that names nothing on the folder is the launcher's own check, or Windows' affair.
    if (hit == byLower.end()) continue;
    const std::vector<std::string> onDisc = Split(hit->second);
    std::string mastered;
    for (std::size_t i = 0; i < onDisc.size(); ++i)
      mastered += (i ? "\\" : "") + MasteredName(onDisc[i]);
    if (Fold(mastered) == Fold(hit->second)) continue;
    const bool windows = p.key == "open" || p.key == "shellexecute" || p.key == "icon";
    found.push_back(MakeFinding(
        "mastered-name", p.line, p.key,
        "'" + p.key + "' names " + Quote(p.path) + ", which the mastering writes as " +
            Quote(mastered) + ": on the burnt disc " + (windows ? "Windows" : "the launcher") +
            " looks for a file that is not there; rename the file and the line",
        p.line ? std::string() : p.path));
  }
}

}  // namespace

void CheckNames(const DiscFolder& disc, DiscReport& report) {
  // Every file and folder of the disc, by its path; folders also from the files' paths.
  std::set<std::string> entries, folders;
  for (const std::string& file : disc.Files()) {
    const std::vector<std::string> parts = Split(file);
    for (std::size_t i = 1; i <= parts.size(); ++i) entries.insert(Join(parts, i));
    for (std::size_t i = 1; i < parts.size(); ++i) folders.insert(Join(parts, i));
  }
  std::vector<Finding> found;
  for (const std::string& entry : entries) CheckName(entry, folders.count(entry) > 0, found);
  CheckTwins(entries, found);
  CheckNamedPaths(NamedPaths(disc, entries, report), entries, found);
  for (Finding& f : found) report.findings.push_back(std::move(f));
}

}  // namespace kx::check
