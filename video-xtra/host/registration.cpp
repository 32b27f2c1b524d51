#include "kxvideo.h"

namespace kx {

namespace {

const int32_t kActorType = 1;
const int32_t kAssetCaps = 0;

struct RegistrationValue {
  const char* key;
  uint32_t typeCode;
  const void* value;
  uint32_t size;  // 0: taken from the value (the text's length, or a 32-bit integer)
};

const RegistrationValue kValues[] = {
    {"symbolString", kRegistryTypeText, "KXVideo", 0},
    {"displayNameString", kRegistryTypeText, "KX Video Player", 0},
    {"displayCategoryString", kRegistryTypeText, "Vernambrique Multimedia", 0},
    {"actorType", kRegistryTypeInteger, &kActorType, 0},
    {"assetCaps", kRegistryTypeCapabilities, &kAssetCaps, sizeof kAssetCaps},
};

}  // namespace

// One entry, the video asset type; sprites are made by the asset and need none.
KxResult KX_CALL RegisterVideoAsset(InterfaceObject*, RegistrationCache* cache,
                                    void* xtraDictionary) {
  RegistrationDictionary* entry = nullptr;
  KxResult result = cache->ops->addRegistryEntry(cache, xtraDictionary, &kVideoAssetClassId,
                                                 &kIidVideoAsset, &entry);
  if (result != 0) return result;
  for (const RegistrationValue& v : kValues) {
    result = entry->ops->put(entry, v.typeCode, v.value, v.size, v.key);
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace kx
