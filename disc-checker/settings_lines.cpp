// The settings file's lines and keys: its encoding and line ends, and each line written as
// a key against the line the launcher reads that key from.
#include <algorithm>
#include <cstdio>

#include "ansi_text.h"
#include "check_state.h"
#include "key_lookup.h"
#include "resource.h"
#include "text.h"

namespace kx::check {

namespace {

// Keys of the AutoPlay section that Windows reads: never taken for misspelt launcher keys.
constexpr const char* kAutoPlayKeys[] = {"open", "icon", "label", "shellexecute", "action",
                                         "useautoplay", "shell"};

// Compares exactly, so the word must be in lower case, as ReadKeyShape leaves it.
bool IsAutoPlayKey(std::string_view word) {
  return std::any_of(std::begin(kAutoPlayKeys), std::end(kAutoPlayKeys),
                     [&](const char* k) { return word == k; });
}

// Cuts the line's content into indentation, comment mark, word and value.
void ReadKeyShape(std::string_view content, InfLine& line) {
  std::string_view rest = content;
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  // Taken before the comment mark is looked at, so a line with blanks before its ';' is both
  // indented and commented.
  line.indented = rest.size() != content.size();
  if (!rest.empty() && rest.front() == ';') {
    line.commented = true;
    rest.remove_prefix(1);
    // Blanks after the ';' do not count as indentation and are dropped, so "; key = x" is still
    // recognised as a key put out of use.
    rest = TrimBlanks(rest);
  }
  const std::size_t eq = rest.find('=');
  if (eq == std::string_view::npos) return;
  const std::string word = LowerAscii(TrimBlanks(rest.substr(0, eq)));
  // Only words of plain letters count as keys. A name with a backslash, digit or inner blank
  // leaves keyLike unset, which also keeps most prose with a '=' in it out of the key checks.
  const bool letters = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return c >= 'a' && c <= 'z';
  });
  if (!letters) return;
  line.keyLike = true;
  line.word = word;
  // The split is at the first '=', so later ones stay in the value: ";Open = a=b" gives the word
  // "open" and the value "a=b".
  line.value = std::string(TrimBlanks(rest.substr(eq + 1)));
}

// Edit distance with transposition of neighbours, as typing slips make them.
int Distance(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of turning the first i letters of a into the first j of b; the first row
  // and column are pure insertions or deletions.
  std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = int(i);
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = int(j);
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                          d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Two swapped neighbours cost 1 instead of two replacements, so "iocn" lies 1 away from
      // "icon", not 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The pointer leads into the kSettingsKeys table, so it needs no freeing; null means that the word
// is no launcher key.
const SettingsKey* FindLauncherKey(std::string_view word) {
  for (const SettingsKey& k : kSettingsKeys)
    if (word == k.name) return &k;
  return nullptr;
}

// An exact match would give distance 0, but CheckKeyLines tries FindLauncherKey first, so the
// words that arrive here differ from every key.
const SettingsKey* NearestKey(std::string_view word) {
  const SettingsKey* best = nullptr;
  int bestDistance = 0;
  for (const SettingsKey& k : kSettingsKeys) {
    const int d = Distance(word, k.name);
    // Names of up to five letters allow one slip and longer ones two; with two slips in a short
    // name, unrelated words would soon match.
    const int allowed = std::string_view(k.name).size() <= 5 ? 1 : 2;
    // A later key has to be strictly nearer, so a tie goes to the one listed first.
    if (d <= allowed && (!best || d < bestDistance)) {
      best = &k;
      bestDistance = d;
    }
  }
  return best;
}

// Yields a phrase to be set into the middle of a finding's sentence. The name is in lower case, as
// SplitLines stores it, not as the file spells it.
std::string SectionName(const std::string& lowered) {
  return lowered.empty() ? "before any section" : "in section [" + ShowAnsi(lowered) + "]";
}

// Who reads a line's text, for the findings on its bytes: the launcher for the line it takes
// a key from, Windows for AutoPlay's keys.
std::string ReaderOf(const CheckState& s, int number, const InfLine& line) {
  if (line.keyLike && !line.commented) {
    // Having a launcher key's name is not enough: a second line with the same key is not the one
    // read, and falls through to the general wording at the end.
    if (FindLauncherKey(line.word) && s.RowLine(line.word) == number)
      return "the launcher reads '" + line.word + "' in Windows-1252";
    if (IsAutoPlayKey(line.word))
      return "Windows (not the launcher) reads AutoPlay's '" + line.word +
             "' in the player's ANSI code page, Windows-1252 in western Europe,";
  }
  return "whatever reads this line takes it in Windows-1252";
}

// Reports at most one finding a line, at the first doubtful byte, so a line full of accents does
// not flood the report. `skip` leaves out a byte-order mark at the line's start.
void CheckBytes(CheckState& s, int number, const InfLine& line, std::size_t skip) {
  const std::string_view bytes = s.text.substr(line.start + skip, line.end - line.start - skip);
  const std::string key = line.keyLike ? line.word : std::string();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    // A well-formed UTF-8 sequence of two or three bytes: Windows-1252 reads it as
    // two or three characters ("Ã©" for "é").
    std::size_t tail = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : 0;
    // The whole sequence has to lie within the line; a lead byte at its very end counts as a
    // single Windows-1252 character.
    bool utf8 = tail > 0 && i + tail < bytes.size();
    for (std::size_t k = 1; utf8 && k <= tail; ++k)
      utf8 = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    // Comes before the test for unassigned bytes, since UTF-8 often contains them: "Á" is C3 81,
    // and 81 has no character in Windows-1252. The other order would hide the real cause.
    if (utf8) {
      s.Add("utf8-text", number, key,
            "UTF-8 bytes " + Quote(bytes.substr(i, tail + 1)) + ": " + ReaderOf(s, number, line) +
                " and shows them as that; save the file as ANSI (Windows-1252)");
      return;
    }
    // A tab is ordinary text here; the other control characters are not. Line breaks do not come
    // up, as a line's range ends before its break.
    if (IsUnassigned1252(b) || (b < 0x20 && b != '\t') || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", b);
      s.Add("not-1252", number, key,
            std::string("byte ") + hex +
                " is no Windows-1252 text: it shows as a box or nothing; remove it or save the "
                "file as ANSI (Windows-1252)");
      return;
    }
  }
}

// The value the launcher uses for a key, as text to compare a comment with.
std::string EffectiveValue(const CheckState& s, const SettingsKey& key) {
  const SettingRow* row = s.Row(key.name);
  if (!row || !row->read) return {};
  // Path values are put through OnDisc so that they compare with what someone would write in the
  // file.
  return key.role == KeyRole::Path ? s.OnDisc(row->value) : row->value;
}

// "'x' (from line 4)", "'x' (the default)", or that there is none.
std::string Used(const CheckState& s, const SettingsKey& key) {
  const std::string used = EffectiveValue(s, key);
  // A key without a fallback may still hold kRequired, the marker for a value that was never
  // found; that must not be shown as if it were a setting.
  if (!key.fallback && (used.empty() || used == kRequired)) return "no value";
  const SettingRow* row = s.Row(key.name);
  if (row && row->fromFile) return Quote(used) + " (from line " + std::to_string(row->line) + ")";
  return Quote(used) + " (the default)";
}

void CheckUnknownWord(CheckState& s, int number, const InfLine& line) {
  // Commented lines are left alone, as their words may be plain remarks, and AutoPlay's keys are
  // meant for Windows.
  if (line.commented || IsAutoPlayKey(line.word)) return;
  // A near miss is reported in any section, because the launcher looks its keys up in the whole
  // file. A word that resembles no key is reported only inside the launcher's own section, since
  // other sections may serve other programs.
  if (const SettingsKey* near = NearestKey(line.word)) {
    s.Add("misspelt", number, line.word,
          "'" + line.word + "' is no key of the launcher, which ignores this line; did you mean '" +
              near->name + "'?");
  } else if (line.section == "vernambrique") {
    s.Add("unknown-key", number, line.word,
          "'" + line.word + "' is no key of the launcher, which ignores this line");
  }
}

// One line written as a launcher key: why the launcher does not read it from here, or reads
// it from a place the author may not mean.
void CheckKeyLine(CheckState& s, int number, const InfLine& line, const SettingsKey& key) {
  // The branches run from the reasons that keep a line from being read at all to those about which
  // line wins, and the first that fits is the only one reported.
  const std::string name = key.name;
  const int winner = s.RowLine(name);
  if (line.commented) {
    const std::string used = EffectiveValue(s, key);
    // Numbers compare by their leading integer and texts without regard to case, so a commented
    // line that merely repeats the value in use stays quiet, as does one with no value.
    const bool same = key.number ? LeadingInteger(line.value) == LeadingInteger(used)
                                 : LowerAscii(line.value) == LowerAscii(used);
    if (!same && !line.value.empty())
      s.Add("commented-out", number, name,
            "'" + name + "' is commented out: the launcher uses " + Used(s, key) +
                "; remove the ';' if " + Quote(line.value) + " is meant");
  } else if (line.indented) {
    s.Add("indented", number, name,
          "'" + name + "' is indented, so the launcher does not read it; remove the blanks "
          "before the key");
  } else if (line.before == Break::None) {
    s.Add("first-line", number, name,
          "'" + name + "' on the first line is never read (a key must follow a CR LF); put "
          "a line such as [autorun] above it");
  } else if (line.before != Break::CrLf) {
    s.Add("not-after-crlf", number, name,
          "'" + name + "' is not read: the line before ends without CR LF; save the file "
          "with Windows (CR LF) line ends");
  } else if (winner != number && winner != 0) {
    s.Add("duplicate", number, name,
          "'" + name + "' is set again here and ignored: line " + std::to_string(winner) +
              " wins (" + SectionName(s.lines[std::size_t(winner - 1)].section) +
              "), as the launcher takes the first line anywhere in the file; keep one");
  } else if (winner == number && line.section != "vernambrique") {
    s.Add("outside-section", number, name,
          "'" + name + "' is read from here although it lies " + SectionName(line.section) +
              ": the launcher looks keys up in the whole file; move it into [vernambrique]");
  }
}

}  // namespace

// Splits at CR LF, LF and CR alike and records which one it was, because the launcher accepts a
// key only after CR LF. The result is never empty and its last line has Break::None after it, so
// line numbers are the index plus one.
std::vector<InfLine> SplitLines(std::string_view text) {
  std::vector<InfLine> lines;
  InfLine line;
  std::string section;
  auto finish = [&](std::size_t end, Break after) {
    line.end = end;
    line.after = after;
    const std::string_view content = text.substr(line.start, end - line.start);
    const std::string_view trimmed = TrimBlanks(content);
    // The section changes before it is stored in the line, so a heading belongs to the section it
    // opens.
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']')
      section = LowerAscii(trimmed.substr(1, trimmed.size() - 2));
    line.section = section;
    ReadKeyShape(content, line);
    lines.push_back(line);
    line = InfLine();
    // Each line remembers the break that ended the one before; CheckKeyLine decides from it
    // whether the launcher can see the key.
    line.before = after;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    // Tested before the single characters, or one CR LF would count as two breaks with an empty
    // line between them.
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
    // Reached only after a break; ordinary characters continue the loop above and leave the start
    // where it is.
    line.start = i;
  }
  // Closes what follows the last break, even when it is empty: "a" CR LF gives two lines, and an
  // empty text gives one.
  if (line.start < text.size() || lines.empty() || lines.back().after != Break::None)
    finish(text.size(), Break::None);
  return lines;
}

int LineOf(const std::vector<InfLine>& lines, std::size_t offset) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (offset <= lines[i].end) return int(i + 1);
  return int(lines.size());
}

// Returns true for UTF-16, where the launcher finds nothing and checks of single bytes or keys
// would only add noise; the other findings return false. It needs s.lines filled beforehand.
bool CheckEncoding(CheckState& s) {
  const std::string_view all = s.content;
  auto starts = [&](std::string_view bom) { return all.substr(0, bom.size()) == bom; };
  // Four NULs among the first 64 bytes mark UTF-16 without a byte-order mark: the text
  // of an autorun.inf holds none.
  std::size_t oddNuls = 0, evenNuls = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(all.size(), 64); ++i)
    if (all[i] == '\0') ++(i % 2 ? oddNuls : evenNuls);
  if (starts("\xFF\xFE") || starts("\xFE\xFF") || oddNuls >= 4 || evenNuls >= 4) {
    s.Add("utf16", 1, {},
          "autorun.inf is saved in UTF-16: the launcher reads it as bytes up to the first NUL, "
          "which comes at once, so it finds nothing; save it as ANSI (Windows-1252)");
    return true;
  }
  const bool bom = starts("\xEF\xBB\xBF");
  if (bom)
    s.Add("utf8-bom", 1, {},
          "autorun.inf begins with a UTF-8 byte-order mark: the launcher reads Windows-1252, so "
          "accented letters of a UTF-8 file show as two characters each; save it as ANSI "
          "(Windows-1252) without a mark");
  const std::size_t nul = all.find('\0');
  if (nul != std::string_view::npos)
    s.Add("nul-byte", LineOf(s.lines, nul), {},
          "a NUL byte: the launcher's text ends here, nothing after it is read" +
              std::string(nul + 1 < all.size()
                              ? " (" + std::to_string(all.size() - nul - 1) + " more bytes)"
                              : "") +
              "; remove it");
  for (std::size_t i = 0; i < s.lines.size(); ++i)
    CheckBytes(s, int(i + 1), s.lines[i], i == 0 && bom ? 3 : 0);
  return false;
}

void BuildRows(CheckState& s, const SettingsOutcome& outcome) {
  // How far LoadSettings got: nothing without the section, up to the missing required key.
  std::size_t readCount = 0;
  if (outcome.loaded)
    readCount = std::size(kSettingsKeys);
  else if (outcome.message.stringId == IDS_KEY_NOT_FOUND || outcome.message.stringId == 0)
    readCount = s.r.settings.program == kRequired ? 1 : 2;
  for (std::size_t i = 0; i < std::size(kSettingsKeys); ++i) {
    const SettingsKey& k = kSettingsKeys[i];
    SettingRow row;
    row.key = k.name;
    // Works by position, so kSettingsKeys has to list the keys in the order the launcher reads
    // them.
    row.read = i < readCount;
    if (row.read) {
      const KeyHit hit = LocateKey(s.text, row.key);
      row.fromFile = hit.found && !hit.value.empty();
      row.line = hit.found ? LineOf(s.lines, hit.equals) : 0;
      // The value comes from the loaded settings rather than from the hit, so defaults appear too;
      // k.number and k.text are member pointers, and the one that is set picks the field.
      row.value = k.number ? std::to_string(s.r.settings.*k.number) : s.r.settings.*k.text;
    }
    s.r.rows.push_back(row);
  }
}

// Gives one finding for the whole file, placed at the first line affected. The last line has no
// break and counts on neither side: 7 ends with CR LF and 2 without read as "2 of 9".
void CheckLineEnds(CheckState& s) {
  int crlf = 0, other = 0, first = 0;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (s.lines[i].after == Break::CrLf) ++crlf;
    if (s.lines[i].after == Break::Lf || s.lines[i].after == Break::Cr) {
      if (!first) first = int(i + 1);
      ++other;
    }
  }
  if (!other) return;
  s.Add(crlf ? "mixed-line-ends" : "lf-line-ends", first, {},
        (crlf ? "mixed line ends: " + std::to_string(other) + " of " +
                    std::to_string(other + crlf) + " lines end without CR LF, the first here"
              : std::string("the lines end without CR LF (a line feed or a carriage return alone)")) +
            ": the launcher reads a key only on a line that follows CR LF; save the file with "
            "Windows (CR LF) line ends");
}

// A value runs to the next CR LF: a bare line feed or carriage return inside it takes
// the following line into the value.
void CheckSwallowedLines(CheckState& s) {
  for (const SettingRow& row : s.r.rows) {
    if (!row.read || !row.fromFile) continue;
    const KeyHit hit = LocateKey(s.text, row.key);
    if (hit.value.find_first_of("\r\n") == std::string::npos) continue;
    // The line of the value's last byte in the file: counting from the "=" by the trimmed
    // length would fall short by the blanks trimmed off its start.
    const int last = LineOf(s.lines, hit.valueEnd);
    s.Add("value-runs-on", row.line, row.key,
          "the value of '" + row.key + "' runs on to line " + std::to_string(last) +
              ", since the launcher ends a value only at CR LF: it reads " + Quote(hit.value) +
              "; save the file with Windows (CR LF) line ends");
  }
}

void CheckKeyLines(CheckState& s) {
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    const InfLine& line = s.lines[i];
    // Headings, blank lines and remarks without a key's shape have nothing to check. Commented
    // keys do go on, since CheckKeyLine compares their values with those in use.
    if (!line.keyLike) continue;
    if (const SettingsKey* key = FindLauncherKey(line.word))
      CheckKeyLine(s, int(i + 1), line, *key);
    else
      CheckUnknownWord(s, int(i + 1), line);
  }
}

}  // namespace kx::check
