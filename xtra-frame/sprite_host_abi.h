#pragma once
// The host objects that only the video sprite uses: member references and media records,
// the movie's casts and their members, the drawing context of `Draw` and the object that
// receives the sprite's rectangle in `SetBounds`. Same conventions as host_abi.h: the
// object first, one explicit calling convention, every slot pinned below.
//
// Ownership: `HostCast` and `HostMember` come with one reference for the sprite, which
// gives it back with release (entry 2) before its script function returns. `DrawContext`
// and the bounds object are lent for the one call that passes them: not released.
#include <cstddef>
#include <cstdint>

#include "host_abi.h"

// A member as the host numbers it. 8 bytes, copied by value.
struct MemberReference {
  int32_t castNumber;
  int32_t memberNumber;
};

// Made by HostUtilities from a label, a format and three further words; word 2 carries
// the media data. The sprite writes that word and nothing else of the record.
struct MediaRecord {
  HostSymbol label;
  HostSymbol format;
  void* mediaData;  // for "winDIB": a GMEM_FIXED global block, the member's once set
  uint32_t word3;
  uint32_t word4;
};

// What a DrawContext says about itself. The device context is never painted into.
struct DrawingDescription {
  int32_t kind;  // kDrawKindFirst to kDrawKindLast: the kinds a video sprite draws in
  void* deviceContext;
};

enum : int32_t { kDrawKindFirst = 1, kDrawKindLast = 3 };

// The host's record of an event; the sprite reads only the code.
struct EventRecord {
  int32_t code;  // one of the kEvent codes below, or another the sprite ignores
};
// The event codes a video sprite answers.
enum : int32_t {
  kEventMouseFirst = 1,      // 1 to 8: the mouse over the sprite
  kEventMouseLast = 8,
  kEventIdle = 13,           // the run time idles: when the sprite notices its media's end
  kEventClaimed = 14,        // the sprite takes it: handled
  kEventCloseMedia = 15,     // the sprite's media are no longer wanted
  kEventCloseMediaAlso = 17, // the same, sent by the host at another moment
  kEventMouseMoreFirst = 23, // 23 to 25: more of the mouse over the sprite
  kEventMouseMoreLast = 25,
};

// A rectangle as the host gives it: top, left, bottom, right.
struct HostRect {
  int32_t top;
  int32_t left;
  int32_t bottom;
  int32_t right;
};

// --- HostUtilities {AC96CFC0-0045-6597-0000-0040105023FB}
struct HostUtilities;
struct HostUtilitiesOps {
  KX_UNKNOWN_OPS(HostUtilities);
  // 3: the member a value names (a member value, a name or a number the host resolves).
  KxResult(KX_CALL* valueToMemberReference)(HostUtilities* self, const HostValue* value,
                                            MemberReference* out);
  void* unused4;
  // 5: fills the record; nothing of it is owned by the host until a member takes it.
  KxResult(KX_CALL* makeMediaRecord)(HostUtilities* self, HostSymbol label, HostSymbol format,
                                     uint32_t value1, uint32_t value2, uint32_t value3,
                                     MediaRecord* out);
};
struct HostUtilities {
  const HostUtilitiesOps* ops;
};

// --- HostMember: one slot of a cast.
struct HostMember;
struct HostMemberOps {
  KX_UNKNOWN_OPS(HostMember);
  void* unused3;
  void* unused4;
  void* unused5;
  void* unused6;
  // 7: 0 once the member holds the media; its data then belongs to the host. On any
  // other result the caller still owns the data.
  KxResult(KX_CALL* setMedia)(HostMember* self, const MediaRecord* record);
};
struct HostMember {
  const HostMemberOps* ops;
};

// --- HostCast: one cast of the movie.
struct HostCast;
struct HostCastOps {
  KX_UNKNOWN_OPS(HostCast);
  void* unused3[11];  // 3 to 13
  // 14: 0 once the cast holds a new member of that type in that slot.
  KxResult(KX_CALL* createMember)(HostCast* self, int32_t memberNumber, HostSymbol type);
};
struct HostCast {
  const HostCastOps* ops;
};

// --- MovieCasts {5B0D82A7-3257-11D0-A222-00A02453444C}, queried from a HostMovie.
struct MovieCasts;
struct MovieCastsOps {
  KX_UNKNOWN_OPS(MovieCasts);
  void* unused3[7];  // 3 to 9
  KxResult(KX_CALL* getCast)(MovieCasts* self, int32_t castNumber, HostCast** out);  // 10
  void* unused11[6];                                                                // 11 to 16
  KxResult(KX_CALL* getMember)(MovieCasts* self, const MemberReference* member,
                               HostMember** out);                                   // 17
};
struct MovieCasts {
  const MovieCastsOps* ops;
};

// --- DrawContext: lent to `Draw`.
struct DrawContext;
struct DrawContextOps {
  KX_UNKNOWN_OPS(DrawContext);
  void* unused3;
  void* unused4;
  KxResult(KX_CALL* describe)(DrawContext* self, DrawingDescription* out);  // 5
};
struct DrawContext {
  const DrawContextOps* ops;
};

// --- The host object lent to `SetBounds`: it takes the sprite's rectangle.
struct BoundsReceiver;
struct BoundsReceiverOps {
  KX_UNKNOWN_OPS(BoundsReceiver);
  KxResult(KX_CALL* takeRect)(BoundsReceiver* self, const HostRect* rect);  // 3
};
struct BoundsReceiver {
  const BoundsReceiverOps* ops;
};

constexpr KxGuid kIidHostUtilities = {0xAC96CFC0, 0x0045, 0x6597,
                                      {0x00, 0x00, 0x00, 0x40, 0x10, 0x50, 0x23, 0xFB}};
constexpr KxGuid kIidMovieCasts = {0x5B0D82A7, 0x3257, 0x11D0,
                                   {0xA2, 0x22, 0x00, 0xA0, 0x24, 0x53, 0x44, 0x4C}};

static_assert(sizeof(MemberReference) == 8, "member references are 8 bytes");
static_assert(sizeof(HostRect) == 16, "");
static_assert(offsetof(HostRect, left) == 4 && offsetof(HostRect, right) == 12, "top, left, bottom, right");
static_assert(KX_SLOT(HostUtilitiesOps, valueToMemberReference) == 3, "");
static_assert(KX_SLOT(HostUtilitiesOps, makeMediaRecord) == 5, "");
static_assert(KX_SLOT(HostMemberOps, setMedia) == 7, "");
static_assert(KX_SLOT(HostCastOps, createMember) == 14, "");
static_assert(KX_SLOT(MovieCastsOps, getCast) == 10, "");
static_assert(KX_SLOT(MovieCastsOps, getMember) == 17, "");
static_assert(KX_SLOT(DrawContextOps, describe) == 5, "");
static_assert(KX_SLOT(BoundsReceiverOps, takeRect) == 3, "");
#if defined(__i386__)
static_assert(offsetof(MediaRecord, mediaData) == 8, "the media data is word 2");
static_assert(sizeof(MediaRecord) == 20, "");
static_assert(sizeof(DrawingDescription) == 8, "");
#endif
