#include "settings.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "resource.h"
#include "text.h"

namespace kx {

std::string ComposeMessage(const LauncherMessage& message, std::string_view resourceText) {
  using Shape = LauncherMessage::Shape;
  std::string out;
  if (message.shape != Shape::Plain) {
    out += '\'';
    out += message.quoted;
    out += message.shape == Shape::Quoted ? "' " : "' \n";
  }
  out += resourceText;
  return out;
}

std::string LauncherDirectory(std::string_view commandLine) {
  // The last backslash of the whole command line counts, even one inside an argument:
  // AutoPlay and Explorer start the launcher without arguments.
  const std::size_t p = commandLine.rfind('\\');
  std::string dir(p == std::string_view::npos ? std::string_view() : commandLine.substr(0, p));
  dir += '\\';
  if (!commandLine.empty() && commandLine.front() == '"') dir.erase(0, 1);
  return dir;
}

namespace {

// `low` (already lowered) at `at` in `text`, with A-Z of `text` folded: no lowered copy of a
// file that may be hundreds of megabytes large.
bool MatchesLowered(std::string_view text, std::size_t at, std::string_view low) {
  if (at > text.size() || text.size() - at < low.size()) return false;
  for (std::size_t i = 0; i < low.size(); ++i)
    if (LowerAsciiChar(text[at + i]) != low[i]) return false;
  return true;
}

}  // namespace

bool ContainsSectionHeader(std::string_view text) {
  constexpr std::string_view kHeader = "[vernambrique]";
  for (std::size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at + 1))
    if (MatchesLowered(text, at, kHeader)) return true;
  return false;
}

std::optional<KeyValuePlace> FindKeyValue(std::string_view text, std::string_view key) {
  // Keys never hold "=", which lets one forward scan from the end of the key stand for "the
  // first '=' at or after the key, with only white space between": the whole lookup stays
  // linear, and copies nothing, even on a file of several hundred megabytes full of
  // near-misses. The occurrences are found by their first letter in either case.
  const std::string lowKey = LowerAscii(key);
  if (lowKey.empty()) return std::nullopt;
  // The last "=" of the text, looked for once and only when a candidate needs it: a backward
  // scan of a large file is slow.
  std::optional<std::size_t> lastEquals;
  const char first = lowKey[0];
  const char firstUpper = first >= 'a' && first <= 'z' ? char(first - 'a' + 'A') : first;
  std::size_t nextLow = text.find(first), nextUp = text.find(firstUpper);
  while (nextLow != std::string_view::npos || nextUp != std::string_view::npos) {
    const std::size_t d = std::min(nextLow, nextUp);
    if (d == nextLow) nextLow = text.find(first, d + 1);
    if (d == nextUp) nextUp = text.find(firstUpper, d + 1);
    if (d < 2 || text[d - 2] != '\r' || text[d - 1] != '\n' || !MatchesLowered(text, d, lowKey))
      continue;
    std::size_t e = d + lowKey.size();
    while (e < text.size() && IsBlank(text[e])) ++e;
    if (e >= text.size() || text[e] != '=') {
      if (!lastEquals) lastEquals = text.rfind('=');
      if (*lastEquals == std::string_view::npos || *lastEquals < d) break;  // no "=" left: absent
      continue;
    }
    std::size_t end = text.find("\r\n", e);
    if (end == std::string_view::npos) end = text.size();
    return KeyValuePlace{e + 1, end};
  }
  return std::nullopt;
}

std::string ReadKey(std::string_view text, std::string_view key, std::string_view defaultValue,
                    LauncherMessage* missing) {
  if (const auto place = FindKeyValue(text, key)) {
    const std::string_view value = TrimBlanks(text.substr(place->begin, place->end - place->begin));
    if (!value.empty()) return std::string(value);
  }
  if (defaultValue == kRequired && missing) {
    *missing = {IDS_KEY_NOT_FOUND, std::string(key), LauncherMessage::Shape::Quoted};
  }
  return std::string(defaultValue);
}

std::string_view SettingsText(std::string_view fileContent) {
  return fileContent.substr(0, fileContent.find('\0'));
}

std::int32_t LeadingInteger(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  std::int64_t n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    n = n * 10 + (value[i] - '0');
    if (n > kMax + 1) n = kMax + 1;  // saturate: the digits that follow cannot matter
  }
  if (negative) n = -n;
  if (n > kMax) return static_cast<std::int32_t>(kMax);
  if (n < kMin) return static_cast<std::int32_t>(kMin);
  return static_cast<std::int32_t>(n);
}

SettingsOutcome AssembleSettings(std::string_view fileContent, LauncherSettings& s) {
  const std::string_view text = SettingsText(fileContent);
  SettingsOutcome outcome;
  if (!ContainsSectionHeader(text)) {
    outcome.message = {IDS_NO_SECTION, {}, LauncherMessage::Shape::Plain};
    return outcome;
  }
  for (const SettingsKey& k : kSettingsKeys) {
    std::string value = k.fallback ? ReadKey(text, k.name, k.fallback)
                                   : ReadKey(text, k.name, kRequired, &outcome.message);
    if (k.number) {
      s.*k.number = LeadingInteger(value);
    } else if (!k.fallback && value == kRequired) {
      s.*k.text = std::move(value);  // left as read: it tells how far the reading got
      return outcome;
    } else {
      s.*k.text = k.role == KeyRole::Path ? s.launcherDirectory + value : std::move(value);
    }
  }
  if (s.mutex.empty()) s.mutex = kDefaultMutex;
  outcome.loaded = true;
  return outcome;
}

SettingsOutcome LoadSettings(std::string_view commandLine, const FileReader& readFile,
                             LauncherSettings& settings) {
  settings.launcherDirectory = LauncherDirectory(commandLine);
  std::string content;
  // A read error after opening, or a file larger than the launcher reads, is reported like
  // a file that cannot be opened.
  if (!readFile(settings.launcherDirectory + "autorun.inf", content) ||
      content.size() > kSettingsFileLimit) {
    SettingsOutcome outcome;
    outcome.message = {IDS_INF_NOT_FOUND, {}, LauncherMessage::Shape::Plain};
    return outcome;
  }
  return AssembleSettings(content, settings);
}

}  // namespace kx
