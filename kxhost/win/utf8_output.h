#pragma once
// kxhost's text is in the ANSI code page, as the title's is: script strings, the arguments Wine
// or Windows hands over, the paths made of them. Written out as they are, an accented path shows
// garbled on the UTF-8 terminal of the machine that runs Wine, and in a Windows console set to
// another code page. Utf8Output turns what goes through standard output and error into UTF-8,
// sets a Windows console to show UTF-8 for as long as it lives, and puts everything back after.
#include <windows.h>

#include <ostream>
#include <streambuf>
#include <string>

namespace kxhost {

// Converts what is written to it from the ANSI code page to UTF-8 and passes it to `target` at
// each line end and each flush; a lead byte of a double-byte code page waits for its second.
class Utf8Buffer : public std::streambuf {
 public:
  explicit Utf8Buffer(std::streambuf* target) : target_(target) {}
  ~Utf8Buffer() override { sync(); }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  bool Pass();
  std::streambuf* target_;
  std::string pending_;
};

// For the life of the object, std::cout and std::cerr write UTF-8.
class Utf8Output {
 public:
  Utf8Output();
  ~Utf8Output();
  Utf8Output(const Utf8Output&) = delete;
  Utf8Output& operator=(const Utf8Output&) = delete;

 private:
  std::streambuf* coutTarget_;
  std::streambuf* cerrTarget_;
  Utf8Buffer out_;
  Utf8Buffer err_;
  UINT consoleCodePage_;  // 0: no console
};

}  // namespace kxhost
