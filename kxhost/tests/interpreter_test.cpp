#include "interpreter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "fake_platform.h"

namespace kxhost {
namespace {

using ::testing::HasSubstr;

struct ScriptRun {
  int failures;
  std::string out, errors;
};

ScriptRun RunScript(const std::string& script, const std::vector<std::string>& arguments = {}) {
  FakePlatform platform;
  Host host;
  std::ostringstream out, errors;
  int failures;
  {
    Interpreter interpreter(host, platform, out, errors);
    std::istringstream in(script);
    interpreter.Run(in, "t.kxs", arguments);
    interpreter.ReleaseAll();
    failures = interpreter.Failures();
  }
  return {failures, out.str(), errors.str()};
}

const char kPrologue[] = "load C:\\Xtras\\KXTEST.x32\nnew t KXTEST\n";

// Scripts that must run clean: every expectation in them holds.
TEST(Interpreter, ScriptsThatHold) {
  const char* scripts[] = {
      // The registered table and its selectors.
      "regvalue KXTEST msgTable\n"
      "expect matches \"xtra KXTEST\\nnew object me\\n(--[^\\n]*\\n)*\\\\* Echo any\\n(.|\\n)*\"\n",
      // Every kind of value goes through the Xtra and back unchanged.
      "call t Echo 42\nexpect 42\ncall t Echo -1.5\nexpect -1.5\n"
      "call t echo \"Les Jardins\"\nexpect \"Les Jardins\"\ncall t Echo #Loop\nexpect #loop\n"
      "call t Echo void\nexpect void\n",
      // Floats that digits cannot write (NaN: printed below).
      "call t Echo inf\nexpect inf\ncall t Echo -INF\nexpect -inf\n",
      "call t Add 2 40\nexpect 42\ncall t @2 -2 2\nexpect 0\n",
      // Bounds take integers and floats alike, both ends included.
      "call t Echo 235\nexpect within 228 240\nexpect within 235 235.0\n"
      "call t Echo 3.95\nexpect within 3.9 4\n",
      // A text longer than the Xtra's limit is cut to limit - 1 bytes, nothing past it.
      "call t Short \"abcdefghij\"\nexpect \"abcdefg\"\ncall t Short \"\"\nexpect \"\"\n",
      // The argument count the record carries.
      "call t Count\nexpect 0\ncall t Count 1 2 3\nexpect 3\n",
      // A conversion the host refuses comes back as the call's status.
      "try call t Add 1 \"2\"\nexpect status 0x80020005\n",
      "try call t Add 1 2.5\nexpect status 0x80020005\n",
      // Objects and counts: the host's reference, the interface's two, HostValues held.
      "refs t\nexpect 3\nexpect counts instances=1 refs=3 blocks=1 host=1 interfaces=1\n"
      "release t\nexpect counts\n",
      "new u KXTEST\nexpect counts instances=2 refs=6 blocks=2 host=2 interfaces=2\n"
      "release t\nrelease u\nexpect counts\n",
      // A second interface on the same instance holds it twice more, until released.
      "interface t2 t null {AC401FB6-0001-F9B0-0000-0800072C6326}\nexpect 2\nrefs t\nexpect 5\n"
      "call t2 Add 1 1\nexpect 2\nrelease t2\nrefs t\nexpect 3\n",
      // The module's unload rule follows its interface objects, not its instances.
      "canunload KXTEST\nexpect 0x80040003\nrelease t\ncanunload KXTEST\nexpect 0\n",
      // The factory's allocation failing leaves nothing behind.
      "failalloc 1\ntry new v KXTEST\nexpect status 0x80040002\nexpect counts instances=1 refs=3 blocks=1 host=1 interfaces=1\n",
      "failalloc 1\ntry load C:\\Xtras\\KXTEST.x32 as second\nexpect status 0x80040002\n"
      "release t\nexpect counts\n",
      // Class forms as the module answers them.
      "classform KXTEST {6F1D2A40-11AA-4C3B-9001-5E77210CD402}\nexpect $3\n"
      "classform KXTEST null\nexpect $2\n"
      "try classform KXTEST {00000000-0000-0000-0000-000000000009}\nexpect status 0x80040005\n"
      "expect -1\n",
      "try interface x t null {00000000-0000-0000-0000-000000000009}\nexpect status 0x80040004\n"
      "expect 1\n",
      // Processes and time through the platform.
      "spawn a C:\\disc\\Autorun.exe\nwaitexit a 100\nexpect 7\nwait 25\nwaitwindow \"shown\" 10\nclose \"shown\"\nnowindow \"hidden\" 10\n",
      "print \"name:\" $1\n",
      // What the movie's stage-window request serves (the stage itself is untouched).
      "stage kind 2\nstage refuse\nstage KIND -7\nstage kind 1\n",
  };
  // The header is six words; the test object adds one.
  const std::vector<std::string> arguments = {"value", std::to_string(sizeof(InstanceHeader)),
                                              std::to_string(sizeof(InstanceHeader) + sizeof(void*))};
  for (const char* body : scripts) {
    ScriptRun run = RunScript(std::string(kPrologue) + body, arguments);
    EXPECT_EQ(run.failures, 0) << body << "\n" << run.errors;
  }
}

// Each script fails exactly at the line given, with the reason, and the lines after it run.
TEST(Interpreter, FailuresNameTheLineAndTheScriptGoesOn) {
  struct Case {
    const char* body;  // runs after the two prologue lines
    int line;
    const char* reason;
  } cases[] = {
      {"frobnicate\n", 3, "unknown command frobnicate"},
      {"call t Nope\n", 3, "KXTEST has no method Nope"},
      {"call t Add 1\n", 3, "Add takes 2 arguments, 1 given"},
      {"call t Echo 1 2\n", 3, "Echo takes 1 argument, 2 given"},
      {"call nobody Echo 1\n", 3, "no object named nobody"},
      {"call t Echo word\n", 3, "not a value: word"},
      {"call t Add 1 \"2\"\n", 3, "call gave 0x80020005"},
      {"call t Echo 1\nexpect 2\n", 4, "expected 2, got 1"},
      {"call t Echo \"1\"\nexpect 1\n", 4, "expected 1, got \"1\""},
      {"expect status 5\n", 3, "expected status 0x00000005, got 0x00000000"},
      {"call t Echo 241\nexpect within 228 240\n", 4, "expected a number from 228 to 240, got 241"},
      {"call t Echo \"235\"\nexpect within 228 240\n", 4,
       "expected a number from 228 to 240, got \"235\""},
      {"call t Echo 1\nexpect within 0 \"9\"\n", 4, "not a number: \"9\""},
      {"expect counts\n", 3, "counts differ: instances=1 refs=3 blocks=1 host=1 interfaces=1"},
      {"call t Leak\n", 3, ""},  // noticed only by the counts
      {"call t BadFree\n", 3, "HostAllocator was asked to free a block it did not hand out"},
      {"new t KXTEST\n", 3, "an object named t exists already"},
      {"new w NOSUCH\n", 3, "no loaded Xtra is named NOSUCH"},
      {"load C:\\Xtras\\OTHER.x32\n", 3, "cannot load C:\\Xtras\\OTHER.x32"},
      {"load C:\\Xtras\\KXTEST.x32\n", 3, "a module named KXTEST is loaded already"},
      {"print \"x\" $2\n", 3, "the script was given no argument $2"},
      {"print \"open\n", 3, "text without its closing quote"},
      {"waitexit stuck 10\n", 3, "process stuck is still running"},
      {"waitwindow \"hidden\" 10\n", 3, "no window"},
      {"close \"hidden\"\n", 3, "no window"},
      {"nowindow \"shown\" 10\n", 3, "a window titled with \"shown\" is shown"},
      {"stage kind two\n", 3, "not an integer: two"},
      {"stage sideways\n", 3, "usage: stage [<width> <height>] | stage hide"},
      {"regvalue KXTEST msgTable\nexpect matches \"[\"\n", 4, "not a regular expression"},
      {"set t #FileName \"a.mpg\"\n", 3, "t has no properties"},
      {"interface r t null {AC3E7803-0002-8FE5-0000-080007160DC3}\ncall r @0\n", 4,
       "r holds {AC3E7803-0002-8FE5-0000-080007160DC3}, not the scripting interface"},
  };
  for (const Case& c : cases) {
    ScriptRun run = RunScript(std::string(kPrologue) + c.body + "print \"after\"\n", {"value"});
    if (*c.reason) {
      EXPECT_THAT(run.errors, HasSubstr("t.kxs:" + std::to_string(c.line) + ": " + c.reason))
          << c.body;
    }
    EXPECT_GE(run.failures, *c.reason ? 1 : 0) << c.body;
    EXPECT_THAT(run.out, HasSubstr("after")) << c.body;
  }
}

TEST(Interpreter, LeaksShowInTheCounts) {
  ScriptRun run = RunScript(std::string(kPrologue) + "call t Leak\nrelease t\nexpect counts\n");
  EXPECT_EQ(run.failures, 1);
  EXPECT_THAT(run.errors, HasSubstr("t.kxs:5: counts differ: instances=0 refs=0 blocks=1 host=1"));
}

TEST(Interpreter, ObjectsLeftAliveAreReleasedAtTheEnd) {
  FakePlatform platform;
  Host host;
  std::ostringstream out, errors;
  {
    Interpreter interpreter(host, platform, out, errors);
    std::istringstream in(std::string(kPrologue) + "new u KXTEST\n");
    EXPECT_EQ(interpreter.Run(in, "t.kxs"), 0);
    EXPECT_EQ(host.Counts().instances, 2);
  }
  HostCounts counts = host.Counts();
  EXPECT_EQ(counts.instances, 0);
  EXPECT_EQ(counts.hostReferences, 0);
  EXPECT_EQ(counts.blocks, 0);
}

TEST(Interpreter, PrintsValuesCountsAndRegistrations) {
  ScriptRun run = RunScript(std::string(kPrologue) +
                      "call t Echo \"a\\\"b\"\nprint\ntry call t Add 1 \"x\"\nprint\n"
                      "print \"label\" 3 #sym\ncounts\nmethods KXTEST\nregistry\n"
                      "call t Echo NaN\nprint\n");
  EXPECT_EQ(run.failures, 0) << run.errors;
  EXPECT_THAT(run.out, HasSubstr("\"a\\\"b\"\n"));
  EXPECT_THAT(run.out, HasSubstr("void (status 0x80020005)\n"));
  EXPECT_THAT(run.out, HasSubstr("label 3 #sym\n"));
  EXPECT_THAT(run.out, ::testing::EndsWith("nan\n"));
  EXPECT_THAT(run.out, HasSubstr("instances=1 refs=3 blocks=1 host=1 interfaces=1 faults=0\n"));
  EXPECT_THAT(run.out, HasSubstr("0 new 0\n1 Echo 1\n2 Add 2\n"));
  EXPECT_THAT(run.out, HasSubstr("6 Count 0+\n"));
  EXPECT_THAT(run.out, HasSubstr("entry KXTEST {6F1D2A40-11AA-4C3B-9001-5E77210CD402} "
                                 "{AC401FB6-0001-F9B0-0000-0800072C6326}\n  msgTable (9) = \"xtra KXTEST\\n"));
}

// The groups' tables are the whole command list: a name in two of them would leave one
// row unreachable, and a usage that names another command would mislead.
TEST(Interpreter, EachCommandHasOneRowWhoseUsageNamesIt) {
  std::set<std::string> names = {"try"};
  for (const CommandTable* table :
       {&kSessionCommands, &kCheckCommands, &kPlatformCommands, &kVideoCommands}) {
    for (size_t i = 0; i < table->count; ++i) {
      const Command& row = table->rows[i];
      EXPECT_TRUE(names.insert(row.name).second) << row.name << " has a second row";
      EXPECT_EQ(std::string(row.usage).rfind(std::string(row.name) + " ", 0) == 0 ||
                    row.usage == std::string(row.name),
                true)
          << row.name << ": " << row.usage;
      EXPECT_NE(row.run, nullptr) << row.name;
    }
  }
  EXPECT_GE(names.size(), 40u);
}

}  // namespace
}  // namespace kxhost
