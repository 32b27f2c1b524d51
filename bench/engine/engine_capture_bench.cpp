// engine_capture_bench <clip> <rounds>: what a frame capture of an open clip costs against an
// Open of the same clip, both through VideoPlayer. Prints, in ms, the median Open, the first
// capture of a stopped clip (which finds out which renderer gives a readable image), the median
// of the later captures of a stopped clip (the second graph), the median capture of a paused
// clip (the player's own renderer), and the ratios of those two to the Open.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "open_timing.h"
#include "video_player.h"
#include "win32_testkit.h"

using kx::engine::VideoPlayer;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int rounds = std::atoi(argv[2]);
  kx::testkit::StageWindow stageWindow(0, 0);
  VideoPlayer player;
  player.AttachHost(stageWindow.get());
  player.SetWindowRect(0, 0, 320, 240);
  lstrcpynA(player.settings.path, argv[1], sizeof player.settings.path);

  auto capture = [&player] {
    const double start = NowMs();
    HGLOBAL frame = player.CaptureFrame();
    const double elapsed = NowMs() - start;
    if (!frame) return -1.0;
    GlobalFree(frame);
    return elapsed;
  };

  std::vector<double> opens, captures, paused;
  double first = 0.0;
  for (int i = 0; i <= rounds; ++i) {
    player.ReleaseGraph();
    kx::testkit::Pump(0);
    const double start = NowMs();
    player.Open(player.settings.path);
    const double opened = NowMs() - start;
    if (player.state() != VideoPlayer::Stopped) return 3;
    kx::testkit::Pump(0);
    const double captured = capture();  // stopped: the renderer holds no frame
    if (captured < 0) return 4;
    player.Pause();
    kx::testkit::Pump(0);
    const double held = capture();  // paused: the frame on the stage
    if (held < 0) return 5;
    if (i == 0) {
      first = captured;  // the first Open loads the DLLs; the first capture learns
      continue;
    }
    opens.push_back(opened);
    captures.push_back(captured);
    paused.push_back(held);
  }
  const double open = Median(opens), later = Median(captures), own = Median(paused);
  std::printf("%.3f %.3f %.3f %.3f %.3f %.3f\n", open, first, later, own, later / open,
              own / open);
  player.Close();
  return 0;
}
