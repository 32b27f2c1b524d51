// KXVideo's registration and class table, through the frame's entry-point logic.
#include <gtest/gtest.h>

#include "fake_player.h"
#include "host.h"
#include "host_tables.h"
#include "kxvideo.h"

namespace {

// The registration interface of a registration-class instance, and its Register.
class Registration : public ::testing::Test {
 protected:
  // The interface is taken from a bare instance, so the class table's GetInterface is tested
  // without the create routine. A failing assertion here skips the test body.
  void SetUp() override {
    instance = host.Instances().MakeBare(sizeof(InstanceHeader));
    ASSERT_EQ(kx::GetInterface(kx::kModuleClasses, instance->memory,
                               &kx::kVideoRegistrationClassId, &kIidRegistration, &face),
              0);
  }
  // The interface goes first, which should leave only the reference the host made the instance
  // with. Every test of this fixture ends here, so the dictionary check also covers the runs where
  // an entry or a put was refused.
  void TearDown() override {
    kxhost::ReleaseInterface(face);
    EXPECT_EQ(instance->references, 1);
    EXPECT_EQ(registry.References(), 0) << "the cache's dictionaries are not released";
    EXPECT_EQ(host.Counts().faults, 0);
  }
  KxResult Register() { return kxhost::CallRegister(face, registry.Cache(), xtraDictionary); }
  // The members are initialised in this order: the registry refers into the host, and the Xtra's
  // dictionary comes from the registry. Moving one above what it depends on would use an object
  // not yet built.
  kxhost::Host host;
  kxhost::RegistrationService& registry = host.Registration();
  kxhost::InstanceRecord* instance = nullptr;
  void* face = nullptr;
  void* xtraDictionary = registry.XtraDictionary(0);
};

// Gives the four bytes of the integer as they lie in memory, so that a numeric value can be
// compared with the raw bytes the registry kept. Int32(1) is 01 00 00 00 on a little-endian
// machine.
std::string Int32(int32_t n) { return std::string(reinterpret_cast<const char*>(&n), 4); }

TEST_F(Registration, OneEntryWithFiveValuesInOrder) {
  EXPECT_EQ(Register(), 0);
  ASSERT_EQ(registry.EntryRequests().size(), 1u);
  EXPECT_EQ(registry.EntryRequests()[0].xtraDictionary, xtraDictionary);
  EXPECT_EQ(registry.EntryRequests()[0].classId, kx::kVideoAssetClassId);
  EXPECT_EQ(registry.EntryRequests()[0].interfaceId, kIidVideoAsset);
  const struct {
    const char* key;
    uint32_t type;
    std::string value;
    uint32_t size;
  } kExpected[] = {
      {"symbolString", 9, "KXVideo", 0},
      {"displayNameString", 9, "KX Video Player", 0},
      {"displayCategoryString", 9, "Vernambrique Multimedia", 0},
      {"actorType", 3, Int32(1), 0},  // size 0: a 32-bit integer
      {"assetCaps", 8, Int32(0), 4},
  };
  ASSERT_EQ(registry.Puts().size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(registry.Puts()[i].key, kExpected[i].key);
    EXPECT_EQ(registry.Puts()[i].type, kExpected[i].type) << kExpected[i].key;
    EXPECT_EQ(registry.Puts()[i].size, kExpected[i].size) << kExpected[i].key;
    EXPECT_EQ(registry.Puts()[i].value, kExpected[i].value) << kExpected[i].key;
  }
}

TEST_F(Registration, ARefusedEntryMakesNoPut) {
  const KxResult refused = static_cast<KxResult>(0x80040111);
  registry.RefuseEntries(refused);
  EXPECT_EQ(Register(), refused);
  EXPECT_TRUE(registry.Puts().empty());
}

// Puts are counted from 1. The failing second one is recorded too, so the log holds two puts; the
// remaining three are not tried, and the put's own error is what Register returns.
TEST_F(Registration, TheFirstFailingPutEndsRegister) {
  registry.FailPutAt(2, static_cast<KxResult>(0x80040222));
  EXPECT_EQ(Register(), static_cast<KxResult>(0x80040222));
  ASSERT_EQ(registry.Puts().size(), 2u);
  EXPECT_EQ(registry.Puts()[1].key, "displayNameString");
}

TEST(VideoClassTable, ThreeClassesEachWithOneInterface) {
  kxhost::Host host;
  ClassInfoRecord* list = nullptr;
  ASSERT_EQ(kx::GetClassInfo(kx::kModuleClasses, host.Allocator().Face(), &list), 0);
  const KxGuid kExpected[][2] = {
      {kx::kVideoRegistrationClassId, kIidClassFactory},
      {kx::kVideoRegistrationClassId, kIidRegistration},
      {kx::kVideoAssetClassId, kIidClassFactory},
      {kx::kVideoAssetClassId, kIidVideoAsset},
      {kx::kVideoSpriteClassId, kIidClassFactory},
      {kx::kVideoSpriteClassId, kIidVideoSprite},
      {KxGuid{}, KxGuid{}},
  };
  // One request has to cover the whole list: six class and interface pairs plus the all-zero
  // record that ends it, 7 x 40 = 280 bytes.
  EXPECT_EQ(host.Allocator().Requests(), std::vector<uint32_t>{7 * 40});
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
    // Each class has two rows in the expected list, so row 2 * c (0, 2, 4) is the first row of
    // class c and supplies its ID.
    ASSERT_EQ(kx::GetClassForm(kx::kModuleClasses, &kExpected[2 * c][0], &sizes[c], &create,
                               &destroy), 0);
  }
  EXPECT_EQ(sizes[0], sizeof(InstanceHeader));
  EXPECT_EQ(sizes[1], sizeof(kx::AssetInstance));
  EXPECT_EQ(sizes[2], sizeof(kx::SpriteInstance));
  // The sprite interface belongs to the sprite class only.
  void* out = reinterpret_cast<void*>(1);
  // The instance is null here, so the refusal has to come from the two IDs alone, before any
  // instance memory is used.
  EXPECT_EQ(kx::GetInterface(kx::kModuleClasses, nullptr, &kx::kVideoAssetClassId,
                             &kIidVideoSprite, &out), kx::kErrNoInterface);
}

}  // namespace
