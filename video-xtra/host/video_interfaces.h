#pragma once
// The asset and sprite interfaces as this module's interface objects implement them; the
// tables themselves are declared, and their slots pinned, in xtra_abi.h.
#include "interface_object.h"

namespace kx {

typedef XtraVideoAssetTable<InterfaceObject> AssetOps;
typedef XtraVideoSpriteTable<InterfaceObject> SpriteOps;

// Entries whose arguments are accepted and not read; each pops its own count.
typedef KxResult(KX_CALL* UnreadNone)(InterfaceObject* self);
typedef KxResult(KX_CALL* UnreadOne)(InterfaceObject* self, uint32_t);
typedef KxResult(KX_CALL* UnreadTwo)(InterfaceObject* self, uint32_t, uint32_t);
typedef KxResult(KX_CALL* UnreadFour)(InterfaceObject* self, uint32_t, uint32_t, uint32_t, uint32_t);

// Property access, the same two entries in both tables.
typedef KxResult(KX_CALL* GetPropertyOp)(InterfaceObject* self, HostSymbol name, HostValue* out);
typedef KxResult(KX_CALL* SetPropertyOp)(InterfaceObject* self, HostSymbol name,
                                         const HostValue* value);

}  // namespace kx
