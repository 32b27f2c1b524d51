#pragma once
// The calling-convention side of the host: the operation tables of its objects and of its
// instances' headers, and the calls it makes on the untyped interface pointers modules
// hand out. Everything that casts between an ABI pointer and the host's own types is in
// host_tables.cpp; the rest of the host works on typed members.
#include <cstdint>
#include <vector>

#include "host_abi.h"
#include "xtra_abi.h"

namespace kxhost {

class Host;
struct InstanceRecord;

extern const HostAllocatorOps kAllocatorOps;
extern const HostServicesOps kServicesOps;
extern const HostValuesOps kValuesOps;
extern const RegistrationCacheOps kCacheOps;
extern const RegistrationDictionaryOps kDictionaryOps;
extern const PlayerServicesOps kPlayerOps;
extern const HostMovieOps kMovieOps;
extern const StageWindowOps kStageOps;
extern const HostUtilitiesOps kUtilitiesOps;
extern const MovieCastsOps kMovieCastsOps;
extern const HostCastOps kCastOps;
extern const HostMemberOps kMemberOps;
extern const DrawContextOps kDrawContextOps;
extern const BoundsReceiverOps kBoundsReceiverOps;
// Word 0 of every instance header: query, add reference and release of the instance.
extern const KxUnknownOps kInstanceOps;

// Calls on an interface object, as DllGetInterface handed it out.
uint32_t ReleaseInterface(void* face);
KxResult CallRegister(void* registration, RegistrationCache* cache, void* xtraDictionary);
KxResult CallScripting(void* scripting, CallRecord* record);
// Calls on the video Xtra's asset and sprite interfaces.
KxResult CallGetProperty(void* face, HostSymbol name, HostValue* out);
KxResult CallSetProperty(void* face, HostSymbol name, const HostValue* value);
KxResult CallNewSprite(void* asset, void** sprite);
KxResult CallFunction(void* sprite, HostSymbol name, int32_t count, const HostValue* arguments,
                      HostValue* out);
KxResult CallSetBounds(void* sprite, const HostRect* rect, BoundsReceiver* receiver);
KxResult CallDraw(void* sprite, const HostRect* rect, DrawContext* context);
KxResult CallHandleEvent(void* sprite, const EventRecord* event, int32_t* handled);
// Entry `slot` of any interface with up to four 32-bit arguments after the object.
KxResult CallEntry(void* face, int slot, const std::vector<uintptr_t>& arguments);
// The instance's own release (the last one destroys it).
uint32_t ReleaseThroughHeader(InstanceHeader* header);

}  // namespace kxhost
