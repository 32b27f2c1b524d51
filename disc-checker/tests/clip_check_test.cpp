// The disc's clips and names: clips made in the test with ffmpeg, each giving exactly its
// findings through FFmpeg's libraries; discs in memory whose names the mastering would not
// keep.
#include "clip_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "clip_probe.h"
#include "disc_check.h"
#include "disc_names.h"
#include "report.h"

namespace kx::check {
namespace {

// The clip script writes into this directory and the tests read the clips back from it, so both
// sides must take the path from here.
std::string Fixtures() { return std::string(KX_TEST_WORK_DIR) + "/clips"; }

// Opened in binary so that no line-end translation changes a clip's bytes. A file that cannot be
// opened gives an empty string and no error, so a caller that needs content must check for it.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Shared fixture for the tests that need real clips. The clips are made once for the whole suite
// and only read afterwards, so the tests can run in any order.
class Clips : public ::testing::Test {
 protected:
  // Google Test calls this once before the first test of the suite. Both paths are put in single
  // quotes for the shell, so a directory with spaces stays one argument.
  static void SetUpTestSuite() {
    const std::string command =
        std::string("'") + KX_CLIP_FIXTURES_SCRIPT + "' '" + Fixtures() + "'";
    // Only an exit status of 0 from the script counts as success; the result is kept for SetUp,
    // which runs before each test.
    made_ = std::system(command.c_str()) == 0;
  }
  // A fatal failure in SetUp keeps the test body from running, so missing clips show as this one
  // message and not as a string of odd probe results.
  void SetUp() override { ASSERT_TRUE(made_) << "ffmpeg could not make the clips"; }

  // Gives a report with the native facts filled in by ProbeClip. The path in the report is the one
  // the clip would have on a disc, under Titre with a backslash, while the bytes come from the
  // fixtures directory.
  static ClipReport Probe(const std::string& name) {
    ClipReport clip;
    clip.path = "Titre\\" + name;
    clip.native = ProbeClip(ReadAll(Fixtures() + "/" + name), clip.path);
    return clip;
  }
  // Reduces findings to their codes. As a set it drops order and repeats: two findings with the
  // same code look like one.
  static std::set<std::string> Codes(const std::vector<Finding>& findings) {
    std::set<std::string> codes;
    for (const Finding& f : findings) codes.insert(f.code);
    return codes;
  }
  static bool made_;
};
bool Clips::made_ = false;

// Each clip gives exactly its findings at the default drive speed (4x, 600 KB/s).
TEST_F(Clips, EachFixtureGivesExactlyItsFindings) {
  const struct {
    const char* file;
    std::set<std::string> codes;
  } cases[] = {
      {"low.mpg", {}},
      {"high.mpg", {"clip-data-rate"}},
      {"long-gop.mpg", {"clip-key-frames"}},
      {"mpeg2.mpg", {"clip-not-mpeg1"}},
      {"truncated.mpg", {"clip-damaged"}},
      {"sound-only.mpg", {"clip-no-video"}},
      {"text.mpg", {"clip-unreadable"}},
      {"sound.mpg", {}},
      {"mjpeg.avi", {"clip-not-mpeg"}},
      // Whole AVIs with PCM sound, whose headers count samples, not packets; cut, one is
      // damaged again.
      {"pcm16.avi", {"clip-not-mpeg"}},
      {"pcmu8.avi", {"clip-not-mpeg"}},
      {"pcm16-cut.avi", {"clip-not-mpeg", "clip-damaged"}},
      {"mpeg2-15fps.mpg", {"clip-not-mpeg1"}},
  };
  for (const auto& c : cases) {
    const ClipReport clip = Probe(c.file);
    const std::vector<Finding> findings = ClipFindings(clip, 4);
    EXPECT_EQ(Codes(findings), c.codes) << c.file;
    for (const Finding& f : findings) {
      EXPECT_EQ(f.file, clip.path) << c.file;
      EXPECT_NE(f.text.find(clip.path), std::string::npos) << f.text;
      // Every finding says what to do.
      EXPECT_TRUE(f.text.find("; ") != std::string::npos) << f.text;
    }
  }
}

TEST_F(Clips, WhatTheLibrariesRead) {
  const ClipReport low = Probe("low.mpg");
  // A reference is enough here because low lives to the end of the test. The later clips are
  // copied out, since the report Probe returns to them is a temporary that ends with its
  // statement.
  const ClipFacts& f = *low.native;
  // A problem text means the probe did not get through the clip, so the test stops before it
  // compares facts that may not be filled in.
  ASSERT_TRUE(f.problem.empty()) << f.problem;
  EXPECT_EQ(f.container, "mpeg");
  const StreamFacts* v = f.First(StreamFacts::Video);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->codec, "mpeg1video");
  EXPECT_EQ(v->width, 320);
  EXPECT_EQ(v->height, 240);
  EXPECT_DOUBLE_EQ(v->frameRate, 25.0);
  EXPECT_EQ(v->frames, 50);
  // The interval is counted in frames and the next value in seconds: 12 frames at 25 a second are
  // 12 / 25 = 0.48 s.
  EXPECT_EQ(v->largestKeyInterval, 12);
  EXPECT_NEAR(v->largestKeySeconds, 0.48, 0.001);
  EXPECT_TRUE(v->decodes);
  EXPECT_NEAR(f.duration, 2.0, 0.05);
  EXPECT_EQ(f.First(StreamFacts::Audio), nullptr);
  // 1 Mbit/s is 122 KB/s at most; the container adds its packs.
  EXPECT_GT(f.meanRate, 30 * 1024.0);
  // 1,000,000 bits are 125,000 bytes, or about 122 KB of 1024 bytes. The bound of 150 KB leaves
  // some 28 KB a second for what the container adds.
  EXPECT_LT(f.peakRate, 150 * 1024.0);
  // The peak may come out up to a tenth below the mean for this clip; for high.mpg below it must
  // reach the mean in full.
  EXPECT_GE(f.peakRate, f.meanRate * 0.9);

  const ClipFacts sound = *Probe("sound.mpg").native;
  const StreamFacts* a = sound.First(StreamFacts::Audio);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->codec, "mp2");
  EXPECT_EQ(a->sampleRate, 44100);
  EXPECT_EQ(a->channels, 1);
  // A stream's bit rate is in bits per second, unlike the clip's meanRate and peakRate, which are
  // in bytes per second.
  EXPECT_EQ(a->bitRate, 128000);

  const ClipFacts gop = *Probe("long-gop.mpg").native;
  // 50 frames between key frames at 25 frames a second make the 2.0 s expected next, against 12
  // frames and 0.48 s in low.mpg.
  EXPECT_EQ(gop.First(StreamFacts::Video)->largestKeyInterval, 50);
  EXPECT_NEAR(gop.First(StreamFacts::Video)->largestKeySeconds, 2.0, 0.001);

  const ClipFacts high = *Probe("high.mpg").native;
  // The peak has to lie between the 4x and 8x rates: the drive speed test relies on this clip
  // being too fast for the one and not for the other.
  EXPECT_GT(high.peakRate, 4 * kBytesPerDriveSpeed);
  EXPECT_LT(high.peakRate, 8 * kBytesPerDriveSpeed);
  EXPECT_GE(high.peakRate, high.meanRate);

  const ClipFacts avi = *Probe("mjpeg.avi").native;
  EXPECT_EQ(avi.container, "avi");
  // In Motion JPEG each frame is coded on its own, so each is a key frame and the largest interval
  // is 1.
  EXPECT_EQ(avi.First(StreamFacts::Video)->largestKeyInterval, 1);
}

// The drive the author names moves the data-rate warning, and only that one.
TEST_F(Clips, TheDriveSpeedDecidesTheDataRateWarning) {
  // One probe serves both speeds, so any difference between the two results comes from the speed
  // alone.
  const ClipReport high = Probe("high.mpg");
  EXPECT_EQ(Codes(ClipFindings(high, 4)), std::set<std::string>{"clip-data-rate"});
  EXPECT_EQ(Codes(ClipFindings(high, 8)), std::set<std::string>{});
  const ClipReport low = Probe("low.mpg");
  // Even the slowest drive, 1x or 150 KB/s, keeps up with this clip, whose peak is held under that
  // rate in WhatTheLibrariesRead.
  EXPECT_EQ(Codes(ClipFindings(low, 1)), std::set<std::string>{});
}

// The same file, cut anywhere or with bytes spoilt, gives a report and never stops the check.
TEST_F(Clips, CutAndSpoiltFilesGiveFindingsNeverAnAbort) {
  const std::string whole = ReadAll(Fixtures() + "/sound.mpg");
  // Without this an empty read would skip the loop below, and 0 of 0 cuts would pass the final
  // comparison.
  ASSERT_FALSE(whole.empty());
  int flagged = 0, cuts = 0;
  // The sizes start at 0, so an empty file is tried too, and stay below the full length. The + 1
  // keeps the step above zero for a very short file and holds the count to 23 cuts at most:
  // 100,000 bytes give a step of 4,348 and 23 cuts.
  for (std::size_t size = 0; size < whole.size(); size += whole.size() / 23 + 1, ++cuts) {
    ClipReport clip;
    clip.path = "cut.mpg";
    clip.native = ProbeClip(std::string_view(whole).substr(0, size), clip.path);
    const std::set<std::string> codes = Codes(ClipFindings(clip, 4));
    // The sum is taken before the comparison, so a cut with both codes still adds 1. The test asks
    // for eight in ten: with 23 cuts, at least 19 must be flagged.
    flagged += codes.count("clip-damaged") + codes.count("clip-unreadable") > 0;
  }
  // A cut inside a packet shows; one that falls between packets leaves a shorter clip.
  EXPECT_GE(flagged * 10, cuts * 8) << flagged << " of " << cuts;
  std::string spoilt = whole;
  // XOR with a value other than zero changes each byte it touches. The first 100 bytes stay whole,
  // and after them one byte in 997 is altered.
  for (std::size_t i = 100; i < spoilt.size(); i += 997) spoilt[i] = char(spoilt[i] ^ 0x5A);
  ClipReport clip;
  clip.path = "spoilt.mpg";
  clip.native = ProbeClip(spoilt, clip.path);
  EXPECT_FALSE(ClipFindings(clip, 4).empty());
}

// The commands that the advice gives, run as written in the clip's folder: the clip they make
// no longer gets the finding that gave them (nor any other).
TEST_F(Clips, TheAdviceCommandsWorkAsWritten) {
  const struct {
    const char* file;
    const char* code;
    int driveSpeed;
  } cases[] = {
      {"mpeg2-15fps.mpg", "clip-not-mpeg1", 4},  // 15 frame/s: MPEG-1 needs another rate
      {"mpeg2.mpg", "clip-not-mpeg1", 4},
      {"high.mpg", "clip-data-rate", 4},         // about 1 MB/s for a 600 KB/s drive
      {"high.mpg", "clip-data-rate", 2},
      {"pcm16.avi", "clip-not-mpeg", 4},         // with its sound
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.driveSpeed) + "x");
    const ClipReport clip = Probe(c.file);
    std::string command;
    for (const Finding& f : ClipFindings(clip, c.driveSpeed))
      if (f.code == c.code) command = f.text.substr(f.text.find("ffmpeg -i"));
    ASSERT_FALSE(command.empty());
    // The text goes on after the command's last quote.
    command.resize(command.rfind('\'') + 1);
    const std::string made = command.substr(command.rfind(" '") + 2);
    const std::string name = made.substr(0, made.size() - 1);
    std::remove((Fixtures() + "/" + name).c_str());
    const std::string run = "cd '" + Fixtures() + "' && ffmpeg -nostdin -loglevel error -y" +
                            command.substr(std::string("ffmpeg").size());
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    ClipReport remade;
    remade.path = "Titre\\" + name;
    remade.native = ProbeClip(ReadAll(Fixtures() + "/" + name), remade.path);
    EXPECT_EQ(Codes(ClipFindings(remade, c.driveSpeed)), std::set<std::string>{}) << command;
    const StreamFacts* v = remade.native->First(StreamFacts::Video);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->codec, "mpeg1video");
    EXPECT_EQ(remade.native->First(StreamFacts::Audio) != nullptr,
              clip.native->First(StreamFacts::Audio) != nullptr);
  }
}

// A clip whose name Windows refuses: the engine opens nothing by that name, and the name's
// own error says why; the clip is not blamed for it.
TEST_F(Clips, ANameWindowsRefusesIsNotTheClipsFault) {
  const ClipView refused{false, 0x8007007B, 0, 0, 0, 0};
  const struct {
    const char* path;
    bool blamed;
  } cases[] = {
      {"Titre\\Sortie?.mpg", false},
      {"Titre\\Sortie*.mpg", false},
      {"Ti|tre\\Sortie.mpg", false},
      {"Titre\\Sortie.mpg", true},  // a name Windows takes: the clip itself did not open
  };
  for (const auto& c : cases) {
    ClipReport clip = Probe("low.mpg");
    clip.path = c.path;
    clip.windows = refused;
    EXPECT_EQ(Codes(ClipFindings(clip, 4)).count("clip-not-rendered"), c.blamed ? 1u : 0u) << c.path;
  }
}

// The number must lie from 1 to 64, and one x of either case may follow it. Anything else, an
// empty text or a sign included, gives no value rather than a nearby speed.
TEST(DriveSpeed, Parses) {
  const struct {
    const char* text;
    std::optional<int> speed;
  } cases[] = {{"4x", 4},
               {"2X", 2},
               {"1", 1},
               {"64x", 64},
               {"0x", std::nullopt},
               {"65x", std::nullopt},
               {"x", std::nullopt},
               {"", std::nullopt},
               {"4xx", std::nullopt},
               {"-2x", std::nullopt},
               {"100x", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseDriveSpeed(c.text), c.speed) << c.text;
}

// The Windows view travels from check-disc.exe to the native report as one line a clip.
TEST(ClipViewLine, ReadsBackWhatItWrites) {
  ClipView v;
  v.opened = true;
  v.result = 0x00040242;
  // Width and height differ, so a reader that swapped the two fields would be caught.
  v.width = 352;
  v.height = 288;
  v.duration = 1.88;
  v.ticks = 112;
  std::string path;
  ClipView back;
  // The path holds a space and a backslash and must come back unchanged: fields are parted by
  // tabs, not by blanks.
  ASSERT_TRUE(ParseClipViewLine(ClipViewLine("Titre\\a b.mpg", v), path, back));
  EXPECT_EQ(path, "Titre\\a b.mpg");
  EXPECT_EQ(back.opened, v.opened);
  EXPECT_EQ(back.result, v.result);
  EXPECT_EQ(back.width, v.width);
  EXPECT_EQ(back.height, v.height);
  EXPECT_DOUBLE_EQ(back.duration, v.duration);
  EXPECT_EQ(back.ticks, v.ticks);
  // The rejected lines are an empty one, one with two fields of the seven, one with an empty path,
  // and one with eight fields.
  for (const char* bad : {"", "a\t1", "\t1\t0x0\t1\t1\t1\t1", "a\t1\t0\t1\t1\t1\t1\t9"})
    EXPECT_FALSE(ParseClipViewLine(bad, path, back)) << bad;
}

// A disc held in a map from path to content, with backslashes between folders. Read matches the
// path exactly, letter case included, and gives no value for a path that is absent.
class MemoryDisc : public DiscFolder {
 public:
  // The map keeps paths in byte order, and Files hands them out in that order. In the twins cases
  // below the finding falls on the name that comes first: CLIP.MPG sorts before Clip.mpg because
  // 'L' is less than 'l'.
  std::map<std::string, std::string> files;
  std::vector<std::string> Files() const override {
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.first);
    return names;
  }
  std::optional<std::string> Read(const std::string& path) const override {
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
};

// Runs CheckNames alone on an empty report and pairs each code with the name it is about. A
// finding without a file falls back to its line number, so it cannot pass for one on a name.
std::set<std::pair<std::string, std::string>> NameFindings(const MemoryDisc& disc) {
  DiscReport report;
  CheckNames(disc, report);
  std::set<std::pair<std::string, std::string>> out;
  for (const Finding& f : report.findings) {
    EXPECT_EQ(f.severity, Severity::Error) << f.text;
    out.insert({f.code, f.file.empty() ? "line " + std::to_string(f.line) : f.file});
  }
  return out;
}

// Each trap beside a clean disc gives exactly its error, on the name that holds it.
TEST(DiscNames, EachTrapGivesExactlyItsError) {
  // 60 letters and the 4 characters of .mpg make 64, which passes; 66 and 4 make 70, which is
  // flagged.
  const std::string name64 = std::string(60, 'n') + ".mpg", name70 = std::string(66, 'n') + ".mpg";
  // Eight folders above the clip pass. With nine, the finding names the ninth folder and not the
  // clip inside it.
  const std::string deep8 = "1\\2\\3\\4\\5\\6\\7\\8\\clip.mpg",
                    deep9 = "1\\2\\3\\4\\5\\6\\7\\8\\9\\clip.mpg";
  const struct {
    const char* trap;
    std::vector<std::string> files;
    std::set<std::pair<std::string, std::string>> findings;
  } cases[] = {
      {"clean: 64 characters, 8 folders, accents",
       {name64, deep8, "Titre\\\xC3\xA9t\xC3\xA9.mpg"},
       {}},
      {"70-character name", {name70}, {{"name-too-long", name70}}},
      {"'?' in a name", {"Titre\\quoi?.mpg"}, {{"name-character", "Titre\\quoi?.mpg"}}},
      {"'|' in a name", {"a|b.txt"}, {{"name-character", "a|b.txt"}}},
      {"equal but for case",
       {"Titre\\Clip.mpg", "Titre\\CLIP.MPG"},
       {{"name-twins", "Titre\\CLIP.MPG"}}},
      {"equal but for accented case",
       {"\xC3\x89t\xC3\xA9.txt", "\xC3\xA9t\xC3\xA9.txt"},
       {{"name-twins", "\xC3\x89t\xC3\xA9.txt"}}},
      {"equal once mastered",
       {"a?.txt", "a_.txt"},
       {{"name-twins", "a?.txt"}, {"name-character", "a?.txt"}}},
      {"folder names too",
       {"Vid\xC3\xA9os\\A\\x.mpg", "vid\xC3\xA9os\\B\\y.mpg"},
       {{"name-twins", "Vid\xC3\xA9os"}}},
      {"nine folders deep", {deep9}, {{"too-deep", "1\\2\\3\\4\\5\\6\\7\\8\\9"}}},
  };
  for (const auto& c : cases) {
    MemoryDisc disc;
    // The content is a filler, since only the names are judged here.
    for (const std::string& f : c.files) disc.files[f] = "x";
    EXPECT_EQ(NameFindings(disc), c.findings) << c.trap;
  }
}

// What xorriso 1.5.4 wrote in the Joliet tree with `make disc`'s options, read from the image.
TEST(DiscNames, MasteredNamesAsXorrisoWritesThem) {
  // With its extension this name has 110 characters. Mastering cuts the stem and keeps the
  // extension: 100 letters and .txt, 104 in all, while a name without an extension is cut to 103.
  const std::string b106 = std::string(106, 'b');
  const struct {
    std::string name, mastered;
  } cases[] = {
      {"what?.txt", "what_.txt"},
      {"a:b.txt", "a_b.txt"},
      {"star*.txt", "star_.txt"},
      {"sp ace;1.txt", "sp ace_1.txt"},
      {"tab\tx.txt", "tab_x.txt"},
      {"q\"u<o>t|e.txt", "q\"u<o>t|e.txt"},
      {"\xC3\xA9.txt", "\xC3\xA9.txt"},
      {std::string(66, 'a') + ".txt", std::string(66, 'a') + ".txt"},
      {std::string(99, 'c') + ".txt", std::string(99, 'c') + ".txt"},
      {std::string(100, 'c') + ".txt", std::string(100, 'c') + ".txt"},
      {b106 + ".txt", std::string(100, 'b') + ".txt"},
      {std::string(120, 'd'), std::string(103, 'd')},
  };
  for (const auto& c : cases) EXPECT_EQ(MasteredName(c.name), c.mastered) << c.name;
}

// autorun.inf's paths are looked for among the names as mastered, on their lines.
TEST(DiscNames, AutorunPathsAgainstTheMasteredNames) {
  MemoryDisc disc;
  disc.files["autorun.inf"] =
      "[autorun]\r\nopen=Autorun.exe\r\nicon=\"Icones\\titre?.ico\",0\r\n"
      "shellexecute=Absent.exe\r\n\r\n[vernambrique]\r\nprogram=Title.exe\r\n"
      "regkey=Software\\Test\r\nbitmap=Fond:1.bmp\r\n";
  disc.files["Autorun.exe"] = "MZ";
  // Mastering turns this name into titre_.ico, so the path in the icon line no longer finds it.
  // The colon in Fond:1.bmp becomes an underscore in the same way.
  disc.files["Icones\\titre?.ico"] = "x";
  disc.files["Fond:1.bmp"] = "BM";
  disc.files["Setup.exe"] = "MZ";
  const DiscReport report = CheckDisc(disc);
  // The full check reports other things about this disc too, so only the code under test is kept.
  // Absent.exe must not appear: no file of that name is there to be renamed.
  std::set<std::pair<std::string, int>> mastered;
  for (const Finding& f : report.findings)
    if (f.code == "mastered-name") mastered.insert({f.code, f.line});
  EXPECT_EQ(mastered,
            (std::set<std::pair<std::string, int>>{{"mastered-name", 3}, {"mastered-name", 9}}));
  EXPECT_EQ(report.ExitStatus(), 2);
  // The report names each file beside autorun.inf.
  const std::string text = HumanReport(report, "disc/autorun.inf");
  // The readable report joins the file to the folder of autorun.inf with forward slashes; the JSON
  // keeps the disc's own backslashes, each doubled by JSON escaping.
  EXPECT_NE(text.find("disc/Icones/titre?.ico: error: "), std::string::npos) << text;
  EXPECT_NE(text.find("disc/autorun.inf:3: error: 'icon' names"), std::string::npos) << text;
  EXPECT_NE(JsonReport(report, "disc/autorun.inf").find("\"file\": \"Icones\\\\titre?.ico\""),
            std::string::npos);
}

// A clip among the disc's files: found by its content whatever its name, held by its name
// when the content is no clip, and reported in both outputs.
TEST_F(Clips, TheDiscCheckFindsItsClips) {
  MemoryDisc disc;
  disc.files["autorun.inf"] = "[vernambrique]\r\nprogram=T.exe\r\nregkey=Software\\T\r\n";
  disc.files["Titre\\intro.bin"] = ReadAll(Fixtures() + "/long-gop.mpg");
  disc.files["Titre\\text.mpg"] = ReadAll(Fixtures() + "/text.mpg");
  disc.files["Titre\\notes.txt"] = "plain text";
  disc.files["Autorun.bmp"] = "BM";
  disc.files["XTRAS\\kxvideo.X32"] = std::string(67086, 'X');  // read before any first picture
  CheckOptions options;
  options.looksLikeClip = &LooksLikeClip;
  options.probeClip = &ProbeClip;
  options.driveSpeed = 2;
  options.windowsViews["Titre\\intro.bin"] = ClipView{true, 0, 320, 240, 3.88, 232};
  const DiscReport report = CheckDisc(disc, options);
  ASSERT_EQ(report.clips.size(), 2u);
  EXPECT_EQ(report.clips[0].path, "Titre\\intro.bin");
  ASSERT_TRUE(report.clips[0].windows);
  EXPECT_EQ(report.clips[0].windows->ticks, 232);
  EXPECT_EQ(report.clips[1].path, "Titre\\text.mpg");
  std::set<std::pair<std::string, std::string>> clipFindings;
  for (const Finding& f : report.findings)
    if (!f.file.empty()) clipFindings.insert({f.code, f.file});
  EXPECT_EQ(clipFindings,
            (std::set<std::pair<std::string, std::string>>{
                {"clip-key-frames", "Titre\\intro.bin"}, {"clip-unreadable", "Titre\\text.mpg"}}));
  const std::string text = HumanReport(report, "d/autorun.inf", 2);
  EXPECT_NE(text.find("    native    video     320 x 240   240 ticks (4.00 s)"), std::string::npos)
      << text;
  EXPECT_NE(text.find("    Windows   video     320 x 240   232 ticks (3.88 s)"), std::string::npos)
      << text;
  // The first picture's bound, of the clip's bytes and the Xtra's, for the 2x drive.
  const std::uint64_t introBytes = disc.files["Titre\\intro.bin"].size();
  ASSERT_TRUE(report.clips[0].firstPictureSeconds);
  EXPECT_DOUBLE_EQ(*report.clips[0].firstPictureSeconds, FirstPictureSeconds(67086, introBytes, 2));
  char line[96];
  std::snprintf(line, sizeof line, "    first picture from a 2x drive: at least %.1f s",
                FirstPictureSeconds(67086, introBytes, 2));
  EXPECT_NE(text.find(line), std::string::npos) << text;
  const std::string json = JsonReport(report, "d/autorun.inf", 2);
  std::snprintf(line, sizeof line, "\"firstPictureSeconds\": %.3f, \"native\"",
                FirstPictureSeconds(67086, introBytes, 2));
  EXPECT_NE(json.find(line), std::string::npos) << json;
  EXPECT_NE(json.find("\"largestKeyInterval\": 50"), std::string::npos) << json;
  EXPECT_NE(json.find("\"windows\": {\"opened\": true"), std::string::npos) << json;
}

// Without a Windows view the report says what is missing, not the command just run.
TEST_F(Clips, AMissingWindowsViewSaysWhy) {
  MemoryDisc disc;
  disc.files["autorun.inf"] = "[vernambrique]\r\nprogram=T.exe\r\nregkey=Software\\T\r\n";
  disc.files["Titre\\low.mpg"] = ReadAll(Fixtures() + "/low.mpg");
  CheckOptions options;
  options.looksLikeClip = &LooksLikeClip;
  options.probeClip = &ProbeClip;
  const std::string alone = ClipsText(CheckDisc(disc, options), 4);
  EXPECT_EQ(alone.find("make check-disc)"), std::string::npos) << alone;
  EXPECT_NE(alone.find("check-disc alone reads clips with FFmpeg's libraries"), std::string::npos)
      << alone;
  options.windowsViewMissing = "no Windows build (build/win32/disc-checker/check-disc.exe): run make win32";
  const std::string said = ClipsText(CheckDisc(disc, options), 4);
  EXPECT_NE(said.find("Windows   not measured: no Windows build (build/win32/disc-checker/"
                      "check-disc.exe): run make win32"), std::string::npos) << said;
}

}  // namespace
}  // namespace kx::check
