// Included first in every C++ file of the disc's build. The C++ library declares its
// std::string members as instantiated in the library itself; a binary that calls them
// then takes the library's whole string object (over 30 KB, its exception classes with
// it). Instantiated here, where they are used, the linker keeps only the members a binary
// reaches. -1 is the library's own setting for this, the one its assertion mode uses.
#pragma once
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE -1
