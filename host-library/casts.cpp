/*
 * Keeps the casts, members and media the Xtras work with, as objects whose interface pointer is
 * also the object's address, so that an entry can cast it back. A get-cast request finds or makes
 * a cast object, create-member sets up a slot keyed by cast and member number, and set-media gives
 * that slot a block. A member object holds just a reference, and the slot is looked up when media
 * arrive. The objects stay in their vectors until the service ends, whatever their reference
 * counts.
 */
#include "casts.h"

#include "host.h"
#include "host_tables.h"

namespace kxhost {

struct CastService::CastObject {
  HostObject<HostCast> object;
  int32_t number;
};

struct CastService::MemberObject {
  HostObject<HostMember> object;
  MemberReference reference;
};

CastService::CastService(Host* host) : host_(host) {}

// Makes the movie's object on first use. The vector holds pointers, not the objects, so an address
// already given to an Xtra stays valid when the vector grows.
CastService::MovieCastsObject* CastService::CastsOf(int movie) {
  for (auto& casts : movieCasts_)
    if (casts->movie == movie) return casts.get();
  auto casts = std::make_unique<MovieCastsObject>();
  casts->object.Init(&kMovieCastsOps, host_, "MovieCasts");
  casts->movie = movie;
  casts->castRequests = 0;
  movieCasts_.push_back(std::move(casts));
  return movieCasts_.back().get();
}

int CastService::CastRequests(int movie) const {
  for (const auto& casts : movieCasts_)
    if (casts->movie == movie) return casts->castRequests;
  return 0;
}

int CastService::MovieCastsReferences(int movie) const {
  for (const auto& casts : movieCasts_)
    if (casts->movie == movie) return casts->object.references;
  return 0;
}

CastService::~CastService() {
  for (auto& slot : slots_)
    if (slot.second.media && freer_) freer_(slot.second.media);
}

KxResult CastService::GetCast(MovieCasts* movieCasts, int32_t number, HostCast** out) {
  // Counted ahead of the checks, so refused and invalid requests show in CastRequests too.
  ++reinterpret_cast<MovieCastsObject*>(movieCasts)->castRequests;
  if (!out) return kHostInvalidArgument;
  if (refuseCasts_ != 0) return refuseCasts_;
  if (number < 1) return kHostInvalidArgument;
  for (auto& cast : casts_)
    if (cast->number == number) {
      *out = cast->object.HandOut();
      return 0;
    }
  auto cast = std::make_unique<CastObject>();
  cast->object.Init(&kCastOps, host_, "HostCast");
  cast->number = number;
  casts_.push_back(std::move(cast));
  *out = casts_.back()->object.HandOut();
  return 0;
}

// Does not look in slots_: a reference with positive numbers succeeds even where no member was
// created, and SetMedia then answers kHostFail for it.
KxResult CastService::GetMember(const MemberReference* member, HostMember** out) {
  if (!member || !out) return kHostInvalidArgument;
  if (refuseMembers_ != 0) return refuseMembers_;
  if (member->castNumber < 1 || member->memberNumber < 1) return kHostInvalidArgument;
  // A new object a request: each is released on its own.
  auto made = std::make_unique<MemberObject>();
  made->object.Init(&kMemberOps, host_, "HostMember");
  made->reference = *member;
  members_.push_back(std::move(made));
  *out = members_.back()->object.HandOut();
  return 0;
}

KxResult CastService::CreateMember(HostCast* cast, int32_t member, HostSymbol type) {
  std::string name;
  if (!host_->Values().SymbolName(type, &name)) return kHostInvalidArgument;
  int32_t castNumber = reinterpret_cast<CastObject*>(cast)->number;
  // Recorded before the refusal and the number check, so CreatedMembers lists failed attempts as
  // well; a type symbol without a name is turned away earlier and leaves no record.
  created_.push_back({castNumber, member, name});
  if (refuseCreate_ != 0) return refuseCreate_;
  if (member < 1 || name.empty()) return kHostInvalidArgument;
  MemberSlot& slot = slots_[{castNumber, member}];
  if (slot.media && freer_) freer_(slot.media);  // a new member replaces the old one
  slot.media = nullptr;
  slot.type = name;
  return 0;
}

KxResult CastService::SetMedia(HostMember* member, const MediaRecord* record) {
  if (!record) return kHostInvalidArgument;
  std::string format;
  if (!host_->Values().SymbolName(record->format, &format)) return kHostInvalidArgument;
  const MemberReference reference = reinterpret_cast<MemberObject*>(member)->reference;
  auto found = slots_.find({reference.castNumber, reference.memberNumber});
  if (found == slots_.end() || Lowered(found->second.type) != "bitmap") return kHostFail;
  if (Lowered(format) != "windib" || !record->mediaData) return kHostInvalidArgument;
  // Reached only by a request that passed the other checks, so a malformed one does not use up a
  // planned refusal.
  if (refuseMedia_ > 0) {
    --refuseMedia_;
    return kHostFail;
  }
  MemberSlot& slot = found->second;
  // Media handed in again for the same slot must not be freed, since the slot goes on holding that
  // very block.
  if (slot.media && freer_ && slot.media != record->mediaData) freer_(slot.media);
  slot.media = record->mediaData;
  return 0;
}

const MemberSlot* CastService::Find(int32_t cast, int32_t member) const {
  auto found = slots_.find({cast, member});
  return found == slots_.end() ? nullptr : &found->second;
}

int CastService::MediaHeld() const {
  int held = 0;
  for (const auto& slot : slots_) held += slot.second.media != nullptr;
  return held;
}

int CastService::References() const {
  int total = 0;
  for (const auto& casts : movieCasts_) total += casts->object.references;
  for (const auto& cast : casts_) total += cast->object.references;
  for (const auto& member : members_) total += member->object.references;
  return total;
}

}  // namespace kxhost
