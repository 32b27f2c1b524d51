#include "key_lookup.h"

#include "settings.h"
#include "text.h"

namespace kx::check {

KeyHit LocateKey(std::string_view text, std::string_view key) {
  // The launcher's own lookup, which ReadKey takes its values from.
  KeyHit hit;
  if (const auto place = FindKeyValue(text, key)) {
    hit.found = true;
    hit.equals = place->begin - 1;
    const std::string_view raw = text.substr(place->begin, place->end - place->begin);
    const std::string_view trimmed = TrimBlanks(raw);
    hit.value = std::string(trimmed);
    hit.valueEnd = place->begin + std::size_t(trimmed.data() - raw.data()) + trimmed.size();
  }
  return hit;
}

}  // namespace kx::check
