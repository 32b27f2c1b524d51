// Start-up decisions: the title looked for, the window test with its bound, registry data.
#include "startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

TEST(TitleLookedFor, FromProgram) {
  const struct { const char* program; const char* title; } cases[] = {
      {"Title.exe", "title"},
      {"TITLE.EXE", "title"},
      {"Bin\\Title.exe", "bin\\title"},
      {"Title.exe.bak", "title"},     // the first ".exe" counts
      {"Les Jardins.Exe", "les jardins"},
      {"\xC9t\xE9.exe", "\xC9t\xE9"},  // only A-Z fold
      // without ".exe": the last component's extension goes
      {"Title.com", "title"},
      {"Title", "title"},
      {"Bin.v2\\Title", "bin.v2\\title"},
      {"Bin.v2\\Title.bat", "bin.v2\\title"},
      {".exe", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TitleLookedFor(c.program), c.title) << c.program;
}

TEST(IsTitleWindow, TitleAndClass) {
  const struct { const char* title; const char* cls; const char* lookedFor; bool match; } cases[] = {
      {"TITLE", "SomeClass", "title", true},
      {"Title", "SomeClass", "title", true},
      {"title", "CabinetWClass", "title", false},   // a folder window of that name
      {"title", "cabinetwclass", "title", true},    // the class compares exactly
      {"title ", "SomeClass", "title", false},
      {"Title - Notepad", "Notepad", "title", false},
      {"", "SomeClass", "", false},                 // an empty title looked for matches nothing
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsTitleWindow(c.title, c.cls, c.lookedFor), c.match) << c.title << "/" << c.cls;
}

// Drives the search the way EnumWindows does: whole passes over the same windows while
// the callback asks to go on.
int Enumerate(RunningProgramSearch& search, const std::vector<std::string>& titles) {
  int passes = 0;
  bool wentThrough = true;
  while (wentThrough && passes < 10000) {
    ++passes;
    for (const std::string& t : titles) {
      if (!search.Examine(t, "Cls")) { wentThrough = false; break; }
    }
  }
  return passes;
}

TEST(RunningProgramSearch, BoundedToTwoHundredWindowsRepeatsIncluded) {
  {
    RunningProgramSearch s{"title"};
    const int passes = Enumerate(s, {"a", "b", "c"});
    EXPECT_FALSE(s.found);
    EXPECT_EQ(s.examined, 200);
    EXPECT_EQ(passes, 67);  // 66 whole passes, stopped two windows into the 67th
  }
  {
    std::vector<std::string> many(300, "other");
    many[250] = "TITLE";  // beyond the first 200: never examined
    RunningProgramSearch s{"title"};
    Enumerate(s, many);
    EXPECT_FALSE(s.found);
    EXPECT_EQ(s.examined, 200);
  }
  {
    RunningProgramSearch s{"title"};
    Enumerate(s, {"a", "Title", "b"});
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.examined, 2);
  }
  {
    RunningProgramSearch s{"title"};
    s.examined = 199;  // the count is never reset: a second search has one window left
    Enumerate(s, {"a", "Title"});
    EXPECT_FALSE(s.found);
    EXPECT_EQ(s.examined, 200);
  }
}

TEST(InstallDirectoryFromData, TextUpToTheFirstNul) {
  const struct { std::string data; const char* directory; } cases[] = {
      {std::string("C:\\Jardins\\\0", 12), "C:\\Jardins\\"},
      {std::string("C:\\Jardins\0", 11), "C:\\Jardins\\"},
      {std::string("C:\\Jardins", 10), "C:\\Jardins\\"},           // not NUL-terminated
      {std::string("C:\\A\0junk\\", 10), "C:\\A\\"},
      {std::string("\0", 1), "\\"},
      {std::string(), "\\"},
      {std::string(256, 'x'), nullptr},                              // a full buffer
  };
  for (const auto& c : cases) {
    // The data sit at the end of a heap block, so a read past `size` is seen by ASan.
    std::vector<char> block(c.data.begin(), c.data.end());
    const std::string dir = InstallDirectoryFromData(block.data(), block.size());
    EXPECT_EQ(dir, c.directory ? std::string(c.directory) : c.data + "\\");
  }
}

}  // namespace
}  // namespace kx
