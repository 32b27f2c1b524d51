#include "settings.h"

#include <cstring>
#include <limits>
#include <utility>

#include "../resource.h"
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

std::optional<KeyValuePlace> FindKeyValue(std::string_view text, std::string_view key) {
  // Keys never hold "=", which lets one forward scan from the end of the key stand for
  // "the first '=' at or after the key, with only white space between": the whole lookup
  // stays linear even on a file of several megabytes full of near-misses.
  const std::string lowText = LowerAscii(text);
  const std::string lowKey = LowerAscii(key);
  const std::size_t lastEquals = lowText.rfind('=');
  if (lowKey.empty()) return std::nullopt;
  for (std::size_t d = lowText.find(lowKey); d != std::string::npos;
       d = lowText.find(lowKey, d + 1)) {
    if (d < 2 || lowText[d - 2] != '\r' || lowText[d - 1] != '\n') continue;
    if (lastEquals == std::string::npos || lastEquals < d) break;  // no "=" left: absent
    std::size_t e = d + lowKey.size();
    while (e < lowText.size() && IsBlank(lowText[e])) ++e;
    if (e >= lowText.size() || lowText[e] != '=') continue;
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
  if (LowerAscii(text).find("[vernambrique]") == std::string::npos) {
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
      s.*k.text = k.path ? s.launcherDirectory + value : std::move(value);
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
  // A read error after opening is reported like a file that cannot be opened.
  if (!readFile(settings.launcherDirectory + "autorun.inf", content)) {
    SettingsOutcome outcome;
    outcome.message = {IDS_INF_NOT_FOUND, {}, LauncherMessage::Shape::Plain};
    return outcome;
  }
  return AssembleSettings(content, settings);
}

}  // namespace kx
