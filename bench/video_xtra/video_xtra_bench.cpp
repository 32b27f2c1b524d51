// video_xtra_bench <KXVideo.x32> <clip> <rounds>: what a title pays for the video Xtra's
// two costly requests, measured side by side through the stand-in host's session:
//   - a "ScreenShot" of an open clip against opening the same clip ("FileName"), taking
//     turns, medians of each;
//   - an idle event (HandleEvent 13) on a playing sprite against an empty call (entry 6
//     of the same interface), and the idle events a second a host could send.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host.h"
#include "session.h"
#include "win32_platform.h"

namespace {

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

bool Check(const kxhost::Outcome& outcome, const char* what) {
  if (outcome.Succeeded()) return true;
  std::fprintf(stderr, "%s failed: %s (0x%08X)\n", what, outcome.error.c_str(),
               static_cast<unsigned>(outcome.status));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int rounds = std::atoi(argv[3]);
  kxhost::Win32Platform platform;
  kxhost::Host host;
  host.Casts().SetMediaFreer([](void* block) { GlobalFree(block); });
  kxhost::Session session(host, platform);
  kxhost::ValueStore& values = session.Values();
  std::string error;
  platform.ShowStage(true, 320, 240, &error);
  if (!Check(session.Load(argv[1]), "load") || !Check(session.NewAsset("a", "KXVideo"), "asset") ||
      !Check(session.NewSprite("s", "a"), "sprite"))
    return 1;
  HostValue clip = values.Text(argv[2]);
  if (!Check(session.SetProperty("s", "FileName", clip), "FileName")) return 1;
  session.CallFunction("s", "DispRect", {values.Integer(0), values.Integer(0),
                                         values.Integer(320), values.Integer(240)});

  std::vector<double> opens, shots;
  for (int i = 0; i < rounds; ++i) {
    double start = Now();
    session.SetProperty("s", "FileName", clip);
    opens.push_back(Now() - start);
    start = Now();
    kxhost::Outcome shot = session.CallFunction("s", "ScreenShot", {values.Integer(1)});
    shots.push_back(Now() - start);
    int32_t stored = 0;
    if (!values.ToInteger(shot.value, &stored) || stored != 1) {
      std::fprintf(stderr, "ScreenShot gave no image\n");
      return 1;
    }
  }
  double open = Median(opens), shotTime = Median(shots);
  std::printf("video_xtra.screenshot_over_open %.2f (ScreenShot %.1f ms, Open %.1f ms, %d rounds)\n",
              shotTime / open, shotTime * 1000, open * 1000, rounds);

  session.SetProperty("s", "MovieRate", values.Float(1.0));
  const int calls = 2000;
  const int32_t unread = 0;
  std::vector<double> events, empties;
  for (int repeat = 0; repeat < 5; ++repeat) {
    double start = Now();
    for (int i = 0; i < calls; ++i) session.CallEntry("s", 6, {&unread});
    empties.push_back((Now() - start) / calls);
    start = Now();
    for (int i = 0; i < calls; ++i) session.SendEvent("s", 13);
    events.push_back((Now() - start) / calls);
  }
  double event = Median(events), empty = Median(empties);
  std::printf("video_xtra.idle_event_over_empty_call %.1f (event %.2f us, empty call %.3f us, "
              "%.0f idle events a second)\n",
              event / empty, event * 1e6, empty * 1e6, 1.0 / event);
  return 0;
}
