// The video sprite: properties, links and the fixed entries. The functions, bounds,
// drawing and events are in sprite_functions.cpp.
//
// A sprite that NewSprite did not link has no player. It then has no properties (every
// name gives kErrUnknownProperty once its text is read), its functions give 0, SetBounds
// only hands the rectangle to the host object, Draw does nothing, and HandleEvent writes
// its debugger lines and the handled flag without acting on the player.
#include "host_calls.h"
#include "kxvideo.h"

namespace kx {

namespace {

SpriteInstance* SpriteOf(InterfaceObject* self) { return OwnerOf<SpriteInstance>(self); }

const AssetOps* AssetTable(InterfaceObject* asset) {
  return static_cast<const AssetOps*>(asset->ops);
}

}  // namespace

KxResult KX_CALL CreateSprite(void* instance) {
  auto* sprite = static_cast<SpriteInstance*>(instance);
  HostServices* services = sprite->header.services;
  sprite->values = QueryService<HostValues>(services, kIidHostValues);
  sprite->playerServices = QueryService<PlayerServices>(services, kIidPlayerServices);
  sprite->utilities = QueryService<HostUtilities>(services, kIidHostUtilities);
  sprite->movie = CurrentMovie(sprite->playerServices);
  sprite->movieCasts = CastsOf(sprite->movie);
  sprite->shotCast = nullptr;
  sprite->shotMember = nullptr;
  sprite->asset = nullptr;
  sprite->player = nullptr;
  return 0;
}

void KX_CALL DestroySprite(void* instance) {
  auto* sprite = static_cast<SpriteInstance*>(instance);
  ReleaseHeld(sprite->playerServices);
  ReleaseHeld(sprite->utilities);
  ReleaseHeld(sprite->values);
  ReleaseHeld(sprite->movie);
  ReleaseHeld(sprite->movieCasts);
  if (sprite->asset) AssetTable(sprite->asset)->release(sprite->asset);
  sprite->asset = nullptr;
  sprite->player = nullptr;  // the asset's: it plays on
}

// A second link of kind 1 gives up the asset held before, so no reference is lost.
KxResult KX_CALL SpriteLink(InterfaceObject* self, int32_t kind, void* pointer) {
  SpriteInstance* sprite = SpriteOf(self);
  if (kind == 1) {
    auto* asset = static_cast<InterfaceObject*>(pointer);
    if (asset) AssetTable(asset)->addRef(asset);
    if (sprite->asset) AssetTable(sprite->asset)->release(sprite->asset);
    sprite->asset = asset;
  } else if (kind == 2) {
    sprite->player = static_cast<Player*>(pointer);
  }
  return 0;
}

KxResult KX_CALL SpriteGetCaps(InterfaceObject*, int32_t* out) {
  out[0] = 0xE2;
  out[1] = 2;
  out[2] = 0;
  out[3] = 1;
  return 0;
}

KxResult KX_CALL SpriteEntry10(InterfaceObject*, uint32_t, uint32_t, int32_t* out) {
  *out = 1;
  return 0;
}

KxResult KX_CALL SpriteGetProperty(InterfaceObject* self, HostSymbol name, HostValue* out) {
  SpriteInstance* sprite = SpriteOf(self);
  HostValues* values = sprite->values;
  const NameRow<Property>* row = nullptr;
  KxResult result = LookUpName(values, name, kSpriteProperties, &row);
  if (result != 0) return result;
  PropertyReading reading;
  if (!row || !sprite->player || !ReadProperty(row->id, *sprite->player, &reading))
    return kErrUnknownProperty;
  return MakeValue(values, reading, out);
}

KxResult KX_CALL SpriteSetProperty(InterfaceObject* self, HostSymbol name,
                                   const HostValue* value) {
  SpriteInstance* sprite = SpriteOf(self);
  HostValues* values = sprite->values;
  const NameRow<Property>* row = nullptr;
  KxResult result = LookUpName(values, name, kSpriteProperties, &row);
  if (result != 0) return result;
  if (!row || !sprite->player) return kErrUnknownProperty;
  Player& player = *sprite->player;
  int32_t integer = 0;
  switch (row->id) {
    case Property::FileName:
      return SetFileName(values, sprite->playerServices, &sprite->movie, &sprite->movieCasts,
                         &player, value);
    case Property::MovieRate: {
      double rate = 0.0;
      if (values->ops->valueToFloat(values, value, &rate) != 0) return kErrNotNumber;
      SetMovieRate(player, rate);
      return 0;
    }
    case Property::WantEvent:  // kept as given: 5 stays 5
      result = values->ops->valueToInteger(values, value, &integer);
      if (result == 0) player.SetWantEvent(integer);
      return result;
    case Property::Controller:
    case Property::DirectToStage:
      return values->ops->valueToInteger(values, value, &integer);
    case Property::State:
    case Property::Duration:
    case Property::Video:
    case Property::NativeWidth:
    case Property::NativeHeight:
      return kErrUnknownProperty;  // read only
    default:
      if (values->ops->valueToInteger(values, value, &integer) != 0) return kErrNotInteger;
      SetIntegerProperty(row->id, integer, player);
      return 0;
  }
}

}  // namespace kx
