// The video sprite's properties, links and fixed entries.
#include "kxvideo.h"
#include "properties.h"
#include "video_fixture.h"

namespace fakevideo {
namespace {

using SpriteTest = SpriteTestBase;

// Runs on a sprite whose asset has opened no file. -1 is how a true setting reads. "PointWnd" and
// "MovieTimeLoad" can be set but not read, so reading them fails like the unknown "Rate".
// "moViErAte" must still find "MovieRate": the fixture makes each spelling its own symbol, so the
// match comes from the Xtra's own folding of letters.
TEST_F(SpriteTest, PropertiesBeforeAnyFile) {
  const struct {
    const char* name;
    const char* reads;
  } kDefaults[] = {
      {"FileName", "text \"\""},   {"State", "text \"Uninitialized\""},
      {"MovieRate", "0"},          {"FrameRate", "0"},
      {"MovieTime", "0"},          {"CurrentFrame", "0"},
      {"CurrentTime", "0"},        {"Duration", "0"},
      {"Volume", "-1"},            {"Visible", "0"},
      {"Video", "0"},              {"NativeWidth", "0"},
      {"NativeHeight", "0"},       {"PausedAtStart", "-1"},
      {"Loop", "0"},               {"Controller", "0"},
      {"DirectToStage", "-1"},     {"WantEvent", "0"},
      {"PointWnd", kUnknownProperty.c_str()}, {"MovieTimeLoad", kUnknownProperty.c_str()},
      {"moViErAte", "0"},          {"Rate", kUnknownProperty.c_str()},
  };
  // Read gives a failed result as "error 0x..." text, so values and errors can share one column of
  // the table.
  for (const auto& d : kDefaults) EXPECT_EQ(Read(sprite, d.name), d.reads) << d.name;
}

TEST_F(SpriteTest, ReadingsWhileOpen) {
  OpenMedium();
  // Chosen just under 3 s so that rounding up would show in every unit: x 60 is 179.994 and reads
  // 179, x 1000 is 2999.9 and reads 2999, / 0.04 is 74.9975 and reads 74.
  player->position = 2.9999;
  player->volumeLevel = 128;
  player->RecordRate(1.0);
  EXPECT_EQ(Read(sprite, "State"), "text \"Stopped\"");
  EXPECT_EQ(Read(sprite, "MovieRate"), "float 1");
  // The rate divided by the frame time: 1 / 0.04.
  EXPECT_EQ(Read(sprite, "FrameRate"), "25");
  EXPECT_EQ(Read(sprite, "MovieTime"), "179");
  EXPECT_EQ(Read(sprite, "CurrentTime"), "2999");
  EXPECT_EQ(Read(sprite, "CurrentFrame"), "74");
  // The 10 s medium in ticks of 1/60 s.
  EXPECT_EQ(Read(sprite, "Duration"), "600");
  EXPECT_EQ(Read(sprite, "Volume"), "128");
  EXPECT_EQ(Read(sprite, "FileName"), "text \"clip.mpg\"");
  // Without a frame time, the frame counts read 0 instead of dividing by it.
  player->frameTime = 0.0;
  EXPECT_EQ(Read(sprite, "FrameRate"), "0");
  EXPECT_EQ(Read(sprite, "CurrentFrame"), "0");
}

TEST_F(SpriteTest, PositionsAreSetInTicksMillisecondsAndFrames) {
  OpenMedium();
  // The log shows a position rounded to about six digits, so the call column alone could not
  // reveal a lost tick or frame; the readsBack column does. The -60 row shows that a negative time
  // is passed on as -1 s, not clamped to 0.
  const struct {
    const char* name;
    int32_t value;
    const char* call;
    const char* readsBack;
  } kCases[] = {
      {"MovieTime", 120, "SetPosition 2", "120"},
      {"MovieTime", 31, "SetPosition 0.516667", "31"},  // 31 x 1/60 x 60 is 30.999...
      {"CurrentFrame", 29, "SetPosition 1.16", "29"},   // 29 x 0.04 / 0.04 is 28.999...
      {"CurrentTime", 1500, "SetPosition 1.5", "1500"},
      {"CurrentFrame", 100, "SetPosition 4", "100"},
      {"MovieTime", -60, "SetPosition -1", "-60"},
  };
  for (const auto& c : kCases) {
    // The log is compared whole, so it must hold the calls of this row's write and no others.
    player->log.clear();
    EXPECT_EQ(Write(sprite, c.name, Int(c.value)), 0) << c.name;
    EXPECT_EQ(player->log, Log{c.call}) << c.name << ' ' << c.value;
    EXPECT_EQ(Read(sprite, c.name), c.readsBack) << c.name << ' ' << c.value;
  }
  // Without a frame time a frame number asks for position 0.
  player->frameTime = 0.0;
  player->log.clear();
  EXPECT_EQ(Write(sprite, "CurrentFrame", Int(100)), 0);
  EXPECT_EQ(player->log, Log{"SetPosition 0"});
}

TEST_F(SpriteTest, MovieTimeLoadIsTheNextOpeningsStart) {
  EXPECT_EQ(Write(sprite, "MovieTimeLoad", Int(300)), 0);
  // 300 ticks x 1/60 s. With no file open yet, the value waits in the settings in seconds.
  EXPECT_EQ(player->settings.startPosition, 5.0);
  EXPECT_EQ(Read(sprite, "MovieTimeLoad"), kUnknownProperty);
}

TEST_F(SpriteTest, MovieRate) {
  // Closed: the setters call the player all the same; 0.0 still records the rate.
  EXPECT_EQ(Write(sprite, "MovieRate", Float(0.0)), 0);
  EXPECT_EQ(player->log, (Log{"Pause", "RecordRate 0"}));
  EXPECT_EQ(Read(sprite, "MovieRate"), "0") << "the integer 0 while closed";

  // From here a medium plays at rate 1. The log is cleared after these steps so that Play and
  // RecordRate made by the test do not count as calls of the setter.
  OpenMedium();
  player->Play();
  player->RecordRate(1.0);
  player->log.clear();
  EXPECT_EQ(Write(sprite, "MovieRate", Float(0.0)), 0);
  EXPECT_EQ(player->log, (Log{"Pause", "RecordRate 0"}));
  EXPECT_EQ(Read(sprite, "MovieRate"), "float 0");
  // Follows from the recorded rate, 0 / 0.04, although the frame time is still known.
  EXPECT_EQ(Read(sprite, "FrameRate"), "0");

  player->log.clear();
  EXPECT_EQ(Write(sprite, "MovieRate", Float(1.0)), 0);
  // The rate recorded by the standstill was 0, so 1 is a change and has to be set before playing
  // resumes.
  EXPECT_EQ(player->log, (Log{"SetRate 1", "Play"}));
  // Already playing at that rate: nothing to do. An integer is a number too.
  player->log.clear();
  EXPECT_EQ(Write(sprite, "MovieRate", Int(1)), 0);
  EXPECT_EQ(player->log, Log{});
  // The kind is checked before the player is touched, hence the empty log below.
  EXPECT_EQ(Write(sprite, "MovieRate", Text("fast")), kx::kErrNotNumber);
  EXPECT_EQ(player->log, Log{});
}

// A frame rate n becomes the rate n x frame time: 50 x 0.04 = 2, 25 x 0.04 = 1. SetRate is left
// out when the player already has that rate, but Play is called even while playing, unlike for
// "MovieRate". Two numbers are special: 0 pauses and leaves the rate as it was, and -1 means rate
// 1 whatever the frame time. -3 is not special: it is multiplied, and gives 0 without a frame
// time.
TEST_F(SpriteTest, FrameRate) {
  OpenMedium();
  const struct {
    double rateBefore;
    bool playing;
    int32_t frames;
    Log calls;
    // Rows that leave this out get the 25 frames a second of the fixture's medium.
    double frameTime = 0.04;
  } kCases[] = {
      {1.0, true, 0, {"Pause"}},
      {0.5, false, -1, {"SetRate 1", "Play"}},
      {1.0, false, -1, {"Play"}},
      {1.0, true, -1, {"Play"}},  // Play itself changes nothing while playing
      {1.0, false, 50, {"SetRate 2", "Play"}},
      {2.0, false, 50, {"Play"}},
      {1.0, false, 25, {"Play"}},
      // No frame time (sound only): a rate of 0 is a standstill, as "MovieRate" 0 is.
      {1.0, true, 25, {"Pause", "RecordRate 0"}, 0.0},
      {1.0, false, -3, {"Pause", "RecordRate 0"}, 0.0},
      {0.5, false, -1, {"SetRate 1", "Play"}, 0.0},
  };
  for (const auto& c : kCases) {
    // State, rate and frame time are put straight into the fake, so no row depends on what the one
    // before it left.
    player->stateValue = c.playing ? kx::Player::Playing : kx::Player::Paused;
    player->rateValue = c.rateBefore;
    player->frameTime = c.frameTime;
    player->log.clear();
    EXPECT_EQ(Write(sprite, "FrameRate", Int(c.frames)), 0);
    EXPECT_EQ(player->log, c.calls)
        << c.frames << " at rate " << c.rateBefore << ", frame time " << c.frameTime;
  }
  // Left by the last row, which raised the rate from 0.5 to 1 without a frame time.
  EXPECT_EQ(Read(sprite, "MovieRate"), "float 1");
}

TEST_F(SpriteTest, IntegerSettings) {
  OpenMedium();
  // Volume goes to the player as given, even 300, while the switches are reduced to 0 or 1 first:
  // "Visible" 7 arrives as 1.
  const struct {
    const char* name;
    int32_t value;
    const char* call;
  } kCases[] = {
      {"Volume", 128, "SetVolume 128"},   {"Volume", 300, "SetVolume 300"},
      {"Visible", 7, "SetVisible 1"},     {"Visible", 0, "SetVisible 0"},
      {"PointWnd", -1, "ShowPointWindow 1"},
  };
  for (const auto& c : kCases) {
    player->log.clear();
    EXPECT_EQ(Write(sprite, c.name, Int(c.value)), 0) << c.name;
    EXPECT_EQ(player->log, Log{c.call}) << c.name;
  }
  // Settings the player reads at its next operation: written, no operation called.
  const struct {
    const char* name;
    int32_t value;
    // A pointer to member, so one loop can check a different settings field for each row.
    int32_t kx::engine::PlayerSettings::*field;
    int32_t kept;
  } kSettings[] = {
      {"PausedAtStart", 0, &kx::engine::PlayerSettings::pausedAtStart, 0},
      {"Loop", 5, &kx::engine::PlayerSettings::loop, 1},
      {"WantEvent", 5, &kx::engine::PlayerSettings::wantEvent, 5},
  };
  for (const auto& c : kSettings) {
    player->log.clear();
    EXPECT_EQ(Write(sprite, c.name, Int(c.value)), 0) << c.name;
    EXPECT_EQ(player->settings.*c.field, c.kept) << c.name;
    EXPECT_EQ(player->log, Log{}) << c.name;
  }
  EXPECT_EQ(Read(sprite, "WantEvent"), "5") << "the sprite keeps what it is given";
  // Three forms of one switch: 5 was written, 1 is kept in the settings, and -1 is what a script
  // reads.
  EXPECT_EQ(Read(sprite, "Loop"), "-1");
  EXPECT_EQ(Read(sprite, "Visible"), "0");
}

TEST_F(SpriteTest, WrongKindsAndReadOnlyNamesChangeNothing) {
  OpenMedium();
  // 2.0 is refused although it is a whole number: the kind of the value decides, not its amount.
  // "MovieRate" is not listed because it takes either kind of number.
  for (const char* name : {"FrameRate", "MovieTime", "MovieTimeLoad", "CurrentFrame",
                           "CurrentTime", "Volume", "Visible", "PointWnd", "PausedAtStart",
                           "Loop"})
    EXPECT_EQ(Write(sprite, name, Float(2.0)), kx::kErrNotInteger) << name;
  for (const char* name : {"WantEvent", "Controller", "DirectToStage"})
    EXPECT_EQ(Write(sprite, name, Text("2")), kxhost::kHostValueType) << name << ": the host's own result";
  // A name that can be read but not set fails exactly like "Other", which does not exist.
  for (const char* name : {"State", "Duration", "Video", "NativeWidth", "NativeHeight", "Other"})
    EXPECT_EQ(Write(sprite, name, Int(1)), kx::kErrUnknownProperty) << name;
  // One check covers the three loops, since nothing has cleared the log since OpenMedium.
  EXPECT_EQ(player->log, Log{});
  EXPECT_EQ(player->settings.wantEvent, 0);
}

// What a row says its set takes is what the set does with a value of another kind: the script
// fuzzer's model predicts the refusals from the tables alone.
TEST_F(SpriteTest, EveryRowRefusesWhatItsTableSaysItTakesNot) {
  using kx::Takes;
  const struct {
    const kx::PropertyTable& table;
    kx::InterfaceObject* face;
  } kClasses[] = {{kx::kAssetProperties, asset}, {kx::kSpriteProperties, sprite}};
  for (const auto& c : kClasses) {
    for (size_t i = 0; i < c.table.count; ++i) {
      const kx::PropertyRow& row = c.table.rows[i];
      SCOPED_TRACE(row.text);
      // Both directions matter: a row without a setter must say Nothing, and a row that says
      // Nothing must have no setter.
      EXPECT_EQ(row.set == nullptr, row.takes == Takes::Nothing);
      // There is no default case, so a kind of value added to Takes needs its own case here or its
      // rows pass without a write being tried.
      switch (row.takes) {
        case Takes::Nothing:
          EXPECT_EQ(Write(c.face, row.text, Int(1)), kx::kErrUnknownProperty);
          break;
        case Takes::Integer:
          EXPECT_EQ(Write(c.face, row.text, Float(2.0)), kx::kErrNotInteger);
          break;
        case Takes::Number:
          // Text is the wrong kind here, because a float would be accepted as a number.
          EXPECT_EQ(Write(c.face, row.text, Text("2")), kx::kErrNotNumber);
          break;
        case Takes::Text:
          EXPECT_EQ(Write(c.face, row.text, Int(1)), kx::kErrFileName);
          break;
        case Takes::HostInteger:
          EXPECT_EQ(Write(c.face, row.text, Text("2")), kxhost::kHostValueType);
          break;
      }
    }
  }
}

// File and position belong to the asset's player, not to a sprite: what one sprite sets, the other
// and the asset itself read back. NewSprite also lists the second sprite for release in TearDown.
TEST_F(SpriteTest, TwoSpritesOfOneAssetShareThePlayer) {
  kx::InterfaceObject* other = NewSprite();
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(Write(sprite, "FileName", Text("clip.mpg")), 0);
  ASSERT_EQ(Write(other, "CurrentTime", Int(1500)), 0);
  EXPECT_EQ(Read(sprite, "CurrentTime"), "1500");
  EXPECT_EQ(Read(other, "FileName"), "text \"clip.mpg\"");
  EXPECT_EQ(Read(asset, "Video"), "-1");
  EXPECT_EQ(System().players.size(), 1u);
}

TEST_F(SpriteTest, LinkGetCapsAndTheFixedEntries) {
  const kx::SpriteOps& ops = SpriteTable(sprite);
  auto* fields = kx::OwnerOf<kx::SpriteInstance>(sprite);
  // This link request carries no object; it succeeds and must leave the asset and player from the
  // sprite's creation in place.
  EXPECT_EQ(ops.Link(sprite, 3, nullptr), 0);
  EXPECT_EQ(fields->asset, asset);
  EXPECT_EQ(fields->player, player);

  // Filled with 9, which is not among the expected results, so an entry left unwritten shows.
  int32_t caps[4] = {9, 9, 9, 9};
  EXPECT_EQ(ops.GetCaps(sprite, caps), 0);
  EXPECT_EQ(std::vector<int32_t>(caps, caps + 4), (std::vector<int32_t>{226, 2, 0, 1}));
  int32_t out = 9;
  EXPECT_EQ(ops.entry10(sprite, 5, 6, &out), 0);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(ops.entry6(sprite, 77), 0);
}

TEST_F(SpriteTest, LinkingAnotherAssetGivesUpTheFirst) {
  kx::InterfaceObject* other = world.NewAsset();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(SpriteTable(sprite).Link(sprite, kLinkAsset, other), 0);
  // Only the test's own reference is left; the sprite's went when it took the other asset. The
  // other one counts 2, the test's and the sprite's.
  EXPECT_EQ(asset->referenceCount, 1);
  EXPECT_EQ(other->referenceCount, 2);
  VideoHost::Release(other);  // the sprite still holds it, until the end of the test
}

TEST(SpriteCreate, TheCreateRoutineTakesItsInterfacesAndTheDestroyRoutineGivesThemBack) {
  // These tests do not use the fixture, so they reset the fake system and check the returned
  // references themselves.
  System().Reset();
  VideoHost world;
  void* face = nullptr;
  ASSERT_EQ(world.CreateInstance(kx::kVideoSpriteClassId, kIidVideoSprite, &face), 0);
  auto* sprite = static_cast<kx::InterfaceObject*>(face);
  auto* fields = kx::OwnerOf<kx::SpriteInstance>(sprite);
  EXPECT_EQ(fields->values, world.host.Values().Face());
  EXPECT_EQ(fields->movieCasts, world.host.Casts().Face(0));
  EXPECT_EQ(fields->utilities, world.host.Utilities().Face());
  // Creation alone links nothing: asset and player stay null until Link is called.
  EXPECT_EQ(fields->asset, nullptr);
  EXPECT_EQ(fields->player, nullptr);
  EXPECT_EQ(world.HostReferences(), 5);  // values, services, utilities, movie, casts
  // The interface is the only thing keeping the instance alive, so this release destroys it and
  // must return all five references.
  VideoHost::Release(sprite);
  EXPECT_EQ(world.HostReferences(), 0);
  EXPECT_EQ(world.LiveInstances(), 0);
}

TEST(SpriteCreate, RefusedRequestsLeaveTheirFieldsNull) {
  System().Reset();
  VideoHost world;
  // Has to come before CreateInstance, because the create routine asks for its interfaces there. A
  // refusal does not make creation fail.
  world.host.Services().Withhold(kIidHostUtilities);
  world.host.Services().Withhold(kIidMovieCasts);
  void* face = nullptr;
  ASSERT_EQ(world.CreateInstance(kx::kVideoSpriteClassId, kIidVideoSprite, &face), 0);
  auto* fields = kx::OwnerOf<kx::SpriteInstance>(static_cast<kx::InterfaceObject*>(face));
  EXPECT_EQ(fields->utilities, nullptr);
  EXPECT_EQ(fields->movieCasts, nullptr);
  // Destroying must cope with the null fields and return only what was really obtained.
  VideoHost::Release(static_cast<kx::InterfaceObject*>(face));
  EXPECT_EQ(world.HostReferences(), 0);
}

// A sprite the asset did not link: no properties, functions give 0, and nothing crashes.
TEST(UnlinkedSprite, WorksWithoutAPlayer) {
  System().Reset();
  VideoHost world;
  void* face = nullptr;
  ASSERT_EQ(world.CreateInstance(kx::kVideoSpriteClassId, kIidVideoSprite, &face), 0);
  auto* sprite = static_cast<kx::InterfaceObject*>(face);
  const kx::SpriteOps& ops = SpriteTable(sprite);
  HostValue out = {{7, 7}};
  HostValue value = world.host.Values().Integer(1);
  // "State" and "Loop" are names a linked sprite knows; without a player they answer like unknown
  // ones.
  EXPECT_EQ(ops.GetProperty(sprite, world.Symbol("State"), &out), kx::kErrUnknownProperty);
  EXPECT_EQ(ops.SetProperty(sprite, world.Symbol("Loop"), &value), kx::kErrUnknownProperty);
  HostValue args[5] = {value, value, value, value, value};
  EXPECT_EQ(ops.CallFunction(sprite, world.Symbol("DispRect"), 5, args, &out), 0);
  // The result was preset to 7, 7, so this 0 was written by the call.
  EXPECT_EQ(world.Describe(out), "0");
  kxhost::LentBoundsReceiver bounds(&world.host);
  HostRect rect = {1, 2, 3, 4};
  EXPECT_EQ(ops.SetBounds(sprite, &rect, bounds.Face()), 0);
  // Even without a player the sprite passes its bounds on, exactly once.
  EXPECT_EQ(bounds.taken.size(), 1u);
  kxhost::LentDrawContext drawing(&world.host, 1);
  EXPECT_EQ(ops.Draw(sprite, &rect, 0, drawing.Face()), 0);
  // Starts at a value no event gives. The claimed event sits between others, so the answer must go
  // from 0 to 1 and back, which shows it is written anew.
  int32_t handled = 9;
  for (int32_t code : {kEventIdle, kEventClaimed, kEventCloseMedia, kEventCloseMediaAlso}) {
    EventRecord event = {code};
    EXPECT_EQ(ops.HandleEvent(sprite, &event, 0, &handled), 0);
    EXPECT_EQ(handled, code == kEventClaimed ? 1 : 0);
  }
  VideoHost::Release(sprite);
  EXPECT_EQ(world.HostReferences(), 0);
}

}  // namespace
}  // namespace fakevideo
