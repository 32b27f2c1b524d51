// VideoPlayer on Wine's real DirectShow, with media made by make_media.sh.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "stage_window.h"
#include "test_media.h"
#include "video_player.h"

namespace {

class RealGraphTest : public ::testing::Test {
protected:
  void SetUp() override {
    stage = test_stage::CreateStage();
    ASSERT_NE(stage, nullptr);
    player.AttachHost(stage);
    player.SetWindowRect(40, 30, 200, 150);
  }
  void TearDown() override {
    player.Close();
    DestroyWindow(stage);
  }
  void Open(const char* medium) {
    const std::string path = MediaPath(medium);
    lstrcpynA(player.path, path.c_str(), sizeof player.path);
    player.Open(player.path);
  }
  // Lets the graph run while the host's loop would: messages pumped, events polled.
  template <typename Done>
  bool PlayUntil(Done done, DWORD milliseconds) {
    return test_stage::PumpUntil(
        [&] {
          player.PollEvents();
          return done();
        },
        milliseconds);
  }
  bool HoldsNothing() const {
    return !player.graphBuilder && !player.mediaControl && !player.mediaPosition &&
           !player.mediaEventEx && !player.videoWindow && !player.basicVideo &&
           !player.basicAudio;
  }

  VideoPlayer player;
  HWND stage = nullptr;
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
  player.volume = 77;  // a cached level: only a medium with sound below full may change it
  Open(m.file);
  ASSERT_EQ(player.state, VideoPlayer::Stopped) << std::hex << player.lastResult;
  EXPECT_GE(player.lastResult, 0);
  EXPECT_EQ(player.rate, 0.0);
  EXPECT_EQ(player.visible, 0);
  EXPECT_EQ(player.nativeWidth, m.width);
  EXPECT_EQ(player.nativeHeight, m.height);
  EXPECT_NEAR(player.duration, m.duration, 0.25);
  EXPECT_EQ(player.GetFrameTime() > 0.0, m.width > 0);
  if (m.width) {
    EXPECT_NEAR(player.GetFrameTime(), 0.04, 0.001);
  }
  EXPECT_EQ(player.volume, 77);  // full volume leaves the cached level alone
  player.SetVolume(128);
  if (m.audio) {
    EXPECT_EQ(player.volume, 128);
    player.volume = 5;
    EXPECT_EQ(player.GetVolume(), 128);  // read back from DirectShow: -689
  } else {
    // Without sound there is no IBasicAudio that works; the cache keeps the asked level
    // only when the interface is held at all.
    EXPECT_EQ(player.GetVolume(), player.volume);
  }
  EXPECT_NE(player.pointWindow, nullptr);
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
  player.pausedAtStart = 0;
  Open("av.mpg");
  EXPECT_EQ(player.state, VideoPlayer::Playing);
  EXPECT_EQ(player.visible, 1);
  EXPECT_EQ(player.rate, 1.0);
  EXPECT_TRUE(IsWindowVisible(player.rendererWindow));
  // The point window sits on the video's top-left corner, one pixel, topmost.
  RECT renderer, point;
  GetWindowRect(player.rendererWindow, &renderer);
  GetWindowRect(player.pointWindow, &point);
  EXPECT_EQ(point.left, renderer.left);
  EXPECT_EQ(point.top, renderer.top);
  EXPECT_EQ(point.right - point.left, 1);
  EXPECT_EQ(point.bottom - point.top, 1);
  EXPECT_TRUE(GetWindowLongA(player.pointWindow, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(PlayUntil([&] { return player.GetPosition() > 0.3; }, 5000));
}

TEST_F(RealGraphTest, TheRendererWindowIsAChildOfTheStageAtThePlayersRectangle) {
  Open("av.mpg");
  ASSERT_NE(player.rendererWindow, nullptr);
  char title[64] = {};
  GetWindowTextA(player.rendererWindow, title, sizeof title);
  EXPECT_STREQ(title, "ActiveMovie Window");
  EXPECT_EQ(GetParent(player.rendererWindow), stage);
  EXPECT_TRUE(GetWindowLongA(player.rendererWindow, GWL_STYLE) & WS_CHILD);
  RECT placed;
  GetWindowRect(player.rendererWindow, &placed);
  MapWindowPoints(nullptr, stage, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, 40);
  EXPECT_EQ(placed.top, 30);
  EXPECT_EQ(placed.right, 200);
  EXPECT_EQ(placed.bottom, 150);
  EXPECT_EQ(GetClassLongA(player.rendererWindow, GCL_HBRBACKGROUND), 0u);

  // Moving the shown video moves the point window with it; hidden, it stays hidden.
  player.SetVisible(1);
  player.SetWindowRect(300, 200, 460, 320);
  RECT renderer, point;
  GetWindowRect(player.rendererWindow, &renderer);
  GetWindowRect(player.pointWindow, &point);
  EXPECT_EQ(point.left, renderer.left);
  EXPECT_EQ(point.top, renderer.top);
  player.SetVisible(0);
  player.SetWindowRect(10, 10, 170, 130);
  EXPECT_FALSE(IsWindowVisible(player.pointWindow));
  EXPECT_FALSE(IsWindowVisible(player.rendererWindow));
}

TEST_F(RealGraphTest, StartPositionIsAppliedOnceThenCleared) {
  player.startPosition = 1.5;
  Open("video.mpg");
  EXPECT_NEAR(player.GetPosition(), 1.5, 0.05);
  EXPECT_EQ(player.startPosition, 0.0);
  Open("video.mpg");
  EXPECT_NEAR(player.GetPosition(), 0.0, 0.05);
}

TEST_F(RealGraphTest, TransportSeeksChangesRateAndPauses) {
  Open("video.mpg");
  player.Play();
  EXPECT_EQ(player.state, VideoPlayer::Playing);
  // The cache holds what DirectShow accepted, which is not always what was asked: Wine keeps a
  // running graph at 1.0.
  player.SetRate(2.0);
  double reported = -1.0;
  ASSERT_GE(player.mediaPosition->get_Rate(&reported), 0);
  EXPECT_EQ(player.rate, reported);
  EXPECT_GT(player.rate, 0.0);
  player.Pause();
  EXPECT_EQ(player.state, VideoPlayer::Paused);
  player.SetPosition(1.0);
  EXPECT_NEAR(player.GetPosition(), 1.0, 0.05);
  player.Play();
  EXPECT_EQ(player.state, VideoPlayer::Playing);
}

// Counts the end-of-media events the player takes from the graph's queue; everything else goes
// straight through. Wine reports the end position after a rewind until the next Run, so the
// ends, not the position, show that a looping player keeps playing.
class CountingEvents : public IMediaEventEx {
public:
  explicit CountingEvents(IMediaEventEx* inner) : inner_(inner) {}
  int ends = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return inner_->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    if (--refs_ > 0) return refs_;
    inner_->Release();  // the player's reference, taken over when it was swapped in
    inner_ = nullptr;
    return 0;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return inner_->GetTypeInfoCount(n); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override {
    return inner_->GetTypeInfo(i, l, t);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
    return inner_->GetIDsOfNames(r, n, c, l, d);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD w, DISPPARAMS* p, VARIANT* v,
                                   EXCEPINFO* e, UINT* u) override {
    return inner_->Invoke(d, r, l, w, p, v, e, u);
  }
  HRESULT STDMETHODCALLTYPE GetEventHandle(OAEVENT* h) override { return inner_->GetEventHandle(h); }
  HRESULT STDMETHODCALLTYPE GetEvent(LONG* code, LONG_PTR* p1, LONG_PTR* p2, LONG ms) override {
    const HRESULT result = inner_->GetEvent(code, p1, p2, ms);
    if (SUCCEEDED(result) && *code == EC_COMPLETE) ++ends;
    return result;
  }
  HRESULT STDMETHODCALLTYPE WaitForCompletion(LONG ms, LONG* code) override {
    return inner_->WaitForCompletion(ms, code);
  }
  HRESULT STDMETHODCALLTYPE CancelDefaultHandling(LONG c) override {
    return inner_->CancelDefaultHandling(c);
  }
  HRESULT STDMETHODCALLTYPE RestoreDefaultHandling(LONG c) override {
    return inner_->RestoreDefaultHandling(c);
  }
  HRESULT STDMETHODCALLTYPE FreeEventParams(LONG c, LONG_PTR p1, LONG_PTR p2) override {
    return inner_->FreeEventParams(c, p1, p2);
  }
  HRESULT STDMETHODCALLTYPE SetNotifyWindow(OAHWND w, LONG m, LONG_PTR d) override {
    return inner_->SetNotifyWindow(w, m, d);
  }
  HRESULT STDMETHODCALLTYPE SetNotifyFlags(LONG f) override { return inner_->SetNotifyFlags(f); }
  HRESULT STDMETHODCALLTYPE GetNotifyFlags(LONG* f) override { return inner_->GetNotifyFlags(f); }

private:
  IMediaEventEx* inner_;
  LONG refs_ = 1;
};

// The loop rewinds while the graph runs. With Wine's null sound device a clip with sound never
// reports its end after a seek (its position runs on past the duration), so the loop is proven
// on a video-only clip, where the platform delivers the end after every rewind.
TEST_F(RealGraphTest, ALoopingPlayerRewindsAtEveryEndAndKeepsPlaying) {
  player.loop = 1;
  Open("video.mpg");
  ASSERT_EQ(player.state, VideoPlayer::Stopped);
  auto* counting = new CountingEvents(player.mediaEventEx);
  player.mediaEventEx = counting;
  player.Play();
  ASSERT_EQ(player.state, VideoPlayer::Playing);
  // Three ends of a 1.9 s clip: the second and third come only if the rewinds restarted it.
  const bool looped = PlayUntil([&] { return counting->ends >= 3; }, 12000);
  EXPECT_TRUE(looped) << "ends seen: " << counting->ends;
  EXPECT_EQ(player.state, VideoPlayer::Playing);
}

// The end of a non-looping medium pauses and then seeks to where it stands. Wine's graph
// deadlocks in its next Stop when that seek goes wrong: always for a clip with video and sound
// (see WineDeadlocksStoppingAGraphWithSoundSoughtAfterItRan), and for a sound-only clip opened
// after another medium in the same process (GStreamer rejects the seek). Video-only clips, MPEG
// and not, are sound there; one process a case.
class EndWithoutLoop : public RealGraphTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EndWithoutLoop, PausesOnTheLastFrameAndHoldsIt) {
  player.pausedAtStart = 0;
  Open(GetParam());
  ASSERT_EQ(player.state, VideoPlayer::Playing);
  EXPECT_TRUE(PlayUntil([&] { return player.state == VideoPlayer::Paused; }, 10000));
  const double end = player.GetPosition();
  EXPECT_NEAR(end, player.duration, 0.3);
  test_stage::Pump(300);
  EXPECT_EQ(player.GetPosition(), end);
  EXPECT_EQ(player.state, VideoPlayer::Paused);
}

INSTANTIATE_TEST_SUITE_P(VideoOnly, EndWithoutLoop, ::testing::Values("video.mpg", "clip.avi"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

TEST_F(RealGraphTest, ASecondOpenReusesThePointWindowAndCloseThenOpenRegistersAgain) {
  Open("av.mpg");
  const HWND pointWindow = player.pointWindow;
  const uint32_t atom = player.classAtom;
  EXPECT_NE(atom, 0u);
  Open("video.mpg");
  EXPECT_EQ(player.state, VideoPlayer::Stopped);
  EXPECT_EQ(player.pointWindow, pointWindow);
  EXPECT_EQ(player.classAtom, atom);
  EXPECT_EQ(player.nativeWidth, 160);

  player.Close();
  EXPECT_FALSE(IsWindow(pointWindow));
  EXPECT_EQ(player.classAtom, 0u);
  Open("av.mpg");
  EXPECT_NE(player.classAtom, 0u);
  EXPECT_TRUE(IsWindow(player.pointWindow));
  EXPECT_EQ(GetParent(player.rendererWindow), stage);
}

TEST_F(RealGraphTest, AMediumThatCannotBeRenderedLeavesNothingHeld) {
  for (const char* medium : {"random.bin", "missing.mpg"}) {
    SCOPED_TRACE(medium);
    Open("av.mpg");  // an earlier medium is released by the failed Open
    ASSERT_EQ(player.state, VideoPlayer::Stopped);
    Open(medium);
    EXPECT_EQ(player.state, VideoPlayer::Uninitialized);
    EXPECT_LT(player.lastResult, 0);
    EXPECT_TRUE(HoldsNothing());
    EXPECT_EQ(player.duration, 0.0);
    EXPECT_EQ(player.nativeWidth, 0);
  }
}

// Nothing the engine is given crashes it: every operation, in every state, on every medium.
// Wine's graph with video and sound deadlocks in its next Stop once it has been sought after it
// ran (see WineDeadlocksStoppingAGraphWithSoundSoughtAfterItRan), so on such media the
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
    EXPECT_EQ(player.state != VideoPlayer::Uninitialized, player.graphBuilder != nullptr);
  };
  everything();  // before any Open
  Open(c.file);
  everything();
  test_stage::Pump(200);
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

// What the platform's documentation promises and Wine 8 (null sound device) does not keep: a
// graph with video and sound, sought while or after running, never returns from its next Stop.
// Disabled because it hangs there; run it with --gtest_also_run_disabled_tests.
TEST_F(RealGraphTest, DISABLED_WineDeadlocksStoppingAGraphWithSoundSoughtAfterItRan) {
  Open("av.mpg");
  player.Play();
  test_stage::Pump(500);
  player.SetPosition(0.5);
  player.Close();
  EXPECT_EQ(player.state, VideoPlayer::Uninitialized);
}

TEST_F(RealGraphTest, ATruncatedMediumEitherOpensOrLeavesNothingHeld) {
  Open("truncated.mpg");
  if (player.state == VideoPlayer::Uninitialized) {
    EXPECT_TRUE(HoldsNothing());
  } else {
    EXPECT_EQ(player.state, VideoPlayer::Stopped);
    EXPECT_GT(player.duration, 0.0);
    EXPECT_LT(player.duration, 20.0);
    // Played without handling its end: it has sound (see EndWithoutLoop).
    player.Play();
    test_stage::Pump(500);
    EXPECT_EQ(player.state, VideoPlayer::Playing);
  }
}

}  // namespace
