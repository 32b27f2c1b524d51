// mouse_probe <wantEvent> <medium> <work dir>: a stage with a playing video, driven from outside.
// Writes <work dir>\ready with the screen point 10 right of and 5 below the video's top-left
// corner, then records every mouse message the stage receives. A file named "phase" appearing
// in the work dir adds a line "phase"; a file named "done" ends it, and the record goes to
// <work dir>\received, one "message x y" line each (hexadecimal message, stage coordinates).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "video_player.h"
#include "win32_testkit.h"

namespace {

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string dir = argv[3];
  kx::testkit::StageWindow stageWindow(200, 150);
  HWND stage = stageWindow.get();
  kx::engine::VideoPlayer player;
  player.AttachHost(stage);
  player.settings.wantEvent = std::atoi(argv[1]);
  player.settings.loop = 1;
  player.settings.pausedAtStart = 0;
  player.SetWindowRect(100, 50, 260, 170);
  lstrcpynA(player.settings.path, argv[2], sizeof player.settings.path);
  player.Open(player.settings.path);
  if (player.state() != kx::engine::VideoPlayer::Playing || !player.rendererWindow()) return 3;
  kx::testkit::Pump(300);

  POINT target = {player.windowRect().left + 10, player.windowRect().top + 5};
  ClientToScreen(stage, &target);
  if (FILE* ready = std::fopen((dir + "\\ready").c_str(), "wb")) {
    std::fprintf(ready, "%ld %ld\n", target.x, target.y);
    std::fclose(ready);
  }

  std::string record;
  bool phaseSeen = false;
  size_t seen = 0;
  kx::testkit::PumpUntil(
      [&] {
        player.PollEvents();
        auto& received = stageWindow.received();
        for (; seen < received.size(); ++seen) {
          char line[64];
          std::snprintf(line, sizeof line, "%x %d %d\n", received[seen].message, received[seen].x,
                        received[seen].y);
          record += line;
        }
        if (!phaseSeen && Exists(dir + "\\phase")) {
          phaseSeen = true;
          record += "phase\n";
        }
        return Exists(dir + "\\done");
      },
      30000);
  if (FILE* out = std::fopen((dir + "\\received").c_str(), "wb")) {
    std::fputs(record.c_str(), out);
    std::fclose(out);
  }
  player.Close();
  return 0;
}
