// Windows-1252 bytes shown to people and scripts: UTF-8, with the bytes that are no text
// written as \xNN so that nothing invisible hides in a value.
#ifndef KX_DISC_CHECKER_ANSI_TEXT_H
#define KX_DISC_CHECKER_ANSI_TEXT_H

#include <string>
#include <string_view>

namespace kx::check {

// True for the five bytes to which Windows-1252 gives no character.
bool IsUnassigned1252(unsigned char b);

// UTF-8 text of Windows-1252 bytes; control bytes and unassigned bytes as \xNN.
std::string ShowAnsi(std::string_view ansi);

// `text` with every byte that is not part of a well-formed UTF-8 sequence written as \xNN:
// what goes out (a report, a folder's name from the command line) is valid UTF-8.
std::string ValidUtf8(std::string_view text);

}  // namespace kx::check

#endif
