// Test autorun.inf files, written one way for every test that needs one: the launcher's
// tests, its benchmark and, through the disc probe, the disc's script tests. A key is set
// where the launcher's own lookup finds it, so a test never edits a line the launcher skips.
#ifndef KX_LAUNCHER_TEST_INF_H
#define KX_LAUNCHER_TEST_INF_H

#include <string>
#include <string_view>
#include <vector>

#include "settings.h"
#include "text.h"

namespace kx::test {

// AutoPlay's section, then the launcher's section with no keys yet; CR LF line ends.
inline constexpr std::string_view kInfSkeleton =
    "[autorun]\r\nopen=Autorun.exe\r\nicon=Autorun.exe\r\n\r\n[vernambrique]\r\n";

// `text` with one line "key=value" set: the bytes after the part before the first "=" are
// the new value. Where the launcher finds that key, its value is replaced in place (the
// blanks after "=" included); otherwise the line is added at the end, on a line of its own.
inline std::string WithInfLine(std::string text, std::string_view line) {
  const std::size_t equals = line.find('=');
  const std::string_view key = TrimBlanks(line.substr(0, equals));
  const std::string_view value =
      equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1);
  if (const auto place = FindKeyValue(SettingsText(text), key)) {
    text.replace(place->begin, place->end - place->begin, value);
    return text;
  }
  if (!text.empty() && (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0))
    text += "\r\n";
  text += line;
  text += "\r\n";
  return text;
}

inline std::string WithInfLines(std::string text, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) text = WithInfLine(std::move(text), line);
  return text;
}

// A disc's autorun.inf: the skeleton with these lines.
inline std::string Inf(const std::vector<std::string>& lines) {
  return WithInfLines(std::string(kInfSkeleton), lines);
}

}  // namespace kx::test

#endif
