// The settings file: directory rule, key lookup, numbers and the record with its messages.
#include "settings.h"

#include <gtest/gtest.h>

#include <map>

#include "resource.h"

namespace kx {
namespace {

using Shape = LauncherMessage::Shape;

// The directory is everything up to and including the last backslash, less an opening quote.
// Arguments are not split off, so a backslash in one of them moves the cut. With no backslash at
// all, the opening quote alone decides between the current directory and the root.
TEST(LauncherDirectory, FromCommandLine) {
  const struct { const char* commandLine; const char* directory; } cases[] = {
      {"D:\\Autorun.exe", "D:\\"},
      {"\"D:\\Autorun.exe\"", "D:\\"},
      {"\"D:\\Disc Folder\\Autorun.exe\" ", "D:\\Disc Folder\\"},
      {"Autorun.exe", "\\"},      // root of the current drive
      {"\"Autorun.exe\"", ""},    // the current directory
      {"", "\\"},
      {"D:\\Autorun.exe D:\\x\\y", "D:\\Autorun.exe D:\\x\\"},  // last backslash counts
  };
  for (const auto& c : cases) EXPECT_EQ(LauncherDirectory(c.commandLine), c.directory) << c.commandLine;
}

// A key counts when it directly follows a CR LF and only blanks stand between it and the "=". That
// keeps install from matching installexe. The value runs to the next CR LF or the end of the text,
// loses its outer blanks, and yields to the default when nothing remains. Sections play no part in
// the lookup: the first match in the text wins.
TEST(ReadKey, FindsKeysThatBeginALineAfterCrLf) {
  const struct {
    const char* text;
    const char* key;
    const char* expected;
  } cases[] = {
      {"[x]\r\nprogram=Title.exe\r\n", "program", "Title.exe"},
      {"[x]\r\nProgram = Title.exe \r\n", "program", "Title.exe"},
      {"[x]\r\nPROGRAM = Title.exe \r\n", "program", "Title.exe"},
      {"[x]\r\nprogram \t=\t Title.exe", "program", "Title.exe"},   // last line, no break
      {"[x]\r\nprogram=Mixed Case.EXE\r\n", "PROGRAM", "Mixed Case.EXE"},
      {"[x]\r\n program=Title.exe\r\n", "program", "dflt"},          // indented by a blank
      {"[x]\r\n\tprogram=Title.exe\r\n", "program", "dflt"},         // or a tab
      {"[x]\r\n;program=Title.exe\r\n", "program", "dflt"},          // commented out
      {"program=Title.exe\r\n", "program", "dflt"},                  // first line
      {"[x]\nprogram=Title.exe\n", "program", "dflt"},               // LF only
      {"[x]\r\ncaption=\r\n", "caption", "dflt"},                    // empty value
      {"[x]\r\ncaption=   \r\n", "caption", "dflt"},
      {"[x]\r\ninstallexe=Setup2.exe\r\ninstall=Go\r\n", "install", "Go"},
      {"[x]\r\ninstallexe=Setup2.exe\r\n", "install", "dflt"},
      {"[a]\r\nquit=First\r\n[b]\r\nquit=Second\r\n", "quit", "First"},
      {"[x]\r\nprogram\r\nother\r\n", "program", "dflt"},            // no "=" left: absent
      // the first qualifying line wins even if an earlier unqualified one has an "="
      {"[x]\r\nprograms=1\r\nprogram=2\r\n", "program", "2"},
      {"[x]\r\nprogram=a=b\r\n", "program", "a=b"},
      {"[x]\r\nprogram=line\nstill\r\n", "program", "line\nstill"},  // LF inside a value
      {"[x]\r\nprogram=!\r\n", "program", "!"},
      {"[x]\r\nbitmap=Images\\Fond.bmp\r\n", "bitmap", "Images\\Fond.bmp"},
      {"[x]\r\nquit=Fermer \xE9t\xE9\r\n", "quit", "Fermer \xE9t\xE9"},  // bytes above 0x7F kept
      {"[x]\r\nQUIT=\xC9\r\n", "quit", "\xC9"},                          // not folded
  };
  for (const auto& c : cases) {
    // Fresh for each case, so that a message left by one lookup cannot be taken for the next
    // one's.
    LauncherMessage missing;
    EXPECT_EQ(ReadKey(c.text, c.key, "dflt", &missing), c.expected) << c.text;
    EXPECT_EQ(missing.stringId, 0) << "only a required key reports missing: " << c.text;
  }
}

TEST(ReadKey, MissingRequiredKeyNamesTheKey) {
  LauncherMessage missing;
  // A key with an empty value is as missing as an absent one. The "!" returned looks the same as a
  // literal "!" in the file, so the message is what tells them apart.
  EXPECT_EQ(ReadKey("[x]\r\nregkey=\r\n", "regkey", kRequired, &missing), "!");
  EXPECT_EQ(missing, (LauncherMessage{IDS_KEY_NOT_FOUND, "regkey", Shape::Quoted}));
  // The Quoted shape puts the key in single quotes and a space before the text.
  EXPECT_EQ(ComposeMessage(missing, "non trouv\xE9 dans autorun.inf."),
            "'regkey' non trouv\xE9 dans autorun.inf.");

  // A literal "!" is a value like any other: no message.
  LauncherMessage none;
  EXPECT_EQ(ReadKey("[x]\r\nregkey=!\r\n", "regkey", kRequired, &none), "!");
  EXPECT_EQ(none.stringId, 0);
}

TEST(ReadKey, PassesOverManyNearMisses) {
  // Every line starts with the key followed by another word; the one "=" of the file
  // belongs to the last line, the only one that qualifies.
  std::string text = "[vernambrique]";
  // Makes about 3.8 million bytes (200000 lines of 19). A lookup that searched ahead for an "="
  // from each near miss would cross the rest of the text every time, nearly 2 million bytes on
  // average. There is no time limit here, so such a slowdown would show only as a very long run.
  for (int i = 0; i < 200000; ++i) text += "\r\nprogram program x";
  text += "\r\nprogram=Title.exe";
  EXPECT_EQ(ReadKey(text, "program", kRequired), "Title.exe");
}

// Blanks, one optional sign, then digits up to the first other character: "12px" gives 12, while a
// second sign or a blank after the sign leaves no digits and gives 0. Values outside 32 bits stop
// at the nearest limit. The lowest one is written as -2147483647 - 1 because 2147483648 does not
// fit an int.
TEST(LeadingInteger, ReadsLikeTheCRuntime) {
  const struct { const char* value; std::int32_t expected; } cases[] = {
      {"12", 12},        {"-5", -5},       {"+7", 7},          {"abc", 0},
      {"0", 0},          {"12px", 12},     {" \t 42", 42},     {"-", 0},
      {"", 0},           {"4 2", 4},       {"--3", 0},         {"- 3", 0},
      {"2147483647", 2147483647},          {"2147483648", 2147483647},
      {"-2147483648", -2147483647 - 1},    {"-99999999999999999999", -2147483647 - 1},
      {"99999999999999999999999999", 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingInteger(c.value), c.expected) << c.value;
}

// LoadSettings against an in-memory disc.
struct Disc {
  // Looked up by exact spelling, letter case included, so a test also fixes the very path that
  // LoadSettings asks for.
  std::map<std::string, std::string> files;
  FileReader reader() const {
    // Captures the disc by pointer, not its files by value: the disc must outlive the reader.
    return [this](const std::string& path, std::string& content) {
      auto it = files.find(path);
      if (it == files.end()) return false;
      content = it->second;
      return true;
    };
  }
};

// The quoted command line yields the directory D:\, which is why the file is stored under that
// path and why derived paths in the tests begin with it.
SettingsOutcome LoadFrom(const std::string& inf, LauncherSettings& s) {
  Disc disc;
  disc.files["D:\\autorun.inf"] = inf;
  return LoadSettings("\"D:\\Autorun.exe\"", disc.reader(), s);
}

TEST(LoadSettings, FailuresGiveTheirMessage) {
  // A NUL follows each character, so the text up to the first NUL is just the two mark bytes and
  // "[", and no section is found.
  std::string utf16 = "\xFF\xFE";  // what Notepad writes for "Unicode"
  for (char c : std::string("[vernambrique]\r\nprogram=T.exe\r\nregkey=K\r\n")) {
    utf16 += c;
    utf16 += '\0';
  }
  const struct {
    const char* name;
    // The two cases with an embedded NUL pass their length (37 and 40 bytes), since a string made
    // from the bare literal would stop at that NUL. The lengths must be changed along with the
    // text.
    std::string inf;
    // An empty one has string id 0, the silent stop.
    LauncherMessage message;
  } cases[] = {
      {"no section", "[autorun]\r\nprogram=T.exe\r\nregkey=K\r\n", {IDS_NO_SECTION, "", Shape::Plain}},
      {"UTF-16", utf16, {IDS_NO_SECTION, "", Shape::Plain}},
      {"header after a NUL", std::string("x\0[vernambrique]\r\nprogram=T\r\nregkey=K", 37),
       {IDS_NO_SECTION, "", Shape::Plain}},
      {"key after a NUL", std::string("[vernambrique]\r\nregkey=K\0\r\nprogram=T.exe", 40),
       {IDS_KEY_NOT_FOUND, "program", Shape::Quoted}},
      {"LF only", "[vernambrique]\nprogram=T.exe\nregkey=K\n", {IDS_KEY_NOT_FOUND, "program", Shape::Quoted}},
      {"both missing: program first", "[vernambrique]\r\n", {IDS_KEY_NOT_FOUND, "program", Shape::Quoted}},
      {"regkey missing", "[vernambrique]\r\nprogram=T.exe\r\n", {IDS_KEY_NOT_FOUND, "regkey", Shape::Quoted}},
      {"regkey empty", "[vernambrique]\r\nprogram=T.exe\r\nregkey= \r\n", {IDS_KEY_NOT_FOUND, "regkey", Shape::Quoted}},
      {"program without =", "[vernambrique]\r\nprogram\r\nregkey=K\r\n", {IDS_KEY_NOT_FOUND, "program", Shape::Quoted}},
      {"program is !: silent", "[vernambrique]\r\nprogram=!\r\nregkey=K\r\n", {}},
      {"regkey is !: silent", "[vernambrique]\r\nprogram=T.exe\r\nregkey=!\r\n", {}},
  };
  for (const auto& c : cases) {
    LauncherSettings s;
    const SettingsOutcome outcome = LoadFrom(c.inf, s);
    // Holds for the silent cases too: a caller must go by `loaded`, because a missing message does
    // not mean success.
    EXPECT_FALSE(outcome.loaded) << c.name;
    EXPECT_EQ(outcome.message, c.message) << c.name;
  }

  Disc empty;
  LauncherSettings s;
  // With no files on the disc, the reader returns false for whatever path it is asked.
  const SettingsOutcome outcome = LoadSettings("D:\\Autorun.exe", empty.reader(), s);
  EXPECT_FALSE(outcome.loaded);
  EXPECT_EQ(outcome.message, (LauncherMessage{IDS_INF_NOT_FOUND, "", Shape::Plain}));
  EXPECT_EQ(ComposeMessage(outcome.message, "Autorun.inf non trouv\xE9."), "Autorun.inf non trouv\xE9.");
}

// A settings file up to the limit is read; one byte more and it counts as unreadable,
// whatever it holds.
TEST(LoadSettings, FileLargerThanTheLimitGivesTheNotFoundMessage) {
  std::string atLimit = "[vernambrique]\r\nprogram=T.exe\r\nregkey=K\r\n";
  // The text ends with a line break, so the padding forms a line of its own and does not lengthen
  // the value of regkey.
  atLimit.resize(kSettingsFileLimit, ';');
  LauncherSettings s;
  EXPECT_TRUE(LoadFrom(atLimit, s).loaded);
  EXPECT_EQ(s.program, "T.exe");

  LauncherSettings t;
  // The single added byte changes no key. The empty program below shows that the file is refused
  // whole, not cut at the limit and read.
  const SettingsOutcome outcome = LoadFrom(atLimit + ";", t);
  EXPECT_FALSE(outcome.loaded);
  EXPECT_EQ(outcome.message, (LauncherMessage{IDS_INF_NOT_FOUND, "", Shape::Plain}));
  EXPECT_EQ(t.program, "");
}

// The name is matched in any letter case and need not stand alone on its line. The line break
// added after the header is needed all the same, since program counts only directly after a CR LF.
TEST(LoadSettings, SectionTestIsAPresenceTestAnywhere) {
  for (const char* header : {"[VERNAMBRIQUE]", "; see [Vernambrique] below", "x[vernambrique]x"}) {
    LauncherSettings s;
    EXPECT_TRUE(LoadFrom(std::string(header) + "\r\nprogram=T.exe\r\nregkey=K\r\n", s).loaded) << header;
  }
}

// Keys that are present but empty (quit, mutex) get the same defaults as absent ones. The default
// file names are joined to the launcher's directory just like given ones.
TEST(LoadSettings, DefaultsAndDerivedValues) {
  LauncherSettings s;
  // An assertion that ends the test, since the values below mean nothing unless the load
  // succeeded.
  ASSERT_TRUE(LoadFrom("[vernambrique]\r\nprogram=Title.exe\r\nregkey=Software\\Kx\r\n"
                       "quit=\r\nmutex=\r\n", s).loaded);
  EXPECT_EQ(s.launcherDirectory, "D:\\");
  EXPECT_EQ(s.program, "Title.exe");
  EXPECT_EQ(s.regkey, "Software\\Kx");
  EXPECT_EQ(s.caption, "");
  EXPECT_EQ(s.quit, "Quitter");
  EXPECT_EQ(s.launch, "Lancer");
  EXPECT_EQ(s.install, "Installer");
  EXPECT_EQ(s.reinstall, "R\xE9installer");
  EXPECT_EQ(s.installexe, "D:\\Setup.exe");
  EXPECT_EQ(s.bitmap, "D:\\Autorun.bmp");
  EXPECT_EQ(s.mutex, "KX_AUTORUN_MUTEX");
  // An absent number is read from an empty value and becomes 0, which LayoutButtons takes as
  // automatic.
  EXPECT_EQ(s.topquit, 0);
  EXPECT_EQ(s.leftlaunch, 0);
}

// The keys install, reinstall and installexe stand side by side to show that none is found inside
// another. The last line has no line break and must still be read.
TEST(LoadSettings, EveryKeySet) {
  LauncherSettings s;
  ASSERT_TRUE(LoadFrom("[autorun]\r\nopen=Autorun.exe\r\n[vernambrique]\r\n"
                       "program=Bin\\Title.exe\r\nregkey=Software\\Kx\\Title\r\n"
                       "caption=Les Jardins\r\nquit=Fin\r\nlaunch=Go\r\ninstall=Inst\r\n"
                       "reinstall=Again\r\ninstallexe=Install\\Setup.exe\r\n"
                       "bitmap=Images\\Fond.bmp\r\nmutex=  MY_MUTEX  \r\n"
                       "topquit=-5\r\nleftquit=abc\r\ntoplaunch=12px\r\nleftlaunch=300",
                       s).loaded);
  // Kept relative, unlike installexe and bitmap below: the program belongs to the installation
  // directory, which ActionTarget puts in front of it later.
  EXPECT_EQ(s.program, "Bin\\Title.exe");
  EXPECT_EQ(s.caption, "Les Jardins");
  EXPECT_EQ(s.quit, "Fin");
  EXPECT_EQ(s.launch, "Go");
  EXPECT_EQ(s.install, "Inst");
  EXPECT_EQ(s.reinstall, "Again");
  EXPECT_EQ(s.installexe, "D:\\Install\\Setup.exe");
  EXPECT_EQ(s.bitmap, "D:\\Images\\Fond.bmp");
  EXPECT_EQ(s.mutex, "MY_MUTEX");
  EXPECT_EQ(s.topquit, -5);
  EXPECT_EQ(s.leftquit, 0);
  EXPECT_EQ(s.toplaunch, 12);
  EXPECT_EQ(s.leftlaunch, 300);
}

TEST(LoadSettings, LargeFileAndOverLongValues) {
  // Several megabytes of comments before the section, and values far longer than any
  // buffer the platform offers (MAX_PATH, 256-byte window texts).
  std::string inf = ";x\r\n";
  while (inf.size() < 6u << 20) inf += "; filler line of the kind an editor leaves behind\r\n";
  const std::string longValue(100000, 'v');
  // With three values of 100000 characters the file comes to about 6.6 million bytes, so
  // kSettingsFileLimit has to stay above that for this load to succeed.
  inf += "[vernambrique]\r\nprogram=" + longValue + ".exe\r\nregkey=" + longValue +
         "\r\nbitmap=" + longValue;
  LauncherSettings s;
  ASSERT_TRUE(LoadFrom(inf, s).loaded);
  EXPECT_EQ(s.program, longValue + ".exe");
  EXPECT_EQ(s.regkey, longValue);
  EXPECT_EQ(s.bitmap, "D:\\" + longValue);
}

}  // namespace
}  // namespace kx
