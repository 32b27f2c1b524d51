#include "frame.h"

#include <memory>
#include <new>

#include "scoped_win.h"

namespace kx {

std::string AppTitle() {
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name(path, n < MAX_PATH ? n : MAX_PATH);
  const std::size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string LoadResourceString(UINT id) {
  // String resources hold at most 65535 UTF-16 units; the launcher's are short.
  char buffer[1024];
  const int n = LoadStringA(GetModuleHandleA(nullptr), id, buffer, sizeof buffer);
  return std::string(buffer, n > 0 ? n : 0);
}

void ShowMessage(HWND owner, const std::string& text, UINT icon) {
  MessageBoxA(owner, text.c_str(), AppTitle().c_str(), MB_OK | icon);
}

bool ReadWholeFile(const std::string& path, std::string& content, std::size_t limit) {
  // Launchers started together read the same file, each holding it alone for a moment:
  // one that finds it held tries again for a while before it counts as unreadable.
  constexpr DWORD kHeldWaitMs = 2000, kRetryMs = 10;
  win::UniqueHandle file;
  for (DWORD waited = 0;; waited += kRetryMs) {
    file.reset(CreateFileA(path.c_str(), GENERIC_READ, 0 /* no sharing */, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file || GetLastError() != ERROR_SHARING_VIOLATION || waited >= kHeldWaitMs) break;
    Sleep(kRetryMs);
  }
  if (!file) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
      static_cast<unsigned long long>(size.QuadPart) >= content.max_size() ||
      static_cast<unsigned long long>(size.QuadPart) > limit)
    return false;
  // A file too large for memory is reported like an unreadable one.
  const std::size_t bytes = static_cast<std::size_t>(size.QuadPart);
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[bytes ? bytes : 1]);
  if (!buffer) return false;
  std::size_t done = 0;
  while (done < bytes) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer.get() + done, DWORD(bytes - done), &got, nullptr) || got == 0)
      return false;
    done += got;
  }
  content.assign(buffer.get(), bytes);
  return true;
}

bool ReadFileHead(const std::string& path, std::size_t count, std::string& head,
                  unsigned long long& size) {
  win::UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) return false;
  LARGE_INTEGER length;
  if (!GetFileSizeEx(file.get(), &length) || length.QuadPart < 0) return false;
  size = static_cast<unsigned long long>(length.QuadPart);
  head.assign(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    if (!ReadFile(file.get(), &head[done], DWORD(count - done), &got, nullptr)) return false;
    if (got == 0) break;  // the file is shorter than `count`
    done += got;
  }
  head.resize(done);
  return true;
}

bool FindFile(const std::string& path) {
  // The name is taken as it stands: "*" and "?" would make a file search match any program
  // of the folder, and a folder of that name is no program to start.
  if (path.find_first_of("*?") != std::string::npos) return false;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace kx
