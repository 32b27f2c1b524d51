// kxvideo_tables: the Xtra's own tables as JSON on standard output, for the script fuzzer's
// model of the player (kxhost/reliability/player_model.py), which reads them instead of
// keeping copies: each class's properties (name, whether it reads, what its set takes), the
// sprite's functions, and the event codes the sprite answers with what each does.
#include <cstdio>

#include "kxvideo.h"
#include "properties.h"
#include "video_properties.h"

namespace kx {

// The tables need no player and no system: the tool calls none of them but the event
// handlers, with no player, for their handled flag.
Player* MakePlayer() { return nullptr; }
void WriteDebugLine(const char*) {}
void YieldTimeSlice() {}
void FreeCapturedFrame(void*) {}

namespace {

const char* TakesName(Takes takes) {
  switch (takes) {
    case Takes::Nothing: return "nothing";
    case Takes::Integer: return "integer";
    case Takes::Number: return "number";
    case Takes::Text: return "text";
    case Takes::HostInteger: return "host integer";
  }
  return "nothing";
}

void PrintProperties(const char* label, const PropertyTable& table, bool last) {
  std::printf("  \"%s\": [\n", label);
  for (size_t i = 0; i < table.count; ++i) {
    const PropertyRow& row = table.rows[i];
    std::printf("    {\"name\": \"%s\", \"reads\": %s, \"takes\": \"%s\"}%s\n", row.text,
                row.read ? "true" : "false", TakesName(row.takes),
                i + 1 < table.count ? "," : "");
  }
  std::printf("  ]%s\n", last ? "" : ",");
}

}  // namespace

}  // namespace kx

int main() {
  using namespace kx;
  std::printf("{\n");
  PrintProperties("asset", kAssetProperties, false);
  PrintProperties("sprite", kSpriteProperties, false);
  std::printf("  \"functions\": [");
  const size_t functions = sizeof kSpriteFunctions / sizeof kSpriteFunctions[0];
  for (size_t i = 0; i < functions; ++i)
    std::printf("\"%s\"%s", kSpriteFunctions[i].text, i + 1 < functions ? ", " : "");
  std::printf("],\n  \"events\": [\n");
  for (size_t i = 0; i < kSpriteEvents.count; ++i) {
    const EventRow& row = kSpriteEvents.rows[i];
    std::printf("    {\"first\": %d, \"last\": %d, \"does\": \"%s\", \"handled\": %d}%s\n",
                static_cast<int>(row.first), static_cast<int>(row.last), row.does,
                static_cast<int>(row.handle(nullptr)), i + 1 < kSpriteEvents.count ? "," : "");
  }
  std::printf("  ]\n}\n");
  return 0;
}
