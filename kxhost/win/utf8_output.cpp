/*
 * Text written to std::cout and std::cerr gathers in pending_ until a line end or a flush, when
 * Pass turns it into UTF-8 by way of UTF-16 and hands it to the stream's former buffer. Utf8Output
 * swaps the two converting buffers in and out, so only what is written during its life is
 * converted.
 */
#include "utf8_output.h"

#include <iostream>
#include <vector>

namespace kxhost {

Utf8Buffer::int_type Utf8Buffer::overflow(int_type c) {
  // An eof argument only asks for a flush; success returns 0 because returning eof would mean
  // failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? 0 : c;
  pending_ += traits_type::to_char_type(c);
  if (c == '\n' && !Pass()) return traits_type::eof();
  return c;
}

std::streamsize Utf8Buffer::xsputn(const char* text, std::streamsize count) {
  pending_.append(text, static_cast<size_t>(count));
  // A line end anywhere sends the unfinished line after it too: "a\nb" passes on all three bytes.
  if (pending_.find('\n') != std::string::npos && !Pass()) return 0;
  return count;
}

int Utf8Buffer::sync() {
  if (!Pass()) return -1;
  return target_->pubsync();
}

bool Utf8Buffer::Pass() {
  size_t whole = pending_.size();
  // A lead byte at the end belongs to a character whose second byte is still to come.
  if (whole > 0 && IsDBCSLeadByte(static_cast<BYTE>(pending_[whole - 1]))) --whole;
  // A lone lead byte stays in pending_ and still counts as success.
  if (whole == 0) return true;
  const int wide = MultiByteToWideChar(CP_ACP, 0, pending_.data(), static_cast<int>(whole),
                                       nullptr, 0);
  std::vector<wchar_t> utf16(static_cast<size_t>(wide));
  MultiByteToWideChar(CP_ACP, 0, pending_.data(), static_cast<int>(whole), utf16.data(), wide);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr,
                                        nullptr);
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, utf8.data(), bytes, nullptr, nullptr);
  pending_.erase(0, whole);
  return target_->sputn(utf8.data(), bytes) == bytes;
}

Utf8Output::Utf8Output()
    : coutTarget_(std::cout.rdbuf()),
      cerrTarget_(std::cerr.rdbuf()),
      out_(coutTarget_),
      err_(cerrTarget_),
      consoleCodePage_(GetConsoleOutputCP()) {
  if (consoleCodePage_ != 0) SetConsoleOutputCP(CP_UTF8);
  std::cout.rdbuf(&out_);
  std::cerr.rdbuf(&err_);
}

Utf8Output::~Utf8Output() {
  // Flushed while the converting buffers are installed and the console still shows UTF-8.
  std::cout.flush();
  std::cerr.flush();
  // The members die after this body, so the streams must let go of them first.
  std::cout.rdbuf(coutTarget_);
  std::cerr.rdbuf(cerrTarget_);
  if (consoleCodePage_ != 0) SetConsoleOutputCP(consoleCodePage_);
}

}  // namespace kxhost
