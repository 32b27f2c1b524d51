// KXVideo's registration and class table, through the frame's entry-point logic.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "fake_player.h"
#include "kxvideo.h"

namespace {

// The registration interface of a registration-class instance, and its Register.
class Registration : public ::testing::Test {
 protected:
  void SetUp() override {
    instance = std::make_unique<fake::Instance>(sizeof(InstanceHeader), host.services,
                                                host.allocator);
    ASSERT_EQ(kx::GetInterface(kx::kModuleClasses, instance->get(),
                               &kx::kVideoRegistrationClassId, &kIidRegistration, &face),
              0);
  }
  void TearDown() override {
    fake::CallSlot<uint32_t(KX_CALL*)(void*)>(face, 2);
    EXPECT_EQ(instance->references, 1);
    EXPECT_EQ(registry.references, 0) << "the cache's dictionaries are not released";
  }
  KxResult Register() {
    return fake::CallSlot<KxResult(KX_CALL*)(void*, RegistrationCache*, void*)>(
        face, 3, registry.cache(), &xtraDictionary);
  }
  fake::Host host;
  fake::Registry registry;
  std::unique_ptr<fake::Instance> instance;
  void* face = nullptr;
  int xtraDictionary = 0;
};

std::string Int32(int32_t n) { return std::string(reinterpret_cast<const char*>(&n), 4); }

TEST_F(Registration, OneEntryWithFiveValuesInOrder) {
  EXPECT_EQ(Register(), 0);
  ASSERT_EQ(registry.entries.size(), 1u);
  EXPECT_EQ(registry.entries[0].xtraDictionary, &xtraDictionary);
  EXPECT_EQ(registry.entries[0].classId, kx::kVideoAssetClassId);
  EXPECT_EQ(registry.entries[0].iid, kIidVideoAsset);
  const struct {
    const char* key;
    uint32_t type;
    std::string value;
    uint32_t size;
  } kExpected[] = {
      {"symbolString", 9, "KXVideo", 0},
      {"displayNameString", 9, "KX Video Player", 0},
      {"displayCategoryString", 9, "Vernambrique Multimedia", 0},
      {"actorType", 3, "", 0},  // size 0: a 32-bit integer, which kxhost's registry reads
      {"assetCaps", 8, Int32(0), 4},
  };
  ASSERT_EQ(registry.puts.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(registry.puts[i].key, kExpected[i].key);
    EXPECT_EQ(registry.puts[i].typeCode, kExpected[i].type) << kExpected[i].key;
    EXPECT_EQ(registry.puts[i].size, kExpected[i].size) << kExpected[i].key;
    EXPECT_EQ(registry.puts[i].value, kExpected[i].value) << kExpected[i].key;
  }
}

TEST_F(Registration, ARefusedEntryMakesNoPut) {
  registry.cacheResult = static_cast<KxResult>(0x80040111);
  EXPECT_EQ(Register(), registry.cacheResult);
  EXPECT_TRUE(registry.puts.empty());
}

TEST_F(Registration, TheFirstFailingPutEndsRegister) {
  registry.putResults = {0, static_cast<KxResult>(0x80040222)};
  EXPECT_EQ(Register(), static_cast<KxResult>(0x80040222));
  ASSERT_EQ(registry.puts.size(), 2u);
  EXPECT_EQ(registry.puts[1].key, "displayNameString");
}

TEST(VideoClassTable, ThreeClassesEachWithOneInterface) {
  fake::Allocator allocator;
  ClassInfoRecord* list = nullptr;
  ASSERT_EQ(kx::GetClassInfo(kx::kModuleClasses, allocator.host(), &list), 0);
  const KxGuid kExpected[][2] = {
      {kx::kVideoRegistrationClassId, kIidClassFactory},
      {kx::kVideoRegistrationClassId, kIidRegistration},
      {kx::kVideoAssetClassId, kIidClassFactory},
      {kx::kVideoAssetClassId, kIidVideoAsset},
      {kx::kVideoSpriteClassId, kIidClassFactory},
      {kx::kVideoSpriteClassId, kIidVideoSprite},
      {KxGuid{}, KxGuid{}},
  };
  EXPECT_EQ(allocator.requests, std::vector<uint32_t>{7 * 40});
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(list[i].classId, kExpected[i][0]) << i;
    EXPECT_EQ(list[i].interfaceId, kExpected[i][1]) << i;
  }
  // Every class ID is its own, distinct from the interfaces' and the other classes'.
  const KxGuid kIds[] = {kx::kVideoRegistrationClassId, kx::kVideoAssetClassId,
                         kx::kVideoSpriteClassId, kIidRegistration, kIidVideoAsset,
                         kIidVideoSprite};
  for (size_t a = 0; a < 6; ++a)
    for (size_t b = a + 1; b < 6; ++b) EXPECT_NE(kIds[a], kIds[b]) << a << ' ' << b;

  uint32_t sizes[3] = {};
  for (int c = 0; c < 3; ++c) {
    CreateRoutine create = nullptr;
    DestroyRoutine destroy = nullptr;
    ASSERT_EQ(kx::GetClassForm(kx::kModuleClasses, &kExpected[2 * c][0], &sizes[c], &create,
                               &destroy), 0);
  }
  EXPECT_EQ(sizes[0], sizeof(InstanceHeader));
  EXPECT_EQ(sizes[1], sizeof(kx::AssetInstance));
  EXPECT_EQ(sizes[2], sizeof(kx::SpriteInstance));
  // The sprite interface belongs to the sprite class only.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(kx::GetInterface(kx::kModuleClasses, nullptr, &kx::kVideoAssetClassId,
                             &kIidVideoSprite, &out), kx::kErrNoInterface);
}

}  // namespace
