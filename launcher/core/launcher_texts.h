// The launcher's message texts as its string table holds them (launcher_texts.def), for
// code that must know them without loading Autorun.exe's resources.
#ifndef KX_LAUNCHER_TEXTS_H
#define KX_LAUNCHER_TEXTS_H

#include <string_view>

#include "resource.h"

namespace kx {

struct LauncherText {
  int id;
  std::string_view text;  // Windows-1252 bytes
};

inline constexpr LauncherText kLauncherTexts[] = {
#define KX_LAUNCHER_TEXT(id, text) {id, text},
#include "launcher_texts.def"
#undef KX_LAUNCHER_TEXT
};

// What LoadString gives for string resource `id` of Autorun.exe; empty for an id the table
// does not hold.
constexpr std::string_view LauncherTextOf(int id) {
  for (const LauncherText& t : kLauncherTexts)
    if (t.id == id) return t.text;
  return {};
}

}  // namespace kx

#endif
