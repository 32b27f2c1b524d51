// VideoPlayer when DirectShow falls short: each object the engine creates refused in turn, and
// each interface of the graph refused in turn. A whole life of the player runs every time
// (open, transport, windows, the end of the media, a capture, close, a fresh open): nothing may
// fail towards the caller, the outcome shows in state and lastResult, an absent interface is
// never called, and every reference goes back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "fake_graph.h"
#include "video_player.h"
#include "win32_testkit.h"

namespace kx::engine {
namespace {

using fake::FakeFactory;
using fake::FakeGraph;
using fake::Log;

constexpr char kClip[] = "C:\\media\\clip.mpg";

// The calls each interface's methods record, by the interface's name.
const std::map<std::string, std::vector<std::string>> kCallsOf = {
    {"IMediaControl", {"Run", "Pause", "Stop"}},
    {"IMediaPosition",
     {"get_Duration", "put_CurrentPosition", "get_CurrentPosition", "put_Rate", "get_Rate"}},
    {"IMediaEventEx", {"GetEvent", "FreeEventParams"}},
    {"IVideoWindow",
     {"put_WindowStyle", "put_AutoShow", "put_Visible", "put_Owner", "put_MessageDrain",
      "SetWindowPosition"}},
    {"IBasicVideo",
     {"get_AvgTimePerFrame", "get_VideoWidth", "get_VideoHeight", "SetSourcePosition",
      "SetDestinationPosition"}},
    {"IBasicAudio", {"put_Volume", "get_Volume"}},
};

bool CallsInterface(const Log& calls, const std::string& name) {
  for (const std::string& call : calls) {
    if (call == "QueryInterface " + name) continue;
    const std::string method = call.substr(0, call.find(' '));
    for (const std::string& own : kCallsOf.at(name))
      if (method == own) return true;
  }
  return false;
}

// What a life of the player ended in.
struct Life {
  uint32_t afterOpen, afterEnd, afterClose;
  HRESULT lastResultAfterOpen;
  bool captured;
};

class PlayerFaults : public ::testing::Test {
protected:
  void SetUp() override {
    player.AttachHost(stage);
    player.SetWindowRect(10, 20, 330, 260);
    player.settings.pausedAtStart = 0;
    player.settings.wantEvent = 1;
  }
  void TearDown() override { player.Close(); }

  // Every operation a host drives, end of the media included; then Close.
  Life LiveOnce() {
    Life life{};
    factory.configure = [this, inner = factory.configure](FakeGraph& graph) {
      if (inner) inner(graph);
      graph.eventQueue = {13, 1};  // a clock change, then the end of the media
    };
    player.Open(kClip);
    life.afterOpen = player.state();
    life.lastResultAfterOpen = player.lastResult();
    player.SetVolume(128);
    player.GetVolume();
    player.SetRate(1.5);
    player.SetPosition(1.0);
    player.GetPosition();
    player.GetDuration();
    player.GetFrameTime();
    player.SetWindowRect(0, 0, 160, 120);
    player.SetSourceRect(0, 0, 160, 120);
    player.SetDestinationRect(0, 0, 160, 120);
    player.SetVisible(1);
    player.ShowPointWindow(1);
    player.PollEvents();
    player.PollEvents();
    life.afterEnd = player.state();
    player.Pause();
    player.Play();
    const uint32_t beforeCapture = player.state();
    HGLOBAL image = player.CaptureFrame();
    life.captured = image != nullptr;
    if (image) GlobalFree(image);
    EXPECT_EQ(player.state(), beforeCapture) << "a capture leaves the player as it was";
    player.Close();
    life.afterClose = player.state();
    return life;
  }
  void ExpectEverythingGiven() {
    for (size_t i = 0; i < factory.graphs.size(); ++i)
      EXPECT_EQ(factory.graph(i).HeldReferences(), 0) << "graph " << i;
    for (auto& filter : factory.filters) EXPECT_LE(filter->refs, 1);  // at most the graph's
    EXPECT_EQ(player.pointWindow(), nullptr);
    EXPECT_EQ(player.classAtom(), 0u);
  }
  // A healthy factory: the same player opens and plays again.
  void ExpectRecovery() {
    factory.configure = nullptr;
    factory.graphResult = factory.videoDecoderResult = factory.audioDecoderResult =
        factory.videoRendererResult = S_OK;
    player.Open(kClip);
    EXPECT_EQ(player.state(), VideoPlayer::Playing);
    EXPECT_NE(player.pointWindow(), nullptr);
    player.Close();
    ExpectEverythingGiven();
  }

  FakeFactory factory;
  testkit::StageWindow stageWindow;
  HWND stage = stageWindow.get();
  VideoPlayer player{factory};
};

// Each class the engine creates, refused in turn, for the player's graph and the capture's.
TEST_F(PlayerFaults, EachObjectThatCannotBeCreated) {
  struct Case {
    const char* what;
    HRESULT FakeFactory::*result;
    uint32_t afterOpen, afterEnd;
  } cases[] = {
      {"filter graph manager", &FakeFactory::graphResult, VideoPlayer::Uninitialized,
       VideoPlayer::Uninitialized},
      {"MPEG video decoder", &FakeFactory::videoDecoderResult, VideoPlayer::Playing,
       VideoPlayer::Paused},
      {"MPEG audio decoder", &FakeFactory::audioDecoderResult, VideoPlayer::Playing,
       VideoPlayer::Paused},
      {"video renderer", &FakeFactory::videoRendererResult, VideoPlayer::Playing,
       VideoPlayer::Paused},
  };
  for (const HRESULT code : {REGDB_E_CLASSNOTREG, E_OUTOFMEMORY}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " refused with " + fake::Format("0x%08lX", code));
      factory.*c.result = code;
      factory.calls.clear();
      const Life life = LiveOnce();
      EXPECT_EQ(life.afterOpen, c.afterOpen);
      EXPECT_EQ(life.afterEnd, c.afterEnd);
      EXPECT_EQ(life.afterClose, VideoPlayer::Uninitialized);
      if (c.afterOpen == VideoPlayer::Uninitialized) {
        EXPECT_EQ(life.lastResultAfterOpen, code);
        // Nothing but attempts to create: no window touched, no graph to call.
        for (const std::string& call : factory.calls)
          EXPECT_EQ(call.rfind("Create ", 0), 0u) << call;
      }
      EXPECT_FALSE(life.captured);  // the fake renderer has no image to give
      ExpectEverythingGiven();
      ExpectRecovery();
    }
  }
}

// Each interface of the graph refused in turn, in the player's graph and in the capture's.
TEST_F(PlayerFaults, EachInterfaceThatIsRefused) {
  struct Case {
    const char* name;
    uint32_t afterOpen, afterEnd;
  } cases[] = {
      // Without the control nothing runs or pauses: Open's Play is skipped.
      {"IMediaControl", VideoPlayer::Stopped, VideoPlayer::Stopped},
      {"IMediaPosition", VideoPlayer::Playing, VideoPlayer::Paused},
      // Without the event queue the end of the media is never seen.
      {"IMediaEventEx", VideoPlayer::Playing, VideoPlayer::Playing},
      {"IVideoWindow", VideoPlayer::Playing, VideoPlayer::Paused},
      {"IBasicVideo", VideoPlayer::Playing, VideoPlayer::Paused},
      {"IBasicAudio", VideoPlayer::Playing, VideoPlayer::Paused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    factory.configure = [&c](FakeGraph& graph) { graph.refused = {c.name}; };
    factory.calls.clear();
    const Life life = LiveOnce();
    EXPECT_EQ(life.afterOpen, c.afterOpen);
    EXPECT_EQ(life.afterEnd, c.afterEnd);
    EXPECT_EQ(life.afterClose, VideoPlayer::Uninitialized);
    EXPECT_GE(life.lastResultAfterOpen, 0);
    EXPECT_FALSE(CallsInterface(factory.calls, c.name)) << ::testing::PrintToString(factory.calls);
    ExpectEverythingGiven();
    ExpectRecovery();
  }
}

// The graph builder alone: every other interface refused at once. A healthy life first, which
// calls every interface, so that the refusals above are seen to change something.
TEST_F(PlayerFaults, AGraphOfTheBuilderAlone) {
  const Life healthy = LiveOnce();
  EXPECT_EQ(healthy.afterOpen, VideoPlayer::Playing);
  EXPECT_EQ(healthy.afterEnd, VideoPlayer::Paused);
  for (const auto& row : kCallsOf) EXPECT_TRUE(CallsInterface(factory.calls, row.first)) << row.first;
  ExpectEverythingGiven();
  factory.calls.clear();

  factory.configure = [](FakeGraph& graph) {
    for (const auto& row : kCallsOf) graph.refused.insert(row.first);
  };
  const Life life = LiveOnce();
  EXPECT_EQ(life.afterOpen, VideoPlayer::Stopped);
  EXPECT_EQ(life.afterEnd, VideoPlayer::Stopped);
  EXPECT_EQ(life.afterClose, VideoPlayer::Uninitialized);
  for (const auto& row : kCallsOf) EXPECT_FALSE(CallsInterface(factory.calls, row.first)) << row.first;
  ExpectEverythingGiven();
  ExpectRecovery();
}

}  // namespace
}  // namespace kx::engine
