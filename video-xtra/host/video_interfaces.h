#pragma once
// The two interfaces KXVideo hands the host: the asset interface of a video cast member
// and the sprite interface of each sprite that shows it. Entries 0 to 2 are the frame's
// query, add reference and release; every argument is 32 bits.
#include "interface_object.h"
#include "sprite_host_abi.h"

namespace kx {

constexpr KxGuid kIidVideoAsset = {0xAC401E5C, 0x0001, 0xA855,
                                   {0x00, 0x00, 0x08, 0x00, 0x07, 0x2C, 0x63, 0x26}};
constexpr KxGuid kIidVideoSprite = {0xAC401E76, 0x0001, 0xAEA7,
                                    {0x00, 0x00, 0x08, 0x00, 0x07, 0x2C, 0x63, 0x26}};

// Entries whose arguments are accepted and not read; each pops its own count.
typedef KxResult(KX_CALL* UnreadNone)(InterfaceObject* self);
typedef KxResult(KX_CALL* UnreadOne)(InterfaceObject* self, uint32_t);
typedef KxResult(KX_CALL* UnreadTwo)(InterfaceObject* self, uint32_t, uint32_t);
typedef KxResult(KX_CALL* UnreadFour)(InterfaceObject* self, uint32_t, uint32_t, uint32_t, uint32_t);

// Property access, the same two entries in both interfaces. The name is a host symbol;
// `out` is written only on success.
typedef KxResult(KX_CALL* GetPropertyOp)(InterfaceObject* self, HostSymbol name, HostValue* out);
typedef KxResult(KX_CALL* SetPropertyOp)(InterfaceObject* self, HostSymbol name,
                                         const HostValue* value);

struct AssetOps {
  KX_UNKNOWN_OPS(InterfaceObject);
  GetPropertyOp GetProperty;                          // 3
  SetPropertyOp SetProperty;                          // 4
  UnreadFour entry5;                                  // 0x800407DF
  UnreadOne entry6;
  UnreadTwo entry7;
  KxResult(KX_CALL* DefaultRect)(InterfaceObject* self, HostRect* out);  // 8
  UnreadOne entry9, entry10, entry11;
  UnreadNone entry12;
  UnreadOne entry13, entry14, entry15, entry16;
  UnreadNone entry17;
  UnreadOne entry18, entry19;
  // 20: a new sprite of this member, linked to it; the host owns the one reference.
  KxResult(KX_CALL* NewSprite)(InterfaceObject* self, InterfaceObject** out);
  UnreadOne entry21;
  UnreadNone entry22;
  UnreadTwo entry23;
  UnreadNone entry24;
  UnreadTwo entry25, entry26, entry27, entry28;       // 0x800407D0
};

struct SpriteOps {
  KX_UNKNOWN_OPS(InterfaceObject);
  GetPropertyOp GetProperty;  // 3
  SetPropertyOp SetProperty;  // 4
  // 5: `count` values at `arguments`, argument 0 not read; `out` gets 1 or 0.
  KxResult(KX_CALL* CallFunction)(InterfaceObject* self, HostSymbol name, int32_t count,
                                  const HostValue* arguments, HostValue* out);
  UnreadOne entry6;
  // 7: kind 1 the asset's interface object (referenced), kind 2 its player (borrowed).
  KxResult(KX_CALL* Link)(InterfaceObject* self, int32_t kind, void* pointer);
  KxResult(KX_CALL* GetCaps)(InterfaceObject* self, int32_t* out);  // 8: four words
  // 9: the bounds object is lent for this call.
  KxResult(KX_CALL* SetBounds)(InterfaceObject* self, const HostRect* rect,
                               BoundsReceiver* receiver);
  KxResult(KX_CALL* entry10)(InterfaceObject* self, uint32_t, uint32_t, int32_t* out);
  // 11: the context is lent for this call.
  KxResult(KX_CALL* Draw)(InterfaceObject* self, const HostRect* rect, uint32_t,
                          DrawContext* context);
  KxResult(KX_CALL* HandleEvent)(InterfaceObject* self, const EventRecord* event, uint32_t,
                                 int32_t* handled);  // 12
};

static_assert(KX_SLOT(AssetOps, GetProperty) == 3 && KX_SLOT(AssetOps, SetProperty) == 4, "");
static_assert(KX_SLOT(AssetOps, DefaultRect) == 8, "");
static_assert(KX_SLOT(AssetOps, entry12) == 12 && KX_SLOT(AssetOps, entry17) == 17, "");
static_assert(KX_SLOT(AssetOps, NewSprite) == 20, "");
static_assert(KX_SLOT(AssetOps, entry24) == 24 && KX_SLOT(AssetOps, entry28) == 28, "");
static_assert(sizeof(AssetOps) == 29 * sizeof(void*), "29 entries");
static_assert(KX_SLOT(SpriteOps, CallFunction) == 5 && KX_SLOT(SpriteOps, Link) == 7, "");
static_assert(KX_SLOT(SpriteOps, GetCaps) == 8 && KX_SLOT(SpriteOps, SetBounds) == 9, "");
static_assert(KX_SLOT(SpriteOps, Draw) == 11 && KX_SLOT(SpriteOps, HandleEvent) == 12, "");
static_assert(sizeof(SpriteOps) == 13 * sizeof(void*), "13 entries");

}  // namespace kx
