// The Win32 edge on the real platform: the stage an Xtra is handed, and other processes.
#include "win32_platform.h"

#include <gtest/gtest.h>

#include "host.h"

namespace kxhost {
namespace {

// What a video Xtra does to find its parent window: PlayerServices, HostMovie, StageWindow.
TEST(Win32Stage, DescribeGivesATopLevelWindowOfThisProcess) {
  Win32Platform platform;
  Host host;
  host.Stage().SetSource([&] { return platform.StageHandle(); });
  HostServices* services = host.Services().Face();
  void* p = nullptr;
  ASSERT_EQ(services->ops->query(services, &kIidPlayerServices, &p), 0);
  auto* player = static_cast<PlayerServices*>(p);
  HostMovie* movie = nullptr;
  ASSERT_EQ(player->ops->currentMovie(player, &movie), 0);
  StageWindow* stage = nullptr;
  ASSERT_EQ(movie->ops->stageWindow(movie, &stage), 0);
  StageWindowDescription description = {};
  ASSERT_EQ(stage->ops->describe(stage, &description), 0);

  EXPECT_EQ(description.kind, kStageIsWindowHandle);
  HWND window = static_cast<HWND>(description.handle);
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(GetAncestor(window, GA_ROOT), window);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  EXPECT_EQ(process, GetCurrentProcessId());
  EXPECT_TRUE(IsWindowVisible(window));
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  // Asked again, the same window.
  StageWindowDescription again = {};
  ASSERT_EQ(stage->ops->describe(stage, &again), 0);
  EXPECT_EQ(again.handle, description.handle);

  // Closing the stage only hides it: an Xtra's child windows keep their parent.
  std::string error;
  ASSERT_TRUE(platform.CloseWindow("kxhost stage", &error)) << error;
  platform.Wait(100);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_FALSE(IsWindowVisible(window));

  stage->ops->release(stage);
  movie->ops->release(movie);
  player->ops->release(player);
  EXPECT_EQ(host.Counts().hostReferences, 0);
}

TEST(Win32Processes, SpawnedProgramsReportTheirExitCode) {
  Win32Platform platform;
  std::string error;
  char system[MAX_PATH];
  GetSystemDirectoryA(system, sizeof system);
  std::string cmd = std::string(system) + "\\cmd.exe";
  ASSERT_TRUE(platform.Spawn("three", {cmd, "/c", "exit 3"}, &error)) << error;
  int32_t code = -1;
  ASSERT_TRUE(platform.WaitExit("three", 20000, &code, &error)) << error;
  EXPECT_EQ(code, 3);
  // Known by name only while it runs.
  EXPECT_FALSE(platform.WaitExit("three", 10, &code, &error));
  EXPECT_FALSE(platform.Spawn("none", {"Z:\\no\\such\\program.exe"}, &error));
  EXPECT_NE(error.find("cannot start"), std::string::npos) << error;
}

TEST(Win32Modules, AModuleWithoutTheExportsIsRefused) {
  Win32Platform platform;
  ModuleExports entry{};
  std::string error;
  EXPECT_FALSE(platform.LoadModule("kernel32.dll", &entry, &error));
  EXPECT_NE(error.find("does not export DllGetClassForm"), std::string::npos) << error;
  EXPECT_FALSE(platform.LoadModule("Z:\\no\\such\\module.x32", &entry, &error));
  EXPECT_NE(error.find("cannot load"), std::string::npos) << error;
}

}  // namespace
}  // namespace kxhost
