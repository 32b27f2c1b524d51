#pragma once
// The registration interface of a module's registration class: entry 3 is `Register`.
#include "interface_object.h"

namespace kx {

struct RegistrationOps {
  KX_UNKNOWN_OPS(InterfaceObject);
  // Adds the module's entries under the host's dictionary for this Xtra. The dictionaries
  // the cache hands out stay the cache's: they are not released.
  KxResult(KX_CALL* Register)(InterfaceObject* self, RegistrationCache* cache,
                              void* xtraDictionary);
};
static_assert(KX_SLOT(RegistrationOps, Register) == 3, "");

}  // namespace kx
