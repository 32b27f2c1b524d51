// A second process for the KXCOMM tests, so that a name is seen across processes as the
// launcher sees it.
//   name_holder hold NAME   creates the mutex, sets the event NAME_ready, waits for the
//                           event NAME_quit (at most 60 s), then ends
//   name_holder probe NAME  exits with 1 when a mutex of that name exists, else 0
#include <windows.h>

#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string name = argv[2];
  if (std::strcmp(argv[1], "probe") == 0) {
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (!mutex) return 0;
    CloseHandle(mutex);
    return 1;
  }
  if (std::strcmp(argv[1], "hold") != 0) return 2;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, (name + "_ready").c_str());
  HANDLE quit = OpenEventA(SYNCHRONIZE, FALSE, (name + "_quit").c_str());
  if (!mutex || !ready || !quit) return 3;
  SetEvent(ready);
  WaitForSingleObject(quit, 60000);
  CloseHandle(mutex);
  return 0;
}
