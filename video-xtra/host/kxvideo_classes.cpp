// KXVideo's class table: the registration class, the video asset, the video sprite.
#include "kxvideo.h"

namespace kx {

namespace {

// Entries of the asset interface that do nothing: each takes its own count of arguments.
template <KxResult R>
KxResult KX_CALL Fixed0(InterfaceObject*) { return R; }
// The result is a template argument, so one body serves entries that succeed and entries that
// decline. The arguments are ignored and nothing is written through them.
template <KxResult R>
KxResult KX_CALL Fixed1(InterfaceObject*, uint32_t) { return R; }
template <KxResult R>
KxResult KX_CALL Fixed2(InterfaceObject*, uint32_t, uint32_t) { return R; }
template <KxResult R>
KxResult KX_CALL Fixed4(InterfaceObject*, uint32_t, uint32_t, uint32_t, uint32_t) { return R; }

const RegistrationOps kRegistrationOps = {InterfaceQuery, InterfaceAddRef, InterfaceRelease,
                                          RegisterVideoAsset};

// Entries are matched by position, counting from 0 with the three interface calls as 0 to 2.
// Adding or dropping one shifts all that follow: without entry 5, AssetNewSprite would land at 19
// instead of 20.
const AssetOps kAssetOps = {
    InterfaceQuery, InterfaceAddRef, InterfaceRelease,
    AssetGetProperty,                                   // 3
    AssetSetProperty,                                   // 4
    Fixed4<kErrAssetDeclines>,                          // 5
    Fixed1<0>, Fixed2<0>,                               // 6, 7
    AssetDefaultRect,                                   // 8
    Fixed1<0>, Fixed1<0>, Fixed1<0>,                    // 9 to 11
    Fixed0<0>,                                          // 12
    Fixed1<0>, Fixed1<0>, Fixed1<0>, Fixed1<0>,         // 13 to 16
    Fixed0<0>,                                          // 17
    Fixed1<0>, Fixed1<0>,                               // 18, 19
    AssetNewSprite,                                     // 20
    Fixed1<0>, Fixed0<0>, Fixed2<0>, Fixed0<0>,         // 21 to 24
    Fixed2<kErrAssetHasNoSuchData>, Fixed2<kErrAssetHasNoSuchData>,
    Fixed2<kErrAssetHasNoSuchData>, Fixed2<kErrAssetHasNoSuchData>,  // 25 to 28
};

// Counted the same way, SpriteLink is entry 7 and SpriteHandleEvent entry 12.
const SpriteOps kSpriteOps = {
    InterfaceQuery, InterfaceAddRef, InterfaceRelease,
    SpriteGetProperty, SpriteSetProperty, SpriteCallFunction,
    Fixed1<0>,  // 6
    SpriteLink, SpriteGetCaps, SpriteSetBounds, SpriteEntry10, SpriteDraw, SpriteHandleEvent,
};

const InterfaceRow kRegistrationInterfaces[] = {
    {kIidRegistration, kInterfaceVersion, Factory<&kRegistrationOps>}};
const InterfaceRow kAssetInterfaces[] = {
    {kIidVideoAsset, kInterfaceVersion, Factory<&kAssetOps>}};
const InterfaceRow kSpriteInterfaces[] = {
    {kIidVideoSprite, kInterfaceVersion, Factory<&kSpriteOps>}};

// Each size must be that of the struct its create and destroy routines cast the instance to; a
// smaller one would let CreateSprite write past the block. The closing 1 is the length of the
// interface array, written by hand, so a second interface row needs it raised too.
const ClassRow kRows[] = {
    {kVideoRegistrationClassId, kClassVersion, sizeof(InstanceHeader), CreateNothing,
     DestroyNothing, kRegistrationInterfaces, 1},
    {kVideoAssetClassId, kClassVersion, sizeof(AssetInstance), CreateAsset, DestroyAsset,
     kAssetInterfaces, 1},
    {kVideoSpriteClassId, kClassVersion, sizeof(SpriteInstance), CreateSprite, DestroySprite,
     kSpriteInterfaces, 1},
};

}  // namespace

// The count comes from the array, 3 for the rows above, so a new class row is included without
// further change.
const ClassTable kModuleClasses = {kRows, sizeof(kRows) / sizeof(kRows[0])};

}  // namespace kx
