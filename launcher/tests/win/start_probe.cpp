// Stands in for an installer or a title: records where it was started, then ends.
// Writes "<its own path>.started" holding its current directory and its command line.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  char cwd[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, cwd);
  const std::string record = std::string(cwd) + "\n" + GetCommandLineA() + "\n";
  const HANDLE f = CreateFileA((std::string(self) + ".started").c_str(), GENERIC_WRITE, 0,
                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(f, record.data(), DWORD(record.size()), &written, nullptr);
  CloseHandle(f);
  return 0;
}
