// What the disc's binaries take from the C++ run time in place of the library's own
// pieces. They are built without exception support, and the library's operator new, its
// error throwers and its terminate handler would each bring back the unwinder, the
// exception classes, a name demangler and, through them, the thread library (together
// about 150 KB of each binary). Nothing here throws: a failure the code cannot meet ends
// the process at once, with a line to the debugger that says why and an exit status that
// names the cause.
#include <windows.h>

#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void End(const char* what, UINT status) {
  OutputDebugStringA(what);
  TerminateProcess(GetCurrentProcess(), status);
  std::abort();  // not reached: TerminateProcess does not return for its own process
}

// operator new's loop: the new-handler gets its chance to free memory between attempts.
void* Allocate(std::size_t size) noexcept {
  if (size == 0) size = 1;
  for (;;) {
    if (void* block = std::malloc(size)) return block;
    std::new_handler handler = std::get_new_handler();
    if (!handler) return nullptr;
    handler();
  }
}

[[noreturn]] void OutOfMemory() { End("out of memory\n", ERROR_NOT_ENOUGH_MEMORY); }

}  // namespace

// Where the code handles a failed allocation it asks with std::nothrow; everywhere else a
// failed allocation is the end.
void* operator new(std::size_t size) {
  if (void* block = Allocate(size)) return block;
  OutOfMemory();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

// The library's headers call these where they would throw; each names its failure.
namespace std {
void __throw_bad_alloc() { OutOfMemory(); }
void __throw_bad_array_new_length() { OutOfMemory(); }
void __throw_length_error(const char*) { End("length error\n", ERROR_NOT_ENOUGH_MEMORY); }
void __throw_logic_error(const char*) { End("logic error\n", ERROR_INTERNAL_ERROR); }
void __throw_out_of_range(const char*) { End("out of range\n", ERROR_INTERNAL_ERROR); }
void __throw_out_of_range_fmt(const char*, ...) { End("out of range\n", ERROR_INTERNAL_ERROR); }
void __throw_invalid_argument(const char*) { End("invalid argument\n", ERROR_INTERNAL_ERROR); }
void __throw_bad_function_call() { End("bad function call\n", ERROR_INTERNAL_ERROR); }
}  // namespace std

// std::terminate's handler: the library's own names the exception on a standard error
// stream that a GUI program and an Xtra do not have.
namespace __gnu_cxx {
void __verbose_terminate_handler() { End("terminated\n", ERROR_INTERNAL_ERROR); }
}  // namespace __gnu_cxx
