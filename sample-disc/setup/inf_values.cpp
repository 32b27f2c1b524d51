#include "inf_values.h"

#include "settings.h"

std::string ReadInfValue(std::string_view text, std::string_view key) {
  // The launcher's own lookup: one reading of autorun.inf for the whole disc.
  return kx::ReadKey(kx::SettingsText(text), key, "");
}
