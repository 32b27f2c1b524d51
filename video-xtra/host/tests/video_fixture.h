#pragma once
// One asset in a fake host world, its fake player, and the host's way of calling them.
// At the end of every test everything the Xtra took has been given back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fake_player.h"
#include "fake_video_host.h"

namespace fakevideo {

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    System().Reset();
    asset = world.NewAsset();
    ASSERT_NE(asset, nullptr);
    player = &System().LastPlayer();
  }

  void TearDown() override {
    for (auto it = sprites.rbegin(); it != sprites.rend(); ++it) World::Release(*it);
    if (asset) World::Release(asset);
    EXPECT_EQ(world.LiveInstances(), 0);
    EXPECT_EQ(world.HostReferences(), 0);
    EXPECT_TRUE(world.allocator.live.empty());
    EXPECT_TRUE(System().players.empty());
    EXPECT_EQ(System().frames.size(), world.images.size()) << "a captured frame nobody owns";
    EXPECT_EQ(kx::LiveObjectCount(), 0);
  }

  kx::InterfaceObject* NewSprite() {
    kx::InterfaceObject* sprite = world.NewSprite(asset);
    if (sprite) sprites.push_back(sprite);
    return sprite;
  }

  HostValue Int(int32_t n) { return Values::Integer(n); }
  HostValue Float(double v) { return world.values.Float(v); }
  HostValue Text(const std::string& t) { return world.values.Text(t); }

  // A property as the host reads it: the value described, or the failing result.
  std::string Read(kx::InterfaceObject* face, const char* name) {
    HostValue out = {{0xEEEEEEEE, 0xEEEEEEEE}};
    KxResult result = Slot<kx::GetPropertyOp>(face, 3)(face, world.values.Symbol(name), &out);
    if (result != 0) return Error(result);
    return world.values.Describe(out);
  }
  KxResult Write(kx::InterfaceObject* face, const char* name, HostValue value) {
    return Slot<kx::SetPropertyOp>(face, 4)(face, world.values.Symbol(name), &value);
  }

  // A sprite function: its result value described, and what CallFunction returned.
  std::string Call(kx::InterfaceObject* sprite, const char* name, std::vector<HostValue> args,
                   KxResult* result = nullptr) {
    HostValue out = {{0xEEEEEEEE, 0xEEEEEEEE}};
    KxResult r = SpriteTable(sprite).CallFunction(sprite, world.values.Symbol(name),
                                                  static_cast<int32_t>(args.size()),
                                                  args.data(), &out);
    if (result) *result = r;
    return world.values.Describe(out);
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

  World world;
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
