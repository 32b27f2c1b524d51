// The commands that go to the platform: time, the stage window, other processes and
// top-level windows.
#include <string>

#include "interpreter.h"

namespace kxhost {

bool Interpreter::Wait(const Args& args) {
  int32_t ms;
  if (!Integer(args[1], &ms)) return false;
  platform_.Wait(ms);
  return true;
}

bool Interpreter::Stage(const Args& args) {
  std::string error;
  int32_t width = 640, height = 480;
  if (args.size() == 2 && Lowered(args[1].text) == "hide")
    return platform_.ShowStage(false, 0, 0, &error) || Fail(error);
  if (args.size() == 2 && Lowered(args[1].text) == "destroy")
    return platform_.DestroyStage(&error) || Fail(error);
  // What the movie's stage-window request serves; the window itself is left as it is.
  if (args.size() == 2 && Lowered(args[1].text) == "refuse") {
    host_.ServeStage(1, true);
    return true;
  }
  if (args.size() == 3 && Lowered(args[1].text) == "kind") {
    int32_t kind;
    if (!Integer(args[2], &kind)) return false;
    host_.ServeStage(kind, false);
    return true;
  }
  if (args.size() == 3) {
    if (!Integer(args[1], &width) || !Integer(args[2], &height)) return false;
  } else if (args.size() != 1) {
    return Usage(args);
  }
  return platform_.ShowStage(true, width, height, &error) || Fail(error);
}

bool Interpreter::Spawn(const Args& args) {
  if (args[1].kind != Token::Word) return Usage(args);
  std::vector<std::string> commandLine;
  for (size_t i = 2; i < args.size(); ++i) commandLine.push_back(args[i].text);
  std::string error;
  return platform_.Spawn(args[1].text, commandLine, &error) || Fail(error);
}

bool Interpreter::WaitExit(const Args& args) {
  int32_t ms, code = 0;
  std::string error;
  if (!Integer(args[2], &ms)) return false;
  if (!platform_.WaitExit(args[1].text, ms, &code, &error)) return Fail(error);
  lastValue_ = host_.Values().Integer(code);
  return true;
}

bool Interpreter::Kill(const Args& args) {
  std::string error;
  return platform_.Kill(args[1].text, &error) || Fail(error);
}

bool Interpreter::WaitWindow(const Args& args) {
  int32_t ms;
  std::string error;
  if (!Integer(args[2], &ms)) return false;
  return platform_.WaitWindow(args[1].text, ms, &error) || Fail(error);
}

bool Interpreter::NoWindow(const Args& args) {
  int32_t ms;
  std::string error;
  if (!Integer(args[2], &ms)) return false;
  if (!platform_.WaitWindow(args[1].text, ms, &error)) return true;
  return Fail("a window titled with \"" + args[1].text + "\" is shown");
}

bool Interpreter::CloseWindow(const Args& args) {
  std::string error;
  return platform_.CloseWindow(args[1].text, &error) || Fail(error);
}

// window "<title>": "<left> <top> <width> <height>" of that window in the stage, with
// " hidden" after it when it is not visible.
bool Interpreter::StageChild(const Args& args) {
  int32_t place[4];
  bool visible = false;
  std::string error;
  if (!platform_.StageChildRect(args[1].text, place, &visible, &error)) return Fail(error);
  std::string text = std::to_string(place[0]) + " " + std::to_string(place[1]) + " " +
                     std::to_string(place[2]) + " " + std::to_string(place[3]);
  lastValue_ = host_.Values().Text(visible ? text : text + " hidden");
  return true;
}

// screen <left> <top> <right> <bottom>: the share of the pixels there that are not black
// ("89%", in whole percent) (the stage's own colour), as the screen shows them.
bool Interpreter::ReadStage(const Args& args) {
  int32_t area[4];
  for (int i = 0; i < 4; ++i)
    if (!Integer(args[1 + i], &area[i])) return false;
  std::vector<uint32_t> pixels;
  std::string error;
  if (!platform_.ReadStage(area, &pixels, &error)) return Fail(error);
  size_t lit = 0;
  for (uint32_t pixel : pixels) lit += pixel != 0;
  lastValue_ = host_.Values().Text(std::to_string(lit * 100 / pixels.size()) + "%");
  return true;
}

}  // namespace kxhost
