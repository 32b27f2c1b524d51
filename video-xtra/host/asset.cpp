// The video asset: one per video cast member, owner of the member's Player.
#include <cstring>

#include "host_calls.h"
#include "properties.h"
#include "kxvideo.h"

namespace kx {

namespace {

AssetInstance* AssetOf(InterfaceObject* self) { return OwnerOf<AssetInstance>(self); }

// The stage window the first time a file is set: the current movie (kept in place of the
// earlier one), its stage window and that window's description. Gives the stage-window
// request's result. A description of another kind than 1 names no Windows window: nothing
// is attached then, the medium opens without a stage (its picture stays hidden), and the
// next "FileName" asks again. The casts, where the caller keeps them, follow the movie:
// a screen shot must land in the movie that is playing, not in the one that came before.
KxResult AttachStage(PlayerServices* playerServices, HostMovie** movie, MovieCasts** casts,
                     Player* player) {
  ReleaseHeld(*movie);
  *movie = CurrentMovie(playerServices);
  if (casts) {
    ReleaseHeld(*casts);
    *casts = CastsOf(*movie);
  }
  if (!*movie) return kErrNoInterface;
  StageWindow* stage = nullptr;
  KxResult result = (*movie)->ops->stageWindow(*movie, &stage);
  if (result != 0 || !stage) return result;
  StageWindowDescription description = {};  // an unwritten description is of kind 0
  stage->ops->describe(stage, &description);
  if (description.kind == kStageIsWindowHandle) player->AttachHost(description.handle);
  stage->ops->release(stage);
  return 0;
}

}  // namespace

KxResult SetFileName(HostValues* values, PlayerServices* playerServices, HostMovie** movie,
                     MovieCasts** casts, Player* player, const HostValue* value) {
  if (player->state() == Player::Playing) player->Pause();
  // The name goes into the player only once the file is sure to be opened: a refused name
  // must not pass for the clip that stays open (it is what "FileName" reads and what a
  // screen shot opens again).
  char name[kPathLimit] = {};
  KxResult text = values->ops->valueToText(values, value, name, kPathLimit);
  KxResult stage = 0;
  if (!player->hasHostWindow()) stage = AttachStage(playerServices, movie, casts, player);
  if (text != 0 || stage != 0) return kErrFileName;
  name[kPathLimit - 1] = 0;
  std::memcpy(player->settings.path, name, kPathLimit);
  // Whether the file opened shows in the player's state, not in the result.
  player->Open(player->settings.path);
  return 0;
}

// Without a player there is no asset: the routine fails before taking anything, and every
// field stays null for a destroy routine that runs all the same.
KxResult KX_CALL CreateAsset(void* instance) {
  auto* asset = static_cast<AssetInstance*>(instance);
  asset->values = nullptr;
  asset->movie = nullptr;
  asset->playerServices = nullptr;
  asset->player = MakePlayer();
  if (!asset->player) return kErrOutOfMemory;
  HostServices* services = asset->header.services;
  asset->values = QueryService<HostValues>(services, kIidHostValues);
  asset->playerServices = QueryService<PlayerServices>(services, kIidPlayerServices);
  asset->movie = CurrentMovie(asset->playerServices);
  return 0;
}

void KX_CALL DestroyAsset(void* instance) {
  auto* asset = static_cast<AssetInstance*>(instance);
  delete asset->player;  // closes the medium and its windows
  asset->player = nullptr;
  ReleaseHeld(asset->playerServices);
  ReleaseHeld(asset->values);
  ReleaseHeld(asset->movie);
}

KxResult KX_CALL AssetGetProperty(InterfaceObject* self, HostSymbol name, HostValue* out) {
  AssetInstance* asset = AssetOf(self);
  HostValues* values = asset->values;
  const PropertyRow* row = nullptr;
  KxResult result = LookUpName(values, name, kAssetProperties, &row);
  if (result != 0) return result;
  if (!row || !row->read) return kErrUnknownProperty;
  return MakeValue(values, row->read(*asset->player), out);
}

KxResult KX_CALL AssetSetProperty(InterfaceObject* self, HostSymbol name, const HostValue* value) {
  AssetInstance* asset = AssetOf(self);
  HostValues* values = asset->values;
  const PropertyRow* row = nullptr;
  KxResult result = LookUpName(values, name, kAssetProperties, &row);
  if (result != 0) return result;
  if (!row || !row->set) return kErrUnknownProperty;
  PropertyTarget target = {values, *asset->player, asset->playerServices, &asset->movie, nullptr};
  return row->set(target, value);
}

KxResult KX_CALL AssetDefaultRect(InterfaceObject*, HostRect* out) {
  *out = {-16, -16, 16, 16};
  return 0;
}

KxResult KX_CALL AssetNewSprite(InterfaceObject* self, InterfaceObject** out) {
  HostServices* services = AssetOf(self)->header.services;
  void* created = nullptr;
  KxResult result =
      services->ops->createInstance(services, &kVideoSpriteClassId, &kIidVideoSprite, &created);
  if (result != 0) return result;
  auto* sprite = static_cast<InterfaceObject*>(created);
  const auto* ops = static_cast<const SpriteOps*>(sprite->ops);
  ops->Link(sprite, kLinkAsset, self);
  ops->Link(sprite, kLinkPlayer, AssetOf(self)->player);
  *out = sprite;
  return 0;
}

}  // namespace kx
