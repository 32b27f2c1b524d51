// The sprite's script functions, its rectangle, drawing and events.
#include "kxvideo.h"
#include "video_fixture.h"

namespace fakevideo {
namespace {

// The tests call the sprite's functions, bounds, drawing and events through its table and compare
// the player's log with the exact operations expected. Those that need a clip call OpenMedium
// first and clear the log where the set-up would show in it. A script function that fails gives
// the value 0 with a result code of 0, so the value alone tells a script about it. Host references
// and the FakeSystem's frames show whether a path gave back what it took.
class SpriteFunctionsTest : public SpriteTestBase {
 protected:
  std::vector<HostValue> Ints(std::vector<int32_t> numbers) {
    std::vector<HostValue> values;
    for (int32_t n : numbers) values.push_back(Int(n));
    return values;
  }
};

TEST_F(SpriteFunctionsTest, RectangleFunctions) {
  // A text in a place where an integer would be expected shows that the functions skip argument 0.
  // It still counts, so four edges make five arguments.
  const HostValue unread = Text("argument 0 is not read");
  const struct {
    const char* name;
    std::vector<int32_t> edges;  // arguments 1 on
    const char* result;
    Log calls;
  } kCases[] = {
      {"DispRect", {10, 20, 330, 260}, "1", {"SetWindowRect 10 20 330 260"}},
      {"dispRect", {10, 20, 330, 260}, "1", {"SetWindowRect 10 20 330 260"}},
      {"DESTRECT", {0, 0, 160, 120}, "1", {"SetDestinationRect 0 0 160 120"}},
      {"SrceRect", {5, 6, 1, 2}, "1", {"SetSourceRect 5 6 1 2"}},  // no reordering
      {"DispRect", {10, 20, 330}, "0", {}},                         // n = 4
      {"DispRect", {10, 20, 330, 260, 9}, "0", {}},                 // n = 6
      {"Disp Rect", {10, 20, 330, 260}, "0", {}},
      {"NoSuchFunction", {}, "0", {}},
  };
  for (const auto& c : kCases) {
    std::vector<HostValue> args = {unread};
    for (int32_t n : c.edges) args.push_back(Int(n));
    player->log.clear();
    KxResult result = -1;
    EXPECT_EQ(Call(sprite, c.name, args, &result), c.result) << c.name;
    EXPECT_EQ(result, 0) << c.name << ": failures are results of 0, not errors";
    EXPECT_EQ(player->log, c.calls) << c.name;
  }
  // An argument that is not an integer stops the function before the player is called.
  player->log.clear();
  // The third edge is the bad one. The two before it read well, yet nothing is logged, so all four
  // are converted before the player is called.
  std::vector<HostValue> args = {unread, Int(1), Int(2), Text("3"), Int(4)};
  EXPECT_EQ(Call(sprite, "DispRect", args), "0");
  EXPECT_EQ(player->log, Log{});
}

// Unlike the asset's property calls, which hand on the host's refusal, a function call hides it
// behind the value 0 and reports success.
TEST_F(SpriteFunctionsTest, ANameThatCannotBeReadGivesZero) {
  HostSymbol name = world.Symbol("DispRect");
  world.host.Values().RefuseSymbolText(name);
  HostValue out = {};
  std::vector<HostValue> args = Ints({0, 1, 2, 3, 4});
  EXPECT_EQ(SpriteTable(sprite).CallFunction(sprite, name, 5, args.data(), &out), 0);
  EXPECT_EQ(world.Describe(out), "0");
  EXPECT_EQ(player->log, Log{});
}

TEST_F(SpriteFunctionsTest, ScreenShotStoresTheFrameInABitmapMember) {
  OpenMedium();
  // Without a size in the arguments the frame takes the window's size, so the window needs a real
  // rectangle before the shot.
  player->SetWindowRect(0, 0, 320, 240);
  player->Play();
  player->log.clear();
  // The asset and sprite hold host references of their own, so the test compares with this count
  // and not with zero.
  const int32_t held = world.HostReferences();
  EXPECT_EQ(Call(sprite, "ScreenShot", Ints({0, 7})), "1");
  EXPECT_EQ(player->log, (Log{"Pause", "CaptureFrame 320 240"})) << "the window's size";
  ASSERT_EQ(world.host.Casts().CreatedMembers().size(), 1u);
  EXPECT_EQ(world.host.Casts().CreatedMembers()[0].cast, 1);
  EXPECT_EQ(world.host.Casts().CreatedMembers()[0].member, 7);
  EXPECT_EQ(world.host.Casts().CreatedMembers()[0].type, "BITMAP");
  ASSERT_EQ(world.host.Utilities().MadeRecords().size(), 1u);
  const MediaRecord& record = world.host.Utilities().MadeRecords()[0];
  EXPECT_EQ(world.SymbolText(record.label), "Image");
  EXPECT_EQ(world.SymbolText(record.format), "winDIB");
  void* image = world.Image(7);
  ASSERT_NE(image, nullptr);
  // The fake frame starts with the width and height it was made at, which lets the test recognise
  // the picture that ended up in the member.
  EXPECT_EQ(static_cast<int32_t*>(image)[0], 320);
  EXPECT_TRUE(System().freedFrames.empty()) << "the member owns the image";
  EXPECT_EQ(world.HostReferences(), held) << "cast and member given back";

  // With a size: 80 x 60. The member frees the image it held before.
  player->log.clear();
  EXPECT_EQ(Call(sprite, "ScreenShot", Ints({0, 7, 80, 60})), "1");
  // The first shot left the player Paused and Pause is logged again, so it is called whatever the
  // state of an open player.
  EXPECT_EQ(player->log, (Log{"Pause", "CaptureFrame 80 60"})) << "the size asked for";
  // The first image is freed when the new member takes over slot 7, and it is the only one: the
  // second now belongs to that member.
  EXPECT_EQ(System().freedFrames, std::vector<void*>{image});
  EXPECT_EQ(static_cast<int32_t*>(world.Image(7))[1], 60);
}

TEST_F(SpriteFunctionsTest, ScreenShotFailuresGiveZeroAndKeepNothing) {
  OpenMedium();
  player->SetWindowRect(0, 0, 32, 24);
  const int32_t held = world.HostReferences();
  struct Case {
    const char* what;
    void (*arrange)(VideoHost&, FakePlayer&);
    bool captured;  // a frame was taken before the failure
  };
  // The last column reveals the order of the steps. Reference, cast and member are looked up
  // before the capture, so their failures have no frame to free. The new member is made and given
  // its media after the capture, so those two failures must free it.
  const Case kCases[] = {
      {"no member reference", [](VideoHost& w, FakePlayer&) { w.host.Utilities().RefuseReferences(kRefused); }, false},
      {"no cast", [](VideoHost& w, FakePlayer&) { w.host.Casts().RefuseCasts(kRefused); }, false},
      {"no member", [](VideoHost& w, FakePlayer&) { w.host.Casts().RefuseMembers(kRefused); }, false},
      {"no new member", [](VideoHost& w, FakePlayer&) { w.host.Casts().RefuseCreate(kRefused); }, true},
      {"no image", [](VideoHost&, FakePlayer& p) { p.captureWorks = false; }, false},
      {"media refused", [](VideoHost& w, FakePlayer&) { w.host.Casts().RefuseMedia(1); }, true},
  };
  for (const Case& c : kCases) {
    // Every refusal is lifted at the start of a round, so that exactly one step fails in each
    // case.
    world.host.Utilities().RefuseReferences(0);
    world.host.Casts().RefuseCasts(0);
    world.host.Casts().RefuseMembers(0);
    world.host.Casts().RefuseCreate(0);
    world.host.Casts().RefuseMedia(0);
    player->captureWorks = true;
    c.arrange(world, *player);
    System().freedFrames.clear();
    KxResult result = -1;
    EXPECT_EQ(Call(sprite, "ScreenShot", Ints({0, 3}), &result), "0") << c.what;
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(world.HostReferences(), held) << c.what << ": cast and member given back";
    // One call to free together with an empty set of live frames means the image was released once
    // and not left behind.
    EXPECT_EQ(System().freedFrames.size(), c.captured ? 1u : 0u) << c.what;
    EXPECT_EQ(System().frames.size(), 0u) << c.what << ": no image left without an owner";
    // The pause comes before any of these steps and is not undone, so even a failed shot leaves
    // the video paused.
    EXPECT_EQ(player->state(), kx::Player::Paused) << c.what;
  }
  EXPECT_TRUE((world.host.Casts().MediaHeld() == 0));
}

// A capture that gives no image must not cost the slot its earlier picture: the member is
// made only with the image in hand.
TEST_F(SpriteFunctionsTest, AScreenShotWithoutAnImageKeepsTheSlotsEarlierPicture) {
  OpenMedium();
  player->SetWindowRect(0, 0, 32, 24);
  ASSERT_EQ(Call(sprite, "ScreenShot", Ints({0, 7})), "1");
  void* earlier = world.Image(7);
  // Making a member empties its slot, so an unchanged count here means the earlier picture was
  // never at risk.
  const size_t made = world.host.Casts().CreatedMembers().size();
  player->captureWorks = false;
  EXPECT_EQ(Call(sprite, "ScreenShot", Ints({0, 7})), "0");
  EXPECT_EQ(world.host.Casts().CreatedMembers().size(), made) << "no member made without an image";
  EXPECT_EQ(world.Image(7), earlier);
  EXPECT_TRUE(System().freedFrames.empty());
  EXPECT_EQ(player->state(), kx::Player::Paused);
}

// The sprite was made while one movie was current and its file set while another is: the
// screen shot goes to the casts of the movie that "FileName" took.
TEST_F(SpriteFunctionsTest, ScreenShotLandsInTheCastsOfTheMovieThatFileNameTook) {
  // The fixture's sprite exists by now, so the asset took the first movie at creation. OpenMedium
  // then sets the file while the second movie is current. Below, index 0 is the first movie and 1
  // the second.
  world.host.Movie().StartAnotherMovie();
  OpenMedium();
  player->SetWindowRect(0, 0, 32, 24);
  EXPECT_EQ(world.host.Casts().MovieCastsReferences(0), 0)
      << "the first movie's casts given back with it";
  EXPECT_EQ(world.host.Casts().MovieCastsReferences(1), 1);
  EXPECT_EQ(Call(sprite, "ScreenShot", Ints({0, 4})), "1");
  EXPECT_EQ(world.host.Casts().CastRequests(0), 0);
  EXPECT_EQ(world.host.Casts().CastRequests(1), 1);
  // A later file keeps the attached stage and so the movie and its casts.
  const int movieRequests = world.host.Player().MovieRequests();
  ASSERT_EQ(Write(sprite, "FileName", Text("b.mpg")), 0);
  // The stage is still attached, so this file needs no new stage request and hence no new movie,
  // and later shots keep going to the same casts.
  EXPECT_EQ(world.host.Player().MovieRequests(), movieRequests);
  EXPECT_EQ(world.host.Casts().MovieCastsReferences(1), 1);
}

TEST_F(SpriteFunctionsTest, ScreenShotArgumentCountsAndAClosedPlayer) {
  // Closed: 0, and the player is not touched.
  EXPECT_EQ(Call(sprite, "ScreenShot", Ints({0, 1})), "0");
  // Not even a Pause is logged, so the check for an open player comes before everything else.
  EXPECT_EQ(player->log, Log{});

  OpenMedium();
  player->Play();
  player->log.clear();
  // Three arguments are a member and a width without a height. The count is judged after the
  // pause, which is why the call fails but still stops the video.
  EXPECT_EQ(Call(sprite, "ScreenShot", Ints({0, 1, 2})), "0");
  EXPECT_EQ(player->log, Log{"Pause"}) << "three arguments pause and stop";
  EXPECT_EQ(player->state(), kx::Player::Paused);

  // A size that is not an integer: the size flag is set already, the rest does not happen.
  player->log.clear();
  std::vector<HostValue> args = {Int(0), Int(1), Int(80), Text("60")};
  EXPECT_EQ(Call(sprite, "ScreenShot", args), "0");
  EXPECT_EQ(player->log, Log{"Pause"});
  EXPECT_EQ(player->settings.captureSizeSet, 1);
  EXPECT_TRUE(world.host.Casts().CreatedMembers().empty());
}

TEST_F(SpriteFunctionsTest, SetBoundsMovesTheWindowOnlyWhenTheRectangleChanges) {
  kxhost::LentBoundsReceiver bounds(&world.host);
  // The host's order is top, left, bottom, right and the player's is left, top, right, bottom, so
  // 20, 10, 260, 330 must arrive as 10 20 330 260. The window starts at all zeros, so the first
  // call counts as a change.
  HostRect rect = {20, 10, 260, 330};  // top, left, bottom, right
  EXPECT_EQ(SpriteTable(sprite).SetBounds(sprite, &rect, bounds.Face()), 0);
  EXPECT_EQ(player->log, Log{"SetWindowRect 10 20 330 260"});
  player->log.clear();
  EXPECT_EQ(SpriteTable(sprite).SetBounds(sprite, &rect, bounds.Face()), 0);
  EXPECT_EQ(player->log, Log{});
  // Skipping the player's window must not skip the host's object, which would otherwise miss the
  // second, equal rectangle.
  ASSERT_EQ(bounds.taken.size(), 2u) << "the host object gets every rectangle";
  EXPECT_EQ(bounds.taken[1].left, 10);
  EXPECT_EQ(bounds.taken[1].bottom, 260);
}

TEST_F(SpriteFunctionsTest, DrawKeepsAVisibleVideoOverTheSprite) {
  HostRect rect = {20, 10, 260, 330};
  kxhost::LentDrawContext drawing(&world.host, 1);
  // Invisible: not even the context is asked.
  EXPECT_EQ(SpriteTable(sprite).Draw(sprite, &rect, 0, drawing.Face()), 0);
  EXPECT_EQ(drawing.describes, 0);
  player->visibleValue = 1;
  // Kinds 1 to 3 draw; 0, 4 and -1 test just outside that range. The rectangle is the same in
  // every round and is still sent each time, so Draw does not skip an unchanged one as SetBounds
  // does.
  for (int32_t kind : {0, 1, 2, 3, 4, -1}) {
    drawing.kind = kind;
    player->log.clear();
    EXPECT_EQ(SpriteTable(sprite).Draw(sprite, &rect, 0, drawing.Face()), 0);
    bool draws = kind >= 1 && kind <= 3;
    EXPECT_EQ(player->log, draws ? Log{"SetWindowRect 10 20 330 260"} : Log{}) << kind;
  }
}

TEST_F(SpriteFunctionsTest, Events) {
  const std::string event = "KXVIDEO:Sprite->Event()\n";
  const std::string mouse = "KXVIDEO:Sprite->MouseEvent()\n";
  OpenMedium();
  // Codes 1, 2, 8, 23 and 25 add the mouse line, and their neighbours 0, 9 and 26 do not. Code 14
  // is the one row that reports the event as handled.
  const struct {
    int32_t code;
    int32_t handled;
    bool mouseLine;
    Log calls;
  } kCases[] = {
      {1, 0, true, {}},   {2, 0, true, {}},     {8, 0, true, {}},  {23, 0, true, {}},
      {25, 0, true, {}},  {9, 0, false, {}},    {0, 0, false, {}}, {26, 0, false, {}},
      {13, 0, false, {"PollEvents"}},           {14, 1, false, {}},
      {16, 0, false, {}}, {15, 0, false, {"Close"}},
  };
  for (const auto& c : kCases) {
    // A row that closes the player leaves it Uninitialized, where event 13 would not poll. Setting
    // an open state by hand keeps the rows independent of their order.
    if (player->state() == kx::Player::Uninitialized) player->stateValue = kx::Player::Playing;
    System().debugLines.clear();
    System().yields = 0;
    player->log.clear();
    EventRecord record = {c.code};
    // Neither 0 nor 1, so the sprite has to write its answer even for an event it does not handle.
    int32_t handled = 9;
    EXPECT_EQ(SpriteTable(sprite).HandleEvent(sprite, &record, 0, &handled), 0);
    EXPECT_EQ(handled, c.handled) << c.code;
    Log lines = c.mouseLine ? Log{event, mouse} : Log{event};
    EXPECT_EQ(System().debugLines, lines) << c.code;
    // The time slice is given up exactly once per event, whatever the code.
    EXPECT_EQ(System().yields, 1) << c.code;
    EXPECT_EQ(player->log, c.calls) << c.code;
  }
  // Closed: event 13 has nothing to poll, 17 closes all the same.
  player->stateValue = kx::Player::Uninitialized;
  // Polling depends on an open player and closing does not, so the same closed state gives an
  // empty log for 13 and a Close for 17.
  for (int32_t code : {13, 17}) {
    player->log.clear();
    EventRecord record = {code};
    int32_t handled = 9;
    SpriteTable(sprite).HandleEvent(sprite, &record, 0, &handled);
    EXPECT_EQ(player->log, code == 17 ? Log{"Close"} : Log{}) << code;
  }
  EXPECT_EQ(Read(sprite, "State"), "text \"Uninitialized\"");
  EXPECT_EQ(Read(sprite, "Video"), "0");
}

}  // namespace
}  // namespace fakevideo
