// VideoPlayer on Wine's real DirectShow, with media made by make_media.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "com_doubles.h"
#include "graph_keeper.h"
#include "test_media.h"
#include "video_player.h"
#include "win32_testkit.h"

namespace kx::engine {
namespace {

class RealGraphTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(stage, nullptr);
    factory.keep = true;
    player.AttachHost(stage);
    player.SetWindowRect(40, 30, 200, 150);
  }
  void TearDown() override { player.Close(); }
  void Open(const char* medium) {
    const std::string path = MediaPath(medium);
    lstrcpynA(player.settings.path, path.c_str(), sizeof player.settings.path);
    player.Open(player.settings.path);
  }
  // An interface of the graph the player opened last, asked for by the test itself.
  template <typename T>
  win::ComPtr<T> LastGraphAs(const GUID& iid) {
    win::ComPtr<T> out;
    if (!factory.graphs.empty()) factory.graphs.back().As(iid, out);
    return out;
  }
  // Lets the graph run while the host's loop would: messages pumped, events polled.
  template <typename Done>
  bool PlayUntil(Done done, DWORD milliseconds) {
    return testkit::PumpUntil(
        [&] {
          player.PollEvents();
          return done();
        },
        milliseconds);
  }
  // No reference to any graph is left with the player: every interface counts on its graph.
  bool HoldsNothing() const { return !factory.AnyHeld(); }

  test::GraphKeeper factory;
  testkit::StageWindow stageWindow;
  HWND stage = stageWindow.get();
  VideoPlayer player{factory};
};

struct Medium {
  const char* file;
  int32_t width, height;  // 0: no video stream
  bool audio;
  double duration;        // about, in seconds
};
void PrintTo(const Medium& m, std::ostream* out) { *out << m.file; }

class OpenEveryMedium : public RealGraphTest, public ::testing::WithParamInterface<Medium> {};

TEST_P(OpenEveryMedium, EndsStoppedWithItsSizeDurationFrameTimeAndVolume) {
  const Medium& m = GetParam();
  // A cached level, set on an earlier graph: only a medium with sound below full may change it.
  Open(m.file);
  player.SetVolume(77);
  ASSERT_EQ(player.volume(), 77);
  Open(m.file);
  ASSERT_EQ(player.state(), VideoPlayer::Stopped) << std::hex << player.lastResult();
  EXPECT_GE(player.lastResult(), 0);
  EXPECT_EQ(player.rate(), 0.0);
  EXPECT_EQ(player.visible(), 0);
  EXPECT_EQ(player.nativeWidth(), m.width);
  EXPECT_EQ(player.nativeHeight(), m.height);
  EXPECT_NEAR(player.duration(), m.duration, 0.25);
  EXPECT_EQ(player.GetFrameTime() > 0.0, m.width > 0);
  if (m.width) {
    EXPECT_NEAR(player.GetFrameTime(), 0.04, 0.001);
  }
  EXPECT_EQ(player.volume(), 77);  // full volume leaves the cached level alone
  player.SetVolume(128);
  if (m.audio) {
    EXPECT_EQ(player.volume(), 128);
    // Read back from DirectShow, whoever set it there.
    auto audio = LastGraphAs<IBasicAudio>(dshow_ids::kIidBasicAudio);
    ASSERT_TRUE(audio);
    ASSERT_GE(audio->put_Volume(-2000), 0);
    EXPECT_EQ(player.GetVolume(), 35);
  } else {
    // Without sound there is no IBasicAudio that works; the cache keeps the asked level
    // only when the interface is held at all.
    EXPECT_EQ(player.GetVolume(), player.volume());
  }
  EXPECT_NE(player.pointWindow(), nullptr);
  EXPECT_EQ(mouseTargetWindow, stage);
}

INSTANTIATE_TEST_SUITE_P(Media, OpenEveryMedium,
                         ::testing::Values(Medium{"av.mpg", 320, 240, true, 3.95},
                                           Medium{"video.mpg", 160, 120, false, 2.0},
                                           Medium{"audio.mpg", 0, 0, true, 2.0},
                                           Medium{"clip.avi", 160, 120, false, 2.0}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.')) + "_" +
                                  name.substr(name.find('.') + 1);
                         });

TEST_F(RealGraphTest, PlayAtOnceEndsPlayingVisibleAtNormalRate) {
  player.settings.pausedAtStart = 0;
  Open("av.mpg");
  EXPECT_EQ(player.state(), VideoPlayer::Playing);
  EXPECT_EQ(player.visible(), 1);
  EXPECT_EQ(player.rate(), 1.0);
  EXPECT_TRUE(IsWindowVisible(player.rendererWindow()));
  // The point window sits on the video's top-left corner, one pixel, topmost.
  RECT renderer, point;
  GetWindowRect(player.rendererWindow(), &renderer);
  GetWindowRect(player.pointWindow(), &point);
  EXPECT_EQ(point.left, renderer.left);
  EXPECT_EQ(point.top, renderer.top);
  EXPECT_EQ(point.right - point.left, 1);
  EXPECT_EQ(point.bottom - point.top, 1);
  EXPECT_TRUE(GetWindowLongA(player.pointWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(PlayUntil([&] { return player.GetPosition() > 0.3; }, 5000));
}

TEST_F(RealGraphTest, TheRendererWindowIsAChildOfTheStageAtThePlayersRectangle) {
  Open("av.mpg");
  ASSERT_NE(player.rendererWindow(), nullptr);
  char title[64] = {};
  GetWindowTextA(player.rendererWindow(), title, sizeof title);
  EXPECT_STREQ(title, "ActiveMovie Window");
  EXPECT_EQ(GetParent(player.rendererWindow()), stage);
  EXPECT_TRUE(GetWindowLongA(player.rendererWindow(), GWL_STYLE) & WS_CHILD);
  RECT placed;
  GetWindowRect(player.rendererWindow(), &placed);
  MapWindowPoints(nullptr, stage, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, 40);
  EXPECT_EQ(placed.top, 30);
  EXPECT_EQ(placed.right, 200);
  EXPECT_EQ(placed.bottom, 150);
  EXPECT_EQ(GetClassLongA(player.rendererWindow(), GCL_HBRBACKGROUND), 0u);

  // Moving the shown video moves the point window with it; hidden, it stays hidden.
  player.SetVisible(1);
  player.SetWindowRect(300, 200, 460, 320);
  RECT renderer, point;
  GetWindowRect(player.rendererWindow(), &renderer);
  GetWindowRect(player.pointWindow(), &point);
  EXPECT_EQ(point.left, renderer.left);
  EXPECT_EQ(point.top, renderer.top);
  player.SetVisible(0);
  player.SetWindowRect(10, 10, 170, 130);
  EXPECT_FALSE(IsWindowVisible(player.pointWindow()));
  EXPECT_FALSE(IsWindowVisible(player.rendererWindow()));
}

// What the screen shows inside the renderer window while a clip plays, a few pixels in from
// its edges: the clip itself, not the stage's own background.
class OnTheStage : public RealGraphTest {
protected:
  void PlayLooping(const char* medium) {
    player.settings.loop = 1;  // video-only clips: the loop restarts them (see EndWithoutLoop)
    player.settings.pausedAtStart = 0;
    Open(medium);
    ASSERT_EQ(player.state(), VideoPlayer::Playing);
    ASSERT_NE(player.rendererWindow(), nullptr);
  }
  std::vector<uint32_t> Shown() const {
    RECT inside;
    GetWindowRect(player.rendererWindow(), &inside);
    InflateRect(&inside, -4, -4);
    return testkit::ReadScreen(inside);
  }
  static bool Near(uint32_t pixel, uint32_t colour, int tolerance) {
    for (int shift : {0, 8, 16}) {
      const int a = (pixel >> shift) & 0xFF, b = (colour >> shift) & 0xFF;
      if (std::abs(a - b) > tolerance) return false;
    }
    return true;
  }
};

TEST_F(OnTheStage, APlayingClipOfOneColourShowsThatColour) {
  PlayLooping("solid.mpg");
  constexpr uint32_t kColour = 0xD02830;  // what make_media.sh painted the clip with
  std::vector<uint32_t> shown;
  const bool seen = PlayUntil(
      [&] {
        shown = Shown();
        const auto matching = std::count_if(shown.begin(), shown.end(),
                                        [&](uint32_t p) { return Near(p, kColour, 24); });
        return !shown.empty() && matching == static_cast<std::ptrdiff_t>(shown.size());
      },
      5000);
  ASSERT_FALSE(shown.empty()) << "the screen cannot be read";
  EXPECT_TRUE(seen) << std::hex << "first pixel shown 0x" << shown.front() << ", middle 0x"
                    << shown[shown.size() / 2];
}

TEST_F(OnTheStage, APlayingMovingClipChangesBetweenTwoReads) {
  PlayLooping("video.mpg");
  const std::vector<uint32_t> first = Shown();
  ASSERT_FALSE(first.empty()) << "the screen cannot be read";
  EXPECT_TRUE(PlayUntil([&] { return Shown() != first; }, 3000));
}

TEST_F(RealGraphTest, StartPositionIsAppliedOnceThenCleared) {
  player.settings.startPosition = 1.5;
  Open("video.mpg");
  EXPECT_NEAR(player.GetPosition(), 1.5, 0.05);
  EXPECT_EQ(player.settings.startPosition, 0.0);
  Open("video.mpg");
  EXPECT_NEAR(player.GetPosition(), 0.0, 0.05);
}

TEST_F(RealGraphTest, TransportSeeksChangesRateAndPauses) {
  Open("video.mpg");
  player.Play();
  EXPECT_EQ(player.state(), VideoPlayer::Playing);
  // The cache holds what DirectShow accepted, which is not always what was asked: Wine keeps a
  // running graph at 1.0.
  player.SetRate(2.0);
  double reported = -1.0;
  auto position = LastGraphAs<IMediaPosition>(dshow_ids::kIidMediaPosition);
  ASSERT_TRUE(position);
  ASSERT_GE(position->get_Rate(&reported), 0);
  EXPECT_EQ(player.rate(), reported);
  EXPECT_GT(player.rate(), 0.0);
  player.Pause();
  EXPECT_EQ(player.state(), VideoPlayer::Paused);
  // Wine lands an MPEG-1 seek on the next key frame (every 12 frames here, 0.48 s); the position
  // reads the frame that landed.
  player.SetPosition(1.0);
  EXPECT_GE(player.GetPosition(), 1.0 - 0.04);
  EXPECT_LT(player.GetPosition(), 1.0 + 0.48);
  player.Play();
  EXPECT_EQ(player.state(), VideoPlayer::Playing);
}

// Counts the end-of-media events the player takes from the graph's queue; everything else goes
// straight through. Wine's graph reports its stop time after a rewind until it is stopped, so
// the ends, not the graph's position, show that a looping player keeps playing.
class CountingEvents : public test::IMediaEventExForward {
public:
  using IMediaEventExForward::IMediaEventExForward;
  int ends = 0;
  HRESULT STDMETHODCALLTYPE GetEvent(LONG* code, LONG_PTR* p1, LONG_PTR* p2, LONG ms) override {
    const HRESULT result = inner()->GetEvent(code, p1, p2, ms);
    if (SUCCEEDED(result) && *code == EC_COMPLETE) ++ends;
    return result;
  }
};

// A graph that hands out `events` for its event interface and is itself otherwise.
class GraphWithEvents : public test::IGraphBuilderForward {
public:
  GraphWithEvents(IGraphBuilder* inner, IMediaEventEx* events)
      : IGraphBuilderForward(inner), events_(events) {
    events_->AddRef();
  }
  ~GraphWithEvents() override { events_->Release(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!IsEqualGUID(iid, dshow_ids::kIidMediaEventEx))
      return IGraphBuilderForward::QueryInterface(iid, out);
    events_->AddRef();
    *out = events_;
    return S_OK;
  }

private:
  IMediaEventEx* events_;
};

// The loop rewinds while the graph runs. With Wine's null sound device a clip with sound never
// reports its end after a seek (its position runs on past the duration), so the loop is proven
// on a video-only clip, where the platform delivers the end after every rewind.
TEST_F(RealGraphTest, ALoopingPlayerRewindsAtEveryEndAndKeepsPlaying) {
  win::ComPtr<CountingEvents> counting;
  factory.wrap = [&counting](IGraphBuilder* graph) -> IGraphBuilder* {
    win::ComPtr<IMediaEventEx> events;
    graph->QueryInterface(dshow_ids::kIidMediaEventEx, events.put_void());
    counting = win::ComPtr<CountingEvents>::Adopt(new CountingEvents(events.get()));
    return new GraphWithEvents(graph, counting.get());
  };
  player.settings.loop = 1;
  Open("video.mpg");
  ASSERT_EQ(player.state(), VideoPlayer::Stopped);
  ASSERT_TRUE(counting);
  player.Play();
  ASSERT_EQ(player.state(), VideoPlayer::Playing);
  // Three ends of a 1.9 s clip: the second and third come only if the rewinds restarted it.
  const bool looped = PlayUntil([&] { return counting->ends >= 3; }, 12000);
  EXPECT_TRUE(looped) << "ends seen: " << counting->ends;
  EXPECT_EQ(player.state(), VideoPlayer::Playing);
}

// After the loop's rewind the position runs from the start again, for the sprite's time
// properties and for a capture, which builds its own graph at that position: a capture at the
// end of the clip would show no frame. Wine's graph goes on reading its stop time after that
// rewind, even across a Pause and a Run; the player reads the shown frame's time instead.
TEST_F(RealGraphTest, AfterTheLoopsRewindThePositionRunsFromTheStartAndCapturesAFrame) {
  win::ComPtr<CountingEvents> counting;
  factory.wrap = [&counting](IGraphBuilder* graph) -> IGraphBuilder* {
    win::ComPtr<IMediaEventEx> events;
    graph->QueryInterface(dshow_ids::kIidMediaEventEx, events.put_void());
    counting = win::ComPtr<CountingEvents>::Adopt(new CountingEvents(events.get()));
    return new GraphWithEvents(graph, counting.get());
  };
  player.settings.loop = 1;
  player.settings.pausedAtStart = 0;
  Open("video.mpg");  // video only: see ALoopingPlayerRewindsAtEveryEndAndKeepsPlaying
  ASSERT_EQ(player.state(), VideoPlayer::Playing);
  ASSERT_TRUE(counting);
  const double duration = player.duration();
  ASSERT_GT(duration, 1.5);
  ASSERT_TRUE(PlayUntil([&] { return counting->ends >= 1; }, 8000)) << "no end of the media";
  PlayUntil([] { return false; }, 800);  // played on for a while, well before the next end
  ASSERT_EQ(counting->ends, 1);
  // The frame on the stage: Wine holds the first frame after a rewind for about half a second.
  const double playing = player.GetPosition();
  EXPECT_GT(playing, 0.0);
  EXPECT_LT(playing, duration - 0.5);

  player.Pause();
  ASSERT_EQ(player.state(), VideoPlayer::Paused);
  const double paused = player.GetPosition();
  EXPECT_GE(paused, playing - 0.05);
  EXPECT_LT(paused, duration - 0.5);
  {
    const HGLOBAL block = player.CaptureFrame();
    ASSERT_NE(block, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(block);
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
    const size_t pixelBytes = size_t(header->biWidth) * 3 * size_t(header->biHeight);
    ASSERT_GT(pixelBytes, 0u);
    const size_t lit = std::count_if(bytes + 40, bytes + 40 + pixelBytes,
                                     [](uint8_t b) { return b > 64; });
    GlobalFree(block);
    EXPECT_GT(lit, pixelBytes / 4) << "a black capture: " << lit << " of " << pixelBytes;
  }

  player.Play();
  ASSERT_EQ(player.state(), VideoPlayer::Playing);
  PlayUntil([] { return false; }, 400);
  const double resumed = player.GetPosition();
  EXPECT_GT(resumed, paused);
  EXPECT_LT(resumed, duration - 0.2);
  std::printf("loop.position of %.3f s: playing %.3f, paused %.3f, resumed %.3f\n", duration,
              playing, paused, resumed);
}

// The end of a non-looping medium pauses on its last frame, which the basic renderer holds.
// (Without it the player seeks to where it stands; a sound-only clip opened after another medium
// in the same process rejects that seek in GStreamer.) One process a case.
class EndWithoutLoop : public RealGraphTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EndWithoutLoop, PausesOnTheLastFrameAndHoldsIt) {
  player.settings.pausedAtStart = 0;
  Open(GetParam());
  ASSERT_EQ(player.state(), VideoPlayer::Playing);
  EXPECT_TRUE(PlayUntil([&] { return player.state() == VideoPlayer::Paused; }, 10000));
  // The last frame, at least the duration as Windows reads the end (the splitter's duration is
  // within a frame of where the last frame starts; the frame read last may be one ahead).
  const double end = player.GetPosition();
  EXPECT_GE(end, player.duration());
  EXPECT_LE(end, player.duration() + 2 * 0.04);
  // Left at its end it stays there: watched for a rewind or a second run, which would
  // move the position or the state.
  EXPECT_FALSE(testkit::PumpUntil(
      [&] { return player.GetPosition() != end || player.state() != VideoPlayer::Paused; }, 3000));
  EXPECT_EQ(player.GetPosition(), end);
  EXPECT_EQ(player.state(), VideoPlayer::Paused);
}

INSTANTIATE_TEST_SUITE_P(VideoOnly, EndWithoutLoop, ::testing::Values("video.mpg", "clip.avi"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

TEST_F(RealGraphTest, ASecondOpenReusesThePointWindowAndCloseThenOpenRegistersAgain) {
  Open("av.mpg");
  const HWND pointWindow = player.pointWindow();
  const uint32_t atom = player.classAtom();
  EXPECT_NE(atom, 0u);
  Open("video.mpg");
  EXPECT_EQ(player.state(), VideoPlayer::Stopped);
  EXPECT_EQ(player.pointWindow(), pointWindow);
  EXPECT_EQ(player.classAtom(), atom);
  EXPECT_EQ(player.nativeWidth(), 160);

  player.Close();
  EXPECT_FALSE(IsWindow(pointWindow));
  EXPECT_EQ(player.classAtom(), 0u);
  Open("av.mpg");
  EXPECT_NE(player.classAtom(), 0u);
  EXPECT_TRUE(IsWindow(player.pointWindow()));
  EXPECT_EQ(GetParent(player.rendererWindow()), stage);
}

// Two players on one stage: whichever opens last, its title search finds its own renderer window
// (the newest child of the stage comes first), and the mouse goes to the stage it opened on.
TEST_F(RealGraphTest, TwoPlayersOnOneStageFollowTheLatestOpen) {
  VideoPlayer other(factory);
  other.AttachHost(stage);
  other.SetWindowRect(300, 200, 460, 320);
  auto open = [](VideoPlayer& p, const char* medium) {
    const std::string path = MediaPath(medium);
    lstrcpynA(p.settings.path, path.c_str(), sizeof p.settings.path);
    p.Open(p.settings.path);
  };
  auto placedAt = [this](const VideoPlayer& p) {
    RECT placed = {};
    GetWindowRect(p.rendererWindow(), &placed);
    MapWindowPoints(nullptr, stage, reinterpret_cast<POINT*>(&placed), 2);
    const PlayerRect& kept = p.windowRect();
    return placed.left == kept.left && placed.top == kept.top && placed.right == kept.right &&
           placed.bottom == kept.bottom;
  };
  struct Order {
    const char* what;
    VideoPlayer* first;
    VideoPlayer* second;
  } orders[] = {{"A then B", &player, &other}, {"B then A", &other, &player}};
  for (const Order& o : orders) {
    SCOPED_TRACE(o.what);
    open(*o.first, "video.mpg");
    ASSERT_EQ(o.first->state(), VideoPlayer::Stopped);
    mouseTargetWindow = nullptr;
    open(*o.second, "clip.avi");
    ASSERT_EQ(o.second->state(), VideoPlayer::Stopped);
    EXPECT_EQ(mouseTargetWindow, stage);
    ASSERT_NE(o.second->rendererWindow(), nullptr);
    EXPECT_NE(o.second->rendererWindow(), o.first->rendererWindow());
    EXPECT_EQ(GetParent(o.second->rendererWindow()), stage);
    EXPECT_TRUE(placedAt(*o.second));
    EXPECT_TRUE(placedAt(*o.first));
  }
  other.Close();
}

// The decoders are offered to every graph, MPEG or not, and stay there under their names, beside
// the basic renderer. Wine 8 has no MPEG video decoder of that class (class not registered), so
// there the graph holds only what the system can create.
TEST_F(RealGraphTest, AGraphOfANonMpegClipHoldsTheOfferedFiltersUnderTheirNames) {
  Open("clip.avi");
  ASSERT_EQ(player.state(), VideoPlayer::Stopped);
  struct Row {
    const GUID& clsid;
    const wchar_t* name;
  } rows[] = {{dshow_ids::kClsidMpegVideoDecoder, L"Mpeg video decoder"},
              {dshow_ids::kClsidMpegAudioDecoder, L"Mpeg audio decoder"},
              {dshow_ids::kClsidVideoRenderer, L"Video Renderer"}};
  for (const Row& row : rows) {
    win::ComPtr<IBaseFilter> probe;
    const bool creatable = SUCCEEDED(CoCreateInstance(row.clsid, nullptr, CLSCTX_INPROC_SERVER,
                                                      dshow_ids::kIidBaseFilter, probe.put_void()));
    win::ComPtr<IBaseFilter> found;
    factory.graphs.back()->FindFilterByName(row.name, found.put());
    EXPECT_EQ(static_cast<bool>(found), creatable) << std::string(row.name, row.name + lstrlenW(row.name));
  }
  win::ComPtr<IBaseFilter> audio;
  EXPECT_GE(factory.graphs.back()->FindFilterByName(L"Mpeg audio decoder", audio.put()), 0);
}

TEST_F(RealGraphTest, AMediumThatCannotBeRenderedLeavesNothingHeld) {
  for (const char* medium : {"random.bin", "missing.mpg"}) {
    SCOPED_TRACE(medium);
    Open("av.mpg");  // an earlier medium is released by the failed Open
    ASSERT_EQ(player.state(), VideoPlayer::Stopped);
    Open(medium);
    EXPECT_EQ(player.state(), VideoPlayer::Uninitialized);
    EXPECT_LT(player.lastResult(), 0);
    EXPECT_TRUE(HoldsNothing());
    EXPECT_EQ(player.duration(), 0.0);
    EXPECT_EQ(player.nativeWidth(), 0);
  }
}

// A capture of a clip with video, stopped (the second graph, which sends later captures to the
// basic renderer) and paused (the player's own renderer), then of a clip with sound alone: no
// image, and no crash. A basic renderer that a capture graph added and that a medium without
// video left unconnected must not be asked for its image (Wine reads the format of the
// connection it lacks).
// (One clip: the graphs kept for the count would exhaust the address space.)
TEST_F(RealGraphTest, ACaptureOfAClipWithoutVideoAfterOneWithVideoGivesNoImage) {
  {
    Open("video.mpg");
    ASSERT_EQ(player.state(), VideoPlayer::Stopped);
    HGLOBAL stopped = player.CaptureFrame();
    EXPECT_NE(stopped, nullptr);
    if (stopped) GlobalFree(stopped);
    player.Pause();
    HGLOBAL paused = player.CaptureFrame();
    EXPECT_NE(paused, nullptr);
    if (paused) GlobalFree(paused);
    Open("audio.mpg");
    ASSERT_EQ(player.state(), VideoPlayer::Stopped);
    EXPECT_EQ(player.CaptureFrame(), nullptr);
    player.Pause();
    EXPECT_EQ(player.CaptureFrame(), nullptr);
  }
}

// Nothing the engine is given crashes it: every operation, in every state, on every medium.
// Wine's graph with video and sound deadlocks in its next Stop once it has been sought after it
// ran (see SoughtWithSound), so on such media the
// operations run without seeking, on clips long enough that their end never comes either.
struct CrashCase {
  const char* file;
  bool seeks;
};
void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.file; }

class NothingCrashes : public RealGraphTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(NothingCrashes, EveryOperationInEveryStateThenCloseTwice) {
  const CrashCase& c = GetParam();
  auto everything = [&] {
    player.Play();
    player.PollEvents();
    player.SetRate(2.0);
    if (c.seeks) player.SetPosition(0.5);
    player.GetPosition();
    player.GetDuration();
    player.GetFrameTime();
    player.SetVolume(200);
    player.GetVolume();
    player.SetWindowRect(0, 0, 64, 48);
    player.SetDestinationRect(0, 0, 32, 24);
    player.SetSourceRect(0, 0, 16, 12);
    player.ShowPointWindow(1);
    player.ShowPointWindow(0);
    player.SetVisible(1);
    player.Pause();
    player.PollEvents();
    if (c.seeks) player.SetPosition(0.25);
    player.SetVisible(0);
    player.Pause();
    player.Play();
    // The invariant: a state other than Uninitialized only while a graph is held.
    EXPECT_EQ(player.state() != VideoPlayer::Uninitialized, factory.AnyHeld());
  };
  everything();  // before any Open
  Open(c.file);
  everything();
  testkit::Pump(200);
  everything();
  EXPECT_EQ(player.Close(), 0);
  EXPECT_EQ(player.Close(), 0);
  EXPECT_TRUE(HoldsNothing());
  everything();  // after Close
  Open(c.file);  // and again from scratch
  everything();
}

INSTANTIATE_TEST_SUITE_P(Media, NothingCrashes,
                         ::testing::Values(CrashCase{"long.mpg", false},
                                           CrashCase{"truncated.mpg", false},
                                           CrashCase{"video.mpg", true},
                                           CrashCase{"audio.mpg", true},
                                           CrashCase{"clip.avi", true},
                                           CrashCase{"random.bin", true},
                                           CrashCase{"missing.mpg", true}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

// Under Wine's null sound device, a graph with video and sound that is sought while paused or
// running never returns from its next Stop; stopped before the seek, it does. The player's seek
// stops such a graph first, in every state that moves, and closes after it.
class SoughtWithSound : public RealGraphTest,
                        public ::testing::WithParamInterface<uint32_t> {};

TEST_P(SoughtWithSound, AGraphWithSoundSoughtAfterItRanStopsAndCloses) {
  Open("av.mpg");
  player.Play();
  testkit::Pump(500);
  if (GetParam() == VideoPlayer::Paused) player.Pause();
  player.SetPosition(0.5);
  EXPECT_EQ(player.state(), GetParam());
  testkit::Pump(300);
  player.Close();
  EXPECT_EQ(player.state(), VideoPlayer::Uninitialized);
}

INSTANTIATE_TEST_SUITE_P(States, SoughtWithSound,
                         ::testing::Values(uint32_t{VideoPlayer::Paused},
                                           uint32_t{VideoPlayer::Playing}),
                         [](const auto& info) {
                           return info.param == VideoPlayer::Paused ? "Paused" : "Playing";
                         });

TEST_F(RealGraphTest, ATruncatedMediumEitherOpensOrLeavesNothingHeld) {
  Open("truncated.mpg");
  if (player.state() == VideoPlayer::Uninitialized) {
    EXPECT_TRUE(HoldsNothing());
  } else {
    EXPECT_EQ(player.state(), VideoPlayer::Stopped);
    EXPECT_GT(player.duration(), 0.0);
    EXPECT_LT(player.duration(), 20.0);
    // Played without handling its end: it has sound (see EndWithoutLoop).
    player.Play();
    testkit::Pump(500);
    EXPECT_EQ(player.state(), VideoPlayer::Playing);
  }
}

}  // namespace
}  // namespace kx::engine
