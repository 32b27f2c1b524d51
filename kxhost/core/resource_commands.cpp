// `resources`: what the process holds of the system, printed on one line so that a long run
// can compare its start, middle and end.
#include "interpreter.h"

namespace kxhost {

bool Interpreter::PrintResources(const Args&) {
  Platform::Resources now;
  std::string error;
  if (!platform_.MeasureResources(&now, &error)) return Fail(error);
  out_ << "resources handles=" << now.handles << " windows=" << now.windows
       << " private_kb=" << now.privateKb << " threads=" << now.threads << "\n";
  out_.flush();
  return true;
}

}  // namespace kxhost
