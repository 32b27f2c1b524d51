/*
 * Each lookup turns a host refusal into null, so a create routine can pass one result straight
 * into the next; the other two functions convert names to text and property readings to host
 * values.
 */
#include "host_calls.h"

namespace kx {

HostMovie* CurrentMovie(PlayerServices* playerServices) {
  if (!playerServices) return nullptr;
  HostMovie* movie = nullptr;
  // The result code decides, so whatever a failing call wrote to movie is not returned.
  if (playerServices->ops->currentMovie(playerServices, &movie) != 0) return nullptr;
  return movie;
}

MovieCasts* CastsOf(HostMovie* movie) {
  if (!movie) return nullptr;
  void* casts = nullptr;
  if (movie->ops->query(movie, &kIidMovieCasts, &casts) != 0) return nullptr;
  return static_cast<MovieCasts*>(casts);
}

KxResult NameText(HostValues* values, HostSymbol name, char (&buffer)[kNameBufferSize]) {
  // The last byte stays zero: the host writes at most kNameLimit of them.
  for (char& c : buffer) c = 0;
  return values->ops->symbolToText(values, name, buffer, kNameLimit);
}

KxResult MakeValue(HostValues* values, const PropertyReading& reading, HostValue* out) {
  switch (reading.kind) {
    case PropertyReading::Float: return values->ops->floatToValue(values, reading.number, out);
    case PropertyReading::Text: return values->ops->textToValue(values, reading.text, out);
    case PropertyReading::Integer: break;
  }
  // Integer arrives here through its break, as would a kind the switch does not list.
  return values->ops->integerToValue(values, reading.integer, out);
}

}  // namespace kx
