// engine_transport_bench <clip> <calls>: how long each transport call keeps the host's script
// waiting, through VideoPlayer on a playing clip: a pause from playing ("MovieRate 0"), a play
// from paused ("MovieRate 1"), a seek while paused, a seek while playing and a capture while
// playing ("ScreenShot"). Prints, per call, "<name> <median ms> <worst ms>" of `calls` calls.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "open_timing.h"
#include "video_player.h"
#include "win32_testkit.h"

using kx::engine::VideoPlayer;

namespace {

struct Figures {
  explicit Figures(const char* label) : name(label) {}
  const char* name;
  std::vector<double> ms;
};

template <typename Call>
void Time(Figures& figures, Call call) {
  const double start = NowMs();
  call();
  figures.ms.push_back(NowMs() - start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int calls = std::atoi(argv[2]);
  if (calls < 1) return 2;
  kx::testkit::StageWindow stageWindow(0, 0);
  VideoPlayer player;
  player.AttachHost(stageWindow.get());
  player.SetWindowRect(0, 0, 320, 240);
  lstrcpynA(player.settings.path, argv[1], sizeof player.settings.path);
  player.settings.loop = 1;
  player.Open(player.settings.path);
  if (player.state() != VideoPlayer::Stopped) return 3;
  player.Play();
  kx::testkit::Pump(500);

  Figures pause{"pause_playing"}, play{"play_paused"}, seekPaused{"seek_paused"},
      seekPlaying{"seek_playing"}, capture{"capture_playing"};
  // Seek targets inside the clip's first 3 s, so that no end comes in between.
  auto target = [](int i) { return 0.5 + (i * 37) % 2500 / 1000.0; };
  for (int i = 0; i < calls; ++i) {
    Time(pause, [&] { player.Pause(); });
    kx::testkit::Pump(100);
    Time(seekPaused, [&] { player.SetPosition(target(i)); });
    kx::testkit::Pump(100);
    Time(play, [&] { player.Play(); });
    kx::testkit::Pump(300);
    Time(seekPlaying, [&] { player.SetPosition(target(i + 1)); });
    kx::testkit::Pump(300);
    HGLOBAL frame = nullptr;
    Time(capture, [&] { frame = player.CaptureFrame(); });
    if (!frame) return 4;
    GlobalFree(frame);
    kx::testkit::Pump(200);
    player.PollEvents();
    if (player.state() != VideoPlayer::Playing) return 5;
  }
  for (const Figures* f : {&pause, &play, &seekPaused, &seekPlaying, &capture}) {
    double worst = 0.0;
    for (double ms : f->ms) worst = ms > worst ? ms : worst;
    std::printf("%s %.2f %.2f\n", f->name, Median(f->ms), worst);
  }
  player.Close();
  return 0;
}
