// engine_open_bench <clip> <opens>: median time of VideoPlayer::Open on a clip, in ms.
// The previous graph is released before each timed Open, as the direct program does.
#include <cstdio>
#include <cstdlib>

#include "open_timing.h"
#include "video_player.h"
#include "win32_testkit.h"

using kx::engine::VideoPlayer;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int opens = std::atoi(argv[2]);
  kx::testkit::StageWindow stageWindow(0, 0);
  HWND stage = stageWindow.get();
  VideoPlayer player;
  player.AttachHost(stage);
  player.SetWindowRect(0, 0, 320, 240);
  lstrcpynA(player.settings.path, argv[1], sizeof player.settings.path);
  std::vector<double> times;
  for (int i = 0; i <= opens; ++i) {
    player.ReleaseGraph();
    kx::testkit::Pump(0);
    const double start = NowMs();
    player.Open(player.settings.path);
    const double elapsed = NowMs() - start;
    if (player.state() != VideoPlayer::Stopped) return 3;
    if (i > 0) times.push_back(elapsed);  // the first one loads the DLLs
  }
  std::printf("%.3f\n", Median(times));
  player.Close();
  return 0;
}
