// Where the launcher's key lookup finds a key: the offset that a report turns into a line.
#ifndef KX_DISC_CHECKER_KEY_LOOKUP_H
#define KX_DISC_CHECKER_KEY_LOOKUP_H

#include <cstddef>
#include <string>
#include <string_view>

namespace kx::check {

struct KeyHit {
  bool found = false;        // a line qualified, even one whose value is empty
  std::size_t equals = 0;    // offset of its "=" in the text
  std::size_t valueEnd = 0;  // offset just past the value's last byte as ReadKey trims it
  std::string value;         // the value as ReadKey trims it (empty: the default applies)
};

// The line that ReadKey(text, key, ...) takes its value from. `text` is what the launcher
// looks keys up in: the file up to its first NUL.
KeyHit LocateKey(std::string_view text, std::string_view key);

}  // namespace kx::check

#endif
