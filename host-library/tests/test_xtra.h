#pragma once
// A small scripting Xtra built on the project's module frame, for driving the host in
// tests: "KXTEST", whose methods also misbehave on request so that the host's counts and
// fault reports can be seen at work.
#include <string>

#include "xtra_abi.h"

namespace kxhost {

// The five exports of the test Xtra, as LoadLibraryA and GetProcAddress would give them.
ModuleExports TestXtraEntryPoints();
extern const char kTestMessageTable[];
extern const KxGuid kTestScriptingClassId;

}  // namespace kxhost
