/*
 * Checks the store behind the host's values: which kinds convert to which, how values are
 * described as text, when two are equal, and how symbols are named. Values are small two-word
 * records that mean something only to the store that made them, so the tests also pass records it
 * never made. The last test covers CopyBounded, which copies text into a limited buffer.
 */
#include "value_store.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kxhost {
namespace {

TEST(ValueStore, ConvertsOnlyWhatItShould) {
  // A whole float is described as "3.0" to tell it from the integer 3, and 0.1 + 0.2 needs all 17
  // digits to read back as the same number. Symbols do not convert to text, though they do have a
  // name.
  ValueStore store;
  struct Case {
    HostValue value;
    bool integer, number, text;
    const char* described;
  } cases[] = {
      {store.Integer(-7), true, true, false, "-7"},
      {store.Float(2.5), false, true, false, "2.5"},
      {store.Float(3), false, true, false, "3.0"},
      {store.Float(0.04), false, true, false, "0.04"},
      {store.Float(0.1 + 0.2), false, true, false, "0.30000000000000004"},
      {store.Text("KX_AUTORUN_MUTEX"), false, false, true, "\"KX_AUTORUN_MUTEX\""},
      {store.Text("a\"b\n"), false, false, true, "\"a\\\"b\\n\""},
      {store.Symbol("FileName"), false, false, false, "#FileName"},
      {store.Void(), false, false, false, "void"},
      {HostValue{{0x12345678, 1}}, false, false, false, "<not a value: 12345678 00000001>"},
      {HostValue{{0x4B580003, 999}}, false, false, false, "<not a value: 4B580003 000003E7>"},
  };
  for (const Case& c : cases) {
    int32_t integer = 0;
    double number = 0;
    std::string text;
    EXPECT_EQ(store.ToInteger(c.value, &integer), c.integer) << c.described;
    EXPECT_EQ(store.ToFloat(c.value, &number), c.number) << c.described;
    EXPECT_EQ(store.ToText(c.value, &text), c.text) << c.described;
    EXPECT_EQ(store.Describe(c.value), c.described);
  }
  int32_t integer;
  double number;
  ASSERT_TRUE(store.ToInteger(store.Integer(INT32_MIN), &integer));
  EXPECT_EQ(integer, INT32_MIN);
  ASSERT_TRUE(store.ToFloat(store.Integer(-7), &number));
  EXPECT_EQ(number, -7.0);
}

TEST(ValueStore, ValuesStayReadableAfterMoreAreMade) {
  ValueStore store;
  HostValue first = store.Text("first");
  HostValue pi = store.Float(3.25);
  // A thousand more texts and floats make the store grow, which must not disturb values handed out
  // earlier.
  for (int i = 0; i < 1000; ++i) store.Text(std::to_string(i)), store.Float(i);
  std::string text;
  double number;
  ASSERT_TRUE(store.ToText(first, &text));
  EXPECT_EQ(text, "first");
  ASSERT_TRUE(store.ToFloat(pi, &number));
  EXPECT_EQ(number, 3.25);
}

TEST(ValueStore, EqualityIsByKindAndContent) {
  ValueStore store;
  EXPECT_TRUE(store.Equal(store.Text("a"), store.Text("a")));
  EXPECT_FALSE(store.Equal(store.Text("a"), store.Text("A")));
  // Equal compares the kind first, so the integer 1 and the float 1 differ even though the integer
  // converts to that float.
  EXPECT_FALSE(store.Equal(store.Integer(1), store.Float(1)));
  EXPECT_TRUE(store.Equal(store.Float(0.5), store.Float(0.5)));
  EXPECT_TRUE(store.Equal(store.Symbol("loop"), store.Symbol("LOOP")));
  EXPECT_FALSE(store.Equal(store.Integer(0), store.Void()));
  EXPECT_FALSE(store.Equal(HostValue{{1, 1}}, HostValue{{1, 1}}));  // garbage is never equal
}

TEST(ValueStore, SymbolsIgnoreLetterCaseAndKeepTheFirstSpelling) {
  ValueStore store;
  HostSymbol symbol = store.SymbolOf("FileName");
  // Symbol 0 is never given to a name, so it can mean no symbol; SymbolName refuses it below.
  EXPECT_NE(symbol, 0u);
  EXPECT_EQ(store.SymbolOf("filename"), symbol);
  EXPECT_NE(store.SymbolOf("FileNames"), symbol);
  std::string name;
  ASSERT_TRUE(store.SymbolName(symbol, &name));
  EXPECT_EQ(name, "FileName");
  EXPECT_FALSE(store.SymbolName(0, &name));
  EXPECT_FALSE(store.SymbolName(99, &name));
}

// The limit counts the whole buffer: never a byte written at or past it.
TEST(CopyBounded, WritesAtMostLimitBytesZeroIncluded) {
  // Text that is cut short still succeeds: "abcd" with limit 4 leaves "abc" and the zero. A limit
  // of 0 or less, or a null buffer, fails.
  struct Case {
    const char* text;
    int32_t limit;
    bool ok;
    const char* written;
  } cases[] = {
      {"abc", 4, true, "abc"},  {"abcd", 4, true, "abc"}, {"abc", 1, true, ""},
      {"", 4, true, ""},        {"abc", 0, false, ""},    {"abc", -1, false, ""},
  };
  for (const Case& c : cases) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(CopyBounded(c.text, buffer, c.limit), c.ok) << c.text << " " << c.limit;
    // A negative limit is treated as no room, so all 8 bytes must be untouched.
    int32_t room = c.limit > 0 ? c.limit : 0;
    for (int32_t i = room; i < 8; ++i) EXPECT_EQ(buffer[i], '#') << c.text << " byte " << i;
    if (c.ok) {
      EXPECT_STREQ(buffer, c.written);
    }
  }
  EXPECT_FALSE(CopyBounded("abc", nullptr, 4));
}

}  // namespace
}  // namespace kxhost
