/*
 * Asks the host's cache for an entry for the scripting class, then stores the message table in it.
 */
#include "kxcomm.h"

namespace kx {

const char kMessageTable[] =
    "xtra KXAPI\n"
    "new object me\n"
    "-- claims a named mutex while this object lives: 0, or -1 when the name is in use\n"
    "* SetApplicationName string -- ";

KxResult KX_CALL RegisterMessageTable(InterfaceObject*, RegistrationCache* cache,
                                      void* xtraDictionary) {
  RegistrationDictionary* entry = nullptr;
  KxResult result = cache->ops->addRegistryEntry(cache, xtraDictionary, &kScriptingClassId,
                                                 &kIidScripting, &entry);
  if (result != 0) return result;
  // Reached only once the cache has supplied the entry. The entry stays the cache's, so it is not
  // released here, and a failed put becomes the method's own result.
  return entry->ops->put(entry, kRegistryTypeText, kMessageTable, 0, "msgTable");
}

}  // namespace kx
