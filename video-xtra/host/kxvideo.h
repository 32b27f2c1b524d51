#pragma once
// KXVideo: a registration class that registers the video asset type, the video asset
// class (one instance per video cast member, owner of its Player) and the video sprite
// class (one per sprite, made by the asset's NewSprite and borrowing the asset's Player).
#include <cstddef>

#include "class_table.h"
#include "system_calls.h"
#include "video_interfaces.h"

namespace kx {

// The module's own fixed class IDs: distinct from every interface ID and from KXCOMM's.
constexpr KxGuid kVideoRegistrationClassId = {0x9679CF08, 0x9955, 0x4D17,
                                              {0x93, 0xDD, 0x8C, 0x16, 0x17, 0xDD, 0x44, 0x5D}};
constexpr KxGuid kVideoAssetClassId = {0x1937E4A6, 0x8A37, 0x4445,
                                       {0x99, 0x6A, 0xAF, 0xDD, 0xB5, 0x47, 0xB3, 0x2C}};
constexpr KxGuid kVideoSpriteClassId = {0x8F6E3A13, 0x80EF, 0x40B7,
                                        {0xB4, 0x09, 0x98, 0xCE, 0xAB, 0x60, 0x2E, 0xD9}};

// Results of the asset's and sprite's own operations.
constexpr KxResult kErrUnknownProperty = static_cast<KxResult>(0x800407D5);
constexpr KxResult kErrNotInteger = static_cast<KxResult>(0x800407D9);
constexpr KxResult kErrNotNumber = static_cast<KxResult>(0x800407DB);
constexpr KxResult kErrFileName = static_cast<KxResult>(0x800407DC);

// The asset class's instance. Interfaces are queried in the create routine; null means
// the host did not give one.
struct AssetInstance {
  InstanceHeader header;
  HostValues* values;
  HostMovie* movie;
  PlayerServices* playerServices;
  Player* player;  // owned; never null once created
};

// The sprite class's instance.
struct SpriteInstance {
  InstanceHeader header;
  HostValues* values;
  HostMovie* movie;
  MovieCasts* movieCasts;
  PlayerServices* playerServices;
  HostUtilities* utilities;
  HostCast* shotCast;          // held only while "ScreenShot" runs
  HostMember* shotMember;      // likewise
  InterfaceObject* asset;      // counted: keeps the asset, and so the player, alive
  Player* player;              // the asset's, borrowed; null until linked
};

#if defined(__i386__)
static_assert(offsetof(AssetInstance, values) == 24 && offsetof(AssetInstance, player) == 36,
              "the fields follow the 24-byte header, in order");
static_assert(sizeof(AssetInstance) == 40, "");
static_assert(offsetof(SpriteInstance, values) == 24 && offsetof(SpriteInstance, player) == 56,
              "the fields follow the 24-byte header, in order");
static_assert(sizeof(SpriteInstance) == 60, "");
#endif

// --- Registration class
KxResult KX_CALL RegisterVideoAsset(InterfaceObject* self, RegistrationCache* cache,
                                    void* xtraDictionary);

// --- Asset class
KxResult KX_CALL CreateAsset(void* instance);
void KX_CALL DestroyAsset(void* instance);
KxResult KX_CALL AssetGetProperty(InterfaceObject* self, HostSymbol name, HostValue* out);
KxResult KX_CALL AssetSetProperty(InterfaceObject* self, HostSymbol name, const HostValue* value);
KxResult KX_CALL AssetDefaultRect(InterfaceObject* self, HostRect* out);
KxResult KX_CALL AssetNewSprite(InterfaceObject* self, InterfaceObject** out);

// --- Sprite class
KxResult KX_CALL CreateSprite(void* instance);
void KX_CALL DestroySprite(void* instance);
KxResult KX_CALL SpriteGetProperty(InterfaceObject* self, HostSymbol name, HostValue* out);
KxResult KX_CALL SpriteSetProperty(InterfaceObject* self, HostSymbol name, const HostValue* value);
KxResult KX_CALL SpriteLink(InterfaceObject* self, int32_t kind, void* pointer);
KxResult KX_CALL SpriteGetCaps(InterfaceObject* self, int32_t* out);
KxResult KX_CALL SpriteEntry10(InterfaceObject* self, uint32_t, uint32_t, int32_t* out);
KxResult KX_CALL SpriteCallFunction(InterfaceObject* self, HostSymbol name, int32_t count,
                                    const HostValue* arguments, HostValue* out);
KxResult KX_CALL SpriteSetBounds(InterfaceObject* self, const HostRect* rect,
                                 BoundsReceiver* receiver);
KxResult KX_CALL SpriteDraw(InterfaceObject* self, const HostRect* rect, uint32_t,
                            DrawContext* context);
KxResult KX_CALL SpriteHandleEvent(InterfaceObject* self, const EventRecord* event, uint32_t,
                                   int32_t* handled);

// The codes the sprite answers, each range with what it does; any other code it ignores.
struct EventRow {
  int32_t first, last;
  const char* does;                   // what it is for, as kxvideo_tables prints it
  int32_t (*handle)(Player* player);  // the handled flag; the player may be null: a sprite
                                      // not linked yet
};
struct EventTable {
  const EventRow* rows;
  size_t count;
};
extern const EventTable kSpriteEvents;

// "FileName" set through either object: pause, the stage window the first time, the path,
// Open. `movie` is the object's own field, replaced by the current movie when the stage is
// asked; `casts`, when not null, is replaced by that movie's casts at the same moment. The
// player's path changes only when the file is opened.
KxResult SetFileName(HostValues* values, PlayerServices* playerServices, HostMovie** movie,
                     MovieCasts** casts, Player* player, const HostValue* value);

}  // namespace kx
