#pragma once
// MovieCasts, HostCast and HostMember: each movie's casts and their members, one slot each,
// holding a type and the media a member took. Every movie has a MovieCasts of its own (the
// one its query answers), counted apart; the slots are one store for all movies.
//
// Choices of this host: any cast number from 1 up exists and is empty until a member is
// created in it. A member takes media only when it holds a "BITMAP" and the record's
// format is "winDIB"; it then owns the global block, and frees it when new media replace
// it or when the host ends. Every member created is kept in order; each request can be
// refused on demand.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host_abi.h"
#include "host_object.h"
#include "sprite_host_abi.h"

namespace kxhost {

struct MemberSlot {
  std::string type;       // as the sprite named it: "BITMAP"
  void* media = nullptr;  // the media data the member took, the host's
};

class CastService {
 public:
  struct Created {
    int32_t cast, member;
    std::string type;
  };

  explicit CastService(Host* host);
  ~CastService();
  CastService(const CastService&) = delete;
  CastService& operator=(const CastService&) = delete;

  // How media blocks are freed (GlobalFree under Windows); without one they are kept.
  void SetMediaFreer(std::function<void(void*)> freer) { freer_ = std::move(freer); }

  // The next `count` set-media requests are refused (kHostFail), as by a member that
  // cannot take the image.
  void RefuseMedia(int count) { refuseMedia_ = count; }
  // Get cast, get member and create member give `result` (non-zero) from now on.
  void RefuseCasts(KxResult result) { refuseCasts_ = result; }
  void RefuseMembers(KxResult result) { refuseMembers_ = result; }
  void RefuseCreate(KxResult result) { refuseCreate_ = result; }

  const std::vector<Created>& CreatedMembers() const { return created_; }
  int CastRequests(int movie) const;           // get-cast requests on that movie's casts
  int MovieCastsReferences(int movie) const;   // held on that movie's MovieCasts
  const MemberSlot* Find(int32_t cast, int32_t member) const;
  int MediaHeld() const;  // members holding media
  int References() const;  // held by the Xtras on MovieCasts, cast and member objects

  MovieCasts* HandOutMovieCasts(int movie) { return CastsOf(movie)->object.HandOut(); }
  const MovieCasts* Face(int movie) { return &CastsOf(movie)->object.face; }  // uncounted

  // The entries.
  KxResult GetCast(MovieCasts* casts, int32_t number, HostCast** out);
  KxResult GetMember(const MemberReference* member, HostMember** out);
  KxResult CreateMember(HostCast* cast, int32_t member, HostSymbol type);
  KxResult SetMedia(HostMember* member, const MediaRecord* record);

 private:
  struct MovieCastsObject {
    HostObject<MovieCasts> object;
    int movie;
    int castRequests;
  };
  struct CastObject;
  struct MemberObject;
  MovieCastsObject* CastsOf(int movie);

  Host* host_;
  std::vector<std::unique_ptr<MovieCastsObject>> movieCasts_;
  std::vector<std::unique_ptr<CastObject>> casts_;
  std::vector<std::unique_ptr<MemberObject>> members_;
  std::map<std::pair<int32_t, int32_t>, MemberSlot> slots_;
  std::vector<Created> created_;
  std::function<void(void*)> freer_;
  int refuseMedia_ = 0;
  KxResult refuseCasts_ = 0, refuseMembers_ = 0, refuseCreate_ = 0;
};

}  // namespace kxhost
