// The fuzz targets' own readers decide what counts as a wrong report: a reader that accepts
// too much would let a fault through unseen. Each is held to cases whose answer is known.
#include <gtest/gtest.h>

#include <string>

#include "inf_model.h"
#include "json_check.h"

namespace {

TEST(FuzzReaders, Utf8AcceptsOnlyWellFormedSequences) {
  const struct {
    const char* bytes;
    std::size_t badAt;  // npos: well formed
  } cases[] = {
      {"plain", std::string::npos},
      {"R\xC3\xA9glages \xE2\x82\xAC \xF0\x9F\x98\x80", std::string::npos},
      {"R\xE9glages", 1},               // a raw Windows-1252 byte
      {"\xC0\xAF", 0},                  // overlong "/"
      {"\xE0\x80\xAF", 0},              // overlong, three bytes
      {"\xED\xA0\x80", 0},              // a surrogate
      {"\xF4\x90\x80\x80", 0},          // above U+10FFFF
      {"ab\xC3", 2},                    // cut short
      {"\x80", 0},                      // a lone continuation byte
      {"\xF8\x88\x80\x80\x80", 0},      // five bytes
  };
  for (const auto& c : cases)
    EXPECT_EQ(json_check::FirstBadUtf8(c.bytes), c.badAt) << c.bytes;
}

TEST(FuzzReaders, JsonReaderIsStrict) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"{\"a\": [1, -0.5e+3, true, false, null, \"\\u00e9\\ud83d\\ude00\"]}", true},
      {"  [ ]  ", true},
      {"{\"a\": 1,}", false},         // trailing comma
      {"[1, 2,]", false},
      {"{\"a\": 1} x", false},        // text after the value
      {"{\"a\": 1, \"a\": 2}", false},  // a member named twice
      {"\"tab\there\"", false},       // a raw control byte
      {"\"\\x41\"", false},           // no such escape
      {"\"\\ud83d\"", false},         // a lone high surrogate
      {"\"\\ude00\"", false},         // a lone low surrogate
      {"\"R\xE9glages\"", false},     // not UTF-8
      {"01", false},                  // leading zero
      {"1.", false},
      {"tru", false},
      {"{\"a\" 1}", false},
      {"", false},
  };
  for (const auto& c : cases) {
    json_check::Value v;
    json_check::Reader reader(c.text);
    EXPECT_EQ(reader.Read(&v), c.valid) << c.text << ": " << reader.error;
  }
  json_check::Value v;
  ASSERT_TRUE(json_check::Reader("{\"s\": \"\\u00e9\\n\", \"n\": 12}").Read(&v));
  EXPECT_EQ(v.Member("s")->text, "\xC3\xA9\n");
  EXPECT_EQ(v.Member("n")->text, "12");
}

TEST(FuzzReaders, InfModelReadsKeysAfterCrLfOnly) {
  const struct {
    const char* file;
    const char* value;  // nullptr: not found
    int line;           // of the "="
  } cases[] = {
      {"[x]\r\nprogram=A.exe\r\n", "A.exe", 2},
      {"program=A.exe\r\n", nullptr, 0},                     // the first line is never read
      {"[x]\nprogram=A.exe\n", nullptr, 0},                  // after a bare LF
      {"[x]\r\n PROGRAM=A\r\n", nullptr, 0},                 // indented
      {"[x]\r\nPROGRAM \t= A b \r\nprogram=B\r\n", "A b", 2},  // letter case, blanks, first wins
      {"[x]\r\nprogram\n=A\r\n", "A", 3},                    // white space runs over a bare LF
      {"[x]\r\nprogramme=A\r\nprogram=B", "B", 3},
      {"[x]\r\nprogram= A\nB\r\n", "A\nB", 2},               // the value runs to the next CR LF
  };
  for (const auto& c : cases) {
    const std::string_view text = c.file;
    const inf_model::Reading r = inf_model::Find(text, "program");
    EXPECT_EQ(r.found, c.value != nullptr) << c.file;
    if (!r.found || !c.value) continue;
    EXPECT_EQ(inf_model::Value(text, "program", "!"), c.value) << c.file;
    EXPECT_EQ(inf_model::LineOf(text, r.equals), c.line) << c.file;
  }
  EXPECT_EQ(inf_model::Number(" -12px"), -12);
  EXPECT_EQ(inf_model::Number("99999999999"), 2147483647);
  EXPECT_EQ(inf_model::Number("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(inf_model::Number("x1"), 0);
  EXPECT_EQ(inf_model::LineCount("a\r\nb\nc\rd\r\n"), 5);
  EXPECT_EQ(inf_model::Line("a\r\nb\nc", 2).content, "b");
  EXPECT_EQ(inf_model::Line("a\r\nb\nc", 2).end, 2);
}

}  // namespace
