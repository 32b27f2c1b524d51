// The commands that go to the platform: time, the stage window, other processes and
// top-level windows.
#include <string>

#include "interpreter.h"

namespace kxhost {

namespace {

bool Wait(Interpreter& in, const Args& args) {
  int32_t ms;
  if (!in.Integer(args[1], &ms)) return false;
  in.GetPlatform().Wait(ms);
  return true;
}

bool Stage(Interpreter& in, const Args& args) {
  std::string error;
  int32_t width = 640, height = 480;
  if (args.size() == 2 && Lowered(args[1].text) == "hide")
    return in.GetPlatform().ShowStage(false, 0, 0, &error) || in.Fail(error);
  if (args.size() == 2 && Lowered(args[1].text) == "destroy")
    return in.GetPlatform().DestroyStage(&error) || in.Fail(error);
  // What the movie's stage-window request serves; the window itself is left as it is.
  Host& host = in.GetHost();
  if (args.size() == 2 && Lowered(args[1].text) == "refuse") {
    host.Stage().DescribeKind(kStageIsWindowHandle);
    host.Movie().RefuseStage(kHostFail);
    return true;
  }
  if (args.size() == 3 && Lowered(args[1].text) == "kind") {
    int32_t kind;
    if (!in.Integer(args[2], &kind)) return false;
    host.Stage().DescribeKind(kind);
    host.Movie().RefuseStage(0);
    return true;
  }
  if (args.size() == 3) {
    if (!in.Integer(args[1], &width) || !in.Integer(args[2], &height)) return false;
  } else if (args.size() != 1) {
    return in.Usage(args);
  }
  return in.GetPlatform().ShowStage(true, width, height, &error) || in.Fail(error);
}

bool Spawn(Interpreter& in, const Args& args) {
  if (args[1].kind != Token::Word) return in.Usage(args);
  std::vector<std::string> commandLine;
  for (size_t i = 2; i < args.size(); ++i) commandLine.push_back(args[i].text);
  std::string error;
  return in.GetPlatform().Spawn(args[1].text, commandLine, &error) || in.Fail(error);
}

bool WaitExit(Interpreter& in, const Args& args) {
  int32_t ms, code = 0;
  std::string error;
  if (!in.Integer(args[2], &ms)) return false;
  if (!in.GetPlatform().WaitExit(args[1].text, ms, &code, &error)) return in.Fail(error);
  in.SetValue(in.GetHost().Values().Integer(code));
  return true;
}

bool Kill(Interpreter& in, const Args& args) {
  std::string error;
  return in.GetPlatform().Kill(args[1].text, &error) || in.Fail(error);
}

bool WaitWindow(Interpreter& in, const Args& args) {
  int32_t ms;
  std::string error;
  if (!in.Integer(args[2], &ms)) return false;
  return in.GetPlatform().WaitWindow(args[1].text, ms, &error) || in.Fail(error);
}

bool NoWindow(Interpreter& in, const Args& args) {
  int32_t ms;
  std::string error;
  if (!in.Integer(args[2], &ms)) return false;
  if (!in.GetPlatform().WaitWindow(args[1].text, ms, &error)) return true;
  return in.Fail("a window titled with \"" + args[1].text + "\" is shown");
}

bool CloseWindow(Interpreter& in, const Args& args) {
  std::string error;
  return in.GetPlatform().CloseWindow(args[1].text, &error) || in.Fail(error);
}

// window "<title>": "<left> <top> <width> <height>" of that window in the stage, with
// " hidden" after it when it is not visible.
bool StageChild(Interpreter& in, const Args& args) {
  int32_t place[4];
  bool visible = false;
  std::string error;
  if (!in.GetPlatform().StageChildRect(args[1].text, place, &visible, &error)) return in.Fail(error);
  std::string text = std::to_string(place[0]) + " " + std::to_string(place[1]) + " " +
                     std::to_string(place[2]) + " " + std::to_string(place[3]);
  in.SetValue(in.GetHost().Values().Text(visible ? text : text + " hidden"));
  return true;
}

// screen <left> <top> <right> <bottom>: the share of the pixels there that are not black
// ("89%", in whole percent) (the stage's own colour), as the screen shows them.
bool ReadStage(Interpreter& in, const Args& args) {
  int32_t area[4];
  for (int i = 0; i < 4; ++i)
    if (!in.Integer(args[1 + i], &area[i])) return false;
  std::vector<uint32_t> pixels;
  std::string error;
  if (!in.GetPlatform().ReadStage(area, &pixels, &error)) return in.Fail(error);
  size_t lit = 0;
  for (uint32_t pixel : pixels) lit += pixel != 0;
  in.SetValue(in.GetHost().Values().Text(std::to_string(lit * 100 / pixels.size()) + "%"));
  return true;
}

// `resources`: what the process holds of the system, on one line so that a long run can
// compare its start, middle and end.
bool PrintResources(Interpreter& in, const Args&) {
  Platform::Resources now;
  std::string error;
  if (!in.GetPlatform().MeasureResources(&now, &error)) return in.Fail(error);
  in.Out() << "resources handles=" << now.handles << " windows=" << now.windows
       << " private_kb=" << now.privateKb << " threads=" << now.threads << "\n";
  in.Out().flush();
  return true;
}

const Command kRows[] = {
    {"wait", "wait <milliseconds>", 1, 1, Wait, false},
    {"stage", "stage [<width> <height>] | stage hide | stage destroy | stage kind <n> | stage refuse",
     0, 2, Stage, false},
    {"spawn", "spawn <process> <program> [arguments]", 2, kAnyCount, Spawn, false},
    {"waitexit", "waitexit <process> <milliseconds>", 2, 2, WaitExit, true},
    {"kill", "kill <process>", 1, 1, Kill, false},
    {"waitwindow", "waitwindow \"<title>\" <milliseconds>", 2, 2, WaitWindow, false},
    {"close", "close \"<title>\"", 1, 1, CloseWindow, false},
    {"nowindow", "nowindow \"<title>\" <milliseconds>", 2, 2, NoWindow, false},
    {"window", "window \"<title>\"", 1, 1, StageChild, true},
    {"screen", "screen <left> <top> <right> <bottom>", 4, 4, ReadStage, true},
    {"resources", "resources", 0, 0, PrintResources, false},
};

}  // namespace

const CommandTable kPlatformCommands = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace kxhost
