#pragma once
// One asset on the host library with KXVideo's classes loaded as a module, its fake
// player, and the host's way of calling them. At the end of every test everything the
// Xtra took has been given back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "class_table.h"
#include "fake_player.h"
#include "host.h"
#include "host_tables.h"
#include "kxvideo.h"
#include "lent_objects.h"

namespace fakevideo {

// What the host's refusal switches answer in these tests.
constexpr KxResult kRefused = kxhost::kHostFail;
// The stage window the host describes.
const auto kStageWindow = reinterpret_cast<void*>(0x5AFE);

// Calls through an interface's table, as the host does.
inline const kx::AssetOps& AssetTable(kx::InterfaceObject* face) {
  return *static_cast<const kx::AssetOps*>(face->ops);
}
inline const kx::SpriteOps& SpriteTable(kx::InterfaceObject* face) {
  return *static_cast<const kx::SpriteOps*>(face->ops);
}

// The host of the video Xtra's tests. Each spelling of a name is a symbol of its own, so
// that the Xtra's own comparison of names is what is tested; captured frames go back to
// the engine's allocator when a member lets them go.
class VideoHost {
 public:
  VideoHost() {
    host.Values().DistinguishSpellings();
    host.Stage().SetSource([] { return kStageWindow; });
    host.Casts().SetMediaFreer(kx::FreeCapturedFrame);
    std::string error;
    EXPECT_EQ(host.Modules().Add("KXVideo", kx::ModuleClassesExports(), nullptr, &error), 0)
        << error;
  }

  // An instance of one of the module's classes with its interface, as HostServices'
  // create instance makes it: the interface alone keeps it alive.
  KxResult CreateInstance(const KxGuid& classId, const KxGuid& iid, void** out) {
    std::string error;
    return host.Instances().Create(classId, iid, false, out, nullptr, &error);
  }
  kx::InterfaceObject* NewAsset() {
    void* face = nullptr;
    if (CreateInstance(kx::kVideoAssetClassId, kIidVideoAsset, &face) != 0) return nullptr;
    return static_cast<kx::InterfaceObject*>(face);
  }
  kx::InterfaceObject* NewSprite(kx::InterfaceObject* asset) {
    kx::InterfaceObject* sprite = nullptr;
    if (AssetTable(asset).NewSprite(asset, &sprite) != 0) return nullptr;
    return sprite;
  }
  static uint32_t Release(kx::InterfaceObject* face) { return kxhost::ReleaseInterface(face); }

  int LiveInstances() { return host.Counts().instances; }
  // References the Xtra holds on host objects; 0 when it gave everything back.
  int32_t HostReferences() { return host.Counts().hostReferences; }

  HostSymbol Symbol(const std::string& name) { return host.Values().SymbolOf(name); }
  std::string SymbolText(HostSymbol symbol) {
    std::string name;
    return host.Values().SymbolName(symbol, &name) ? name : "?";
  }
  // "42", "float 1.5", "text \"abc\"", "#name", "void", or "not a value".
  std::string Describe(const HostValue& value) {
    kxhost::ValueStore& values = host.Values();
    int32_t integer;
    double number;
    std::string text;
    char buffer[64];
    switch (values.KindOf(value)) {
      case kxhost::ValueKind::Void: return "void";
      case kxhost::ValueKind::Integer:
        values.ToInteger(value, &integer);
        return std::to_string(integer);
      case kxhost::ValueKind::Float:
        values.ToFloat(value, &number);
        std::snprintf(buffer, sizeof buffer, "float %.17g", number);
        return buffer;
      case kxhost::ValueKind::Text:
        values.ToText(value, &text);
        return "text \"" + text + "\"";
      case kxhost::ValueKind::Symbol: return "#" + SymbolText(value.word[1]);
      case kxhost::ValueKind::Invalid: break;
    }
    return "not a value";
  }
  // The media member n of cast 1 holds; null for none.
  void* Image(int32_t member) {
    const kxhost::MemberSlot* slot = host.Casts().Find(1, member);
    return slot ? slot->media : nullptr;
  }

  kxhost::Host host;
};

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    System().Reset();
    asset = world.NewAsset();
    ASSERT_NE(asset, nullptr);
    player = &System().LastPlayer();
  }

  void TearDown() override {
    for (auto it = sprites.rbegin(); it != sprites.rend(); ++it) VideoHost::Release(*it);
    if (asset) VideoHost::Release(asset);
    const kxhost::HostCounts counts = world.host.Counts();
    EXPECT_EQ(counts.instances, 0);
    EXPECT_EQ(counts.hostReferences, 0);
    EXPECT_EQ(counts.blocks, 0);
    EXPECT_EQ(counts.faults, 0);
    for (const std::string& fault : world.host.Faults()) ADD_FAILURE() << fault;
    EXPECT_TRUE(System().players.empty());
    EXPECT_EQ(System().frames.size(), static_cast<size_t>(world.host.Casts().MediaHeld()))
        << "a captured frame nobody owns";
    EXPECT_EQ(kx::LiveObjectCount(), 0);
  }

  kx::InterfaceObject* NewSprite() {
    kx::InterfaceObject* sprite = world.NewSprite(asset);
    if (sprite) sprites.push_back(sprite);
    return sprite;
  }

  HostValue Int(int32_t n) { return world.host.Values().Integer(n); }
  HostValue Float(double v) { return world.host.Values().Float(v); }
  HostValue Text(const std::string& t) { return world.host.Values().Text(t); }

  // A property as the host reads it: the value described, or the failing result.
  std::string Read(kx::InterfaceObject* face, const char* name) {
    HostValue out = {{0xEEEEEEEE, 0xEEEEEEEE}};
    KxResult result = Slot<kx::GetPropertyOp>(face, 3)(face, world.Symbol(name), &out);
    if (result != 0) return Error(result);
    return world.Describe(out);
  }
  KxResult Write(kx::InterfaceObject* face, const char* name, HostValue value) {
    return Slot<kx::SetPropertyOp>(face, 4)(face, world.Symbol(name), &value);
  }

  // A sprite function: its result value described, and what CallFunction returned.
  std::string Call(kx::InterfaceObject* sprite, const char* name, std::vector<HostValue> args,
                   KxResult* result = nullptr) {
    HostValue out = {{0xEEEEEEEE, 0xEEEEEEEE}};
    KxResult r = SpriteTable(sprite).CallFunction(sprite, world.Symbol(name),
                                                  static_cast<int32_t>(args.size()),
                                                  args.data(), &out);
    if (result) *result = r;
    return world.Describe(out);
  }

  // Entry n of either interface's table, as the host finds it.
  template <class Fn>
  static Fn Slot(kx::InterfaceObject* face, int n) {
    return static_cast<const Fn*>(face->ops)[n];
  }

  static std::string Error(KxResult result) {
    char text[32];
    std::snprintf(text, sizeof text, "error 0x%08X", static_cast<unsigned>(result));
    return text;
  }

  VideoHost world;
  kx::InterfaceObject* asset = nullptr;
  FakePlayer* player = nullptr;
  std::vector<kx::InterfaceObject*> sprites;
};

// A sprite of the asset; OpenMedium gives it a 10 s medium at 25 frames a second, paused
// at start, and forgets the calls that took.
class SpriteTestBase : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    sprite = NewSprite();
    ASSERT_NE(sprite, nullptr);
  }
  void OpenMedium() {
    ASSERT_EQ(Write(sprite, "FileName", Text("clip.mpg")), 0);
    player->log.clear();
  }
  kx::InterfaceObject* sprite = nullptr;
};

// Results by name, for messages that read well.
inline const std::string kUnknownProperty = "error 0x800407D5";

}  // namespace fakevideo
