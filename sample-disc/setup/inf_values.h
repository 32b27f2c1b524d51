#pragma once
// Reading the disc's "autorun.inf" on the installer's side.
#include <string>
#include <string_view>

// The value of `key` in `text`, or the empty text when the file has none.
//
// Looks keys up with the launcher's own lookup, so that Setup.exe and Autorun.exe agree on every
// well-formed file: a key begins a line that follows a CR LF (the first line never holds
// one), letter case A-Z is ignored, blanks may stand between the key and "=", the value
// runs to the next CR LF and loses the blanks around it, the first such line anywhere in
// the file wins, and a NUL byte ends the text.
std::string ReadInfValue(std::string_view text, std::string_view key);
