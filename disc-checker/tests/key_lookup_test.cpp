// LocateKey: the line the launcher's own lookup takes a key from.
#include "key_lookup.h"

#include <gtest/gtest.h>

#include <random>

#include "settings.h"
#include "text.h"

namespace kx::check {
namespace {

TEST(LocateKey, FindsTheWinningEquals) {
  const struct {
    const char* text;
    const char* key;
    bool found;
    std::size_t equals;
    const char* value;
  } cases[] = {
      {"[x]\r\nprogram=Title.exe\r\n", "program", true, 12, "Title.exe"},
      {"[x]\r\nPROGRAM \t= T\r\n", "program", true, 14, "T"},
      {"[x]\r\ncaption=\r\n", "caption", true, 12, ""},  // empty: found, the default applies
      {"[x]\r\ncaption=  \r\ncaption=B\r\n", "caption", true, 12, ""},
      {"[x]\r\ninstallexe=S\r\ninstall=Go\r\n", "install", true, 26, "Go"},
      {"[x]\r\nquit=a=b\r\nquit=c\r\n", "quit", true, 9, "a=b"},
      {"[x]\r\n quit=a\r\n;quit=b\r\nquit=c\r\n", "quit", true, 27, "c"},
      {"quit=a\r\n", "quit", false, 0, ""},                // the first line is never read
      {"[x]\nquit=a\n", "quit", false, 0, ""},
      {"[x]\r\nquit\r\nnothing", "quit", false, 0, ""},    // no "=" after it
      {"[x]\r\nquit\r\n=a\r\n", "quit", true, 11, "a"},     // blanks before "=" may be line ends
  };
  for (const auto& c : cases) {
    const KeyHit hit = LocateKey(c.text, c.key);
    EXPECT_EQ(hit.found, c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(hit.equals, c.equals) << c.text;
    }
    EXPECT_EQ(hit.value, c.value) << c.text;
  }
}

// Random files over a small alphabet that makes near-misses likely: whatever LocateKey
// finds is a "=" after a key that begins a CR LF line, with only blanks between, and the
// value agrees with ReadKey.
TEST(LocateKey, AgreesWithReadKeyOnRandomFiles) {
  std::mt19937 random(12);
  const char* pieces[] = {"\r\n", "\n", "\r", " ", "=", "quit", "QUIT", "quits", ";", "x", "\t"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int n = int(random() % 14);
    for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
    const KeyHit hit = LocateKey(text, "quit");
    const std::string read = ReadKey(text, "quit", "");
    EXPECT_EQ(hit.value, read) << testing::PrintToString(text);
    if (!read.empty()) {
      EXPECT_TRUE(hit.found) << testing::PrintToString(text);
    }
    if (!hit.found) continue;
    ASSERT_LT(hit.equals, text.size());
    EXPECT_EQ(text[hit.equals], '=');
    std::size_t keyEnd = hit.equals;
    while (keyEnd > 0 && IsBlank(text[keyEnd - 1])) --keyEnd;
    // Blanks that end the key's own line may be the CR LF before it: try each split.
    bool keyBefore = false;
    for (std::size_t end = keyEnd; end <= hit.equals && !keyBefore; ++end)
      keyBefore = end >= 6 && LowerAscii(text.substr(end - 4, 4)) == "quit" &&
                  text.compare(end - 6, 2, "\r\n") == 0;
    EXPECT_TRUE(keyBefore) << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace kx::check
