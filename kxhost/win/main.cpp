// kxhost: plays the Director host's part for an Xtra, driven by a script.
//   kxhost [script.kxs | -] [arguments for $1...$9]
// Without a script, or with "-", the script comes from standard input. The exit status is
// 0 when every line ran and every expectation held, else 1. Its output is UTF-8.
#include <windows.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "host.h"
#include "interpreter.h"
#include "utf8_output.h"
#include "win32_platform.h"

int main(int argc, char** argv) {
  const kxhost::Utf8Output utf8;  // before the first line is written
  std::string path = argc > 1 ? argv[1] : "-";
  if (path == "--help" || path == "-h" || path == "/?") {
    std::cout << "usage: kxhost [script | -] [arguments]\n(see kxhost/README.md)\n";
    return 0;
  }
  std::vector<std::string> arguments(argv + (argc > 1 ? 2 : 1), argv + argc);
  int failures;
  {
    kxhost::Win32Platform platform;
    kxhost::Host host;
    // A bitmap member owns the captured frame it was given: a global block.
    host.Casts().SetMediaFreer([](void* block) { GlobalFree(block); });
    // Each line is written out as it is printed: a run that hangs still shows how far it got.
    std::cout << std::unitbuf;
    kxhost::Interpreter interpreter(host, platform, std::cout, std::cerr);
    if (path == "-") {
      failures = interpreter.Run(std::cin, "stdin", arguments);
    } else {
      std::ifstream script(path, std::ios::binary);
      if (!script) {
        std::cerr << "kxhost: cannot read " << path << "\n";
        return 2;
      }
      failures = interpreter.Run(script, path, arguments);
    }
    interpreter.ReleaseAll();
    failures = interpreter.Failures();
    std::cout.flush();
  }
  return failures == 0 ? 0 : 1;
}
