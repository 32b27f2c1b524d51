// VideoPlayer on Wine's real DirectShow when the world changes under a playing video: the stage
// window destroyed, the clip deleted or replaced while it is open. Nothing may crash or hang,
// the player must still close, give back every reference and let go of the file, and the
// process must end normally (each case runs in a Wine process of its own). The cases seek, so
// they play video-only clips: under Wine with the null sound device, a sought video-and-audio
// graph never returns from its next Stop, fault or none.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "graph_keeper.h"
#include "test_media.h"
#include "video_player.h"
#include "win32_testkit.h"

namespace kx::engine {
namespace {

// A stage of the test's own, which the test may destroy at any moment.
HWND MakeStage() {
  return CreateWindowExA(0, "STATIC", "Stage", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 80,
                         640, 480, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// A copy of a test medium in the temporary folder, under a name of the case's own.
std::string TemporaryCopy(const char* medium, const char* name) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  const std::string path = std::string(folder) + name;
  CopyFileA(MediaPath(medium).c_str(), path.c_str(), FALSE);
  return path;
}

class PlayerUnderChange : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(stage, nullptr);
    factory.keep = true;
    player.AttachHost(stage);
    player.SetWindowRect(40, 30, 360, 270);
    player.settings.pausedAtStart = 0;
    player.settings.wantEvent = 1;
  }
  void TearDown() override {
    if (IsWindow(stage)) DestroyWindow(stage);
  }
  void Open(const std::string& path) {
    lstrcpynA(player.settings.path, path.c_str(), sizeof player.settings.path);
    player.Open(player.settings.path);
  }
  // Plays while the host's loop would: messages pumped, events polled.
  bool PlayFor(DWORD milliseconds, double past = -1.0) {
    return testkit::PumpUntil(
        [&] {
          player.PollEvents();
          return past >= 0.0 && player.GetPosition() > past;
        },
        milliseconds);
  }
  // Every operation the sprite and asset drive, none of which may fail or hang.
  void DriveEverything() {
    player.SetWindowRect(0, 0, 160, 120);
    player.SetSourceRect(0, 0, 160, 120);
    player.SetDestinationRect(0, 0, 160, 120);
    player.SetVisible(0);
    player.SetVisible(1);
    player.ShowPointWindow(1);
    player.Pause();
    player.SetPosition(0.5);
    player.Play();
    player.SetRate(1.0);
    player.SetVolume(100);
    player.GetVolume();
    player.GetDuration();
    player.GetFrameTime();
    PlayFor(300);
  }
  // Close gives back the graph and the windows; the time it took is printed, not judged.
  void CloseAndCheck(const char* what) {
    const DWORD start = GetTickCount();
    player.Close();
    std::printf("fault-table: %s | Close took %lu ms\n", what,
                static_cast<unsigned long>(GetTickCount() - start));
    EXPECT_EQ(player.state(), VideoPlayer::Uninitialized);
    EXPECT_EQ(player.pointWindow(), nullptr);
    EXPECT_FALSE(factory.AnyHeld());
  }

  test::GraphKeeper factory;
  HWND stage = MakeStage();
  VideoPlayer player{factory};
};

TEST_F(PlayerUnderChange, StageWindowDestroyedWhilePlaying) {
  Open(MediaPath("video.mpg"));
  ASSERT_EQ(player.state(), VideoPlayer::Playing) << std::hex << player.lastResult();
  ASSERT_TRUE(PlayFor(5000, 0.3));
  const HWND renderer = player.rendererWindow();
  ASSERT_TRUE(IsWindow(renderer));

  ASSERT_TRUE(DestroyWindow(stage));
  testkit::Pump(200);
  EXPECT_FALSE(IsWindow(stage));
  std::printf("fault-table: stage destroyed while playing | renderer window %s, state %u\n",
              IsWindow(renderer) ? "still there" : "gone with the stage",
              static_cast<unsigned>(player.state()));
  DriveEverything();
  HGLOBAL image = player.CaptureFrame();  // a second graph of its own: no window needed
  std::printf("fault-table: stage destroyed while playing | capture %s\n",
              image ? "gave an image" : "gave none");
  if (image) GlobalFree(image);
  CloseAndCheck("stage destroyed while playing");

  // The same player plays again on a new stage.
  stage = MakeStage();
  player.AttachHost(stage);
  Open(MediaPath("solid.mpg"));
  EXPECT_EQ(player.state(), VideoPlayer::Playing) << std::hex << player.lastResult();
  EXPECT_TRUE(PlayFor(5000, 0.2));
  CloseAndCheck("a new stage after the first was destroyed");
}

// A new stage attached after the first went, and a new clip opened without Close between:
// the video and a new point window go to the new stage.
TEST_F(PlayerUnderChange, ANewStageAfterTheFirstWasDestroyedWithoutClose) {
  Open(MediaPath("video.mpg"));
  ASSERT_EQ(player.state(), VideoPlayer::Playing) << std::hex << player.lastResult();
  ASSERT_TRUE(PlayFor(5000, 0.2));
  ASSERT_TRUE(DestroyWindow(stage));
  testkit::Pump(200);
  EXPECT_FALSE(IsWindow(player.pointWindow()));  // owned by the stage, gone with it

  stage = MakeStage();
  player.AttachHost(stage);
  Open(MediaPath("solid.mpg"));
  EXPECT_EQ(player.state(), VideoPlayer::Playing) << std::hex << player.lastResult();
  ASSERT_TRUE(IsWindow(player.pointWindow()));
  EXPECT_EQ(GetWindow(player.pointWindow(), GW_OWNER), stage);
  EXPECT_EQ(GetParent(player.rendererWindow()), stage);
  EXPECT_TRUE(PlayFor(5000, 0.2));
  CloseAndCheck("a new stage and clip without Close");
}

// The asset's way out: the player deleted, without Close first, after its stage went.
TEST_F(PlayerUnderChange, StageDestroyedThenThePlayerDeleted) {
  auto* other = new VideoPlayer(factory);
  other->AttachHost(stage);
  other->settings.pausedAtStart = 0;
  const std::string path = MediaPath("long.mpg");
  lstrcpynA(other->settings.path, path.c_str(), sizeof other->settings.path);
  other->Open(other->settings.path);
  ASSERT_EQ(other->state(), VideoPlayer::Playing);
  testkit::Pump(300);
  ASSERT_TRUE(DestroyWindow(stage));
  testkit::Pump(200);
  delete other;
  EXPECT_FALSE(factory.AnyHeld());
}

// DeleteFileA and MoveFileExA on an open clip: what the platform allows is printed; either way
// the player goes on, closes, and lets go of the file.
TEST_F(PlayerUnderChange, ClipDeletedOrReplacedWhileOpen) {
  struct Case {
    const char* what;
    bool replace;  // else delete
  } cases[] = {{"clip deleted while playing", false}, {"clip replaced while playing", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = TemporaryCopy("video.mpg", "kx_faults_open_clip.mpg");
    Open(path);
    ASSERT_EQ(player.state(), VideoPlayer::Playing) << std::hex << player.lastResult();
    ASSERT_TRUE(PlayFor(5000, 0.3));

    BOOL changed;
    if (c.replace) {
      const std::string other = TemporaryCopy("solid.mpg", "kx_faults_other_clip.mpg");
      changed = MoveFileExA(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
      if (!changed) DeleteFileA(other.c_str());
    } else {
      changed = DeleteFileA(path.c_str());
    }
    const DWORD error = changed ? 0 : GetLastError();
    std::printf("fault-table: %s | the platform %s (error %lu); the name %s\n", c.what,
                changed ? "allowed it" : "refused it", static_cast<unsigned long>(error),
                GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? "is gone"
                                                                            : "still opens");

    DriveEverything();
    HGLOBAL image = player.CaptureFrame();
    std::printf("fault-table: %s | capture %s, state %u\n", c.what,
                image ? "gave an image" : "gave none", static_cast<unsigned>(player.state()));
    if (image) GlobalFree(image);
    CloseAndCheck(c.what);
    factory.graphs.clear();  // the keeper's own references: the graphs go
    // A delete the platform held back while the file was open is done once nothing holds it.
    if (!c.replace && changed)
      EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "a handle stays open";

    // Closed, the file is free: another clip takes its name, and opens under it.
    const std::string replacement = TemporaryCopy("av.mpg", "kx_faults_replacement.mpg");
    EXPECT_TRUE(MoveFileExA(replacement.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        << GetLastError();
    Open(path);
    EXPECT_NE(player.state(), VideoPlayer::Uninitialized) << std::hex << player.lastResult();
    EXPECT_EQ(player.nativeWidth(), 320);
    player.Close();
    factory.graphs.clear();
    EXPECT_TRUE(DeleteFileA(path.c_str())) << GetLastError();
    // A name that is gone: Open ends Uninitialized with the render's failure.
    Open(path);
    EXPECT_EQ(player.state(), VideoPlayer::Uninitialized);
    EXPECT_LT(player.lastResult(), 0);
    player.Close();
  }
}

}  // namespace
}  // namespace kx::engine
