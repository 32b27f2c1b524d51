/*
 * Turns raw bytes into printable UTF-8 in two ways, each building its result in a new string.
 * ShowAnsi takes every byte as one Windows-1252 character and encodes the printable ones through
 * PutUtf8; ValidUtf8 takes the input as UTF-8 already and copies its well-formed sequences
 * unchanged. Both write the bytes they reject as \xNN.
 */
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

// Handles code points up to 0xFFFF, enough for kHigh: 0x20AC takes the last branch and becomes E2
// 82 AC.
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

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // The lead byte sets the length; 0 marks a byte that cannot start a sequence. C0 and C1 are
    // left out because they could only begin overlong forms.
    std::size_t length = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                       : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k)
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (valid && length >= 3) {
      // No overlong forms, no UTF-16 surrogates, nothing above U+10FFFF.
      const unsigned char c = static_cast<unsigned char>(text[i + 1]);
      if (b == 0xE0 && c < 0xA0) valid = false;
      if (b == 0xED && c >= 0xA0) valid = false;
      if (b == 0xF0 && c < 0x90) valid = false;
      if (b == 0xF4 && c >= 0x90) valid = false;
    }
    if (valid) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      // Steps over one byte, not the whole failed sequence, so the bytes after it are tested
      // afresh: E2 82 41 gives \xE2\x82A.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
      ++i;
    }
  }
  return out;
}

}  // namespace kx::check
