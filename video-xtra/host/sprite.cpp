// The video sprite: properties, links and the fixed entries. The functions, bounds,
// drawing and events are in sprite_functions.cpp.
//
// A sprite that NewSprite did not link has no player. It then has no properties (every
// name gives kErrUnknownProperty once its text is read), its functions give 0, SetBounds
// only hands the rectangle to the host object, Draw does nothing, and HandleEvent writes
// its debugger lines and the handled flag without acting on the player.
#include "host_calls.h"
#include "properties.h"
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
  if (kind == kLinkAsset) {
    auto* asset = static_cast<InterfaceObject*>(pointer);
    if (asset) AssetTable(asset)->addRef(asset);
    if (sprite->asset) AssetTable(sprite->asset)->release(sprite->asset);
    sprite->asset = asset;
  } else if (kind == kLinkPlayer) {
    sprite->player = static_cast<Player*>(pointer);
  }
  return 0;
}

KxResult KX_CALL SpriteGetCaps(InterfaceObject*, int32_t* out) {
  for (int i = 0; i < 4; ++i) out[i] = kVideoSpriteCaps[i];
  return 0;
}

KxResult KX_CALL SpriteEntry10(InterfaceObject*, uint32_t, uint32_t, int32_t* out) {
  *out = 1;
  return 0;
}

KxResult KX_CALL SpriteGetProperty(InterfaceObject* self, HostSymbol name, HostValue* out) {
  SpriteInstance* sprite = SpriteOf(self);
  HostValues* values = sprite->values;
  const PropertyRow* row = nullptr;
  KxResult result = LookUpName(values, name, kSpriteProperties, &row);
  if (result != 0) return result;
  if (!row || !row->read || !sprite->player) return kErrUnknownProperty;
  return MakeValue(values, row->read(*sprite->player), out);
}

KxResult KX_CALL SpriteSetProperty(InterfaceObject* self, HostSymbol name,
                                   const HostValue* value) {
  SpriteInstance* sprite = SpriteOf(self);
  HostValues* values = sprite->values;
  const PropertyRow* row = nullptr;
  KxResult result = LookUpName(values, name, kSpriteProperties, &row);
  if (result != 0) return result;
  if (!row || !row->set || !sprite->player) return kErrUnknownProperty;
  PropertyTarget target = {values, *sprite->player, sprite->playerServices, &sprite->movie,
                           &sprite->movieCasts};
  return row->set(target, value);
}

}  // namespace kx
