#include "inf_values.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithFolded(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (Lower(line[i]) != Lower(key[i])) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string ReadInfValue(std::string_view text, std::string_view key) {
  if (key.empty()) return {};
  text = text.substr(0, text.find('\0'));
  static constexpr std::string_view kLineEnd = "\r\n";
  // Each line that follows a CR LF, in file order.
  for (size_t end = text.find(kLineEnd); end != std::string_view::npos;) {
    const size_t start = end + kLineEnd.size();
    end = text.find(kLineEnd, start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (!StartsWithFolded(line, key)) continue;
    std::string_view rest = line.substr(key.size());
    const size_t equals = rest.find('=');
    if (equals == std::string_view::npos || !Trim(rest.substr(0, equals)).empty()) continue;
    return std::string(Trim(rest.substr(equals + 1)));
  }
  return {};
}
