// Standalone driver: mutates a valid autorun.inf with a fixed seed, so a failure repeats.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

// Starts each run again from the same valid file, applies one to eight random edits and hands the
// result to the fuzz entry point, where the checking is done.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  const long runs = argc > 1 ? std::atol(argv[1]) : 10000;
  const std::string seed =
      "[autorun]\r\nopen=Autorun.exe\r\n[vernambrique]\r\nprogram=Title.exe\r\n"
      "regkey=Software\\Kx\r\ninstallexe=Setup.exe\r\ninstall=Go\r\ncaption= Les Jardins \r\n"
      "topquit=12px\r\nleftquit=-5\r\nmutex=M\r\n";
  // The NUL in the middle can be drawn too; sizeof less one leaves out just the closing one. An
  // inserted NUL turns the text before it into the command line.
  const char alphabet[] = "\r\n=\t ![]\0programregkeyinstall-+0123456789\xE9";
  std::mt19937 rng(1234);
  for (long i = 0; i < runs; ++i) {
    std::string s = seed;
    const int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      // Erasures can empty the text, and a remainder by zero would be undefined.
      const std::size_t at = s.empty() ? 0 : rng() % s.size();
      switch (rng() % 4) {
        case 0: if (!s.empty()) s.erase(at, 1 + rng() % 4); break;
        case 1: s.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
        case 2: if (!s.empty()) s[at] = char(rng()); break;
        case 3: s.insert(at, s.substr(rng() % (s.size() + 1), rng() % 16)); break;
      }
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  }
  return 0;
}
