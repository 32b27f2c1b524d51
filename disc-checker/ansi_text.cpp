#include "ansi_text.h"

#include <cstdint>
#include <cstdio>

namespace kx::check {

namespace {

// The characters of 0x80 to 0x9F; 0 where the code page has none.
constexpr std::uint16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

void PutUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

bool IsUnassigned1252(unsigned char b) { return b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] == 0; }

std::string ShowAnsi(std::string_view ansi) {
  std::string out;
  for (char c : ansi) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || IsUnassigned1252(b)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else if (b >= 0x80 && b < 0xA0) {
      PutUtf8(out, kHigh[b - 0x80]);
    } else {
      PutUtf8(out, b);
    }
  }
  return out;
}

}  // namespace kx::check
