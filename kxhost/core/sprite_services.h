#pragma once
// What the host serves a video sprite beyond the common services: the movie's casts and
// their members (one slot each, holding a type and the media a member took), member
// references and media records, and the objects lent to one call (a drawing context, the
// object that takes a sprite's rectangle).
//
// Choices of kxhost: an integer value n names member n of cast 1. Any cast number from 1
// up exists and is empty until a member is created in it. A member takes media only
// when it holds a "BITMAP" and the record's format is "winDIB"; it then owns the global
// block, and frees it when new media replace it or when the host ends.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host_abi.h"
#include "sprite_host_abi.h"
#include "value_store.h"

namespace kxhost {

class Host;

template <class Interface>
struct HostObject;

struct MemberSlot {
  std::string type;      // as the sprite named it: "BITMAP"
  void* media = nullptr;  // the media data the member took, the host's
};

class CastStore {
 public:
  explicit CastStore(Host* host);
  ~CastStore();
  CastStore(const CastStore&) = delete;
  CastStore& operator=(const CastStore&) = delete;

  // How media blocks are freed (GlobalFree under Windows); without one they are kept.
  void SetMediaFreer(std::function<void(void*)> freer) { freer_ = std::move(freer); }
  // The next `count` set-media requests are refused, as a member that cannot take the
  // media would.
  void RefuseMedia(int count) { refuseMedia_ = count; }

  HostCast* HandOutCast(int32_t number);  // one object per cast, with a reference
  HostMember* HandOutMember(const MemberReference& reference);  // a new object a request
  int32_t CastNumberOf(HostCast* cast) const;
  MemberReference ReferenceOf(HostMember* member) const;

  KxResult CreateMember(int32_t cast, int32_t member, const std::string& type);
  KxResult SetMedia(const MemberReference& member, const MediaRecord& record,
                    const std::string& format);
  const MemberSlot* Find(int32_t cast, int32_t member) const;

  int References() const;  // held by the Xtras on cast and member objects

 private:
  struct CastObject;
  struct MemberObject;
  Host* host_;
  std::vector<std::unique_ptr<CastObject>> casts_;
  std::vector<std::unique_ptr<MemberObject>> members_;
  std::map<std::pair<int32_t, int32_t>, MemberSlot> slots_;
  std::function<void(void*)> freer_;
  int refuseMedia_ = 0;
};

// The 24-bit bitmap a member holds, as a .bmp file: a file header, then the block. False
// when the member holds no such bitmap or the file cannot be written.
bool SaveBitmapFile(const void* block, const std::string& path, std::string* error);
// "<width> <height> <bits>" of a bitmap block, from its header.
std::string DescribeBitmap(const void* block);

}  // namespace kxhost
