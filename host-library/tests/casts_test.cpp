// What the host serves a video sprite (casts, members, utilities, the .bmp of a member),
// called through the tables as a sprite calls them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "bitmap_file.h"
#include "host.h"

namespace kxhost {
namespace {

// The cast from void* is unchecked, so Interface must be the type that iid names. The reference
// obtained belongs to the caller, who must release it. A failed query is recorded without stopping
// the test.
template <class Interface>
Interface* Query(Host& host, const KxGuid& iid) {
  void* out = nullptr;
  HostServices* services = host.Services().Face();
  EXPECT_EQ(services->ops->query(services, &iid, &out), 0);
  return static_cast<Interface*>(out);
}

// A member's image as a sprite's capture makes one: a header and bottom-up 24-bit rows.
std::vector<unsigned char>* NewImage(int32_t width, int32_t height) {
  // Rounds the row up to a multiple of four bytes: width 3 gives 9 + 3 = 12, kept as 12; width 1
  // gives 3 + 3 = 6, cut to 4.
  int32_t row = (width * 3 + 3) & ~3;
  // The block is a vector made with new because the media freers below delete it as that same
  // type. The set-media tests give the host the vector's own address, not that of its bytes;
  // SaveBitmapFile gets data() instead.
  auto* block = new std::vector<unsigned char>(40 + row * height, 0);
  unsigned char* b = block->data();
  uint32_t size = 40;
  uint16_t planes = 1, bits = 24;
  // The fields go in at fixed byte offsets through memcpy, which needs no alignment. Bytes 16 to
  // 39 stay zero from the vector's fill, and a zero compression field means plain pixels.
  std::memcpy(b, &size, 4);
  std::memcpy(b + 4, &width, 4);
  std::memcpy(b + 8, &height, 4);
  std::memcpy(b + 12, &planes, 2);
  std::memcpy(b + 14, &bits, 2);
  // Fills the pixels and padding with their own offsets, so a block copied to the wrong place
  // compares unequal.
  for (int i = 40; i < static_cast<int>(block->size()); ++i) b[i] = static_cast<unsigned char>(i);
  return block;
}

// Holds two interfaces for the length of a test, so the host's reference count starts at 2, and a
// test that gives back what it takes ends at 2.
class SpriteServices : public ::testing::Test {
 protected:
  SpriteServices() {
    // Set before a test can store an image, so that each replaced block is both recorded and
    // deleted.
    host.Casts().SetMediaFreer([this](void* block) {
      freed.push_back(block);
      delete static_cast<std::vector<unsigned char>*>(block);
    });
    utilities = Query<HostUtilities>(host, kIidHostUtilities);
    casts = Query<MovieCasts>(host, kIidMovieCasts);
  }
  ~SpriteServices() override {
    // This body runs before the members are destroyed, so the host is still there to take the two
    // references back.
    utilities->ops->release(utilities);
    casts->ops->release(casts);
  }
  HostSymbol Symbol(const char* text) { return host.Values().SymbolOf(text); }
  // Create member `n` of cast 1 as a bitmap and give it `image`: the set-media result.
  KxResult Store(int32_t n, void* image, const char* format = "winDIB") {
    // The member has to exist before SetMedia, which fails on an empty slot. Creating it again in
    // a used slot drops the image held there.
    HostCast* cast = nullptr;
    EXPECT_EQ(casts->ops->getCast(casts, 1, &cast), 0);
    EXPECT_EQ(cast->ops->createMember(cast, n, Symbol("BITMAP")), 0);
    cast->ops->release(cast);
    return SetMedia(n, image, format);
  }
  KxResult SetMedia(int32_t n, void* image, const char* format = "winDIB") {
    // getMember succeeds even for a slot without a member; it is setMedia that then fails. On a
    // result of 0 the host owns the image, and on a failure it stays with the caller.
    MemberReference reference = {1, n};
    HostMember* member = nullptr;
    EXPECT_EQ(casts->ops->getMember(casts, &reference, &member), 0);
    MediaRecord record = {};
    EXPECT_EQ(utilities->ops->makeMediaRecord(utilities, Symbol("Image"), Symbol(format), 0, 0,
                                              0, &record), 0);
    record.mediaData = image;
    KxResult result = member->ops->setMedia(member, &record);
    member->ops->release(member);
    return result;
  }

  std::vector<void*> freed;  // outlives the host, which frees what its members hold
  Host host;
  HostUtilities* utilities = nullptr;
  MovieCasts* casts = nullptr;
};

TEST_F(SpriteServices, InterfacesAreCountedUntilGivenBack) {
  EXPECT_EQ(host.Counts().hostReferences, 2);
  HostCast* cast = nullptr;
  ASSERT_EQ(casts->ops->getCast(casts, 2, &cast), 0);
  MemberReference reference = {2, 5};
  HostMember* member = nullptr;
  ASSERT_EQ(casts->ops->getMember(casts, &reference, &member), 0);
  // The fixture's two, plus the cast and the member.
  EXPECT_EQ(host.Counts().hostReferences, 4);
  cast->ops->release(cast);
  member->ops->release(member);
  EXPECT_EQ(host.Counts().hostReferences, 2);
  member->ops->release(member);  // one too many
  EXPECT_EQ(host.Counts().faults, 1);
}

TEST_F(SpriteServices, MemberReferencesOfValues) {
  const struct {
    HostValue value;
    KxResult result;
    int32_t member;
  } kCases[] = {
      {host.Values().Integer(7), 0, 7},
      {host.Values().Integer(0), kHostInvalidArgument, 0},
      {host.Values().Text("7"), static_cast<KxResult>(0x80020005), 0},
  };
  // An integer is taken as a member number in cast 1. Zero is refused, and the text "7" is not
  // parsed as a number; both leave the reference at 0, 0.
  for (const auto& c : kCases) {
    MemberReference out = {0, 0};
    EXPECT_EQ(utilities->ops->valueToMemberReference(utilities, &c.value, &out), c.result);
    EXPECT_EQ(out.memberNumber, c.member);
    EXPECT_EQ(out.castNumber, c.result == 0 ? 1 : 0);
  }
}

TEST_F(SpriteServices, AMemberTakesABitmapAndFreesWhatItReplaces) {
  auto* first = NewImage(2, 2);
  // A refused image is not freed, which is why the same block can be offered three times, until
  // the member exists and the format fits.
  EXPECT_EQ(SetMedia(3, first), kHostFail) << "no member in the slot yet";
  EXPECT_EQ(Store(3, first, "PICT"), kHostInvalidArgument);
  EXPECT_EQ(SetMedia(3, first), 0);
  EXPECT_EQ(host.Casts().Find(1, 3)->media, first);
  auto* second = NewImage(1, 1);
  // Refuses just the next image. The member keeps the first one meanwhile, and it is freed when
  // the second attempt succeeds.
  host.Casts().RefuseMedia(1);
  EXPECT_EQ(SetMedia(3, second), kHostFail);
  EXPECT_TRUE(freed.empty());
  EXPECT_EQ(SetMedia(3, second), 0);
  EXPECT_EQ(freed, std::vector<void*>{first});
  // A new member in the slot replaces the image too.
  auto* third = NewImage(1, 1);
  EXPECT_EQ(Store(3, third), 0);
  EXPECT_EQ(freed, (std::vector<void*>{first, second}));
  EXPECT_EQ(host.Counts().hostReferences, 2);
}

// Uses no fixture because the host must be destroyed inside the test, while the list of freed
// blocks lives on to be checked.
TEST(SpriteServicesEnd, TheHostFreesTheImagesItHolds) {
  std::vector<void*> freed;
  auto* image = NewImage(1, 1);
  {
    Host host;
    host.Casts().SetMediaFreer([&](void* block) {
      freed.push_back(block);
      delete static_cast<std::vector<unsigned char>*>(block);
    });
    auto* casts = Query<MovieCasts>(host, kIidMovieCasts);
    HostCast* cast = nullptr;
    ASSERT_EQ(casts->ops->getCast(casts, 1, &cast), 0);
    ASSERT_EQ(cast->ops->createMember(cast, 1, host.Values().SymbolOf("BITMAP")), 0);
    const MemberReference reference = {1, 1};
    HostMember* member = nullptr;
    ASSERT_EQ(casts->ops->getMember(casts, &reference, &member), 0);
    MediaRecord record = {0, host.Values().SymbolOf("winDIB"), image, 0, 0};
    ASSERT_EQ(member->ops->setMedia(member, &record), 0);
    member->ops->release(member);
    cast->ops->release(cast);
    casts->ops->release(casts);
  }
  // Compares addresses alone; the block itself has been deleted by now.
  EXPECT_EQ(freed, std::vector<void*>{image});
}

TEST(SaveBitmapFile, AFileHeaderThenTheBlock) {
  std::unique_ptr<std::vector<unsigned char>> image(NewImage(3, 2));  // rows of 9 + 3 bytes
  std::string path = ::testing::TempDir() + "kxhost_save_test.bmp";
  std::string error;
  ASSERT_TRUE(SaveBitmapFile(image->data(), path, &error)) << error;
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  // Rows of 12 bytes times 2 make 24 pixel bytes, so the file has 14 + 40 + 24 = 78. That fits in
  // the low byte of the size field, which is the one checked at offset 2.
  ASSERT_EQ(bytes.size(), 14u + 40 + 24);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(bytes[2], 14 + 40 + 24);
  EXPECT_EQ(bytes[10], 54) << "the pixels follow both headers";
  EXPECT_TRUE(std::equal(image->begin(), image->end(), bytes.begin() + 14));
  std::remove(path.c_str());

  (*image)[14] = 8;  // an 8-bit image is not saved
  EXPECT_FALSE(SaveBitmapFile(image->data(), path, &error));
}

}  // namespace
}  // namespace kxhost
