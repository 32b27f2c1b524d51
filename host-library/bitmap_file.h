#pragma once
// The 24-bit bitmap a member holds (a BITMAPINFOHEADER and its rows, as a captured frame
// comes), read without Windows.
#include <string>

namespace kxhost {

// As a .bmp file: a file header, then the block. False when the block holds no such
// bitmap or the file cannot be written.
bool SaveBitmapFile(const void* block, const std::string& path, std::string* error);
// "<width> <height> <bits>" of a bitmap block, from its header.
std::string DescribeBitmap(const void* block);

}  // namespace kxhost
