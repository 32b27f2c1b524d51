// How a program built the disc's way meets a failure that it cannot handle: each case runs
// in a child process (this program again, given the case's name) and must end with the
// exit status that names the cause, having printed only what came before the failure. A
// case that returned from the failed call would print "returned" and exit 0.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr size_t kTooLarge = 0x7FFFFFF0;  // more than a 32-bit process can have at once

int newHandlerCalls = 0;
void GiveUpHandler() {
  std::printf("handler %d\n", ++newHandlerCalls);
  std::fflush(stdout);
  std::set_new_handler(nullptr);  // one chance, then operator new's own end
}

int RunCase(const char* name) {
  volatile size_t size = kTooLarge;  // not folded into a known failure by the compiler
  if (!std::strcmp(name, "new")) {
    char* block = new char[size];
    std::printf("returned %p\n", static_cast<void*>(block));
  } else if (!std::strcmp(name, "nothrow")) {
    char* block = new (std::nothrow) char[size];
    std::printf("nothrow %s\n", block ? "block" : "null");
    return block ? 1 : 0;
  } else if (!std::strcmp(name, "vector")) {
    std::vector<char> v(size);
    std::printf("returned %u\n", static_cast<unsigned>(v.size()));
  } else if (!std::strcmp(name, "string")) {
    std::string s;
    s.reserve(s.max_size() + size_t{1});  // longer than a string may be
    std::printf("returned\n");
  } else if (!std::strcmp(name, "handler")) {
    std::set_new_handler(GiveUpHandler);
    char* block = new char[size];
    std::printf("returned %p\n", static_cast<void*>(block));
  } else {
    std::printf("no case %s\n", name);
    return 2;
  }
  return 0;
}

struct Outcome {
  DWORD status;
  std::string out;
};

Outcome RunChild(const char* name) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command = std::string("\"") + self + "\" " + name;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  CreatePipe(&readEnd, &writeEnd, &inherit, 0);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdOutput = writeEnd;
  start.hStdError = writeEnd;
  PROCESS_INFORMATION child = {};
  Outcome outcome = {~DWORD{0}, {}};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                      &child)) {
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    return outcome;
  }
  CloseHandle(writeEnd);
  char buffer[256];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got) outcome.out.append(buffer, got);
  WaitForSingleObject(child.hProcess, INFINITE);
  GetExitCodeProcess(child.hProcess, &outcome.status);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  CloseHandle(readEnd);
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return RunCase(argv[1]);
  const struct {
    const char* name;
    DWORD status;
    const char* out;
  } cases[] = {
      {"new", ERROR_NOT_ENOUGH_MEMORY, ""},
      {"vector", ERROR_NOT_ENOUGH_MEMORY, ""},
      {"string", ERROR_NOT_ENOUGH_MEMORY, ""},  // a length error, named as memory's
      {"handler", ERROR_NOT_ENOUGH_MEMORY, "handler 1\n"},
      {"nothrow", 0, "nothrow null\n"},
  };
  int failures = 0;
  for (const auto& c : cases) {
    const Outcome o = RunChild(c.name);
    // Text-mode output may end its lines with \r\n.
    std::string out, shown;
    for (char ch : o.out)
      if (ch != '\r') out += ch;
    for (char ch : out) shown += ch == '\n' ? std::string("\\n") : std::string(1, ch);
    const bool ok = o.status == c.status && out == c.out;
    std::printf("%s %-8s exit %lu, printed \"%s\"\n", ok ? "ok  " : "FAIL", c.name, o.status,
                shown.c_str());
    failures += !ok;
  }
  return failures ? 1 : 0;
}
