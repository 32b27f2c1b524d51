// Test folders made and removed by the test, and the files put into them.
#ifndef KX_LAUNCHER_TEST_FOLDER_H
#define KX_LAUNCHER_TEST_FOLDER_H

#include <windows.h>

#include <cstdint>
#include <string>

namespace kx::test {

// Gives tests a scratch folder that lives as long as its TempFolder object, with helpers to fill
// it and read it back. The constructor clears its chosen path with RemoveTree before creating it,
// and the destructor runs RemoveTree again. That function empties subfolders first, because
// RemoveDirectoryA takes only empty folders. Bitmap builds its picture in memory, so WriteBytes
// can store it at a path made with operator/.
inline void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA d;
  HANDLE f = FindFirstFileA((dir + "\\*").c_str(), &d);
  if (f != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = d.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = dir + "\\" + name;
      if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path);
      else DeleteFileA(path.c_str());
    } while (FindNextFileA(f, &d));
    FindClose(f);
  }
  RemoveDirectoryA(dir.c_str());
}

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  const BOOL ok = WriteFile(f, bytes.data(), DWORD(bytes.size()), &n, nullptr);
  CloseHandle(f);
  // A short write counts as failure too.
  return ok && n == bytes.size();
}

// A file that can't be opened and an empty one both give an empty string; FileExists tells them
// apart.
inline std::string ReadBytes(const std::string& path) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  std::string out(GetFileSize(f, nullptr), '\0');
  DWORD n = 0;
  ReadFile(f, &out[0], DWORD(out.size()), &n, nullptr);
  CloseHandle(f);
  out.resize(n);
  return out;
}

// True for a folder as well as a file.
inline bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A 24-bit bottom-up BMP of w x h with a pattern that differs from pixel to pixel, so a
// picture drawn at the wrong place or scale shows.
inline std::string Bitmap(int w, int h) {
  // BMP rows are padded to a multiple of 4 bytes: w = 5 needs 15, so stride is 16.
  const int stride = (w * 3 + 3) & ~3;
  const std::uint32_t pixels = std::uint32_t(stride) * h;
  std::string b(54 + pixels, '\0');
  auto put32 = [&](int at, std::uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i)); };
  auto put16 = [&](int at, std::uint16_t v) { b[at] = char(v); b[at + 1] = char(v >> 8); };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 54 + pixels);
  put32(10, 54);
  put32(14, 40);
  put32(18, std::uint32_t(w));
  put32(22, std::uint32_t(h));
  put16(26, 1);
  put16(28, 24);
  put32(34, pixels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Row y = 0 is the top of the picture and goes last in the buffer.
      char* p = &b[54 + (h - 1 - y) * stride + x * 3];
      p[0] = char(x * 255 / (w > 1 ? w - 1 : 1));  // blue grows to the right
      p[1] = char(y * 255 / (h > 1 ? h - 1 : 1));  // green grows downward
      // Red forms 16-pixel squares: (16, 0) gives 200, (16, 16) gives 40.
      p[2] = char(((x / 16) + (y / 16)) % 2 ? 200 : 40);
    }
  return b;
}

class TempFolder {
 public:
  TempFolder() {
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    static unsigned counter = 0;
    path_ = std::string(base) + "kxlaunch-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++counter);
    // Process ids get reused, so an earlier run may have left a folder of this name.
    RemoveTree(path_);
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~TempFolder() { RemoveTree(path_); }
  // A copy's destructor would delete the folder while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

}  // namespace kx::test

#endif
