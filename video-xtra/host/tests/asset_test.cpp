// The video asset through its interface, as the host uses it.
#include "kxvideo.h"
#include "video_properties.h"
#include "video_fixture.h"

namespace fakevideo {
namespace {

using AssetTest = VideoTest;

// Each test calls an asset through its table of functions against a fake host and a FakePlayer,
// then checks the result code, the text a property reads back as, and the player's log. The log
// holds operations such as Open and Pause, while a plain setting goes into player->settings and
// leaves no line there. The AssetTest cases start from the fixture's asset. The AssetCreate cases
// make their own host and reset the one static FakeSystem first, because players and refusals in
// it outlast a single test.
struct Reading {
  const char* name;
  const char* closed;  // before any file
  const char* open;    // after a 10 s, 320 x 240 file at 25 frames a second, rate 1.0
};

TEST_F(AssetTest, PropertiesReadTheirDefaultsThenThePlayersMedium) {
  // Duration 600 is the fake's 10.0 seconds counted 60 to the second, and FrameRate 25 is one over
  // its frame time of 0.04 s. PausedAtStart differs between the columns only because the test
  // writes 0 to it before the file opens.
  const Reading kReadings[] = {
      {"FileName", "text \"\"", "text \"clip.mpg\""},
      {"Video", "0", "-1"},
      {"FrameRate", "0", "25"},
      {"Duration", "0", "600"},
      {"NativeWidth", "0", "320"},
      {"NativeHeight", "0", "240"},
      {"PausedAtStart", "-1", "0"},
      {"Loop", "0", "0"},
      {"WantEvent", "0", "0"},
      {"Controller", "0", "0"},
      {"DirectToStage", "-1", "-1"},
      {"State", kUnknownProperty.c_str(), kUnknownProperty.c_str()},  // the sprite's only
  };
  for (const Reading& r : kReadings) EXPECT_EQ(Read(asset, r.name), r.closed) << r.name;

  // This has to come before FileName, because the fake's Open looks at the setting at that moment.
  // With 0 it goes on to Playing at rate 1.0; with the default it would stay Stopped at rate 0.0,
  // and the open column would not apply.
  ASSERT_EQ(Write(asset, "PausedAtStart", Int(0)), 0);
  ASSERT_EQ(Write(asset, "FileName", Text("clip.mpg")), 0);
  ASSERT_EQ(player->state(), kx::Player::Playing);
  for (const Reading& r : kReadings) EXPECT_EQ(Read(asset, r.name), r.open) << r.name;
}

// The near misses differ by a single character: a space at either end, one letter short, one
// letter more. "FileNames" would pass a match on the prefix alone, and the byte C9 after "Loop"
// must count as a character of the name.
TEST_F(AssetTest, NamesMatchWholeIgnoringAsciiCaseOnly) {
  const struct {
    const char* name;
    bool known;
  } kNames[] = {
      {"FileName", true},   {"filename", true},   {"FILENAME", true},  {"fIlEnAmE", true},
      {"FileName ", false}, {" FileName", false}, {"FileNam", false},  {"FileNames", false},
      {"", false},          {"Loop\xC9", false},
  };
  for (const auto& n : kNames)
    EXPECT_EQ(Read(asset, n.name) != kUnknownProperty, n.known) << '"' << n.name << '"';
  // Every name is read into a 32-byte buffer with a limit of 31.
  for (int32_t limit : world.host.Values().SymbolTextLimits()) EXPECT_EQ(limit, kx::kNameLimit);
}

// For Loop and PausedAtStart any non-zero integer means on and reads back as -1, so 5 and -7 give
// the same answer. WantEvent also takes 5 as on, but reads 1.
TEST_F(AssetTest, FlagsReadMinusOneAndWantEventIsStoredAsOneOrZero) {
  EXPECT_EQ(Write(asset, "Loop", Int(5)), 0);
  EXPECT_EQ(Read(asset, "Loop"), "-1");
  EXPECT_EQ(Write(asset, "PausedAtStart", Int(-7)), 0);
  EXPECT_EQ(Read(asset, "PausedAtStart"), "-1");
  EXPECT_EQ(Write(asset, "WantEvent", Int(5)), 0);
  EXPECT_EQ(Read(asset, "WantEvent"), "1");
  // Looking into the settings shows that the 5 was reduced to 1 when it was stored, not merely
  // when it was read.
  EXPECT_EQ(player->settings.wantEvent, 1);
  EXPECT_EQ(Write(asset, "Loop", Int(0)), 0);
  EXPECT_EQ(Read(asset, "Loop"), "0");
}

// One code covers both kinds of refusal, so a caller cannot tell a name that can be read but not
// written, such as Duration, from one that does not exist.
TEST_F(AssetTest, ReadOnlyAndUnknownNamesAreRefusedWithNothingChanged) {
  player->duration = 3.0;
  for (const char* name : {"Duration", "Video", "NativeWidth", "NativeHeight", "FrameRate",
                           "MovieTime", "Volume", "NoSuchThing"}) {
    EXPECT_EQ(Write(asset, name, Int(1)), kx::kErrUnknownProperty) << name;
  }
  // A change of volume or position would have left a SetVolume or SetPosition line here.
  EXPECT_TRUE(player->log.empty());
}

// The three flags take the host's integer type alone. The text "5" is not parsed, and the float
// 1.0 is not rounded although it is a whole number.
TEST_F(AssetTest, ValuesThatAreNotIntegers) {
  for (const char* name : {"WantEvent", "PausedAtStart", "Loop"})
    EXPECT_EQ(Write(asset, name, Text("5")), kx::kErrNotInteger) << name;
  EXPECT_EQ(Write(asset, "Loop", Float(1.0)), kx::kErrNotInteger);
  EXPECT_TRUE(player->log.empty());
  // "Controller" and "DirectToStage" give the host's own result, and keep reading the same.
  EXPECT_EQ(Write(asset, "Controller", Text("x")), kxhost::kHostValueType);
  // An integer is accepted with result 0 and then dropped, so a script that sets these two gets no
  // error and no effect.
  EXPECT_EQ(Write(asset, "DirectToStage", Int(0)), 0);
  EXPECT_EQ(Write(asset, "Controller", Int(1)), 0);
  EXPECT_EQ(Read(asset, "Controller"), "0");
  EXPECT_EQ(Read(asset, "DirectToStage"), "-1");
}

// The host's own code reaches the caller unchanged; it is not turned into the unknown-name error.
TEST_F(AssetTest, ANameTheHostCannotTurnIntoTextGivesItsResult) {
  HostSymbol name = world.Symbol("Loop");
  world.host.Values().RefuseSymbolText(name);
  // The sevens mark the output, so a GetProperty that wrote a value before it had the name would
  // be caught.
  HostValue out = {{7, 7}};
  EXPECT_EQ(AssetTable(asset).GetProperty(asset, name, &out), kRefused);
  EXPECT_EQ(out.word[0], 7u);
  HostValue five = Int(5);
  EXPECT_EQ(AssetTable(asset).SetProperty(asset, name, &five), kRefused);
  EXPECT_EQ(player->settings.loop, 0);
}

TEST_F(AssetTest, FileNameAttachesTheStageOnceAndOpens) {
  ASSERT_EQ(Write(asset, "FileName", Text("a.mpg")), 0);
  // 0x5AFE is the window the fake stage describes, in decimal because the log prints it as a
  // number. The attach stands before the open, so the player has its host window when the file is
  // opened.
  EXPECT_EQ(player->log, (Log{"AttachHost " + std::to_string(0x5AFE), "Open a.mpg"}));
  EXPECT_EQ(world.host.Values().ValueTextLimits(), (std::vector<int32_t>{kx::kPathLimit}));
  EXPECT_EQ(world.host.Stage().Describes(), 1);
  EXPECT_EQ(world.host.Stage().References(), 0) << "the stage window is given back";
  // A second file reuses the stage; a playing video is paused first.
  ASSERT_EQ(player->state(), kx::Player::Stopped);
  // With PausedAtStart at its default the first file opened Stopped. Play makes the video run,
  // which is what brings about the Pause expected before the next Open, and clearing the log
  // removes the Play line itself.
  player->Play();
  player->log.clear();
  ASSERT_EQ(Write(asset, "FileName", Text("b.mpg")), 0);
  EXPECT_EQ(player->log, (Log{"Pause", "Open b.mpg"}));
  EXPECT_EQ(world.host.Stage().Describes(), 1);
  EXPECT_EQ(Read(asset, "FileName"), "text \"b.mpg\"");
}

// The movie taken at creation may no longer be the current one when a file is set, so it is asked
// for again. Two requests with one reference left show that the exchange does not leak.
TEST_F(AssetTest, FileNameAsksForTheCurrentMovieAgainAndKeepsIt) {
  EXPECT_EQ(world.host.Player().MovieRequests(), 1);  // by the create routine
  ASSERT_EQ(Write(asset, "FileName", Text("a.mpg")), 0);
  EXPECT_EQ(world.host.Player().MovieRequests(), 2);
  EXPECT_EQ(world.host.Movie().References(), 1) << "the earlier movie was given back, the new one kept";
}

TEST_F(AssetTest, FileNameFailures) {
  // No stage window: nothing is attached or opened, and the next file asks again.
  world.host.Movie().RefuseStage(kRefused);
  EXPECT_EQ(Write(asset, "FileName", Text("a.mpg")), kx::kErrFileName);
  EXPECT_EQ(Write(asset, "FileName", Text("a.mpg")), kx::kErrFileName);
  EXPECT_EQ(world.host.Movie().StageRequests(), 2);
  EXPECT_EQ(player->log, Log{});
  // Not a text: the stage is attached all the same, but nothing opens.
  world.host.Movie().RefuseStage(0);
  EXPECT_EQ(Write(asset, "FileName", Int(3)), kx::kErrFileName);
  EXPECT_EQ(player->log, (Log{"AttachHost " + std::to_string(0x5AFE)}));
  // The failed write before this one left the stage attached, so this write needs only the open.
  // The log was not cleared, hence the look at its last line.
  EXPECT_EQ(Write(asset, "FileName", Text("a.mpg")), 0);
  EXPECT_EQ(player->log.back(), "Open a.mpg");
  // No current movie: no stage either.
  kx::InterfaceObject* other = world.NewAsset();
  FakePlayer& second = System().LastPlayer();
  // The refusal is set after the asset was made, so its create routine did get a movie. FileName
  // fails all the same: it does not fall back on that earlier movie to find a stage.
  world.host.Player().RefuseMovie(kRefused);
  EXPECT_EQ(Write(other, "FileName", Text("a.mpg")), kx::kErrFileName);
  EXPECT_EQ(second.log, Log{});
  VideoHost::Release(other);
}

// The stage went away under an open clip and the host refuses a new one: the clip stays
// open, and its name with it.
TEST_F(AssetTest, ARefusedFileNameLeavesTheOpenClipsName) {
  ASSERT_EQ(Write(asset, "FileName", Text("a.mpg")), 0);
  // Without a window the fake answers false to hasHostWindow, which sends the next FileName back
  // to the host for a stage.
  player->hostWindow = nullptr;
  world.host.Movie().RefuseStage(kRefused);
  player->log.clear();
  EXPECT_EQ(Write(asset, "FileName", Text("b.mpg")), kx::kErrFileName);
  // Neither Pause nor Open appears, so the stage must be in hand before the running clip is
  // touched.
  EXPECT_EQ(player->log, Log{});
  EXPECT_EQ(player->state(), kx::Player::Stopped);
  // The path may be stored only once the stage is there. Stored earlier, it would name b.mpg while
  // a.mpg is still the open clip.
  EXPECT_STREQ(player->settings.path, "a.mpg");
  EXPECT_EQ(Read(asset, "FileName"), "text \"a.mpg\"");
  // Given a stage again, the next name is taken.
  world.host.Movie().RefuseStage(0);
  EXPECT_EQ(Write(asset, "FileName", Text("b.mpg")), 0);
  EXPECT_EQ(Read(asset, "FileName"), "text \"b.mpg\"");
}

TEST_F(AssetTest, AStageThatIsNoWindowsWindowIsNotAttachedAndTheFileOpensAllTheSame) {
  // The fake stage describes itself as kind 1 unless told otherwise. Kind 2 makes its window
  // unusable for the player, but unlike a refused stage request it does not fail the write.
  world.host.Stage().DescribeKind(2);
  EXPECT_EQ(Write(asset, "FileName", Text("a.mpg")), 0);
  EXPECT_EQ(player->log, (Log{"Open a.mpg"}));
  EXPECT_EQ(Write(asset, "FileName", Text("a.mpg")), 0);
  EXPECT_EQ(world.host.Stage().Describes(), 2) << "without a window the stage is asked each time";
}

// The write reports 0 although nothing opened, so a script learns of the failure only by reading
// Video or FileName afterwards.
TEST_F(AssetTest, AFileThatCannotBeRenderedStillSucceedsAndReadsClosed) {
  player->openWorks = false;
  EXPECT_EQ(Write(asset, "FileName", Text("broken.mpg")), 0);
  EXPECT_EQ(Read(asset, "Video"), "0");
  EXPECT_EQ(Read(asset, "FileName"), "text \"\"");
}

TEST_F(AssetTest, DefaultRectAndTheFixedResultsOfUnnamedEntries) {
  // The edges start as 1 to 4 so that each one must be overwritten. The answer is a square of 32
  // by 32 around the origin, given here with no file open.
  HostRect rect = {1, 2, 3, 4};
  EXPECT_EQ(AssetTable(asset).DefaultRect(asset, &rect), 0);
  EXPECT_EQ((std::vector<int32_t>{rect.top, rect.left, rect.bottom, rect.right}),
            (std::vector<int32_t>{-16, -16, 16, 16}));

  const kx::AssetOps& ops = AssetTable(asset);
  EXPECT_EQ(ops.entry5(asset, 1, 2, 3, 4), kErrAssetDeclines);
  // The entries are grouped by pointer type because each type has its own argument list. The
  // argument values are arbitrary and must not affect the result.
  for (kx::UnreadOne entry : {ops.entry6, ops.entry9, ops.entry10, ops.entry11, ops.entry13,
                              ops.entry14, ops.entry15, ops.entry16, ops.entry18, ops.entry19,
                              ops.entry21})
    EXPECT_EQ(entry(asset, 0xFFFFFFFF), 0);
  for (kx::UnreadTwo entry : {ops.entry7, ops.entry23}) EXPECT_EQ(entry(asset, 9, 9), 0);
  for (kx::UnreadNone entry : {ops.entry12, ops.entry17, ops.entry22, ops.entry24})
    EXPECT_EQ(entry(asset), 0);
  for (kx::UnreadTwo entry : {ops.entry25, ops.entry26, ops.entry27, ops.entry28})
    EXPECT_EQ(entry(asset, 0, 0), kErrAssetHasNoSuchData);
  EXPECT_TRUE(player->log.empty());
}

TEST_F(AssetTest, NewSpriteLinksTheAssetAndThePlayer) {
  kx::InterfaceObject* sprite = NewSprite();
  ASSERT_NE(sprite, nullptr);
  // OwnerOf leads from the interface object the host sees to the instance around it, whose fields
  // are checked directly.
  auto* fields = kx::OwnerOf<kx::SpriteInstance>(sprite);
  EXPECT_EQ(fields->asset, asset);
  EXPECT_EQ(fields->player, player);
  EXPECT_EQ(asset->referenceCount, 2) << "the sprite holds one reference";
  // The host gives up the asset first: the sprite keeps it, and its player, alive.
  VideoHost::Release(asset);
  // The reference behind this pointer has just been given up, so the fixture must not keep it.
  asset = nullptr;
  EXPECT_EQ(world.LiveInstances(), 2);
  EXPECT_EQ(Read(sprite, "State"), "text \"Uninitialized\"");
}

TEST_F(AssetTest, NewSpriteGivesTheHostsRefusalAndWritesNothing) {
  // A marker address that is never dereferenced; it must survive both failures below, as the host
  // may look at its output only after a success.
  kx::InterfaceObject* out = reinterpret_cast<kx::InterfaceObject*>(0x1234);
  world.host.Services().RefuseInstances(kRefused);
  EXPECT_EQ(AssetTable(asset).NewSprite(asset, &out), kRefused);
  EXPECT_EQ(out, reinterpret_cast<kx::InterfaceObject*>(0x1234));
  // Out of memory for the sprite's interface object: the host's result, nothing kept.
  world.host.Services().RefuseInstances(0);
  world.host.Allocator().FailAllocations(-1);
  EXPECT_EQ(AssetTable(asset).NewSprite(asset, &out), kx::kErrOutOfMemory);
  world.host.Allocator().FailAllocations(0);
  // The one instance left is the asset, so the half-made sprite is gone, and the count of 1 below
  // shows that no reference on the asset went with it.
  EXPECT_EQ(world.LiveInstances(), 1);
  EXPECT_EQ(asset->referenceCount, 1);
}

TEST(AssetCreate, WithoutAPlayerTheCreateRoutineFailsHavingTakenNothing) {
  System().Reset();
  VideoHost world;
  // MakePlayer now returns null, as the module's version does when its non-throwing new fails.
  System().refusePlayer = true;
  void* face = nullptr;
  EXPECT_EQ(world.CreateInstance(kx::kVideoAssetClassId, kIidVideoAsset, &face),
            kx::kErrOutOfMemory);
  EXPECT_EQ(world.HostReferences(), 0);
  EXPECT_EQ(world.LiveInstances(), 0);
  // Clears refusePlayer, which would otherwise make the next test's asset fail too.
  System().Reset();
}

TEST(AssetCreate, DestroyGivesBackEveryHostInterfaceAndThePlayer) {
  System().Reset();
  VideoHost world;
  kx::InterfaceObject* asset = world.NewAsset();
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(world.host.Values().References(), 1);
  EXPECT_EQ(world.host.Player().References(), 1);
  EXPECT_EQ(world.host.Movie().References(), 1);
  VideoHost::Release(asset);
  EXPECT_EQ(world.HostReferences(), 0);
  // A FakePlayer takes itself off this list in its destructor, so an empty list proves that the
  // asset deleted its player.
  EXPECT_TRUE(System().players.empty());
}

TEST(AssetCreate, WithoutHostValuesThePropertiesAreRefusedInsteadOfCrashing) {
  System().Reset();
  VideoHost world;
  // The asset can still be made without this interface; the lack of it shows only in the property
  // calls, which must check for it before they use the name.
  world.host.Services().Withhold(kIidHostValues);
  kx::InterfaceObject* asset = world.NewAsset();
  ASSERT_NE(asset, nullptr);
  HostValue out = {};
  EXPECT_EQ(AssetTable(asset).GetProperty(asset, 1, &out), kx::kErrNoInterface);
  EXPECT_EQ(AssetTable(asset).SetProperty(asset, 1, &out), kx::kErrNoInterface);
  VideoHost::Release(asset);
  EXPECT_EQ(world.HostReferences(), 0);
}

}  // namespace
}  // namespace fakevideo
