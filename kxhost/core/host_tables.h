#pragma once
// The calling-convention side of the host: the operation tables of its objects and of its
// instances' headers, and the calls it makes on the untyped interface pointers modules
// hand out. Everything that casts between an ABI pointer and the host's own types is in
// host_tables.cpp; the rest of the host works on typed members.
#include <cstdint>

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
// Word 0 of every instance header: query, add reference and release of the instance.
extern const KxUnknownOps kInstanceOps;

// Calls on an interface object, as DllGetInterface handed it out.
uint32_t ReleaseInterface(void* face);
KxResult CallRegister(void* registration, RegistrationCache* cache, void* xtraDictionary);
KxResult CallScripting(void* scripting, CallRecord* record);
// The instance's own release (the last one destroys it).
uint32_t ReleaseThroughHeader(InstanceHeader* header);

}  // namespace kxhost
