/*
 * Checks how the text of an Xtra's message table becomes a list of methods. The tests feed short
 * tables to ParseMessageTable and read back the names, the selectors, which follow the order of
 * the method lines from 0, and the argument counts. Text that does not open with a proper xtra
 * line must fail and leave an error message.
 */
#include "message_table.h"

#include <gtest/gtest.h>

namespace kxhost {
namespace {

TEST(MessageTable, MethodLinesGiveSelectorsFromNewOnwards) {
  MessageTable table;
  std::string error;
  ASSERT_TRUE(ParseMessageTable(
      "xtra KXAPI\nnew object me\n-- claims a name\n* SetApplicationName string -- ", &table,
      &error)) << error;
  EXPECT_EQ(table.xtraName, "KXAPI");
  // The comment line between the two methods takes no selector, and the empty comment after
  // "string" is not an argument.
  ASSERT_EQ(table.methods.size(), 2u);
  EXPECT_EQ(table.methods[0].name, "new");
  EXPECT_EQ(table.methods[0].selector, 0);
  EXPECT_EQ(table.methods[0].argumentCount, 0);
  EXPECT_EQ(table.methods[1].name, "SetApplicationName");
  EXPECT_EQ(table.methods[1].selector, 1);
  EXPECT_TRUE(table.methods[1].global);
  EXPECT_EQ(table.methods[1].argumentCount, 1);
  // Find ignores letter case but wants the whole name, so a leading part of it finds nothing.
  EXPECT_EQ(table.Find("setapplicationname"), &table.methods[1]);
  EXPECT_EQ(table.Find("SetApplication"), nullptr);
}

// The object itself, "object me", is not counted. A closing * marks the method variadic and adds
// nothing to the count: "string, *" gives 1.
TEST(MessageTable, CountsDeclaredArguments) {
  struct Case {
    const char* line;
    const char* name;
    int count;
    bool variadic;
  } cases[] = {
      {"new object me", "new", 0, false},
      {"new object me, integer width, integer height", "new", 2, false},
      {"Play object me", "Play", 0, false},
      {"* Add integer, integer", "Add", 2, false},
      {"* Name string", "Name", 1, false},
      {"*Tight string -- no blank after the star", "Tight", 1, false},
      {"+ Child object me, string s", "Child", 1, false},
      {"* Any *", "Any", 0, true},
      {"* Some string, *", "Some", 1, true},
      {"* Nothing", "Nothing", 0, false},
  };
  for (const Case& c : cases) {
    MessageTable table;
    std::string error;
    // The header ends in \r\n, so a carriage return must not become part of the Xtra's name.
    ASSERT_TRUE(ParseMessageTable(std::string("xtra X\r\n") + c.line, &table, &error)) << c.line;
    ASSERT_EQ(table.methods.size(), 1u) << c.line;
    EXPECT_EQ(table.methods[0].name, c.name) << c.line;
    EXPECT_EQ(table.methods[0].argumentCount, c.count) << c.line;
    EXPECT_EQ(table.methods[0].variadic, c.variadic) << c.line;
  }
}

TEST(MessageTable, CommentsAndBlankLinesTakeNoSelector) {
  MessageTable table;
  std::string error;
  ASSERT_TRUE(ParseMessageTable("-- header\n\nxtra X\n-- a\nnew object me\n\n  -- b\n* B\n* C", &table,
                                &error));
  ASSERT_EQ(table.methods.size(), 3u);
  // new takes 0 and B takes 1, whatever comments and blank lines stand between them.
  EXPECT_EQ(table.Find("C")->selector, 2);
}

TEST(MessageTable, NeedsTheXtraLineFirst) {
  // In turn: empty text, no xtra line, a method before it, no name, and two names.
  for (const char* text : {"", "-- only a comment", "new object me\nxtra X", "xtra", "xtra A B"}) {
    MessageTable table;
    std::string error;
    EXPECT_FALSE(ParseMessageTable(text, &table, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace kxhost
