/*
 * Checks a disc folder's autorun.inf, and the files it names, against what the launcher does with
 * them, and returns a report of findings, settings and a predicted dialog. CheckDisc drives one
 * Checker, whose Run reads the settings file, splits it into lines, records a row for each key and
 * lets its checks append findings to the shared report. The order matters: rows must exist before
 * a check asks for a key's line, and the bitmap's header must be read before the dialog is
 * predicted. A missing, unreadable or oversized settings file ends Run early, but the name and
 * clip checks still follow.
 */
#include "disc_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "ansi_text.h"
#include "bmp_header.h"
#include "launcher_texts.h"
#include "text.h"
#include "dialog_metrics.h"
#include "disc_names.h"
#include "key_lookup.h"
#include "resource.h"

namespace kx::check {

std::string LauncherString(int id) { return std::string(LauncherTextOf(id)); }

int DiscReport::Count(Severity s) const {
  return int(std::count_if(findings.begin(), findings.end(),
                           [s](const Finding& f) { return f.severity == s; }));
}

// Gives 2 for settings that did not load, even without findings, or for at least one error;
// otherwise 1 for a warning and 0 for neither. A loaded disc with three warnings and no error thus
// gives 1.
int DiscReport::ExitStatus() const {
  if (!loaded || Count(Severity::Error) > 0) return 2;
  return Count(Severity::Warning) > 0 ? 1 : 0;
}

namespace {

// The launcher's own key table: its keys in the order it reads them, with their defaults.
using LauncherKey = SettingsKey;
// A reference and not a copy: EffectiveValue compares the addresses of entries that
// FindLauncherKey took from this same table, and r_.rows holds its rows at the same indexes.
constexpr const auto& kKeys = kSettingsKeys;

// Keys of the AutoPlay section that Windows reads: never taken for misspelt launcher keys.
constexpr const char* kAutoPlayKeys[] = {"open", "icon", "label", "shellexecute", "action",
                                         "useautoplay", "shell"};

// Win32's limit on a path (MAX_PATH, with its final NUL) and on a registry key's name.
constexpr std::size_t kMaxPath = 260;
// This limit counts no final NUL, so lengths are tested with ">" against it, while a path is
// tested with ">=" against kMaxPath.
constexpr std::size_t kMaxKeyName = 255;
// The launcher reads a window's title into 256 bytes (255 and the NUL).
constexpr std::size_t kWindowTitleBytes = 255;
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// None stands for the start or the end of the text, where there is no break.
enum class Break { None, CrLf, Lf, Cr };

// One line of the settings file, cut at a break of any kind. The kind is kept on both sides
// because the launcher reads a key only after CR LF, and the checks must tell such a line from one
// that merely looks right in an editor.
struct Line {
  std::size_t start = 0, end = 0;  // content, without its line break
  Break before = Break::None;      // the break that ends the previous line
  Break after = Break::None;
  std::string section;             // lowered name of the section it lies in ("" before any)
  // As a "key=value" line: indentation, comment mark, the word before "=" and the value.
  bool keyLike = false;
  // These two describe how the line begins, and either one keeps the launcher from reading the
  // key. CheckKeyLines tests commented first.
  bool indented = false;
  bool commented = false;
  // Lowered and made of the letters a to z alone, so it can be compared directly with the key
  // names; the value keeps its letter case.
  std::string word;
  std::string value;
};

std::string Quote(std::string_view ansi) { return "'" + ShowAnsi(ansi) + "'"; }
// A message box's text, which may itself hold quotes.
std::string QuoteMessage(std::string_view ansi) { return "\"" + ShowAnsi(ansi) + "\""; }

// Walks the text once and closes a line at CR LF, LF or CR. "a", CR LF, "b", LF gives three lines:
// "a" ended by CrLf, "b" ended by Lf, and an empty one whose before is Lf. The result holds at
// least one line even for empty text, so LineOf never returns 0.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  Line line;
  std::string section;
  // Closes the current line at the offset end, classifies its content, and starts the next one
  // with this break as its before.
  auto finish = [&](std::size_t end, Break after) {
    line.end = end;
    line.after = after;
    line.section = section;
    const std::string_view content = text.substr(line.start, end - line.start);
    const std::string_view trimmed = TrimBlanks(content);
    // A header line belongs to the section it opens, so the name is stored in the line as well as
    // in the running variable. The size test keeps front() and back() off an empty view.
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      section = LowerAscii(trimmed.substr(1, trimmed.size() - 2));
      line.section = section;
    }
    std::string_view rest = content;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    line.indented = rest.size() != content.size();
    // One ';' is taken off, with the blanks around what follows: "; Quit = Bye" becomes a
    // commented line with the word "quit" and the value "Bye". With ";;quit=Bye" the word would
    // still hold a ';', so that line is not key-like.
    if (!rest.empty() && rest.front() == ';') {
      line.commented = true;
      rest.remove_prefix(1);
      rest = TrimBlanks(rest);
    }
    const std::size_t eq = rest.find('=');
    if (eq != std::string_view::npos) {
      const std::string word = LowerAscii(TrimBlanks(rest.substr(0, eq)));
      // The letters-only test keeps prose out of the key checks: in "; see page = 3" the word
      // holds a blank and is dropped.
      const bool letters = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return c >= 'a' && c <= 'z';
      });
      if (letters) {
        line.keyLike = true;
        line.word = word;
        line.value = std::string(TrimBlanks(rest.substr(eq + 1)));
      }
    }
    lines.push_back(line);
    line = Line();
    line.before = after;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    // CR LF must be tested before a lone CR, or each Windows line end would count as two breaks
    // with an empty line between them.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      finish(i, Break::CrLf);
      i += 2;
    } else if (text[i] == '\n' || text[i] == '\r') {
      finish(i, text[i] == '\n' ? Break::Lf : Break::Cr);
      i += 1;
    } else {
      ++i;
      continue;
    }
    // finish has just replaced line with a fresh one that starts at 0, so the start can be set
    // only after that call. Ordinary characters skip this step through the continue.
    line.start = i;
  }
  // The rest after the last break becomes a line of its own, even when it is empty.
  if (line.start < text.size() || lines.empty() || lines.back().after != Break::None)
    finish(text.size(), Break::None);
  return lines;
}

// Turns a byte offset into a line number counted from 1. The first byte of a break still belongs
// to the line it ends, since end is that byte's offset, but the LF of a CR LF counts to the next
// line. An offset past the text gives the last line.
int LineOf(const std::vector<Line>& lines, std::size_t offset) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (offset <= lines[i].end) return int(i + 1);
  return int(lines.size());
}

// Edit distance with transposition of neighbours, as typing slips make them.
int Distance(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of turning the first i letters of a into the first j of b. Row and column
  // 0 stand for the empty prefix, whose cost is plainly the other prefix's length.
  std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = int(i);
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = int(j);
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                          d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Two swapped neighbours cost 1 in place of two substitutions. For "qiut" and "quit" this
      // applies at i = 3, j = 3 and takes d[1][1] + 1 = 1, which the final "t" then carries to the
      // result.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// Matches exactly, so the word must already be lowered, as SplitLines leaves it. Returns a pointer
// into the table, or null for a word that is no key.
const LauncherKey* FindLauncherKey(std::string_view word) {
  for (const LauncherKey& k : kKeys)
    if (word == k.name) return &k;
  return nullptr;
}

const LauncherKey* NearestKey(std::string_view word) {
  const LauncherKey* best = nullptr;
  int bestDistance = 0;
  for (const LauncherKey& k : kKeys) {
    const int d = Distance(word, k.name);
    // Short names allow one slip and longer ones two, since two changes in a short word can turn
    // it into quite another. "mutx" is close enough to "mutex", but "mtx" at distance 2 is not.
    const int allowed = std::string_view(k.name).size() <= 5 ? 1 : 2;
    // The strict "<" lets the earlier key of the table win when two are equally near.
    if (d <= allowed && (!best || d < bestDistance)) {
      best = &k;
      bestDistance = d;
    }
  }
  return best;
}

std::string SectionName(const std::string& lowered) {
  return lowered.empty() ? "before any section" : "in section [" + ShowAnsi(lowered) + "]";
}

// A disc path as Windows finds it: separators either way, letter case ignored.
std::string NormalPath(std::string_view path) {
  // "/Data/Setup.EXE" becomes "data\setup.exe". Parts such as "." and ".." stay as they are, so a
  // path that holds them matches no file listed without them.
  std::string out = LowerAscii(path);
  std::replace(out.begin(), out.end(), '/', '\\');
  while (!out.empty() && out.front() == '\\') out.erase(0, 1);
  return out;
}

// Serves a single Run, which fills the report through a reference. The helpers share the members
// below and lean on what earlier steps stored there, so a new check has to be placed after the
// steps whose results it uses.
class Checker {
 public:
  Checker(const DiscFolder& disc, const CheckOptions& options, DiscReport& report)
      : disc_(disc), options_(options), r_(report) {
    // The original name is kept beside the normalised one because Read and IsDirectory are asked
    // with the name the disc folder itself listed, while lookups go by the normalised form.
    for (const std::string& f : disc_.Files()) files_.push_back({NormalPath(f), f});
  }

  void Run() {
    r_.launcherDirectory = options_.launcherDirectory;
    // Must be in place before AssembleSettings fills the settings, because installexe and bitmap
    // are stored joined to this directory.
    r_.settings.launcherDirectory = options_.launcherDirectory;
    const std::string* infName = FindFile("autorun.inf");
    std::optional<std::string> content;
    if (infName) content = disc_.Read(*infName);
    // A file of exactly the limit still passes.
    const bool tooLarge = content && content->size() > kSettingsFileLimit;
    if (!content || tooLarge) {
      // The order of the tests matters: the first one shields the later use of *infName from a
      // null pointer, and the size is asked for only when there is content.
      const std::string what =
          !infName ? "there is no autorun.inf at the disc's root"
          : tooLarge ? "autorun.inf is " + std::to_string(content->size()) +
                           " bytes, more than the launcher reads (" +
                           std::to_string(kSettingsFileLimit) + ")"
          : disc_.IsDirectory(*infName) ? "autorun.inf at the disc's root is a folder"
                                        : "autorun.inf at the disc's root cannot be read";
      Add(Severity::Error, 0, "no-autorun-inf",
          what + ": the launcher shows " + QuoteMessage(LauncherString(IDS_INF_NOT_FOUND)) +
              " and ends; put the settings file beside Autorun.exe");
      r_.message = LauncherString(IDS_INF_NOT_FOUND);
      // The report keeps one row for each key in table order even here, marked as neither read nor
      // taken from the file.
      for (const LauncherKey& k : kKeys) r_.rows.push_back({k.name, false, false, 0, {}});
      Finish();
      return;
    }
    // text_ and the lines' offsets refer to this text, so content_ must not change for the rest of
    // the run.
    content_ = *content;
    text_ = SettingsText(content_);
    const SettingsOutcome outcome = AssembleSettings(content_, r_.settings);
    r_.loaded = outcome.loaded;
    // An id of 0 means that the launcher says nothing. The message then stays empty, which
    // CheckOutcome takes as the sign of a required key written as '!'.
    if (outcome.message.stringId != 0)
      r_.message = ComposeMessage(outcome.message, LauncherString(outcome.message.stringId));
    lines_ = SplitLines(text_);
    if (r_.loaded) r_.titleLookedFor = TitleLookedFor(r_.settings.program);

    // Needs lines_ to place its findings. In UTF-16 the launcher gets no usable lines, so the
    // three line checks below are skipped.
    const bool utf16 = CheckEncoding();
    // Comes before the checks that follow, as they find a key's line and its value in use through
    // the rows; until then RowLine gives 0.
    BuildRows(outcome);
    if (!utf16) {
      CheckLineEnds();
      CheckSwallowedLines();
      CheckKeyLines();
    }
    CheckOutcome();
    if (r_.loaded) {
      // CheckValues has to run first: its CheckBitmap fills bitmap_, from which PredictDialog
      // takes the picture's size.
      CheckValues();
      PredictDialog();
    }
    Finish();
  }

 private:
  struct DiscFile {
    std::string normal, name;
  };

  void Add(Severity s, int line, std::string code, std::string text) {
    r_.findings.push_back({s, line, std::move(code), std::move(text), {}});
  }

  // Returns the listed name of the first file that matches, or null. The pointer leads into
  // files_, which is not changed after the constructor, so it stays valid while the Checker lives.
  const std::string* FindFile(std::string_view path) const {
    const std::string wanted = NormalPath(path);
    for (const DiscFile& f : files_)
      if (f.normal == wanted) return &f.name;
    return nullptr;
  }

  // The line of a key's row (0 when it came from no line).
  int RowLine(std::string_view key) const {
    for (const SettingRow& row : r_.rows)
      if (row.key == key) return row.line;
    return 0;
  }

  // Returns true for UTF-16, which makes Run skip the line checks. Otherwise it may report a UTF-8
  // mark, the first NUL and at most one bad byte or sequence on each line.
  bool CheckEncoding() {
    const std::string_view all = content_;
    // substr shortens its count at the end of the text, so a file shorter than the mark simply
    // compares unequal.
    auto starts = [&](std::string_view bom) { return all.substr(0, bom.size()) == bom; };
    // Four NULs among the first 64 bytes mark UTF-16 without a byte-order mark: the text
    // of an autorun.inf holds none.
    std::size_t oddNuls = 0, evenNuls = 0;
    // Plain letters in UTF-16 have their NULs at odd offsets when little-endian and at even ones
    // when big-endian, so the two are counted apart. "[aut" in little-endian already gives four
    // odd NULs within 8 bytes, while a stray NUL or two stays below the limit.
    for (std::size_t i = 0; i < std::min<std::size_t>(all.size(), 64); ++i)
      if (all[i] == '\0') ++(i % 2 ? oddNuls : evenNuls);
    const bool utf16 = starts("\xFF\xFE") || starts("\xFE\xFF") || oddNuls >= 4 || evenNuls >= 4;
    if (utf16) {
      Add(Severity::Error, 1, "utf16",
          "autorun.inf is saved in UTF-16: the launcher reads it as bytes up to the first NUL, "
          "which comes at once, so it finds nothing; save it as ANSI (Windows-1252)");
      return true;
    }
    if (starts("\xEF\xBB\xBF"))
      Add(Severity::Warning, 1, "utf8-bom",
          "autorun.inf begins with a UTF-8 byte-order mark: the launcher reads Windows-1252, so "
          "accented letters of a UTF-8 file show as two characters each; save it as ANSI "
          "(Windows-1252) without a mark");
    // Searched in the whole content, so that the bytes behind the NUL can be counted: in a file of
    // 100 bytes with its NUL at offset 59, 40 more bytes follow. A NUL as the last byte gets no
    // count.
    const std::size_t nul = content_.find('\0');
    if (nul != std::string::npos) {
      const int line = LineOf(lines_, nul);
      Add(Severity::Warning, line, "nul-byte",
          "a NUL byte: the launcher's text ends here, nothing after it is read" +
              std::string(nul + 1 < content_.size()
                              ? " (" + std::to_string(content_.size() - nul - 1) + " more bytes)"
                              : "") +
              "; remove it");
    }
    // The mark is itself a well-formed three-byte UTF-8 sequence, so without this skip the first
    // line would be reported a second time by CheckBytes.
    const std::size_t bom = starts("\xEF\xBB\xBF") ? 3 : 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) CheckBytes(int(i + 1), lines_[i], i ? 0 : bom);
    return false;
  }

  // Stops at the first finding, so a line full of accented letters gives one warning and not one
  // for each letter.
  void CheckBytes(int number, const Line& line, std::size_t skip) {
    const std::string_view s = text_.substr(line.start + skip, line.end - line.start - skip);
    for (std::size_t i = 0; i < s.size(); ++i) {
      const unsigned char b = static_cast<unsigned char>(s[i]);
      // A well-formed UTF-8 sequence of two or three bytes: Windows-1252 reads it as
      // two or three characters ("Ã©" for "é").
      std::size_t tail = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : 0;
      // The whole sequence must fit in the line and its following bytes must be of the form
      // 10xxxxxx. C3 A9 is therefore reported, while E9 followed by plain letters is an ordinary
      // Windows-1252 "é" and passes.
      bool utf8 = tail > 0 && i + tail < s.size();
      for (std::size_t k = 1; utf8 && k <= tail; ++k)
        utf8 = i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
      if (utf8) {
        Add(Severity::Warning, number, "utf8-text",
            "UTF-8 bytes " + Quote(s.substr(i, tail + 1)) +
                ": the launcher reads Windows-1252 and shows them as that; save the file as "
                "ANSI (Windows-1252)");
        return;
      }
      // Reached only for a byte that begins no such sequence. Tab is the one control character let
      // through; CR and LF cannot occur here, since SplitLines leaves them out of the content.
      if (IsUnassigned1252(b) || (b < 0x20 && b != '\t') || b == 0x7F) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", b);
        Add(Severity::Warning, number, "not-1252",
            std::string("byte ") + hex +
                " is no Windows-1252 text: it shows as a box or nothing; remove it or save the "
                "file as ANSI (Windows-1252)");
        return;
      }
    }
  }

  void BuildRows(const SettingsOutcome& outcome) {
    // How far LoadSettings got: nothing without the section, up to the missing required key.
    std::size_t readCount = 0;
    if (outcome.loaded) {
      readCount = std::size(kKeys);
    } else if (outcome.message.stringId == IDS_KEY_NOT_FOUND || outcome.message.stringId == 0) {
      // Relies on program and regkey being the first two keys of the table: a missing program
      // means that one key was read, otherwise it was regkey that stopped the launcher at the
      // second. Another message leaves the count at 0.
      readCount = r_.settings.program == kRequired ? 1 : 2;
    }
    const LauncherSettings& s = r_.settings;
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
      SettingRow row;
      row.key = kKeys[i].name;
      row.read = i < readCount;
      if (row.read) {
        const KeyHit hit = LocateKey(text_, row.key);
        // An empty value does not count as coming from the file: "quit=" still gives the row its
        // line number, but the value shown is whatever the settings hold for the key.
        row.fromFile = hit.found && !hit.value.empty();
        row.line = hit.found ? LineOf(lines_, hit.equals) : 0;
        // The table entry holds a member pointer for each kind of value; number is null for a text
        // key, and that decides which one is followed.
        row.value = kKeys[i].number ? std::to_string(s.*kKeys[i].number) : s.*kKeys[i].text;
      }
      r_.rows.push_back(row);
    }
  }

  // A value runs to the next CR LF: a bare line feed or carriage return inside it takes
  // the following line into the value.
  void CheckSwallowedLines() {
    for (const SettingRow& row : r_.rows) {
      // A key the launcher did not get to, or one without a value in the file, has nothing that
      // could run on.
      if (!row.read || !row.fromFile) continue;
      const KeyHit hit = LocateKey(text_, row.key);
      // If "quit=Bye" ends in a bare LF and "launch=Go" in CR LF, the value of quit is both lines
      // together, and launch itself is not read.
      if (hit.value.find_first_of("\r\n") == std::string::npos) continue;
      // The line of the value's last byte in the file: counting from the "=" by the trimmed
      // length would fall short by the blanks trimmed off its start.
      const int last = LineOf(lines_, hit.valueEnd);
      Add(Severity::Warning, row.line, "value-runs-on",
          "the value of '" + row.key + "' runs on to line " + std::to_string(last) +
              ", since the launcher ends a value only at CR LF: it reads " + Quote(hit.value) +
              "; save the file with Windows (CR LF) line ends");
    }
  }

  // Makes one finding for the whole file, placed at the first bad line. With 7 lines ended by CR
  // LF and 3 by LF it says "3 of 10"; with no CR LF at all it uses the other code and text. A last
  // line without a break is not counted.
  void CheckLineEnds() {
    int crlf = 0, other = 0, first = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].after == Break::CrLf) ++crlf;
      if (lines_[i].after == Break::Lf || lines_[i].after == Break::Cr) {
        // Lines count from 1, so 0 can mean that no bad line has been seen yet.
        if (!first) first = int(i + 1);
        ++other;
      }
    }
    if (!other) return;
    Add(Severity::Warning, first, crlf ? "mixed-line-ends" : "lf-line-ends",
        (crlf ? "mixed line ends: " + std::to_string(other) + " of " +
                    std::to_string(other + crlf) + " lines end without CR LF, the first here"
              : std::string(
                    "the lines end without CR LF (a line feed or a carriage return alone)")) +
            ": the launcher reads a key only on a line that follows CR LF; save the file with "
            "Windows (CR LF) line ends");
  }

  // The value that the launcher uses for a key, as text to compare a comment with.
  std::string EffectiveValue(const LauncherKey& key) const {
    // The key is found by address, and its index then picks the row, because BuildRows adds one
    // row for each table entry in order. With the launcher's directory "D:\" a stored bitmap of
    // "D:\pic.bmp" comes back as "pic.bmp", as it would stand in the file. A key that was not read
    // gives an empty text.
    for (std::size_t i = 0; i < std::size(kKeys); ++i)
      if (&kKeys[i] == &key) {
        const SettingRow& row = r_.rows[i];
        if (!row.read) return {};
        // installexe and bitmap are stored joined to the launcher's directory.
        if (key.name == std::string_view("installexe") || key.name == std::string_view("bitmap"))
          return row.value.substr(std::min(row.value.size(), r_.launcherDirectory.size()));
        return row.value;
      }
    return {};
  }

  // "'x' (from line 4)", "'x' (the default)", or that there is none.
  std::string Used(const LauncherKey& key) const {
    const std::string used = EffectiveValue(key);
    // A key without a fallback is a required one, so an empty text or the kRequired marker means
    // that the launcher got nothing for it. The marker itself must not be shown as if it were a
    // value.
    if (!key.fallback && (used.empty() || used == kRequired)) return "no value";
    for (const SettingRow& row : r_.rows)
      if (row.key == key.name && row.fromFile)
        return Quote(used) + " (from line " + std::to_string(row.line) + ")";
    return Quote(used) + " (the default)";
  }

  // Gives each line at most one finding, by the first reason that applies. Reasons that keep the
  // launcher from reading the line come first; the comparison with the winning line makes sense
  // only for a line that could have been read.
  void CheckKeyLines() {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const Line& line = lines_[i];
      const int number = int(i + 1);
      if (!line.keyLike) continue;
      const LauncherKey* key = FindLauncherKey(line.word);
      if (!key) {
        CheckUnknownWord(number, line);
        continue;
      }
      const std::string name = key->name;
      const int winner = RowLine(name);
      if (line.commented) {
        const std::string used = EffectiveValue(*key);
        // Numbers are compared as integers and texts without regard to letter case, so ";quit=BYE"
        // raises nothing while "Bye" is in use. A commented key without a value is passed over as
        // well.
        const bool same = key->number ? LeadingInteger(line.value) == LeadingInteger(used)
                                       : LowerAscii(line.value) == LowerAscii(used);
        if (!same && !line.value.empty())
          Add(Severity::Warning, number, "commented-out",
              "'" + name + "' is commented out: the launcher uses " + Used(*key) +
                  "; remove the ';' if " + Quote(line.value) + " is meant");
      } else if (line.indented) {
        Add(Severity::Warning, number, "indented",
            "'" + name + "' is indented, so the launcher does not read it; remove the blanks "
            "before the key");
      } else if (line.before == Break::None) {
        // Only the first line has no break before it, so this is the line at the very start of the
        // file.
        Add(Severity::Warning, number, "first-line",
            "'" + name + "' on the first line is never read (a key must follow a CR LF); put "
            "a line such as [autorun] above it");
      } else if (line.before != Break::CrLf) {
        Add(Severity::Warning, number, "not-after-crlf",
            "'" + name + "' is not read: the line before ends without CR LF; save the file "
            "with Windows (CR LF) line ends");
      } else if (winner != number && winner != 0) {
        Add(Severity::Warning, number, "duplicate",
            "'" + name + "' is set again here and ignored: line " + std::to_string(winner) +
                " wins (" + SectionName(lines_[winner - 1].section) +
                "), as the launcher takes the first line anywhere in the file; keep one");
      } else if (winner == number && line.section != "vernambrique") {
        // The line does take effect, which is why this warns about its place only. The section
        // name was lowered in SplitLines, so it is compared in small letters.
        Add(Severity::Warning, number, "outside-section",
            "'" + name + "' is read from here although it lies " + SectionName(line.section) +
                ": the launcher looks keys up in the whole file; move it into [vernambrique]");
      }
    }
  }

  // A word close to a launcher key is reported in whatever section it lies, but an unlike word
  // only inside the launcher's own section, since other sections may hold keys of other programs.
  // "luanch=Play" under [autorun] still gets the suggestion "launch".
  void CheckUnknownWord(int number, const Line& line) {
    if (line.commented) return;
    for (const char* autoplay : kAutoPlayKeys)
      if (line.word == autoplay) return;
    const LauncherKey* near = NearestKey(line.word);
    if (near) {
      Add(Severity::Warning, number, "misspelt",
          "'" + line.word + "' is no key of the launcher, which ignores this line; did you mean '" +
              near->name + "'?");
    } else if (line.section == "vernambrique") {
      Add(Severity::Warning, number, "unknown-key",
          "'" + line.word + "' is no key of the launcher, which ignores this line");
    }
  }

  void CheckOutcome() {
    if (r_.loaded) return;
    const LauncherSettings& s = r_.settings;
    if (!r_.message.empty()) {
      int line = 0;
      if (s.program == kRequired) line = RowLine("program");
      else if (s.regkey == kRequired) line = RowLine("regkey");
      Add(Severity::Error, line, "launcher-message",
          "the launcher shows " + QuoteMessage(r_.message) + " and ends");
    } else {
      // No message although loading failed: the key is there, but its value equals the marker for
      // a missing one, so the finding can point at its line.
      const char* key = s.program == kRequired ? "program" : "regkey";
      Add(Severity::Error, RowLine(key), "required-bang",
          std::string("'") + key + "' is '!', which the launcher takes for a missing key: it "
          "ends without a word; give the real value");
    }
  }

  // The tests run from the worst to the mildest and the first hit ends the check, so one bad path
  // gives one finding here. The full path is measured against Windows's limit, while the part
  // after the launcher's directory is looked up on the disc.
  void CheckPath(const char* key, const std::string& full, bool errorIfMissing,
                 std::string_view consequence) {
    const std::string value = full.substr(std::min(full.size(), r_.launcherDirectory.size()));
    const int line = RowLine(key);
    // The launcher joins without looking at the value: with its directory "D:\", the value
    // "C:\setup.exe" becomes "D:\C:\setup.exe", which opens nothing.
    if (value.find(':') != std::string::npos || (!value.empty() && value[0] == '\\')) {
      Add(Severity::Error, line, "absolute-path",
          std::string("'") + key + "' is joined to the launcher's folder, giving " + Quote(full) +
              "; give a path relative to the disc's root");
      return;
    }
    // The limit includes the final NUL, so 259 bytes pass and 260 do not.
    if (full.size() >= kMaxPath) {
      Add(Severity::Error, line, "path-too-long",
          std::string("'") + key + "' makes a path of " + std::to_string(full.size()) +
              " bytes, more than Windows opens (259); shorten it");
      return;
    }
    if (!DeviceIn(value).empty()) return;  // said by CheckDeviceNames
    if (!FindFile(value))
      Add(errorIfMissing ? Severity::Error : Severity::Warning, line, "missing-file",
          Quote(value) + " is not on the disc: " + std::string(consequence));
  }

  void CheckValues() {
    const LauncherSettings& s = r_.settings;
    CheckPath("installexe", s.installexe, true,
              "the action button of a player without the title shows " +
                  QuoteMessage(ComposeMessage({IDS_NOT_FOUND, s.installexe,
                                        LauncherMessage::Shape::QuotedThenLineBreak},
                                       LauncherString(IDS_NOT_FOUND))) +
                  " and starts nothing");
    CheckPath(
        "bitmap", s.bitmap, true,
        "the launcher shows " +
            QuoteMessage(ComposeMessage({IDS_NOT_FOUND, s.bitmap, LauncherMessage::Shape::Quoted},
                                        LauncherString(IDS_NOT_FOUND))) +
            " and its dialog has no picture");
    CheckProgram();
    CheckDeviceNames();
    CheckBitmap();
    CheckLabels();
    CheckNumbers();
    // CreateMutexA refuses names longer than MAX_PATH and backslashes outside the
    // namespace prefixes (seen under Wine: 300 bytes fail, 260 pass; "A\B" fails,
    // "Global\B" passes); the launcher then ends without a word.
    const std::string lowMutex = LowerAscii(s.mutex);
    const std::size_t slash = s.mutex.find('\\');
    // With a prefix the first backslash is the prefix's own, so just a second one is refused:
    // "Local\Game" passes and "Local\My\Game" does not.
    const bool prefixed = lowMutex.rfind("global\\", 0) == 0 || lowMutex.rfind("local\\", 0) == 0;
    if (s.mutex.size() > kMaxPath) {
      Add(Severity::Error, RowLine("mutex"), "mutex-too-long",
          "'mutex' is " + std::to_string(s.mutex.size()) +
              " bytes long; Windows creates no mutex of a name longer than 260, and the "
              "launcher then ends without a word; shorten it");
    } else if (slash != std::string::npos &&
               !(prefixed && s.mutex.find('\\', slash + 1) == std::string::npos)) {
      Add(Severity::Error, RowLine("mutex"), "mutex-backslash",
          "'mutex' holds a backslash, which Windows refuses in a mutex's name: the launcher "
          "then ends without a word; remove it");
    }
    // Measures the key name part by part, since the limit holds for each part and not for the
    // whole: "Software\Game" gives 8 and 4. The first part that is too long ends the loop, so
    // there is one warning at most.
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = s.regkey.find('\\', start);
      const std::size_t length = (end == std::string::npos ? s.regkey.size() : end) - start;
      if (length > kMaxKeyName) {
        Add(Severity::Warning, RowLine("regkey"), "regkey-too-long",
            "a part of 'regkey' is " + std::to_string(length) +
                " bytes long, more than a registry key's name holds (255): the title always "
                "counts as not installed; shorten it");
        break;
      }
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }

  // These tests do not exclude each other; one value can raise several findings.
  void CheckProgram() {
    const LauncherSettings& s = r_.settings;
    const int line = RowLine("program");
    const std::string wanted = NormalPath(s.program);
    // The installer decides where the program lands, so a file in any folder of the disc will do.
    // "game.exe" matches "data\game.exe" but not "data\mygame.exe", because the character before
    // the match must be a backslash. The size test keeps that index from going below 0.
    const bool onDisc = std::any_of(files_.begin(), files_.end(), [&](const DiscFile& f) {
      return f.normal == wanted ||
             (f.normal.size() > wanted.size() &&
              f.normal.compare(f.normal.size() - wanted.size(), wanted.size(), wanted) == 0 &&
              f.normal[f.normal.size() - wanted.size() - 1] == '\\');
    });
    if (!onDisc)
      Add(Severity::Warning, line, "missing-file",
          Quote(s.program) +
              " is nowhere on the disc: the launcher starts it from the installation "
              "directory, so the installer must put it there");
    if (s.program.find_first_of("*?") != std::string::npos)
      Add(Severity::Error, line, "program-wildcard",
          "'program' holds '*' or '?', which no file name holds: the launcher looks for "
          "exactly that file, never finds the title installed and always offers " +
              Quote(s.reinstall) + " once a directory is recorded; give the .exe's name");
    if (LowerAscii(s.program).find(".exe") == std::string::npos)
      Add(Severity::Warning, line, "program-not-exe",
          "'program' names no .exe: the launcher looks for a window titled " +
              Quote(r_.titleLookedFor) + " to know that the title runs; give the .exe's name");
    // A title of exactly 255 bytes still fits the launcher's buffer beside the NUL.
    if (r_.titleLookedFor.size() > kWindowTitleBytes)
      Add(Severity::Warning, line, "title-too-long",
          "the window title looked for is " + std::to_string(r_.titleLookedFor.size()) +
              " bytes long; the launcher reads window titles into 255 bytes, so a running title "
              "is never seen; shorten 'program'");
  }

  // Besides reporting, it leaves the header in bitmap_ for PredictDialog. If the file is not
  // found, or names a device, bitmap_ keeps its initial state.
  void CheckBitmap() {
    const std::string& full = r_.settings.bitmap;
    const std::string value = full.substr(std::min(full.size(), r_.launcherDirectory.size()));
    const std::string* name = FindFile(value);
    if (!name || !DeviceIn(value).empty()) return;  // reported with the paths
    const std::optional<std::string> bytes = disc_.Read(*name);
    bitmap_ = ReadBmpHeader(bytes ? *bytes : std::string());
    const int line = RowLine("bitmap");
    const std::string warning = QuoteMessage(ComposeMessage(
        {IDS_NOT_FOUND, full, LauncherMessage::Shape::Quoted}, LauncherString(IDS_NOT_FOUND)));
    // An unreadable file was parsed as empty bytes above, so the parser's reason is replaced by
    // the one that tells the user what is wrong.
    if (!bytes) {
      bitmap_.problem = disc_.IsDirectory(*name) ? "it is a folder" : "it cannot be read";
    }
    if (!bitmap_.loadable) {
      Add(Severity::Error, line, "bitmap-unloadable",
          Quote(value) + " cannot be loaded as a BMP (" + bitmap_.problem + "): the launcher shows " +
              warning + "; save it as a Windows BMP (24-bit, uncompressed)");
      return;
    }
    if (bitmap_.empty) {
      Add(Severity::Error, line, "bitmap-empty",
          Quote(value) + " has no width or no height: the launcher's dialog shrinks to 1 x 1 "
              "pixel with its buttons outside it; save the picture at its real size");
    } else if (!bitmap_.windowsMayRefuse.empty()) {
      Add(Severity::Warning, line, "bitmap-broken",
          Quote(value) + " is a broken BMP (" + bitmap_.windowsMayRefuse +
              "): under Wine the launcher shows it as a " + std::to_string(bitmap_.width) +
              " x " + std::to_string(bitmap_.height) +
              " picture, blank or garbled where pixels are wrong; Windows may refuse it and "
              "show " + warning + " with the dialog at its template's size; save it as a "
              "Windows BMP (24-bit, uncompressed)");
    }
    // Both size tests stand outside the chain above, so a broken picture can be reported for its
    // size too. Exactly 1024 x 768 passes.
    if (bitmap_.width > kScreenWidth || bitmap_.height > kScreenHeight)
      Add(Severity::Warning, line, "bitmap-too-large",
          Quote(value) + " is " + std::to_string(bitmap_.width) + " x " +
              std::to_string(bitmap_.height) +
              ", larger than a 1024 x 768 screen: the dialog takes the picture's size and "
              "passes the screen's edges; make it 1024 x 768 or smaller");
    const TemplatePixels t = TemplateInPixels();
    // Two buttons must fit side by side, hence twice the width but one height: buttons of 75 x 23
    // need a picture of at least 150 x 23. A picture without width or height is left out, as it
    // has its own error.
    if (!bitmap_.empty && (bitmap_.width < 2 * t.buttonWidth || bitmap_.height < t.buttonHeight))
      Add(Severity::Warning, line, "bitmap-too-small",
          Quote(value) + " is " + std::to_string(bitmap_.width) + " x " +
              std::to_string(bitmap_.height) + ", too small for two buttons of " +
              std::to_string(t.buttonWidth) + " x " + std::to_string(t.buttonHeight) +
              " pixels: they overlap or pass the top and left edges");
  }

  // A path whose file name (before any extension) is a DOS device name: Windows opens the
  // device, whatever file of that name the disc holds.
  static std::string DeviceIn(std::string_view path) {
    std::string name = LowerAscii(path.substr(path.find_last_of("\\/") == std::string_view::npos
                                                  ? 0
                                                  : path.find_last_of("\\/") + 1));
    // Cuts at the first dot and then drops trailing blanks, so "data\Nul.tar.gz" gives "NUL" and
    // "con .bmp" gives "CON".
    name = name.substr(0, name.find('.'));
    while (!name.empty() && (name.back() == ' ')) name.pop_back();
    static constexpr const char* kDevices[] = {"con", "prn", "aux", "nul"};
    auto upper = [](std::string n) {
      for (char& c : n) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      return n;
    };
    for (const char* device : kDevices)
      if (name == device) return upper(name);
    // The digit must be 1 to 9 and the name exactly four characters long: "com1" is a device here,
    // "com0" and "com10" are not.
    if (name.size() == 4 && (name.rfind("com", 0) == 0 || name.rfind("lpt", 0) == 0) &&
        name[3] >= '1' && name[3] <= '9')
      return upper(name);
    return {};
  }

  // Looks first at the three paths from the settings, as errors at their lines, then at the files
  // on the disc, whether or not a setting names them. A bitmap called "nul.bmp" that is on the
  // disc is thus reported both ways.
  void CheckDeviceNames() {
    const LauncherSettings& s = r_.settings;
    const struct { const char* key; std::string path; const char* consequence; } named[] = {
        {"bitmap", s.bitmap, "the launcher finds no picture there and shows its warning"},
        {"installexe", s.installexe, "the launcher cannot start it and shows its warning"},
        {"program", s.program, "the installed title can never be started from there"},
    };
    for (const auto& n : named) {
      const std::string device = DeviceIn(n.path);
      if (device.empty()) continue;
      // When there is no backslash, find_last_of returns npos, and npos + 1 wraps to 0, so the
      // whole path is shown.
      Add(Severity::Error, RowLine(n.key), "device-name",
          std::string("'") + n.key + "' names " + Quote(n.path.substr(n.path.find_last_of('\\') + 1)) +
              ", which Windows takes for its device " + device + ", not a file: " +
              n.consequence + "; rename the file");
    }
    for (const DiscFile& f : files_) {
      const std::string device = DeviceIn(f.name);
      if (!device.empty())
        Add(Severity::Warning, 0, "device-file",
            Quote(f.name) + " on the disc has the name of Windows's device " + device +
                ": Windows cannot open it; rename it");
    }
  }

  // Goes back to the text in the file, because the parsed number cannot tell "abc" from a real 0.
  // A key that is absent or empty is skipped.
  void CheckNumbers() {
    for (const LauncherKey& k : kKeys) {
      if (!k.number) continue;
      const KeyHit hit = LocateKey(text_, k.name);
      if (hit.value.empty()) continue;
      std::string_view v = TrimBlanks(hit.value);
      if (!v.empty() && (v[0] == '+' || v[0] == '-')) v.remove_prefix(1);
      // One digit after an optional sign is enough: "-12px" passes, while "px12" and a lone "+"
      // are reported.
      if (v.empty() || v[0] < '0' || v[0] > '9')
        Add(Severity::Warning, RowLine(k.name), "not-a-number",
            std::string("'") + k.name + "' is " + Quote(hit.value) +
                ", which holds no number: the launcher reads 0 and places the button itself; "
                "give a number of pixels, or remove the line");
    }
  }

  // A position past the picture's right or bottom edge, which the launcher pulls back.
  void CheckPlaces(int W, int H, int w, int h) {
    // The limit is the last position at which the button still fits: a picture 640 wide and a
    // button 75 wide give 640 - 75 = 565, so leftquit = 600 is reported and put at 565. Values of
    // 0 or less are not reported here.
    const LauncherSettings& s = r_.settings;
    const struct { const char* key; int value, limit; } places[] = {
        {"leftquit", s.leftquit, W - w}, {"topquit", s.topquit, H - h},
        {"leftlaunch", s.leftlaunch, W - w}, {"toplaunch", s.toplaunch, H - h}};
    for (const auto& p : places)
      if (p.value > 0 && p.value > p.limit)
        Add(Severity::Warning, RowLine(p.key), "position-clamped",
            std::string("'") + p.key + "' " + std::to_string(p.value) + " passes the picture's " +
                (p.key[0] == 'l' ? "right" : "bottom") + " edge for a button of " +
                std::to_string(w) + " x " + std::to_string(h) + ": the launcher puts it at " +
                std::to_string(p.limit) + "; give at most that");
  }

  void CheckLabels() {
    const int room = LabelRoom(TemplateInPixels().buttonWidth);
    for (const char* key : {"quit", "launch", "install", "reinstall"}) {
      std::string label;
      // The rows stand in table order, so the key's index in the table also finds its row.
      for (std::size_t i = 0; i < std::size(kKeys); ++i)
        if (kKeys[i].name == std::string_view(key)) label = r_.rows[i].value;
      const std::string shown = ShownLabel(label);
      if (shown != label)
        Add(Severity::Warning, RowLine(key), "label-ampersand",
            std::string("'") + key + "' label " + Quote(label) + " shows as " + Quote(shown) +
                " with the letter after '&' underlined; write '&&' for an ampersand");
      // Measured on the text as the button shows it, since an '&' that only underlines a letter
      // takes up no room.
      const int width = LabelWidth(shown);
      if (width > room)
        Add(Severity::Warning, RowLine(key), "label-too-wide",
            std::string("'") + key + "' label " + Quote(label) + " is " + std::to_string(width) +
                " pixels wide in the dialog's font, and the button shows " + std::to_string(room) +
                ": both ends are cut; shorten it");
    }
  }

  // With a loadable picture the dialog takes the picture's size and the buttons are laid out from
  // the settings; otherwise size and places come from the dialog template and the launcher's
  // warning is recorded. CheckPlaces is called from here because its limits depend on the
  // picture's size.
  void PredictDialog() {
    const LauncherSettings& s = r_.settings;
    const TemplatePixels t = TemplateInPixels();
    DialogPrediction d;
    d.title = WindowTitle(LauncherString(IDS_APP_TITLE), s.caption);
    d.pictureLoads = bitmap_.loadable;
    d.buttonWidth = t.buttonWidth;
    d.buttonHeight = t.buttonHeight;
    Point quitAt = t.quit, actionAt = t.action;
    if (d.pictureLoads) {
      d.clientWidth = bitmap_.width;
      d.clientHeight = bitmap_.height;
      const ButtonPlaces places =
          LayoutButtons(d.clientWidth, d.clientHeight, t.buttonWidth, t.buttonHeight, s);
      quitAt = places.quit;
      actionAt = places.action;
      CheckPlaces(d.clientWidth, d.clientHeight, t.buttonWidth, t.buttonHeight);
    } else {
      d.clientWidth = t.clientWidth;
      d.clientHeight = t.clientHeight;
      d.pictureMessage = ComposeMessage(
          {IDS_NOT_FOUND, s.bitmap, LauncherMessage::Shape::Quoted}, LauncherString(IDS_NOT_FOUND));
    }
    d.quit = {s.quit, quitAt, LabelWidth(s.quit)};
    // The order must follow the numeric values of InstallState, because Finish picks an entry of
    // actions by the state's number.
    const InstallState states[] = {InstallState::NotInstalled, InstallState::Installed,
                                   InstallState::ProgramMissing};
    for (int i = 0; i < 3; ++i) {
      ActionPrediction& a = d.actions[i];
      a.state = states[i];
      const std::string& label = ActionLabel(a.state, s);
      a.button = {label, actionAt, LabelWidth(label)};
      // The working directory is derived from this target, so the target has to be set first.
      a.target = ActionTarget(a.state, "<dir>\\", s);
      a.workingDirectory = WorkingDirectory(a.target);
    }
    r_.dialog = d;
  }

  // Ends both ways through Run. With loaded settings and a probe it states what this machine would
  // do; otherwise it explains where the launcher looks. Both branches sort the findings before
  // they return.
  void Finish() {
    if (r_.loaded && options_.installProbe) {
      const InstallFinding found = options_.installProbe(r_.settings);
      r_.installKnown = found.state;
      r_.installDirectory = found.installDirectory;
      // The dialog can be dereferenced because this branch needs loaded settings, and Run has then
      // already called PredictDialog.
      const ActionPrediction& a = r_.dialog->actions[int(found.state)];
      const char* name = found.state == InstallState::Installed        ? "installed"
                         : found.state == InstallState::ProgramMissing ? "program missing"
                                                                       : "not installed";
      r_.installState = std::string(name) + " on this machine" +
                        (found.installDirectory.empty()
                             ? std::string()
                             : " (the registry gives " + ShowAnsi(found.installDirectory) + ")") +
                        ": the action button reads \"" + ShowAnsi(a.button.label) +
                        "\" and starts " +
                        ShowAnsi(ActionTarget(found.state, found.installDirectory, r_.settings));
      SortFindings();
      return;
    }
    r_.installState =
        "unknown here: the native checker cannot read the Windows registry (the launcher "
        "reads HKEY_LOCAL_MACHINE\\" +
        ShowAnsi(r_.settings.regkey.empty() || r_.settings.regkey == kRequired
                     ? std::string("<regkey>")
                     : r_.settings.regkey) +
        ", value \"path\" or the default value, and looks for 'program' in that directory)";
    SortFindings();
  }

  void SortFindings() {
    // The sort is stable, so findings on the same line stay in the order in which the checks made
    // them. CheckNames and CheckClips run later, so it does not cover what they may add.
    std::stable_sort(r_.findings.begin(), r_.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
  }

  // The references are not owned: the disc, the options and the report must outlive the Checker.
  const DiscFolder& disc_;
  const CheckOptions& options_;
  DiscReport& r_;
  std::vector<DiscFile> files_;
  std::string content_;
  // A view that owns nothing; Run sets it from content_, which is declared before it and holds the
  // bytes.
  std::string_view text_;
  std::vector<Line> lines_;
  BmpInfo bitmap_;
};

}  // namespace

// The Checker is a temporary that is gone after this statement, so its results live on in the
// report alone. The two later checks run on the same report even when there was no autorun.inf to
// read.
DiscReport CheckDisc(const DiscFolder& disc, const CheckOptions& options) {
  DiscReport report;
  Checker(disc, options, report).Run();
  CheckNames(disc, report);
  CheckClips(disc, options, report);
  return report;
}

}  // namespace kx::check
