// The launcher's small application frame: what the program needs of a class library
// (application title, message box, file access, file search).
#ifndef KX_LAUNCHER_FRAME_H
#define KX_LAUNCHER_FRAME_H

#include <windows.h>

#include <cstddef>
#include <string>

namespace kx {

// The executable's file name without its extension: the title of every message box.
std::string AppTitle();

// String resource `id` of the launcher as ANSI bytes; empty when absent.
std::string LoadResourceString(UINT id);

// One OK button, the given icon (MB_ICONERROR or MB_ICONWARNING), the application title.
void ShowMessage(HWND owner, const std::string& text, UINT icon);

// The whole file, opened for reading with no sharing while it is open. False when it
// cannot be opened or read completely; a file that another opener holds is tried again
// for up to two seconds first.
// A file larger than `limit` bytes is refused before anything is allocated for it.
bool ReadWholeFile(const std::string& path, std::string& content,
                   std::size_t limit = std::size_t(-1));

// Up to `count` bytes of the beginning of a file on a disk, and the file's size, read with
// others free to read it too. False when it cannot be opened or read, or is no disk file (a
// device such as a serial port, whose reading could wait for ever).
bool ReadFileHead(const std::string& path, std::size_t count, std::string& head,
                  unsigned long long& size);

// True when a file of exactly that name exists: no wildcards, and not a folder.
bool FindFile(const std::string& path);

}  // namespace kx

#endif
