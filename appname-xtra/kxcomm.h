#pragma once
// KXCOMM, known to Lingo as "KXAPI": a registration class that hands the host the message
// table, and a scripting class whose `SetApplicationName` claims a named mutex for as long
// as the scripting object lives. The launcher tests the same name to stay out of the way.
#include <cstddef>

#include "class_table.h"
#include "interface_object.h"

namespace kx {

// Fixed IDs of the module's own two classes.
constexpr KxGuid kRegistrationClassId = {0xC8587662, 0xB408, 0x4E85,
                                         {0x8C, 0xF4, 0x73, 0x1E, 0xBA, 0x48, 0xB0, 0xE8}};
constexpr KxGuid kScriptingClassId = {0xA05835A8, 0xEE56, 0x4CDA,
                                      {0x9A, 0x1B, 0x43, 0x81, 0x52, 0xBC, 0x7C, 0xAB}};

// What "msgTable" holds: method line 0 is "new", 1 is SetApplicationName.
extern const char kMessageTable[];
enum : int32_t { kSelectorNew = 0, kSelectorSetApplicationName = 1 };

// The scripting class's instance.
struct HeldName;
struct ScriptingObject {
  InstanceHeader header;
  HostValues* values;   // taken at creation; null when the host has none
  void* mutexHandle;    // the latest call's claim, or null
  HeldName* heldNames;  // every handle claimed, newest first: all stay open until destroy
};
#if defined(__i386__)
static_assert(offsetof(ScriptingObject, values) == 24 && offsetof(ScriptingObject, mutexHandle) == 28,
              "the fields follow the 24-byte header");
static_assert(sizeof(ScriptingObject) == 36, "");
#endif

// The name buffer: 261 bytes, of which the host may fill 260 (zero included).
constexpr uint32_t kNameBufferSize = 261;
constexpr int32_t kNameLimit = 260;

KxResult KX_CALL RegisterMessageTable(InterfaceObject* self, RegistrationCache* cache,
                                      void* xtraDictionary);
KxResult KX_CALL CreateScriptingObject(void* instance);
void KX_CALL DestroyScriptingObject(void* instance);
KxResult KX_CALL ScriptingCall(InterfaceObject* self, CallRecord* record);
KxResult SetApplicationName(ScriptingObject* object, CallRecord* record);

}  // namespace kx
