// Strict readers of what the tools write for scripts: UTF-8 as the standard defines it (no
// overlong forms, no surrogates, nothing above U+10FFFF) and JSON as RFC 8259 does (no
// trailing commas, no control bytes in strings, paired surrogate escapes, one value).
// A value is read into a small tree so that a fuzz target can compare it with what the
// report was made from.
#ifndef KX_TOOLS_FUZZ_JSON_CHECK_H
#define KX_TOOLS_FUZZ_JSON_CHECK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace json_check {

// The offset of the first byte that is no part of well-formed UTF-8, or npos.
inline std::size_t FirstBadUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // Taken as unsigned because the lead-byte tests and shifts below need 0 to 255, and a plain
    // char may be negative.
    const unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t tail;
    std::uint32_t cp, least;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      tail = 1, cp = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      tail = 2, cp = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      tail = 3, cp = b & 0x07, least = 0x10000;
    } else {
      // Reached by a continuation byte with no lead (0x80 to 0xBF) and by 0xF8 and above, which
      // would start a form longer than four bytes.
      return i;
    }
    // The last byte of the sequence sits at i + tail. For "ab\xC3", i is 2 and tail is 1, so 3 >=
    // 3 reports offset 2, the lead byte.
    if (i + tail >= s.size()) return i;  // cut short
    for (std::size_t k = 1; k <= tail; ++k) {
      const unsigned char c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return i;
      cp = cp << 6 | (c & 0x3F);
    }
    // The least value per length rejects overlong forms: C0 AF decodes to 0x2F, below the 0x80
    // that two bytes must reach.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
    i += tail + 1;
  }
  return std::string_view::npos;
}

// The kind tells which field carries the value; the others keep their defaults. Numbers stay as
// text, so 1.0 and 1 remain distinct and nothing is rounded.
struct Value {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  std::string text;  // a number as written, or a string decoded to UTF-8
  std::vector<Value> items;
  std::vector<std::pair<std::string, Value>> members;

  // Null when the name is absent, and for any kind but Object, whose members are empty. The
  // pointer leads into the vector, so adding a member may invalidate it.
  const Value* Member(std::string_view name) const {
    for (const auto& m : members)
      if (m.first == name) return &m.second;
    return nullptr;
  }
};

// A recursive descent over one cursor, i_, which the methods share and move forward. The first
// failure sets the error and passes up as false, leaving the tree partly filled. The cursor is
// never rewound to the start, so one Reader serves one Read.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  // The whole text as one value; false, with `error` naming the offset, otherwise.
  bool Read(Value* out) {
    Space();
    if (!ReadValue(out, 0)) return false;
    Space();
    if (i_ != s_.size()) return Fail("text after the value");
    return true;
  }
  std::string error;

 private:
  // Names the cursor's place at the time of the call, so a caller wanting another offset moves i_
  // first.
  bool Fail(const char* why) {
    error = std::string(why) + " at byte " + std::to_string(i_);
    return false;
  }
  void Space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
      ++i_;
  }
  bool Literal(std::string_view word) {
    // Near the end substr gives a shorter piece, so "tru" compares unequal without reading too
    // far.
    if (s_.substr(i_, word.size()) != word) return Fail("bad literal");
    i_ += word.size();
    return true;
  }
  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  bool ReadValue(Value* v, int depth) {
    // Bounds the recursion and so the stack. The outermost value has depth 0, hence 65 nested
    // arrays pass and a 66th fails.
    if (depth > 64) return Fail("nesting too deep");
    if (i_ >= s_.size()) return Fail("end of text where a value was due");
    switch (s_[i_]) {
      case '{': return ReadObject(v, depth);
      case '[': return ReadArray(v, depth);
      case '"': v->kind = Value::Kind::String; return ReadString(&v->text);
      case 't': v->kind = Value::Kind::Bool; v->boolean = true; return Literal("true");
      // The flag is not written here: it relies on the Value being fresh, with false as its
      // default.
      case 'f': v->kind = Value::Kind::Bool; return Literal("false");
      case 'n': v->kind = Value::Kind::Null; return Literal("null");
      default: v->kind = Value::Kind::Number; return ReadNumber(&v->text);
    }
  }

  bool ReadNumber(std::string* out) {
    const std::size_t start = i_;
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    if (i_ >= s_.size() || !Digit(s_[i_])) return Fail("bad number");
    // A leading zero ends the integer part. For "01" the number read is "0", and Read then fails
    // on the 1 left over.
    if (s_[i_] == '0') {
      ++i_;
    } else {
      while (i_ < s_.size() && Digit(s_[i_])) ++i_;
    }
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      if (i_ >= s_.size() || !Digit(s_[i_])) return Fail("bad fraction");
      while (i_ < s_.size() && Digit(s_[i_])) ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (i_ >= s_.size() || !Digit(s_[i_])) return Fail("bad exponent");
      while (i_ < s_.size() && Digit(s_[i_])) ++i_;
    }
    *out = std::string(s_.substr(start, i_ - start));
    return true;
  }

  bool Hex4(std::uint32_t* cp) {
    // One check covers all four digits, so the loop can index without its own bound.
    if (i_ + 4 > s_.size()) return Fail("short \\u escape");
    *cp = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[i_++];
      const int d = Digit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return Fail("bad \\u escape");
      *cp = *cp << 4 | std::uint32_t(d);
    }
    return true;
  }

  // Expects a code point up to 0x10FFFF that is no surrogate, which ReadString ensures. For
  // example, 0xE9 becomes C3 A9.
  static void PutUtf8(std::string* out, std::uint32_t cp) {
    if (cp < 0x80) {
      *out += char(cp);
    } else if (cp < 0x800) {
      *out += char(0xC0 | cp >> 6);
      *out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *out += char(0xE0 | cp >> 12);
      *out += char(0x80 | (cp >> 6 & 0x3F));
      *out += char(0x80 | (cp & 0x3F));
    } else {
      *out += char(0xF0 | cp >> 18);
      *out += char(0x80 | (cp >> 12 & 0x3F));
      *out += char(0x80 | (cp >> 6 & 0x3F));
      *out += char(0x80 | (cp & 0x3F));
    }
  }

  bool ReadString(std::string* out) {
    ++i_;  // the opening quote
    out->clear();
    const std::size_t start = i_;
    while (true) {
      if (i_ >= s_.size()) return Fail("unterminated string");
      const unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') break;
      // With a signed char, bytes from 0x80 up would be negative and fail this test, hence the
      // cast above.
      if (c < 0x20) return Fail("control byte in a string");
      if (c != '\\') {
        *out += char(c);
        ++i_;
        continue;
      }
      if (++i_ >= s_.size()) return Fail("unterminated escape");
      const char e = s_[i_++];
      switch (e) {
        case '"': *out += '"'; break;
        case '\\': *out += '\\'; break;
        case '/': *out += '/'; break;
        case 'b': *out += '\b'; break;
        case 'f': *out += '\f'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'u': {
          std::uint32_t cp;
          if (!Hex4(&cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return Fail("lone low surrogate");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low;
            if (s_.substr(i_, 2) != "\\u") return Fail("lone high surrogate");
            i_ += 2;
            if (!Hex4(&low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return Fail("unpaired high surrogate");
            // Each half carries ten bits. For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          PutUtf8(out, cp);
          break;
        }
        default: return Fail("unknown escape");
      }
    }
    // Checks the source bytes, not the decoded text, so that the offset found can be turned into a
    // place in the input.
    const std::size_t bad = FirstBadUtf8(s_.substr(start, i_ - start));
    if (bad != std::string_view::npos) {
      i_ = start + bad;
      return Fail("string that is not UTF-8");
    }
    ++i_;  // the closing quote
    return true;
  }

  bool ReadArray(Value* v, int depth) {
    v->kind = Value::Kind::Array;
    ++i_;
    Space();
    // Only here may the bracket come without a value. After a comma the loop demands one, so "[1,
    // 2,]" fails.
    if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
    while (true) {
      // The element is added first and filled in place. Its address holds during the recursion,
      // which only grows vectors inside it.
      v->items.emplace_back();
      Space();
      if (!ReadValue(&v->items.back(), depth + 1)) return false;
      Space();
      if (i_ >= s_.size()) return Fail("unterminated array");
      if (s_[i_] == ']') return ++i_, true;
      if (s_[i_] != ',') return Fail("expected , or ] in an array");
      ++i_;
    }
  }

  bool ReadObject(Value* v, int depth) {
    v->kind = Value::Kind::Object;
    ++i_;
    Space();
    if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
    while (true) {
      Space();
      if (i_ >= s_.size() || s_[i_] != '"') return Fail("expected a member name");
      std::string name;
      if (!ReadString(&name)) return false;
      if (v->Member(name)) return Fail("member named twice");
      Space();
      if (i_ >= s_.size() || s_[i_] != ':') return Fail("expected :");
      ++i_;
      Space();
      v->members.emplace_back(std::move(name), Value());
      if (!ReadValue(&v->members.back().second, depth + 1)) return false;
      Space();
      if (i_ >= s_.size()) return Fail("unterminated object");
      if (s_[i_] == '}') return ++i_, true;
      if (s_[i_] != ',') return Fail("expected , or } in an object");
      ++i_;
    }
  }

  // A view, not a copy: the text has to outlive the Reader.
  std::string_view s_;
  // Never exceeds s_.size(), which the substr calls need, as they throw beyond it.
  std::size_t i_ = 0;
};

}  // namespace json_check

#endif
