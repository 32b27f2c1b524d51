#include "key_lookup.h"

#include "core/settings.h"

namespace kx::check {

namespace {

// A byte that no key holds and that is no blank: a value that starts with it is never
// empty, so ReadKey tells a qualifying line with an empty value from an absent key.
constexpr char kMark = '\x01';

}  // namespace

KeyHit LocateKey(std::string_view text, std::string_view key) {
  // The launcher's lookup is asked, not imitated. Putting the mark after every "=" keeps
  // every decision of the lookup (line starts, the first "=" after a key, the blanks
  // before it) and makes each qualifying value non-empty. On the marked text, a prefix
  // that ends at least two bytes past the winning "=" yields a value and a shorter one
  // yields none (an earlier line would have won in the whole text too), so the shortest
  // such prefix, found by bisection, gives the winning "=".
  std::string marked;
  marked.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    marked += c;
    if (c == '=') marked += kMark;
  }
  auto hits = [&](std::size_t n) {
    return !ReadKey(std::string_view(marked).substr(0, n), key, "").empty();
  };
  KeyHit hit;
  if (!hits(marked.size())) return hit;
  std::size_t lo = 0, hi = marked.size();  // hits(hi), and !hits(lo)
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    (hits(mid) ? hi : lo) = mid;
  }
  const std::size_t markedEquals = hi - 2;
  std::size_t equalsBefore = 0;
  for (std::size_t i = 0; i < markedEquals; ++i) equalsBefore += marked[i] == '=';
  hit.found = true;
  hit.equals = markedEquals - equalsBefore;
  hit.value = ReadKey(text, key, "");
  return hit;
}

}  // namespace kx::check
