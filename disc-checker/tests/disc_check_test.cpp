// The disc checker over small discs made in the test: each trap of autorun.inf is found
// on its line, and nothing else is said; the settings record and the dialog it predicts.
#include "disc_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "dialog_metrics.h"
#include "drive_time.h"
#include "finding_table.h"
#include "launcher_texts.h"
#include "report.h"
#include "resource.h"

namespace kx::check {
namespace {

// The fake disc that the tests hand to CheckDisc: paths relative to the root, with backslashes,
// mapped to whole file contents. Tests change the public members directly, so all changes must be
// made before the disc is checked.
class MemoryDisc : public DiscFolder {
 public:
  // Lookup here is exact in letter case, so a checker that accepts AUTORUN.BMP for Autorun.bmp has
  // to go by the names that Files() lists rather than by Read() with the launcher's spelling.
  std::map<std::string, std::string> files;
  std::set<std::string> folders;     // entries that are folders
  // An unreadable file stays in files as well, so it is still listed and only its reading fails;
  // that tells "present but broken" from "absent".
  std::set<std::string> unreadable;  // files whose content cannot be read
  // Files come first in sorted order, then folders. A name in both containers would be listed
  // twice, which is why cases that turn a file into a folder erase the file first.
  std::vector<std::string> Files() const override {
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.first);
    names.insert(names.end(), folders.begin(), folders.end());
    return names;
  }
  // Gives nullopt for a missing path, an unreadable file and a folder, since folders are not in
  // the map. An empty file gives an empty string instead, and the tests tell the two apart.
  std::optional<std::string> Read(const std::string& path) const override {
    const auto it = files.find(path);
    if (it == files.end() || unreadable.count(path)) return std::nullopt;
    return it->second;
  }
  bool IsDirectory(const std::string& path) const override { return folders.count(path) > 0; }
};

// A 1-bit bottom-up BMP: small files even for large pictures.
std::string Bmp(int w, int h) {
  // BMP rows are padded to whole 32-bit words: 100 pixels need (100 + 31) / 32 = 4 words, so 16
  // bytes, and 640 pixels need 80 bytes.
  const std::uint32_t stride = ((std::uint32_t(w) + 31) / 32) * 4;
  // 62 bytes are the 14-byte file header, the 40-byte info header and two 4-byte palette entries.
  // A 640 x 480 picture is then 62 + 80 * 480 = 38462 bytes, and the zero fill serves for palette,
  // pixels and unset header fields.
  std::string b(62 + stride * std::uint32_t(h), '\0');
  // BMP fields are little-endian and are written byte by byte, so the result does not depend on
  // the host: 640 is 0x280 and becomes 80 02 00 00.
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, std::uint32_t(b.size()));
  // The header fields by offset: 10 is where the pixels start, 14 the info header's size, 18 and
  // 22 width and height, 26 the planes, 28 the bits per pixel. A positive height means bottom-up,
  // and the compression field at 30 stays 0, uncompressed.
  put32(10, 62);
  put32(14, 40);
  put32(18, std::uint32_t(w));
  put32(22, std::uint32_t(h));
  b[26] = 1;
  b[28] = 1;
  return b;
}

// The line end follows the last line too, so text appended to the result starts on a new line;
// several cases rely on that to add a line with a different end.
std::string CrLf(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& l : lines) text += l + end;
  return text;
}

// Lines 1 to 7 of every case; a case adds its lines from line 8 on, or replaces some.
std::vector<std::string> BaseLines() {
  return {"[autorun]", "open=Autorun.exe", "", "[vernambrique]", "program=Title.exe",
          "regkey=Software\\Test", "mutex=TEST_MUTEX"};
}

// Holds what a correct autorun.inf needs to raise no finding: the default installer and picture in
// the root, and the program in a subfolder, since program= is looked for by name across the disc.
// Removing one of them changes what many cases below expect.
MemoryDisc BaseDisc(const std::string& inf) {
  MemoryDisc disc;
  disc.files["autorun.inf"] = inf;
  disc.files["Setup.exe"] = "MZ";
  disc.files["Autorun.bmp"] = Bmp(640, 480);
  disc.files["Titre\\Title.exe"] = "MZ";
  return disc;
}

std::vector<std::string> With(std::vector<std::string> extra) {
  std::vector<std::string> lines = BaseLines();
  lines.insert(lines.end(), extra.begin(), extra.end());
  return lines;
}

std::vector<std::string> Replacing(int line, const std::string& text) {
  std::vector<std::string> lines = BaseLines();
  lines[std::size_t(line - 1)] = text;
  return lines;
}

using Found = std::set<std::pair<std::string, int>>;

Found Codes(const DiscReport& r) {
  Found codes;
  for (const Finding& f : r.findings) codes.insert({f.code, f.line});
  return codes;
}

// The two commented-out positions hold 0, which is also the value of those keys when absent, and
// must stay unreported, unlike ;caption=Les Jardins further down. The empty caption= must raise
// nothing either.
TEST(CheckDisc, CleanDiscSaysNothing) {
  const DiscReport r =
      CheckDisc(BaseDisc(CrLf(With({";topquit=0", "; leftquit = 0", "caption="}))));
  EXPECT_TRUE(r.loaded);
  EXPECT_TRUE(r.findings.empty()) << HumanReport(r, "autorun.inf");
  EXPECT_EQ(r.ExitStatus(), 0);
}

// The line a run-on value ends on, whatever blanks the launcher trims off its start.
TEST(CheckDisc, ARunOnValueNamesTheLineItEndsOn) {
  // The blanks come before the value, so the end line has to be counted from where the value
  // stands in the file and not from the trimmed text.
  for (const char* blanks : {"", " ", "   "}) {
    const std::string inf =
        CrLf({"[autorun]", "open=Autorun.exe", "[vernambrique]", "program=Title.exe",
              "regkey=Software\\Test"}) +
        "caption=" + blanks + "Les\nJ\r\n";
    const DiscReport r = CheckDisc(BaseDisc(inf));
    const auto runOn = std::find_if(r.findings.begin(), r.findings.end(),
                                    [](const Finding& f) { return f.code == "value-runs-on"; });
    // An assertion rather than an expectation, because the iterator is dereferenced just below.
    ASSERT_NE(runOn, r.findings.end()) << HumanReport(r, "autorun.inf");
    EXPECT_EQ(runOn->line, 6) << '"' << blanks << '"';
    EXPECT_NE(runOn->text.find("runs on to line 7,"), std::string::npos)
        << '"' << blanks << "\": " << runOn->text;
  }
}

// Each case is a base disc with one trap in it, checked by its exact set of findings and its exit
// status: 0 for nothing found, 1 for warnings alone, 2 when there is an error or the settings do
// not load.
TEST(CheckDisc, EachTrapOnItsLine) {
  // 300 characters exceed both the 260 of MAX_PATH and the 255 Windows allows in a registry key
  // name, so one string serves all the length cases.
  const std::string longName(300, 'a');
  struct Case {
    const char* name;
    std::string inf;
    Found expected;
    int status;
    std::map<std::string, std::string> files = {};  // replaced or added disc files
  };
  // Strings holding NUL bytes are built with an explicit length, 12 for the UTF-16 text and 21 for
  // the regkey line, as a plain literal would stop at the first NUL. Some literals are split, as
  // in "Br\xE9" "cy", because a hex escape takes in every hex digit after it and would swallow the
  // c.
  const Case cases[] = {
      {"LF line ends",
       CrLf(With({}), "\n"),
       {{"lf-line-ends", 1},
        {"not-after-crlf", 5},
        {"not-after-crlf", 6},
        {"not-after-crlf", 7},
        {"launcher-message", 0}},
       2},
      {"one LF line end",
       CrLf({"[autorun]", "open=Autorun.exe", "[vernambrique]", "program=Title.exe"}) +
           "regkey=Software\\Test\n" + "mutex=TEST_MUTEX\r\n",
       {{"mixed-line-ends", 5}, {"value-runs-on", 5}, {"not-after-crlf", 6}},
       1},
      {"key on the first line",
       CrLf({"caption=Les Jardins", "[autorun]", "open=Autorun.exe", "[vernambrique]",
             "program=Title.exe", "regkey=Software\\Test"}),
       {{"first-line", 1}},
       1},
      {"indented key", CrLf(With({" caption=Les Jardins"})), {{"indented", 8}}, 1},
      {"tab-indented key", CrLf(With({"\tcaption=Les Jardins"})), {{"indented", 8}}, 1},
      {"commented-out key", CrLf(With({";caption=Les Jardins"})), {{"commented-out", 8}}, 1},
      {"commented-out required key",
       CrLf(Replacing(5, ";program=Title.exe")),
       {{"commented-out", 5}, {"launcher-message", 0}},
       2},
      {"misspelt key", CrLf(With({"progam=Other.exe"})), {{"misspelt", 8}}, 1},
      {"misspelt short key", CrLf(With({"quitt=Fin"})), {{"misspelt", 8}}, 1},
      {"unknown key in the section", CrLf(With({"colour=red"})), {{"unknown-key", 8}}, 1},
      {"key twice", CrLf(With({"caption=A", "caption=B"})), {{"duplicate", 9}}, 1},
      {"key in another section wins",
       CrLf({"[autorun]", "open=Autorun.exe", "caption=A", "[vernambrique]", "program=Title.exe",
             "regkey=Software\\Test", "caption=B"}),
       {{"outside-section", 3}, {"duplicate", 7}},
       1},
      {"key before any section",
       CrLf({"; a comment", "caption=A", "[autorun]", "open=Autorun.exe", "[vernambrique]",
             "program=Title.exe", "regkey=Software\\Test"}),
       {{"outside-section", 2}},
       1},
      {"UTF-16 file",
       std::string("\xFF\xFE[\0a\0]\0\r\0\n\0", 12),
       {{"utf16", 1}, {"launcher-message", 0}},
       2},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + CrLf(With({})), {{"utf8-bom", 1}}, 1},
      {"NUL byte",
       CrLf(Replacing(6, std::string("regkey=Software\\Test\0", 21))),
       {{"nul-byte", 6}},
       1},
      {"NUL byte before a required key",
       CrLf(Replacing(5, std::string("\0", 1))),
       {{"nul-byte", 5}, {"launcher-message", 0}},
       2},
      {"UTF-8 text", CrLf(With({"reinstall=R\xC3\xA9installer"})), {{"utf8-text", 8}}, 1},
      {"byte outside Windows-1252", CrLf(With({"caption=Les\x81Jardins"})), {{"not-1252", 8}}, 1},
      {"installer not on the disc",
       CrLf(With({"installexe=Install\\Setup.exe"})),
       {{"missing-file", 8}},
       2},
      {"installer named by an absolute path",
       CrLf(With({"installexe=C:\\Setup.exe"})),
       {{"absolute-path", 8}},
       2},
      {"bitmap not on the disc", CrLf(With({"bitmap=Fond.bmp"})), {{"missing-file", 8}}, 2},
      {"program nowhere on the disc",
       CrLf(Replacing(5, "program=Other.exe")),
       {{"program-not-on-disc", 5}},
       1},
      {"program with a wildcard",
       CrLf(Replacing(5, "program=Titl?.exe")),
       {{"program-wildcard", 5}, {"program-not-on-disc", 5}},
       2},
      {"program without .exe",
       CrLf(Replacing(5, "program=Title.com")),
       {{"program-not-exe", 5}},
       1,
       {{"Titre\\Title.com", "MZ"}}},
      {"bitmap that Windows cannot load",
       CrLf(With({"bitmap=Fond.bmp"})),
       {{"bitmap-unloadable", 8}},
       2,
       {{"Fond.bmp", "\x89PNG\r\n"}}},
      {"bitmap larger than the screen",
       CrLf(With({"bitmap=Fond.bmp"})),
       {{"bitmap-too-large", 8}},
       1,
       {{"Fond.bmp", Bmp(1280, 1024)}}},
      {"bitmap smaller than the buttons",
       CrLf(With({"bitmap=Fond.bmp"})),
       // Nor does its title bar show the launcher's own title.
       {{"bitmap-too-small", 8}, {"caption-cut", 0}},
       1,
       {{"Fond.bmp", Bmp(100, 20)}}},
      {"label wider than its button",
       CrLf(With({"install=Installer le jeu maintenant"})),
       {{"label-too-wide", 8}},
       1},
      {"caption the title bar cuts",
       CrLf(With({"caption=Le Ch\xE2teau de Br\xE9" "cy et ses jardins \xE0 la fran\xE7" "aise, "
                  "visite comment\xE9" "e en trois parties"})),
       {{"caption-cut", 8}},
       1},
      {"ampersand in a label", CrLf(With({"quit=Quitter & sortir"})), {{"label-ampersand", 8}}, 1},
      {"position that is no number", CrLf(With({"topquit=haut"})), {{"not-a-number", 8}}, 1},
      {"position past the picture's edge",
       CrLf(With({"leftquit=700"})),
       {{"position-clamped", 8}},
       1},
      {"installer path longer than Windows opens",
       CrLf(With({"installexe=" + longName})),
       {{"path-too-long", 8}},
       2},
      {"mutex name with a backslash",
       CrLf(Replacing(7, "mutex=Vernambrique\\Jardins")),
       {{"mutex-backslash", 7}},
       2},
      {"mutex name too long", CrLf(Replacing(7, "mutex=" + longName)), {{"mutex-too-long", 7}}, 2},
      {"registry key name too long",
       CrLf(Replacing(6, "regkey=Software\\" + longName)),
       {{"regkey-too-long", 6}},
       1},
      {"program title longer than a window title",
       CrLf(Replacing(5, "program=" + longName + ".exe")),
       // The file itself has a name longer than the disc can carry.
       {{"title-too-long", 5}, {"name-too-long", 0}},
       2,
       {{longName + ".exe", "MZ"}}},
      {"required key given as '!'", CrLf(Replacing(5, "program=!")), {{"required-bang", 5}}, 2},
      {"no section", CrLf({"[autorun]", "open=Autorun.exe"}), {{"launcher-message", 0}}, 2},
  };
  for (const Case& c : cases) {
    MemoryDisc disc = BaseDisc(c.inf);
    // Laid over the base disc, so an entry with a base file's name replaces it and another name is
    // added.
    for (const auto& f : c.files) disc.files[f.first] = f.second;
    const DiscReport r = CheckDisc(disc);
    EXPECT_EQ(Codes(r), c.expected) << c.name << "\n" << HumanReport(r, "autorun.inf");
    EXPECT_EQ(r.ExitStatus(), c.status) << c.name;
  }
}

// Whatever the file holds, the checker says something for every line it flags, and the
// record is the launcher's.
TEST(CheckDisc, AnyFileGivesAReport) {
  // The seed is fixed and the C++ standard defines this engine's sequence, so a failing round
  // comes back on the next run. Plain remainders are used below because the results of the
  // standard distributions differ between libraries.
  std::mt19937 random(7);
  // Fragments of syntax, keys, misspellings, byte-order marks and bytes invalid in one encoding or
  // the other, joined at random. The NUL needs the length constructor, as the literal "\0" would
  // turn into an empty string.
  const std::string pieces[] = {"\r\n", "\n", "\r", " ", "\t", "=", ";", "[vernambrique]",
                                "[autorun]", "program", "regkey", "quit", "install", "installexe",
                                "bitmap", "progam", "x", "!", "\xE9", "\xC3\xA9", "\x81",
                                std::string(1, '\0'), "\xFF\xFE", "\xEF\xBB\xBF", "Autorun.bmp",
                                "Setup.exe", "\\"};
  for (int round = 0; round < 1500; ++round) {
    std::string inf;
    // From 0 to 39 pieces; 0 gives an empty autorun.inf, which must also yield a report.
    const int n = int(random() % 40);
    for (int i = 0; i < n; ++i) inf += pieces[random() % std::size(pieces)];
    const DiscReport r = CheckDisc(BaseDisc(inf));
    LauncherSettings expected;
    expected.launcherDirectory = "D:\\";
    // The settings are assembled a second time straight from the text, and the checker must agree
    // with that on whether they load.
    EXPECT_EQ(AssembleSettings(inf, expected).loaded, r.loaded);
    // Holds in both directions: status 2 needs a failed load or an error, and either of these must
    // give status 2. Statuses 0 and 1 are not told apart here.
    EXPECT_EQ(r.ExitStatus() == 2, !r.loaded || r.Count(Severity::Error) > 0);
    for (const Finding& f : r.findings) EXPECT_FALSE(f.text.empty());
    EXPECT_FALSE(HumanReport(r, "autorun.inf").empty());
  }
}

TEST(CheckDisc, NoAutorunInf) {
  MemoryDisc disc;
  disc.files["Setup.exe"] = "MZ";
  const DiscReport r = CheckDisc(disc);
  // The outer parentheses are needed: the preprocessor does not group by braces, so the comma
  // inside them would split the macro's argument in two.
  EXPECT_EQ(Codes(r), (Found{{"no-autorun-inf", 0}}));
  // The message stays in Windows-1252, where \xE9 is one accented letter; only the written reports
  // turn such text into UTF-8.
  EXPECT_EQ(r.message, "Autorun.inf non trouv\xE9.");
  EXPECT_EQ(r.ExitStatus(), 2);
}

// Folders, unreadable and empty files, device names: the checker never stops short, and
// says what the launcher does with each (seen under Wine with the real launcher, see the
// checker's Wine tests).
TEST(CheckDisc, EveryFolderGetsTheLaunchersAnswer) {
  std::string bmp24(54, '\0');  // a 24-bit 320 x 240 header with no pixels after it
  bmp24[0] = 'B', bmp24[1] = 'M', bmp24[10] = 54, bmp24[14] = 40;
  // 320 is 0x140 and takes two bytes, 0x40 and 1, while 240 fits in one. The upper bytes of both
  // fields are already zero.
  bmp24[18] = char(320 & 0xFF), bmp24[19] = char(320 >> 8), bmp24[22] = char(240);
  bmp24[26] = 1, bmp24[28] = 24;
  // Keeps the headers and the palette and drops all 38400 pixel bytes, so the header is valid but
  // promises more data than the file has.
  const std::string cut1bit = Bmp(640, 480).substr(0, 62);
  // The 1024 added bytes are a palette of 256 four-byte entries, so the pixels would start at 54 +
  // 1024 = 1078, or 0x436, hence the bytes 0x36 and 4 at offset 10. Offset 28 sets 8 bits per
  // pixel and offset 30 compression 1, RLE8. The file ends exactly where its pixels should begin.
  std::string rle8 = bmp24 + std::string(1024, '\0');  // the platform judges compressed pixels
  rle8[10] = char(0x36), rle8[11] = 4, rle8[28] = 8, rle8[30] = 1;
  const std::string notFound = "'D:\\Autorun.bmp' non trouv\xE9.";
  const struct {
    const char* name;
    // Applied to a fresh clean disc for each case. The oversized autorun.inf is grown with resize,
    // which keeps its valid beginning, so size alone is the reason it is refused.
    std::function<void(MemoryDisc&)> change;
    Found expected;
    std::string message;        // the launcher's error message, if any
    int client;                 // predicted client width: 0 no dialog, -1 no picture
    std::string pictureWarning;
    int status;
  } cases[] = {
      {"autorun.inf is a folder",
       [](MemoryDisc& d) { d.files.erase("autorun.inf"), d.folders.insert("autorun.inf"); },
       {{"no-autorun-inf", 0}}, "Autorun.inf non trouv\xE9.", 0, "", 2},
      {"autorun.inf cannot be read", [](MemoryDisc& d) { d.unreadable.insert("autorun.inf"); },
       {{"no-autorun-inf", 0}}, "Autorun.inf non trouv\xE9.", 0, "", 2},
      {"autorun.inf past the size the launcher reads",
       [](MemoryDisc& d) { d.files["autorun.inf"].resize(kSettingsFileLimit + 1, ';'); },
       {{"no-autorun-inf", 0}}, "Autorun.inf non trouv\xE9.", 0, "", 2},
      {"autorun.inf is empty", [](MemoryDisc& d) { d.files["autorun.inf"] = ""; },
       {{"launcher-message", 0}}, "Autorun.inf ne contient pas de section [Vernambrique].", 0, "",
       2},
      {"Autorun.bmp is a folder",
       [](MemoryDisc& d) { d.files.erase("Autorun.bmp"), d.folders.insert("Autorun.bmp"); },
       {{"bitmap-unloadable", 0}}, "", -1, notFound, 2},
      {"Autorun.bmp cannot be read", [](MemoryDisc& d) { d.unreadable.insert("Autorun.bmp"); },
       {{"bitmap-unloadable", 0}}, "", -1, notFound, 2},
      {"Autorun.bmp is empty", [](MemoryDisc& d) { d.files["Autorun.bmp"] = ""; },
       {{"bitmap-unloadable", 0}}, "", -1, notFound, 2},
      {"Autorun.bmp is a header alone", [&](MemoryDisc& d) { d.files["Autorun.bmp"] = bmp24; },
       {{"bitmap-unloadable", 0}}, "", -1, notFound, 2},
      {"Autorun.bmp: 1-bit pixels cut short", [&](MemoryDisc& d) { d.files["Autorun.bmp"] = cut1bit; },
       {{"bitmap-unloadable", 0}}, "", -1, notFound, 2},
      // Wine shows the dialog with the whole picture black.
      {"Autorun.bmp: RLE8 without its pixels", [&](MemoryDisc& d) { d.files["Autorun.bmp"] = rle8; },
       {{"bitmap-rle-cut", 0}}, "", 320, "", 1},
      {"bitmap=NUL, a file NUL on the disc",
       [](MemoryDisc& d) {
         d.files["autorun.inf"] = CrLf(With({"bitmap=NUL"}));
         d.files["NUL"] = Bmp(640, 480);
       },
       {{"device-name", 8}, {"device-file", 0}}, "", -1, "'D:\\NUL' non trouv\xE9.", 2},
      {"bitmap=Images\\Con.bmp",
       [](MemoryDisc& d) {
         d.files["autorun.inf"] = CrLf(With({"bitmap=Images\\Con.bmp"}));
         d.files["Images\\Con.bmp"] = Bmp(640, 480);
       },
       {{"device-name", 8}, {"device-file", 0}}, "", -1, "'D:\\Images\\Con.bmp' non trouv\xE9.", 2},
      {"installexe=aux.exe", [](MemoryDisc& d) {
         // No such file is on the disc, yet only device-name is expected and not missing-file as
         // well. The dialog and its picture are unaffected, so the width stays 640.
         d.files["autorun.inf"] = CrLf(With({"installexe=aux.exe"}));
       },
       {{"device-name", 8}}, "", 640, "", 2},
      {"a file LPT1.txt on the disc", [](MemoryDisc& d) { d.files["Docs\\LPT1.txt"] = "x"; },
       {{"device-file", 0}}, "", 640, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDisc disc = BaseDisc(CrLf(With({})));
    c.change(disc);
    const DiscReport r = CheckDisc(disc);
    EXPECT_EQ(Codes(r), c.expected) << HumanReport(r, "autorun.inf");
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.ExitStatus(), c.status);
    // An assertion, since the lines below read the dialog. Only the value 0 means no dialog; -1
    // still expects one, without its picture.
    ASSERT_EQ(r.dialog.has_value(), c.client != 0);
    if (!r.dialog) continue;
    EXPECT_EQ(r.dialog->pictureLoads, c.client > 0);
    // The width is compared only when the picture gives it; with -1 the window keeps the size of
    // its template, which PredictsTheDialog checks.
    if (c.client > 0) {
      EXPECT_EQ(r.dialog->clientWidth, c.client);
    }
    EXPECT_EQ(r.dialog->pictureMessage, c.pictureWarning);
  }
}

// A strict reading of UTF-8, written apart from the checker's own.
bool IsUtf8(std::string_view s) {
  // There is no step in the loop header: i moves by the length of the sequence just decoded, at
  // the end of the body.
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    std::uint32_t cp;
    std::size_t n;
    // The lead byte gives the length n and the first bits of the code point. A continuation byte
    // (0x80 to 0xBF) in this place, or a byte from 0xF8 up, matches no pattern and is refused.
    if (b < 0x80) cp = b, n = 1;
    else if ((b & 0xE0) == 0xC0) cp = b & 0x1F, n = 2;
    else if ((b & 0xF0) == 0xE0) cp = b & 0x0F, n = 3;
    else if ((b & 0xF8) == 0xF0) cp = b & 0x07, n = 4;
    else return false;
    // Must come before the loop below, which reads up to s[i + n - 1]; it also refuses a sequence
    // cut off by the end of the text.
    if (i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      // This is what catches Windows-1252 text left unconverted: in E9 74, 0xE9 announces three
      // bytes, but 0x74 is not of the form 10xxxxxx.
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
      cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    // The smallest code point that needs n bytes, indexed by n. C0 80 decodes to 0 with n = 2, and
    // 0 is below 0x80, so this overlong form is refused. The next line also refuses surrogates and
    // values past U+10FFFF.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

TEST(CheckDisc, ReportsAreValidUtf8) {
  // Bytes that are no UTF-8 arrive by three ways: a section name, keys and values, and the path
  // given to the reports. That path is only printed; the disc is the same in-memory one.
  const struct { const char* name; std::string inf; std::string file; } cases[] = {
      // A section of Windows-1252 letters, whose keys are then read outside [vernambrique].
      {"section [R\xE9glages]", CrLf({"[R\xE9glages]", "caption=\xC0 la carte", "[vernambrique]",
                                       "program=Title.exe", "regkey=K"}), "disc/autorun.inf"},
      {"bytes of every kind", CrLf(With({"caption=\x81\x8D\xFF\xC3", "[\xC3]", "\xE9t\xE9=1"})),
       "disc/autorun.inf"},
      {"a folder name that is no UTF-8", CrLf(With({})), "disc\xE9\xFF/autorun.inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DiscReport r = CheckDisc(BaseDisc(c.inf));
    EXPECT_TRUE(IsUtf8(HumanReport(r, c.file))) << HumanReport(r, c.file);
    EXPECT_TRUE(IsUtf8(JsonReport(r, c.file))) << JsonReport(r, c.file);
    for (const Finding& f : r.findings) EXPECT_TRUE(IsUtf8(f.text)) << f.text;
  }
  const DiscReport r = CheckDisc(BaseDisc(cases[0].inf));
  bool named = false;
  // The section must still be recognisable and not merely valid UTF-8: \xE9 becomes C3 A9, and the
  // name appears in lower case although the file writes it with a capital R.
  for (const Finding& f : r.findings) named |= f.text.find("[r\xC3\xA9glages]") != std::string::npos;
  EXPECT_TRUE(named) << HumanReport(r, "autorun.inf");
}

TEST(CheckDisc, RecordSaysWhereEachValueComesFrom) {
  MemoryDisc disc = BaseDisc(CrLf(With({"caption=", "Quit = Fermer ", "leftquit=12px"})));
  disc.files["AUTORUN.BMP"] = disc.files["Autorun.bmp"];  // letter case does not matter
  disc.files.erase("Autorun.bmp");
  CheckOptions options;
  // Appears in front of the default installer and picture paths in the rows below, while the
  // program name stays as written in the file.
  options.launcherDirectory = "E:\\Jeux\\";
  const DiscReport r = CheckDisc(disc, options);
  // Guards the indexing below; the rows are compared by position, so their order is part of what
  // is tested.
  ASSERT_EQ(r.rows.size(), 14u);
  const struct { const char* key; const char* value; bool fromFile; int line; } rows[] = {
      {"program", "Title.exe", true, 5},   {"regkey", "Software\\Test", true, 6},
      {"caption", "", false, 8},           {"quit", "Fermer", true, 9},
      {"launch", "Lancer", false, 0},      {"install", "Installer", false, 0},
      {"reinstall", "R\xE9installer", false, 0}, {"installexe", "E:\\Jeux\\Setup.exe", false, 0},
      {"bitmap", "E:\\Jeux\\Autorun.bmp", false, 0}, {"mutex", "TEST_MUTEX", true, 7},
      {"topquit", "0", false, 0},          {"leftquit", "12", true, 10},
      {"toplaunch", "0", false, 0},        {"leftlaunch", "0", false, 0},
  };
  for (std::size_t i = 0; i < 14; ++i) {
    EXPECT_EQ(r.rows[i].key, rows[i].key);
    EXPECT_TRUE(r.rows[i].read);
    EXPECT_EQ(r.rows[i].value, rows[i].value) << rows[i].key;
    EXPECT_EQ(r.rows[i].fromFile, rows[i].fromFile) << rows[i].key;
    EXPECT_EQ(r.rows[i].line, rows[i].line) << rows[i].key;
  }
  EXPECT_TRUE(r.findings.empty()) << HumanReport(r, "autorun.inf");
}

TEST(CheckDisc, RecordStopsWhereTheLauncherStops) {
  const DiscReport r = CheckDisc(BaseDisc(CrLf(Replacing(6, "regkey="))));
  EXPECT_FALSE(r.loaded);
  EXPECT_EQ(r.message, "'regkey' non trouv\xE9 dans autorun.inf.");
  EXPECT_TRUE(r.rows[0].read);
  // The row of the failing key itself counts as read; those after it do not, and no dialog is
  // predicted.
  EXPECT_TRUE(r.rows[1].read);
  EXPECT_FALSE(r.rows[2].read);
  EXPECT_FALSE(r.dialog);
  EXPECT_EQ(Codes(r), (Found{{"launcher-message", 6}}));
}

TEST(CheckDisc, PredictsTheDialog) {
  {
    const DiscReport r = CheckDisc(BaseDisc(CrLf(With({"caption=Les Jardins", "topquit=50"}))));
    ASSERT_TRUE(r.dialog);
    const DialogPrediction& d = *r.dialog;
    EXPECT_EQ(d.title, "Vernambrique Multimedia - Les Jardins");
    EXPECT_TRUE(d.pictureLoads);
    EXPECT_EQ(d.clientWidth, 640);
    EXPECT_EQ(d.clientHeight, 480);
    EXPECT_EQ(d.quit.at, (Point{15, 50}));
    // Works out to x = 537, which leaves the same 15 pixels at the right that the quit button has
    // at the left. Only topquit is set, yet this button is also at y = 50: a toplaunch of 0
    // follows the quit button.
    EXPECT_EQ(d.actions[0].button.at, (Point{640 - 88 - 15, 50}));
    EXPECT_EQ(d.actions[0].button.label, "Installer");
    EXPECT_EQ(d.actions[0].target, "D:\\Setup.exe");
    EXPECT_EQ(d.actions[1].button.label, "Lancer");
    EXPECT_EQ(d.actions[1].target, "<dir>\\Title.exe");
    EXPECT_EQ(d.actions[2].button.label, "R\xE9installer");
    // The program name without its extension and in lower case: Title.exe gives title.
    EXPECT_EQ(r.titleLookedFor, "title");
  }
  {
    // A missing picture does not prevent the dialog; it adds a message and leaves the window at
    // its template size.
    MemoryDisc disc = BaseDisc(CrLf(With({})));
    disc.files.erase("Autorun.bmp");
    const DiscReport r = CheckDisc(disc);
    ASSERT_TRUE(r.dialog);
    EXPECT_FALSE(r.dialog->pictureLoads);
    EXPECT_EQ(r.dialog->pictureMessage, "'D:\\Autorun.bmp' non trouv\xE9.");
    EXPECT_EQ(r.dialog->clientWidth, 373);  // the template's client area under Wine
    EXPECT_EQ(r.dialog->clientHeight, 241);
    EXPECT_EQ(r.dialog->quit.at, (Point{12, 206}));
    // 273 is 373 - 88 - 12, so the button mirrors the quit button's 12 pixels at the left, as it
    // does with 15 when there is a picture.
    EXPECT_EQ(r.dialog->actions[0].button.at, (Point{273, 206}));
  }
}

TEST(CheckDisc, JsonCarriesTheRecordAndFindings) {
  const DiscReport r = CheckDisc(BaseDisc(CrLf(With({" caption=A\"B"}))));
  const std::string json = JsonReport(r, "disc/autorun.inf");
  EXPECT_NE(json.find("{\"key\": \"program\", \"read\": true, \"value\": \"Title.exe\", "
                      "\"source\": \"file\", \"line\": 5}"), std::string::npos) << json;
  EXPECT_NE(json.find("\"reinstall\", \"read\": true, \"value\": \"R\xC3\xA9installer\""),
            std::string::npos) << json;
  EXPECT_NE(json.find("{\"severity\": \"warning\", \"line\": 8, \"code\": \"indented\""),
            std::string::npos) << json;
  EXPECT_NE(json.find("\"status\": 1"), std::string::npos);
}

// A caption against the title bar of the dialog's width: the title whole up to the last pixel
// the bar shows, cut one pixel beyond.
TEST(CheckDisc, TheTitleBarShowsWhatFits) {
  const std::string app = LauncherString(IDS_APP_TITLE) + " - ";
  // 640 is the width of the base disc's picture, and so of the dialog whose title bar is measured.
  const int room = CaptionRoom(640);
  // 'i' is 4 pixels wide in the title's font and 'r' 5: fill the room to the pixel.
  std::string exact;
  while (CaptionWidth(app + exact + "i") <= room) exact += "i";
  // After the loop above, at most 3 pixels are free, since a further 4-pixel i did not fit. Each i
  // turned into r adds one pixel, so at most three swaps fill the room exactly.
  for (std::size_t i = 0; CaptionWidth(app + exact) < room; ++i) exact[i] = 'r';
  // Checks the widths assumed above; if the font's measures changed, the test would stop here and
  // not go on with a caption that misses the edge.
  ASSERT_EQ(CaptionWidth(app + exact), room);
  std::string wider = exact;
  // Swaps the first i still left, which makes the title one pixel wider than the room and changes
  // nothing else.
  wider[wider.find('i')] = 'r';
  const struct {
    std::string caption;
    bool cut;
  } cases[] = {
      {"Les Jardins", false},
      {exact, false},
      {wider, true},  // one pixel more
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    const DiscReport r = CheckDisc(BaseDisc(CrLf(With({"caption=" + c.caption}))));
    ASSERT_TRUE(r.dialog);
    EXPECT_EQ(r.dialog->titleWidth, CaptionWidth(app + c.caption));
    EXPECT_EQ(r.dialog->titleRoom, room);
    EXPECT_EQ(Codes(r).count({"caption-cut", 8}), c.cut ? 1u : 0u) << HumanReport(r, "autorun.inf");
  }
}

// Each finding names the key it is about, as written on its line; UTF-8 bytes are said to be
// misread by whoever reads that line.
TEST(CheckDisc, EachFindingNamesItsKeyAndItsReader) {
  const struct {
    const char* name;
    std::vector<std::string> extra;  // lines 8 on
    const char* code;
    const char* key;
    const char* says;      // the finding holds this
    // Keeps a finding from naming the wrong reader: label under [autorun] is read by Windows, and
    // a repeated caption is not the line the launcher takes. An empty string in either field skips
    // that check.
    const char* saysNot;   // and not this
  } cases[] = {
      {"UTF-8 in the launcher's caption", {"caption=Ch\xC3\xA2teau"}, "utf8-text", "caption",
       "the launcher reads 'caption' in Windows-1252", "AutoPlay"},
      {"UTF-8 in AutoPlay's label", {"[autorun]", "label=Ch\xC3\xA2teau"}, "utf8-text", "label",
       "Windows (not the launcher) reads AutoPlay's 'label'", "the launcher reads"},
      {"UTF-8 in a line set again", {"caption=A", "caption=Ch\xC3\xA2teau"}, "utf8-text", "caption",
       "whatever reads this line", "the launcher reads"},
      {"misspelt key", {"progam=Other.exe"}, "misspelt", "progam", "did you mean 'program'", ""},
      {"label too wide", {"install=Installer le jeu maintenant"}, "label-too-wide", "install", "", ""},
      {"not a number", {"toplaunch=bas"}, "not-a-number", "toplaunch", "", ""},
      {"installer missing", {"installexe=Install\\Setup.exe"}, "missing-file", "installexe", "", ""},
      {"bitmap missing", {"bitmap=Fond.bmp"}, "missing-file", "bitmap", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DiscReport r = CheckDisc(BaseDisc(CrLf(With(c.extra))));
    const auto f = std::find_if(r.findings.begin(), r.findings.end(),
                                [&](const Finding& x) { return x.code == c.code; });
    ASSERT_NE(f, r.findings.end()) << HumanReport(r, "autorun.inf");
    EXPECT_EQ(f->key, c.key);
    if (*c.says) EXPECT_NE(f->text.find(c.says), std::string::npos) << f->text;
    if (*c.saysNot) EXPECT_EQ(f->text.find(c.saysNot), std::string::npos) << f->text;
    const std::string json = JsonReport(r, "autorun.inf");
    // The key must follow the code directly in the JSON, so this also checks that both belong to
    // the same finding.
    EXPECT_NE(json.find("\"code\": \"" + std::string(c.code) + "\", \"key\": \"" + c.key + "\""),
              std::string::npos) << json;
  }
}

// Every code raised stands in the table with the severity it is raised with.
TEST(CheckDisc, FindingCodesAreTheTables) {
  std::size_t count = 0;
  const FindingKind* kinds = FindingKinds(count);
  std::set<std::string_view> codes;
  // insert reports false for a code already in the set, so a code listed twice in the table fails
  // here by name.
  for (std::size_t i = 0; i < count; ++i) EXPECT_TRUE(codes.insert(kinds[i].code).second) << kinds[i].code;
  // A code that is not in the table gives a null pointer, which callers have to expect.
  EXPECT_EQ(FindingKindOf("bitmap-crashes"), nullptr);
  // No severity is passed in; MakeFinding takes it from the code. One error and one warning are
  // sampled.
  EXPECT_EQ(MakeFinding("missing-file", 3, "bitmap", "x").severity, Severity::Error);
  EXPECT_EQ(MakeFinding("program-not-on-disc", 3, "program", "x").severity, Severity::Warning);
}

// A value wider than the table's column keeps its distance from the next one.
TEST(CheckDisc, TheSettingsTableKeepsItsColumns) {
  const std::string caption(60, 'x');
  const DiscReport r = CheckDisc(BaseDisc(CrLf(With({"caption=" + caption}))));
  const std::string text = HumanReport(r, "autorun.inf");
  // The key column is 12 wide, the ten letters of installexe and two blanks. The 60-character
  // value overruns its own column, and two blanks must still separate it from the line number.
  EXPECT_NE(text.find("  caption     " + caption + "  line 8\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  program     Title.exe"), std::string::npos) << text;
}

// A 24-bit picture in few colours: what the drive reads before the dialog shows, the same
// picture in 256 colours as RLE8, and the warning past a second.
TEST(CheckDisc, ThePicturesCost) {
  // 640 x 480 in bands of eight colours: RLE8 keeps it whole.
  std::string bmp(54 + 640 * 480 * 3, '\0');
  // The same little-endian writer as in Bmp(), for this 24-bit picture.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + std::size_t(i)] = char(v >> (8 * i));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  put32(2, std::uint32_t(bmp.size())), put32(10, 54), put32(14, 40), put32(18, 640), put32(22, 480);
  bmp[26] = 1, bmp[28] = 24;
  // Each row has eight bands of 80 equal pixels; the band number 0 to 7 sets the colour, at most 7
  // * 30 + 20 = 230, so it fits in a byte. A row is 1920 bytes, already a multiple of 4, and needs
  // no padding. In RLE8 a row takes eight two-byte runs and an end mark, 18 bytes, far below the
  // limit checked later.
  for (std::size_t p = 0; p < 640 * 480; ++p)
    for (int k = 0; k < 3; ++k) bmp[54 + 3 * p + std::size_t(k)] = char(((p % 640) / 80) * 30 + k * 10);
  // The mastering lays Autorun.bmp right after Autorun.exe: no access; a picture of another
  // name lies elsewhere: one, of that speed's drives.
  const struct {
    int drive;
    const char* picture;
    int accesses;
    bool slow;
  } cases[] = {{1, "Autorun.bmp", 0, true}, {4, "Autorun.bmp", 0, true},
               {16, "Autorun.bmp", 0, false}, {4, "Images\\Fond.bmp", 1, true},
               {16, "Images\\Fond.bmp", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.drive) + "x, " + c.picture);
    MemoryDisc disc = BaseDisc(CrLf(With({std::string("bitmap=") + c.picture})));
    disc.files[c.picture] = bmp;
    // The base disc has no Autorun.exe; it is added with a known size because the launcher's own
    // bytes count in the time before the dialog shows.
    disc.files["Autorun.exe"] = std::string(40000, 'M');
    CheckOptions options;
    options.driveSpeed = c.drive;
    const DiscReport r = CheckDisc(disc, options);
    ASSERT_TRUE(r.picture);
    const PictureCost& p = *r.picture;
    EXPECT_EQ(p.format.bytes, 921654u);
    EXPECT_EQ(p.format.bitsPerPixel, 24);
    EXPECT_EQ(p.format.compression, "none");
    EXPECT_EQ(p.launcherBytes, 40000u);
    // Taken from the disc, as the length of autorun.inf changes with the picture's name; the
    // expected time covers picture, launcher and this file together.
    const std::uint64_t inf = disc.files["autorun.inf"].size();
    EXPECT_EQ(p.accesses, c.accesses);
    // The time of one access at this speed is reported even when the picture needs none.
    EXPECT_DOUBLE_EQ(p.accessSeconds, AccessSeconds(c.drive));
    EXPECT_DOUBLE_EQ(p.format.dialogSeconds,
                     DriveSeconds(921654 + 40000 + inf, c.accesses, c.drive));
    ASSERT_TRUE(p.smaller);
    // The smaller picture is costed with the same launcher, settings file and accesses, so the two
    // times differ only by the size of the picture.
    EXPECT_DOUBLE_EQ(p.smaller->format.dialogSeconds,
                     DriveSeconds(p.smaller->format.bytes + 40000 + inf, c.accesses, c.drive));
    EXPECT_EQ(p.smaller->format.compression, "RLE8");
    EXPECT_EQ(p.smaller->format.bitsPerPixel, 8);
    EXPECT_LT(p.smaller->format.bytes, 20000u);
    EXPECT_EQ(p.smaller->maxError, 0);  // eight colours: the palette holds them all
    EXPECT_TRUE(p.smaller->nearlySame);
    EXPECT_NE(p.smaller->command.find("-compress RLE BMP3:"), std::string::npos);
    const bool warned = Codes(r).count({"dialog-slow", 8}) > 0;  // the bitmap line
    EXPECT_EQ(warned, c.slow) << HumanReport(r, "autorun.inf");
    const std::string json = JsonReport(r, "autorun.inf", c.drive);
    EXPECT_NE(json.find("\"accesses\": " + std::to_string(c.accesses) + ", \"accessSeconds\": "),
              std::string::npos) << json;
    EXPECT_NE(json.find("\"picture\": {\"path\": " + JsonText(c.picture) + ", \"format\": \"BMP 24-bit none\", "
                        "\"width\": 640, \"height\": 480, \"bitsPerPixel\": 24, \"compression\": "
                        "\"none\", \"bytes\": 921654, \"dialogSeconds\": "),
              std::string::npos) << json;
  }
}

}  // namespace
}  // namespace kx::check
