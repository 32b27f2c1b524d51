// The writer of test autorun.inf files: what it writes is what the launcher then reads.
#include "test_inf.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

// Checks each row twice: the written text byte for byte, then the value ReadKey finds in it, so
// writer and reader must agree on which line holds the key.
TEST(WithInfLine, SetsTheLineTheLauncherReads) {
  const struct {
    const char* name;
    const char* text;
    // Bytes after "=" are kept as given: "quit= New" turns "QUIT = Old " into "QUIT = New", with
    // the file's own key spelling kept.
    const char* line;
    const char* expected;
  } cases[] = {
      {"replaced in place", "[x]\r\nquit=Old\r\nlaunch=L\r\n", "quit=New",
       "[x]\r\nquit=New\r\nlaunch=L\r\n"},
      {"key case and blanks", "[x]\r\nQUIT = Old \r\n", "quit= New", "[x]\r\nQUIT = New\r\n"},
      {"longer key left alone", "[x]\r\ninstallexe=S.exe\r\n", "install=Go",
       "[x]\r\ninstallexe=S.exe\r\ninstall=Go\r\n"},
      {"skipped lines left alone", "[x]\r\n;quit=A\r\n quit=B\r\n", "quit=C",
       "[x]\r\n;quit=A\r\n quit=B\r\nquit=C\r\n"},
      {"no final line end", "[x]\r\nlaunch=L", "quit=Q", "[x]\r\nlaunch=L\r\nquit=Q\r\n"},
      {"empty value", "[x]\r\nmutex=M\r\n", "mutex=", "[x]\r\nmutex=\r\n"},
      {"first of two", "[a]\r\nquit=1\r\n[b]\r\nquit=2\r\n", "quit=3", "[a]\r\nquit=3\r\n[b]\r\nquit=2\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string written = WithInfLine(c.text, c.line);
    EXPECT_EQ(written, c.expected);
    const std::string_view line = c.line;
    // Every row's line needs an "=": without one, npos + 1 wraps to 0 and the whole line would
    // pass for the value.
    const std::size_t equals = line.find('=');
    const std::string value(TrimBlanks(line.substr(equals + 1)));
    // An empty value reads as the default, so "mutex=" must give "<default>".
    EXPECT_EQ(ReadKey(written, TrimBlanks(line.substr(0, equals)), "<default>"),
              value.empty() ? "<default>" : value);
  }
}

TEST(Inf, BothSectionsWithTheLinesInOrder) {
  EXPECT_EQ(Inf({"program=T.exe", "mutex=  M "}),
            "[autorun]\r\nopen=Autorun.exe\r\nicon=Autorun.exe\r\n\r\n[vernambrique]\r\n"
            "program=T.exe\r\nmutex=  M \r\n");
}

}  // namespace
}  // namespace kx::test
