// Linked into every disc binary in place of the C++ library's verbose terminate handler,
// which names the uncaught exception on the standard error stream. A disc's GUI program and
// its Xtras have no such stream, and that handler alone brings the library's name demangler
// and a printf engine (about 75 KB) into each of them. An uncaught exception ends the
// process all the same.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
