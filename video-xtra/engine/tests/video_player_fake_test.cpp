// VideoPlayer against a recording fake filter graph: the exact calls that matter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "fake_graph.h"
#include "video_player.h"
#include "win32_testkit.h"

namespace kx::engine {
namespace {

using fake::FakeFactory;
using fake::FakeGraph;
using fake::Filter;
using fake::Log;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;


constexpr char kClip[] = "C:\\media\\clip.mpg";

const Log kOpenPrefix = {
    "Create FilterGraph",
    "QueryInterface IMediaControl",
    "QueryInterface IMediaPosition",
    "QueryInterface IMediaEventEx",
    "QueryInterface IVideoWindow",
    "QueryInterface IBasicVideo",
    "QueryInterface IBasicAudio",
    "Create MpegVideoDecoder",
    "AddFilter Mpeg video decoder",
    "Create MpegAudioDecoder",
    "AddFilter Mpeg audio decoder",
    "Create VideoRenderer",
    "AddFilter Video Renderer",
    "RenderFile C:\\media\\clip.mpg",
    "put_Owner host",
    "put_WindowStyle 40000000",
    "SetWindowPosition 10 20 320 240",
    "get_VideoWidth",
    "get_VideoHeight",
    "get_Volume",
    "get_Duration",
    "get_AvgTimePerFrame",
    // The first frame's stamp, read from the renderer paused once, unseen.
    "FindFilterByName Video Renderer",
    "put_AutoShow 0",
    "Pause",
    "GetState 1000",
    "GetCurrentPosition",
    "Stop",
};

Log Concat(Log head, const Log& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The renderer's stamp of the frame it holds.
const Log kHeld = {"FindFilterByName Video Renderer", "GetCurrentPosition"};
// Run at the held frame's stamp: the graph's IMediaFilter asked for (the fake has none), then
// the plain Run.
const Log kRunAt = {"QueryInterface (other)", "Run"};
const Log kShown = {"put_AutoShow -1", "put_Visible -1"};
// From Stopped the graph is cued, and the frame it holds read, before it runs.
const Log kCued = Concat({"Pause", "GetState 1000"}, kHeld);
const Log kCuedRunShown = Concat(Concat(kCued, kRunAt), kShown);

class FakeGraphTest : public ::testing::Test {
protected:
  void SetUp() override {
    player.AttachHost(stage);
    player.SetWindowRect(10, 20, 330, 260);
  }
  void TearDown() override { player.Close(); }
  // Opens the clip and forgets the calls made so far.
  void OpenAndForget() {
    player.Open(kClip);
    factory.calls.clear();
  }
  Log& calls() { return factory.calls; }

  FakeFactory factory;
  testkit::StageWindow stageWindow;
  HWND stage = stageWindow.get();
  VideoPlayer player{factory};
};

TEST(VideoPlayerNew, StartsUninitializedWithTheDefaultSettingsAndItsProductTable) {
  FakeFactory factory;
  VideoPlayer player(factory);
  EXPECT_EQ(player.state(), VideoPlayer::Uninitialized);
  EXPECT_EQ(player.rate(), 0.0);
  EXPECT_EQ(player.volume(), -1);
  EXPECT_EQ(player.volumeMax(), 255);
  EXPECT_EQ(player.settings.pausedAtStart, 1);
  EXPECT_EQ(player.settings.loop | player.visible() | player.settings.wantEvent | player.settings.captureSizeSet, 0);
  EXPECT_STREQ(player.settings.path, "");
  ASSERT_NE(player.productTable(), nullptr);
  EXPECT_EQ(player.productTable()[255 * 256 + 255], 65025);
  EXPECT_EQ(player.productTable()[7 * 256 + 9], 63);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(player.productTable()[i], 0) << "row 0, column " << i;
    EXPECT_EQ(player.productTable()[i * 256], 0) << "column 0, row " << i;
  }
  // Nothing held and nothing created: closing calls no DirectShow object.
  EXPECT_EQ(player.Close(), 0);
  EXPECT_THAT(factory.calls, IsEmpty());
  EXPECT_EQ(player.pointWindow(), nullptr);
}

struct OpenCase {
  const char* name;
  int32_t pausedAtStart;
  int32_t wantEvent;
  double startPosition;
  Log tail;  // calls after the media settings are read
  uint32_t state;
  double rate;
  int32_t visible;
};

class OpenSequence : public FakeGraphTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenSequence, QueriesAddsDecodersBeforeRenderingThenSetsUpAndWaitsOrPlays) {
  const OpenCase& c = GetParam();
  player.settings.pausedAtStart = c.pausedAtStart;
  player.settings.wantEvent = c.wantEvent;
  player.settings.startPosition = c.startPosition;
  player.Open(kClip);

  EXPECT_THAT(calls(), ElementsAreArray(Concat(kOpenPrefix, c.tail)));
  EXPECT_EQ(player.state(), c.state);
  EXPECT_EQ(player.rate(), c.rate);
  EXPECT_EQ(player.visible(), c.visible);
  EXPECT_STREQ(player.settings.path, kClip);
  EXPECT_EQ(player.nativeWidth(), 320);
  EXPECT_EQ(player.nativeHeight(), 240);
  EXPECT_DOUBLE_EQ(player.duration(), 3.93);
  EXPECT_EQ(player.settings.startPosition, 0.0);
  EXPECT_NE(player.pointWindow(), nullptr);
  EXPECT_EQ(mouseTargetWindow, stage);
  // Each filter added: the player's own reference given up, the graph's kept.
  ASSERT_EQ(factory.filters.size(), 3u);
  for (auto& filter : factory.filters) EXPECT_EQ(filter->refs, 1);
  EXPECT_EQ(factory.graph().HeldReferences(), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, OpenSequence,
    ::testing::Values(
        OpenCase{"PausedAtStart", 1, 0, 0.0, {"put_AutoShow 0", "put_Visible 0"},
                 VideoPlayer::Stopped, 0.0, 0},
        OpenCase{"PlayAtOnce", 0, 0, 0.0, kCuedRunShown,
                 VideoPlayer::Playing, 1.0, 1},
        OpenCase{"StartPosition", 1, 0, 5.0,
                 {"put_CurrentPosition 5.00", "put_AutoShow 0", "put_Visible 0"},
                 VideoPlayer::Stopped, 0.0, 0},
        OpenCase{"MessageDrain", 1, 1, 0.0,
                 {"put_MessageDrain window", "put_AutoShow 0", "put_Visible 0"},
                 VideoPlayer::Stopped, 0.0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each filter offered before RenderFile that cannot be created is left out, and RenderFile picks
// without it: no decoder (what Wine answers for the video one), no basic renderer, or neither.
TEST_F(FakeGraphTest, FiltersThatCannotBeCreatedAreLeftOutAndOpenGoesOn) {
  struct Case {
    const char* what;
    HRESULT video, audio, renderer;
    Log offered;  // calls between the queries and RenderFile
  } cases[] = {
      {"no video decoder", REGDB_E_CLASSNOTREG, S_OK, S_OK,
       {"Create MpegVideoDecoder", "Create MpegAudioDecoder", "AddFilter Mpeg audio decoder",
        "Create VideoRenderer", "AddFilter Video Renderer"}},
      {"no basic renderer", S_OK, S_OK, REGDB_E_CLASSNOTREG,
       {"Create MpegVideoDecoder", "AddFilter Mpeg video decoder", "Create MpegAudioDecoder",
        "AddFilter Mpeg audio decoder", "Create VideoRenderer"}},
      {"none", REGDB_E_CLASSNOTREG, REGDB_E_CLASSNOTREG, E_OUTOFMEMORY,
       {"Create MpegVideoDecoder", "Create MpegAudioDecoder", "Create VideoRenderer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    factory.videoDecoderResult = c.video;
    factory.audioDecoderResult = c.audio;
    factory.videoRendererResult = c.renderer;
    player.Open(kClip);
    const Log expected = Concat(c.offered, {"RenderFile C:\\media\\clip.mpg"});
    ASSERT_GE(calls().size(), 7 + expected.size());
    EXPECT_THAT(Log(calls().begin() + 7, calls().begin() + 7 + expected.size()),
                ElementsAreArray(expected));
    EXPECT_EQ(player.state(), VideoPlayer::Stopped);
    EXPECT_EQ(factory.last().HeldReferences(), 7);
    for (auto& filter : factory.filters) EXPECT_EQ(filter->refs, 1);  // only the graph's
    player.ReleaseGraph();
    calls().clear();
  }
}

// A medium without video leaves the basic renderer unconnected: it goes again before the window
// steps. One whose pins cannot be listed stays, as a connected one does.
TEST_F(FakeGraphTest, AnUnconnectedBasicRendererIsRemovedAfterRenderFile) {
  struct Case {
    Filter::Pins pins;
    bool removed;
  } cases[] = {{Filter::Pins::Unconnected, true},
               {Filter::Pins::Connected, false},
               {Filter::Pins::Unlisted, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pins));
    factory.rendererPins = c.pins;
    player.Open(kClip);
    const auto render = std::find(calls().begin(), calls().end(), "RenderFile C:\\media\\clip.mpg");
    ASSERT_NE(render, calls().end());
    EXPECT_EQ(render[1], c.removed ? "RemoveFilter Video Renderer" : "put_Owner host");
    EXPECT_EQ(factory.filters.back()->refs, c.removed ? 0 : 1);
    EXPECT_EQ(player.state(), VideoPlayer::Stopped);
    player.ReleaseGraph();
    calls().clear();
  }
}

// A host whose stage is no Windows window attaches nothing, and a stage may be destroyed
// under the player: either way the video must not open as a window of its own outside the
// stage. It plays unseen, with no point window on the desktop, and still reads as visible.
TEST(VideoPlayerWithoutStage, PlaysWithItsWindowHiddenAndNoPointWindow) {
  for (bool destroyedStage : {false, true}) {
    SCOPED_TRACE(destroyedStage ? "stage destroyed" : "never attached");
    FakeFactory factory;
    VideoPlayer player(factory);
    if (destroyedStage) {
      testkit::StageWindow gone;
      player.AttachHost(gone.get());
    }
    player.SetWindowRect(10, 20, 330, 260);
    player.settings.pausedAtStart = 0;
    const HWND target = mouseTargetWindow;
    player.Open(kClip);
    EXPECT_EQ(player.state(), VideoPlayer::Playing);
    EXPECT_EQ(mouseTargetWindow, target) << "another player's stage keeps its mouse";
    for (const std::string& call : factory.calls) {
      EXPECT_NE(call, "put_Visible -1");
      EXPECT_NE(call, "put_AutoShow -1");
      EXPECT_NE(call.rfind("put_Owner", 0), 0u) << call;
    }
    EXPECT_EQ(player.pointWindow(), nullptr);
    EXPECT_EQ(player.rendererWindow(), nullptr) << "no search outside a stage";
    factory.calls.clear();
    player.Pause();
    player.SetVisible(1);
    player.Play();
    // The run goes on from the renderer's frame (its stamp read in between).
    ASSERT_FALSE(factory.calls.empty());
    EXPECT_EQ(factory.calls.front(), "Pause");
    EXPECT_EQ(factory.calls.back(), "Run");
    for (const std::string& call : factory.calls)
      EXPECT_TRUE(call == "Pause" || call == "Run" || call == "GetCurrentPosition" ||
                  call == "FindFilterByName Video Renderer" || call == "QueryInterface (other)")
          << "nothing shown: " << call;
    EXPECT_EQ(player.visible(), 1);
    player.Close();
  }
}

TEST_F(FakeGraphTest, WithoutAFilterGraphNothingIsHeldAndNoWindowIsTouched) {
  factory.graphResult = REGDB_E_CLASSNOTREG;
  player.Open(kClip);
  EXPECT_THAT(calls(), ElementsAre("Create FilterGraph"));
  EXPECT_EQ(player.lastResult(), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(player.state(), VideoPlayer::Uninitialized);
  EXPECT_TRUE(factory.graphs.empty());
  EXPECT_EQ(player.pointWindow(), nullptr);
  EXPECT_EQ(player.classAtom(), 0u);
}

TEST_F(FakeGraphTest, AFailedRenderReleasesEverythingAndTheEarlierGraphWithoutStop) {
  OpenAndForget();
  factory.configure = [](FakeGraph& graph) { graph.renderResult = VFW_E_UNSUPPORTED_STREAM; };
  player.Open("C:\\media\\noise.bin");

  EXPECT_EQ(std::count(calls().begin(), calls().end(), "Stop"), 0);
  EXPECT_EQ(player.lastResult(), VFW_E_UNSUPPORTED_STREAM);
  EXPECT_EQ(player.state(), VideoPlayer::Uninitialized);
  ASSERT_EQ(factory.graphs.size(), 2u);
  EXPECT_EQ(factory.graph(0).HeldReferences(), 0);
  EXPECT_EQ(factory.graph(1).HeldReferences(), 0);
  // The point window of the first Open stays; nothing more was set up.
  EXPECT_NE(player.pointWindow(), nullptr);
  EXPECT_EQ(calls().back(), "Release IBasicAudio");
}

TEST_F(FakeGraphTest, ReleaseGraphUnownsTheWindowFirstThenReleasesInOrderAndKeepsSettings) {
  player.settings.loop = 1;
  player.settings.wantEvent = 1;
  // A renderer window for the title search to find.
  HWND renderer = CreateWindowExA(0, "STATIC", "ActiveMovie Window", WS_CHILD, 0, 0, 10, 10, stage,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
  OpenAndForget();
  player.SetRate(1.5);
  player.SetVolume(128);
  player.SetVisible(1);
  HWND pointWindow = player.pointWindow();
  ASSERT_EQ(player.rendererWindow(), renderer);
  calls().clear();

  player.ReleaseGraph();
  EXPECT_THAT(calls(), ElementsAre("put_Visible 0", "put_Owner none", "Release IVideoWindow",
                                   "Release IGraphBuilder", "Release IMediaControl",
                                   "Release IMediaPosition", "Release IMediaEventEx",
                                   "Release IBasicVideo", "Release IBasicAudio"));
  EXPECT_EQ(factory.graph().HeldReferences(), 0);
  EXPECT_EQ(player.state(), VideoPlayer::Uninitialized);
  EXPECT_EQ(player.duration(), 0.0);
  EXPECT_EQ(player.nativeWidth() | player.nativeHeight(), 0);
  EXPECT_EQ(player.pointWindow(), pointWindow);
  EXPECT_EQ(player.rendererWindow(), renderer);
  EXPECT_EQ(player.hostWindow(), stage);
  EXPECT_EQ(player.visible(), 1);
  EXPECT_EQ(player.windowRect().left, 10);
  EXPECT_EQ(player.windowRect().bottom, 260);
  EXPECT_EQ(player.rate(), 1.5);
  EXPECT_EQ(player.volume(), 128);
  EXPECT_EQ(player.settings.loop, 1);
  EXPECT_EQ(player.settings.wantEvent, 1);
  EXPECT_STREQ(player.settings.path, kClip);
  DestroyWindow(renderer);
}

TEST_F(FakeGraphTest, AGraphWithoutVideoWindowStillEndsUninitializedWhenReleased) {
  factory.configure = [](FakeGraph& graph) { graph.refused = {"IVideoWindow"}; };
  player.Open(kClip);
  ASSERT_EQ(player.state(), VideoPlayer::Stopped);
  player.ReleaseGraph();
  EXPECT_EQ(player.state(), VideoPlayer::Uninitialized);
}

TEST_F(FakeGraphTest, CloseStopsOnlyWhileMediaControlIsHeldAndCanBeRepeated) {
  OpenAndForget();
  player.Close();
  EXPECT_EQ(calls().front(), "Stop");
  EXPECT_EQ(std::count(calls().begin(), calls().end(), "Stop"), 1);
  EXPECT_EQ(player.pointWindow(), nullptr);
  EXPECT_EQ(player.classAtom(), 0u);
  calls().clear();
  player.Close();
  EXPECT_THAT(calls(), IsEmpty());

  factory.configure = [](FakeGraph& graph) { graph.refused = {"IMediaControl"}; };
  OpenAndForget();
  player.Close();
  EXPECT_EQ(std::count(calls().begin(), calls().end(), "Stop"), 0);
  EXPECT_EQ(factory.last().HeldReferences(), 0);
}

TEST_F(FakeGraphTest, DeletingAPlayingPlayerStopsTheGraphBeforeReleasingIt) {
  {
    VideoPlayer playing(factory);
    playing.AttachHost(stage);
    playing.settings.pausedAtStart = 0;
    playing.Open(kClip);
    ASSERT_EQ(playing.state(), VideoPlayer::Playing);
    calls().clear();
  }
  ASSERT_GE(calls().size(), 2u);
  EXPECT_EQ(calls()[0], "Stop");
  EXPECT_EQ(calls()[1], "put_Visible 0");
  EXPECT_EQ(factory.graph().HeldReferences(), 0);
}

TEST_F(FakeGraphTest, CloseThenOpenRegistersTheClassAgainAndMakesANewPointWindow) {
  player.Open(kClip);
  EXPECT_NE(player.classAtom(), 0u);
  player.Close();
  EXPECT_EQ(player.classAtom(), 0u);
  WNDCLASSA info;
  EXPECT_FALSE(GetClassInfoA(player.moduleInstance(), "CKXChildWindow", &info));
  player.Open(kClip);
  EXPECT_NE(player.classAtom(), 0u);
  EXPECT_TRUE(IsWindow(player.pointWindow()));
}

TEST_F(FakeGraphTest, ASecondOpenBuildsAFreshGraphAndKeepsThePointWindow) {
  player.Open(kClip);
  HWND pointWindow = player.pointWindow();
  uint32_t atom = player.classAtom();
  player.Open(kClip);
  ASSERT_EQ(factory.graphs.size(), 2u);
  EXPECT_EQ(factory.graph(0).HeldReferences(), 0);
  EXPECT_EQ(factory.graph(1).HeldReferences(), 7);
  EXPECT_EQ(player.pointWindow(), pointWindow);
  EXPECT_EQ(player.classAtom(), atom);
}

TEST_F(FakeGraphTest, TheRendererWindowIsFoundByItsTitleIgnoringCaseAndKeptWithoutAMatch) {
  auto child = [this](const char* title) {
    return CreateWindowExA(0, "STATIC", title, WS_CHILD, 0, 0, 10, 10, stage, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  };
  HWND other = child("ActiveMovie Window 2");
  HWND renderer = child("activemovie WINDOW");
  player.Open(kClip);
  EXPECT_EQ(player.rendererWindow(), renderer);

  DestroyWindow(renderer);
  player.Open(kClip);  // no match now: the earlier handle stays
  EXPECT_EQ(player.rendererWindow(), renderer);
  DestroyWindow(other);
}

TEST_F(FakeGraphTest, ThePointWindowForwardsButtonsAndMovesOnlyInStageCoordinates) {
  player.Open(kClip);
  ASSERT_NE(player.pointWindow(), nullptr);
  // Its client origin on the screen, seen from the stage, is where a forwarded point lands.
  POINT origin = {0, 0};
  ClientToScreen(player.pointWindow(), &origin);
  ScreenToClient(stage, &origin);
  struct Case {
    UINT message;
    bool forwarded;
  } cases[] = {
      {WM_MOUSEMOVE, true},      {WM_LBUTTONDOWN, true},  {WM_LBUTTONUP, true},
      {WM_RBUTTONDOWN, true},    {WM_RBUTTONUP, true},    {WM_LBUTTONDBLCLK, false},
      {WM_RBUTTONDBLCLK, false}, {WM_MBUTTONDOWN, false}, {WM_MBUTTONUP, false},
      {WM_MOUSEWHEEL, false},    {WM_KEYDOWN, false},     {WM_CHAR, false},
  };
  for (const Case& c : cases) {
    stageWindow.received().clear();
    EXPECT_EQ(SendMessageA(player.pointWindow(), c.message, MK_LBUTTON, MAKELPARAM(10, 5)), 0);
    if (!c.forwarded) {
      EXPECT_TRUE(stageWindow.received().empty()) << std::hex << c.message;
      continue;
    }
    ASSERT_EQ(stageWindow.received().size(), 1u) << std::hex << c.message;
    const testkit::StageWindow::Message& got = stageWindow.received()[0];
    EXPECT_EQ(got.message, c.message);
    EXPECT_EQ(got.wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(got.x, origin.x + 10);
    EXPECT_EQ(got.y, origin.y + 5);
  }
}

// --- Transport --------------------------------------------------------------------------------

struct TransportCase {
  const char* name;
  uint32_t from;
  void (VideoPlayer::*operation)();
  HRESULT result;  // what Run or Pause answers
  Log expected;
  uint32_t to;
};

class TransportRules : public FakeGraphTest, public ::testing::WithParamInterface<TransportCase> {};

TEST_P(TransportRules, PlayAndPauseCallOnlyInTheirStatesAndKeepTheStateOnFailure) {
  const TransportCase& c = GetParam();
  // The state is reached through the player's own operations, then the graph answers as told.
  player.Open(kClip);
  if (c.from == VideoPlayer::Uninitialized) player.ReleaseGraph();
  if (c.from == VideoPlayer::Paused) player.Pause();
  if (c.from == VideoPlayer::Playing) player.Play();
  ASSERT_EQ(player.state(), c.from);
  factory.last().runResult = factory.last().pauseResult = c.result;
  calls().clear();
  (player.*c.operation)();
  EXPECT_THAT(calls(), ElementsAreArray(c.expected));
  EXPECT_EQ(player.state(), c.to);
  if (!c.expected.empty()) {
    EXPECT_EQ(player.lastResult(), c.result);
  }
}

// A pause from running waits until the renderer's stamp holds still.
INSTANTIATE_TEST_SUITE_P(
    States, TransportRules,
    ::testing::Values(
        TransportCase{"PlayStopped", 1, &VideoPlayer::Play, S_OK, kCuedRunShown, 3},
        TransportCase{"PlayPaused", 2, &VideoPlayer::Play, S_FALSE,
                      Concat(Concat(kHeld, kRunAt), kShown), 3},
        TransportCase{"PlayPlaying", 3, &VideoPlayer::Play, S_OK, {}, 3},
        TransportCase{"PlayUninitialized", 0, &VideoPlayer::Play, S_OK, {}, 0},
        TransportCase{"PlayRefused", 1, &VideoPlayer::Play, E_FAIL,
                      {"Pause", "Run", "put_AutoShow -1", "put_Visible -1"}, 1},
        TransportCase{"PauseStopped", 1, &VideoPlayer::Pause, S_OK, kCued, 2},
        TransportCase{"PausePlaying", 3, &VideoPlayer::Pause, S_OK, {"Pause"}, 2},
        TransportCase{"PausePaused", 2, &VideoPlayer::Pause, S_OK, {}, 2},
        TransportCase{"PauseUninitialized", 0, &VideoPlayer::Pause, S_OK, {}, 0},
        TransportCase{"PauseRefused", 3, &VideoPlayer::Pause, E_FAIL, {"Pause"}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The renderer of the last graph: its stamp is what the tests set.
#define RENDERER_OF(graph)                                        \
  [&]() -> Filter* {                                              \
    for (Filter* filter : (graph).added)                          \
      if (filter->name == "Video Renderer") return filter;        \
    return nullptr;                                               \
  }()

const Log kRewind = Concat(Concat({"Stop", "put_CurrentPosition 0.00"}, kCued), kRunAt);

// At the end a looping player rewinds; another pauses on the last frame, which the paused basic
// renderer holds (no seek: the stage already shows it). Without the basic renderer the pause is
// pinned by a seek to where the graph stands.
TEST_F(FakeGraphTest, EndOfMediaLoopsByRewindingOrPausesOnTheLastFrame) {
  struct Case {
    const char* name;
    int32_t loop;
    HRESULT renderer;
    Log expected;
    uint32_t state;
  } cases[] = {
      {"loop", 1, S_OK, Concat({"GetEvent 0", "FreeEventParams 1 11 22"}, kRewind),
       VideoPlayer::Playing},
      {"no loop", 0, S_OK,
       {"GetEvent 0", "FreeEventParams 1 11 22", "Pause", "FindFilterByName Video Renderer"},
       VideoPlayer::Paused},
      {"no loop, another renderer", 0, REGDB_E_CLASSNOTREG,
       {"GetEvent 0", "FreeEventParams 1 11 22", "Pause", "FindFilterByName Video Renderer",
        "FindFilterByName Video Renderer", "get_CurrentPosition",
        "FindFilterByName Video Renderer", "Stop",
        "put_CurrentPosition 3.90", "Pause", "GetState 1000", "FindFilterByName Video Renderer"},
       VideoPlayer::Paused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player.settings.pausedAtStart = 0;
    player.settings.loop = c.loop;
    factory.videoRendererResult = c.renderer;
    OpenAndForget();
    factory.last().positionSeconds = 3.9;
    if (Filter* renderer = RENDERER_OF(factory.last())) renderer->seeking.shown = 39000000;
    factory.last().eventQueue = {EC_COMPLETE};
    player.PollEvents();
    EXPECT_THAT(calls(), ElementsAreArray(c.expected));
    EXPECT_EQ(player.state(), c.state);
  }
}

// A seek stops a paused or playing graph first and brings it back: Wine's graph with sound,
// sought while paused or running, never returns from its next Stop. The renderer holds the new
// frame (the bounded wait) before the graph runs on.
TEST_F(FakeGraphTest, ASeekStopsAMovingGraphFirstAndBringsItBack) {
  struct Case {
    uint32_t state;
    Log expected;
  } cases[] = {
      {VideoPlayer::Stopped, {"put_CurrentPosition 2.50"}},
      {VideoPlayer::Paused, Concat({"Stop", "put_CurrentPosition 2.50"}, kCued)},
      {VideoPlayer::Playing, Concat(Concat({"Stop", "put_CurrentPosition 2.50"}, kCued), kRunAt)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    OpenAndForget();
    if (c.state == VideoPlayer::Paused) player.Pause();
    if (c.state == VideoPlayer::Playing) player.Play();
    ASSERT_EQ(player.state(), c.state);
    calls().clear();
    player.SetPosition(2.5);
    EXPECT_THAT(calls(), ElementsAreArray(c.expected));
    EXPECT_EQ(player.state(), c.state);
  }
}

// The position is the graph's reading where the frame the renderer holds agrees with it within
// a frame, and that frame's time where it does not (Wine's graph counts paused time as played,
// reads its stop time after a loop's rewind). The stamps are those measured under Wine: an MPEG
// stream stamps its first frame with its start (0.54 s here) until the first seek past the
// start, and one frame less after it; AVI stamps from 0. A stopped graph, a renderer that cannot
// tell, and an MPEG renderer stamping 0 (no frame) leave the graph's reading.
TEST_F(FakeGraphTest, ThePositionIsTheShownFrameWhereTheGraphDisagrees) {
  const Log asked = {"get_CurrentPosition", "FindFilterByName Video Renderer",
                     "GetCurrentPosition"};
  struct Case {
    const char* name;
    LONGLONG firstStamp;  // what the renderer tells at Open's cue
    uint32_t state;
    double seek;          // < 0: none
    double graphReads;
    LONGLONG stamp;
    HRESULT stampResult;
    Log expected;
    double position;
  } cases[] = {
      {"stopped", 0, VideoPlayer::Stopped, -1, 2.5, 0, S_OK, {"get_CurrentPosition"}, 2.5},
      {"agrees within a frame", 0, VideoPlayer::Playing, -1, 1.25, 12200000, S_OK, asked, 1.25},
      {"paused time counted", 0, VideoPlayer::Paused, -1, 2.69, 17330000, S_OK, asked, 1.733},
      {"cannot tell", 0, VideoPlayer::Paused, -1, 2.69, 17330000, E_FAIL, asked, 2.69},
      {"MPEG start stamp", 5400000, VideoPlayer::Paused, -1, 0.835, 7000000, S_OK, asked, 0.16},
      // Sought a second early (1.5 s), the frames up to the target pass; the renderer's frame at
      // the target ends the passing with a pause.
      {"MPEG after a seek", 5400000, VideoPlayer::Paused, 2.5, 2.5, 18800000, S_OK,
       {"FindFilterByName Video Renderer", "GetCurrentPosition", "Pause", "get_CurrentPosition",
        "FindFilterByName Video Renderer", "GetCurrentPosition"},
       2.88},
      // Playing on from a seek that passes frames: the renderer asked first whether it is there.
      {"MPEG without a frame", 5400000, VideoPlayer::Playing, 2.5, 2.7, 0, S_OK,
       Concat(kHeld, asked), 2.7},
      {"AVI after a seek", 0, VideoPlayer::Paused, 2.5, 2.9, 6330000, S_OK, asked, 3.133},
      {"loop's rewind at the stop", 0, VideoPlayer::Playing, 0.0, 3.93, 12500000, S_OK, asked,
       1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    factory.rendererFirstStamp = c.firstStamp;
    player.Open(kClip);
    Filter* renderer = RENDERER_OF(factory.last());
    ASSERT_NE(renderer, nullptr);
    if (c.state == VideoPlayer::Paused) player.Pause();
    if (c.state == VideoPlayer::Playing) player.Play();
    if (c.seek >= 0) player.SetPosition(c.seek);
    FakeGraph& graph = factory.last();
    graph.positionSeconds = c.graphReads;
    renderer->seeking.shown = c.stamp;
    renderer->seeking.shownResult = c.stampResult;
    calls().clear();
    EXPECT_NEAR(player.GetPosition(), c.position, 1e-9);
    EXPECT_THAT(calls(), ElementsAreArray(c.expected));
    EXPECT_EQ(renderer->seeking.refs, 0);
  }
}

TEST_F(FakeGraphTest, PollEventsDrainsOtherEventsButHandlesOneEndPerCall) {
  player.settings.pausedAtStart = 0;
  player.settings.loop = 1;
  OpenAndForget();
  factory.last().eventQueue = {EC_CLOCK_CHANGED, EC_COMPLETE, EC_COMPLETE, EC_CLOCK_CHANGED};
  player.PollEvents();
  EXPECT_THAT(calls(), ElementsAreArray(Concat({"GetEvent 0", "FreeEventParams 13 11 22",
                                                "GetEvent 0", "FreeEventParams 1 11 22"},
                                               kRewind)));
  EXPECT_EQ(factory.last().eventQueue.size(), 2u);

  calls().clear();
  player.PollEvents();
  player.PollEvents();
  EXPECT_THAT(calls(), ElementsAreArray(Concat(
                           Concat({"GetEvent 0", "FreeEventParams 1 11 22"}, kRewind),
                           {"GetEvent 0", "FreeEventParams 13 11 22", "GetEvent 0"})));
  EXPECT_EQ(player.state(), VideoPlayer::Playing);
}

// --- Capture ----------------------------------------------------------------------------------

// A packed 2 x 2, 32-bit image of one colour (0xRRGGBB).
std::vector<uint8_t> SolidImage(uint32_t rgb) {
  std::vector<uint8_t> b(40 + 16);
  const uint32_t header[] = {40, 2, 2};
  std::memcpy(b.data(), header, sizeof header);
  b[12] = 1;
  b[14] = 32;
  for (size_t p = 40; p < b.size(); p += 4) std::memcpy(b.data() + p, &rgb, 4);
  return b;
}

// "ScreenShot" takes the frame the player's own renderer holds: a paused graph is asked for its
// image at once, a playing one is paused for it and runs on, and no second graph is built. Only
// where the renderer gives none (within a bounded number of asks) or the graph is stopped does
// the capture build its second graph.
TEST_F(FakeGraphTest, CaptureTakesTheOwnRenderersImageAndBuildsASecondGraphOnlyWithoutOne) {
  const Log image = {"GetCurrentImage null", "get_VideoWidth", "get_VideoHeight",
                     "GetCurrentImage"};
  struct Case {
    const char* name;
    uint32_t state;
    int misses;      // asks answered "no frame yet"
    bool hasImage;
    Log before;      // the calls before the first image ask
    Log after;       // the calls after the last (no second graph)
    bool secondGraph;
  } cases[] = {
      {"paused", VideoPlayer::Paused, 0, true, {"FindFilterByName Video Renderer", "GetState 1000"},
       {}, false},
      // Without a renderer window's picture: paused for the image (the clock read to go on
      // where it stopped: the fake has none), run on from the frame held.
      {"playing", VideoPlayer::Playing, 0, true,
       {"FindFilterByName Video Renderer", "QueryInterface (other)", "Pause"},
       Concat(kHeld, kRunAt), false},
      {"paused, a frame late", VideoPlayer::Paused, 2, true,
       {"FindFilterByName Video Renderer", "GetState 1000"}, {}, false},
      {"no image", VideoPlayer::Paused, 0, false, {}, {}, true},
      {"stopped", VideoPlayer::Stopped, 0, true, {}, {}, true},
  };
  player.settings.captureSizeSet = 1;
  player.settings.captureWidth = 2;
  player.settings.captureHeight = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenAndForget();
    FakeGraph& graph = factory.last();
    if (c.state == VideoPlayer::Paused) player.Pause();
    if (c.state == VideoPlayer::Playing) player.Play();
    if (c.hasImage) graph.image = SolidImage(0x405060);
    graph.imageMisses = c.misses;
    const size_t graphs = factory.graphs.size();
    calls().clear();
    HGLOBAL block = player.CaptureFrame();
    EXPECT_EQ(player.state(), c.state);
    EXPECT_EQ(factory.graphs.size() > graphs, c.secondGraph);
    if (c.secondGraph) {
      EXPECT_NE(std::find(calls().begin(), calls().end(), "Create FilterGraph"), calls().end());
      if (block) GlobalFree(block);
      continue;
    }
    Log expected = c.before;
    for (int ask = 0; ask <= c.misses; ++ask) expected = Concat(expected, image);
    EXPECT_THAT(calls(), ElementsAreArray(Concat(expected, c.after)));
    ASSERT_NE(block, nullptr);
    const uint8_t* pixel = static_cast<const uint8_t*>(block) + 40;
    EXPECT_EQ(pixel[0] | pixel[1] << 8 | pixel[2] << 16, 0x405060);
    GlobalFree(block);
  }
}

TEST_F(FakeGraphTest, SetRateKeepsWhatDirectShowAccepted) {
  OpenAndForget();
  player.SetRate(4.0);
  EXPECT_THAT(calls(), ElementsAre("put_Rate 4.00", "get_Rate"));
  EXPECT_EQ(player.rate(), 2.0);
}

TEST_F(FakeGraphTest, RectanglesGoToDirectShowAsLeftTopWidthHeight) {
  OpenAndForget();
  player.SetWindowRect(5, 6, 105, 56);
  player.SetDestinationRect(1, 2, 11, 22);
  player.SetSourceRect(-4, 0, 156, 120);
  // Script edges arrive unchecked: extreme ones give the nearest width that fits.
  player.SetWindowRect(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN);
  player.SetDestinationRect(INT32_MAX, 0, -1, INT32_MAX);
  player.SetSourceRect(1, -2, INT32_MIN, INT32_MAX);
  EXPECT_THAT(calls(), ElementsAre("SetWindowPosition 5 6 100 50",
                                   "SetDestinationPosition 1 2 10 20",
                                   "SetSourcePosition -4 0 160 120",
                                   "SetWindowPosition -2147483648 2147483647 2147483647 -2147483648",
                                   "SetDestinationPosition 2147483647 0 -2147483648 2147483647",
                                   "SetSourcePosition 1 -2 -2147483648 2147483647"));
}

// --- Volume -----------------------------------------------------------------------------------

TEST_F(FakeGraphTest, SetVolumeStoresTheClampedLevelAndSendsItsAttenuation) {
  struct Case {
    int32_t level, stored;
    const char* sent;
  } cases[] = {
      {128, 128, "put_Volume -689"}, {1, 1, "put_Volume -5541"},  {254, 254, "put_Volume -3"},
      {255, 255, "put_Volume 0"},    {300, 255, "put_Volume 0"},  {0, 0, "put_Volume -10000"},
      {-5, 0, "put_Volume -10000"},
  };
  OpenAndForget();
  for (const Case& c : cases) {
    calls().clear();
    player.SetVolume(c.level);
    EXPECT_THAT(calls(), ElementsAre(c.sent)) << c.level;
    EXPECT_EQ(player.volume(), c.stored) << c.level;
  }
}

TEST_F(FakeGraphTest, GetVolumeReadsLevelsBelowFullAndKeepsTheCacheOtherwise) {
  struct Case {
    LONG attenuation;
    HRESULT result;
    int32_t cached, expected;
  } cases[] = {
      {-689, S_OK, -1, 128}, {-10000, S_OK, 77, 0}, {-3, S_OK, -1, 254},
      {0, S_OK, -1, -1},      // full volume: a fresh player still reports -1
      {0, S_OK, 90, 90},      {-689, E_NOTIMPL, 42, 42},  // no audio renderer
  };
  for (const Case& c : cases) {
    // A fresh player caches no level; another caches the one it was last given.
    VideoPlayer fresh(factory);
    fresh.AttachHost(stage);
    fresh.Open(kClip);
    if (c.cached >= 0) fresh.SetVolume(c.cached);
    ASSERT_EQ(fresh.volume(), c.cached);
    factory.last().attenuation = c.attenuation;
    factory.last().volumeResult = c.result;
    EXPECT_EQ(fresh.GetVolume(), c.expected) << c.attenuation;
    EXPECT_EQ(fresh.volume(), c.expected) << c.attenuation;
  }
}

// --- Nothing held -----------------------------------------------------------------------------

TEST_F(FakeGraphTest, EveryOperationIsSkippedWhileItsInterfaceIsNotHeld) {
  auto everything = [this] {
    player.Play();
    player.Pause();
    player.SetRate(2.0);
    player.SetPosition(1.0);
    player.SetVolume(100);
    player.SetVisible(1);
    player.SetVisible(0);
    player.SetWindowRect(0, 0, 10, 10);
    player.SetDestinationRect(0, 0, 10, 10);
    player.SetSourceRect(0, 0, 10, 10);
    player.ShowPointWindow(1);
    player.PollEvents();
    EXPECT_EQ(player.GetPosition(), 0.0);
    EXPECT_EQ(player.GetDuration(), 0.0);
    EXPECT_EQ(player.GetFrameTime(), 0.0);
    EXPECT_EQ(player.GetVolume(), -1);
  };
  everything();  // never opened
  EXPECT_THAT(calls(), IsEmpty());

  // Opened on a graph that refuses every interface but the builder.
  factory.configure = [](FakeGraph& graph) {
    graph.refused = {"IMediaControl", "IMediaPosition", "IMediaEventEx", "IVideoWindow",
                     "IBasicVideo",   "IBasicAudio"};
  };
  player.settings.pausedAtStart = 0;
  OpenAndForget();
  EXPECT_EQ(player.state(), VideoPlayer::Stopped);
  everything();
  EXPECT_THAT(calls(), IsEmpty());
  EXPECT_EQ(player.rate(), 1.0);
}

}  // namespace
}  // namespace kx::engine
