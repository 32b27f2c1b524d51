/*
 * Implements the test Xtra as two classes in one table: a registration class that hands the host
 * the message table, and a scripting class that runs the methods. The host first calls Register;
 * later it creates a scripting instance, whose Create takes a HostValues reference, sends method
 * calls to Call by selector, and ends with Destroy, which returns the reference.
 */
#include "test_xtra.h"

#include "class_table.h"
#include "interface_object.h"

namespace kxhost {

// The order of these lines is what numbers the methods, with new as 0. Adding, moving or removing
// one means changing the cases in Call to match.
const char kTestMessageTable[] =
    "xtra KXTEST\n"
    "new object me\n"
    "-- what the host gives back\n"
    "* Echo any\n"                 // 1: the argument, copied
    "* Add integer, integer\n"     // 2: the sum, or the host's failure for a non-integer
    "* Short any\n"                // 3: the argument as text read through an 8-byte limit
    "* Leak\n"                     // 4: takes HostValues and a block, gives neither back
    "* BadFree\n"                  // 5: frees a block the allocator never gave
    "* Count *";                   // 6: how many arguments the host says it passed

const KxGuid kTestScriptingClassId = {0x6F1D2A40, 0x11AA, 0x4C3B,
                                      {0x90, 0x01, 0x5E, 0x77, 0x21, 0x0C, 0xD4, 0x02}};

namespace {

const KxGuid kRegistrationClassId = {0x6F1D2A40, 0x11AA, 0x4C3B,
                                     {0x90, 0x01, 0x5E, 0x77, 0x21, 0x0C, 0xD4, 0x01}};

// The header is already filled in when Create runs, since Create reaches the host's services
// through it.
struct TestObject {
  InstanceHeader header;
  HostValues* values;
};

// Stores the table under the dictionary the host passed in. Size 0 means the text runs to its
// closing zero. A failure of either step goes back to the host unchanged.
KxResult KX_CALL Register(kx::InterfaceObject*, RegistrationCache* cache, void* dictionary) {
  RegistrationDictionary* entry = nullptr;
  KxResult result =
      cache->ops->addRegistryEntry(cache, dictionary, &kTestScriptingClassId, &kIidScripting, &entry);
  if (result != 0) return result;
  return entry->ops->put(entry, kRegistryTypeText, kTestMessageTable, 0, "msgTable");
}

KxResult KX_CALL Create(void* instance) {
  auto* object = static_cast<TestObject*>(instance);
  void* values = nullptr;
  object->header.services->ops->query(object->header.services, &kIidHostValues, &values);
  object->values = static_cast<HostValues*>(values);
  return 0;
}

// Gives back what Create took; otherwise each instance would leave one host reference behind.
void KX_CALL Destroy(void* instance) {
  auto* object = static_cast<TestObject*>(instance);
  if (object->values) object->values->ops->release(object->values);
}

KxResult KX_CALL Call(kx::InterfaceObject* self, CallRecord* record) {
  auto* object = kx::OwnerOf<TestObject>(self);
  HostValues* v = object->values;
  HostValue* args = record->arguments;
  switch (record->methodSelector) {
    case 1:
      record->result = args[0];
      return 0;
    case 2: {
      int32_t a, b;
      KxResult r = v->ops->valueToInteger(v, &args[0], &a);
      // The second argument is converted only if the first one was, so the sum is reached with
      // both numbers set.
      if (r == 0) r = v->ops->valueToInteger(v, &args[1], &b);
      if (r != 0) return r;
      return v->ops->integerToValue(v, a + b, &record->result);
    }
    case 3: {
      char buffer[16];
      // With a limit of 8, at most 7 characters and the zero go into bytes 0 to 7: "KX_AUTORUN"
      // comes back as "KX_AUTO". Bytes 8 to 15 must still be '#'.
      for (char& c : buffer) c = '#';
      KxResult r = v->ops->valueToText(v, &args[0], buffer, 8);
      if (r != 0) return r;
      for (int i = 8; i < 16; ++i)
        if (buffer[i] != '#') return static_cast<KxResult>(0x8BAD0000);  // written past the limit
      return v->ops->textToValue(v, buffer, &record->result);
    }
    case 4: {
      void* leaked = nullptr;
      object->header.services->ops->query(object->header.services, &kIidHostValues, &leaked);
      object->header.allocator->ops->allocate(object->header.allocator, 10);
      return 0;
    }
    case 5: {
      static char notFromTheHost[4];
      object->header.allocator->ops->free(object->header.allocator, notFromTheHost);
      return 0;
    }
    case 6:
      return v->ops->integerToValue(v, static_cast<int32_t>(record->argumentCount), &record->result);
    default:
      return 0;
  }
}

// The entries are matched by position: three shared by both tables, then the one routine that is
// the interface's own.
const kx::RegistrationOps kRegistrationOps = {kx::InterfaceQuery, kx::InterfaceAddRef,
                                              kx::InterfaceRelease, Register};
const kx::ScriptingOps kScriptingOps = {kx::InterfaceQuery, kx::InterfaceAddRef,
                                        kx::InterfaceRelease, Call};
const kx::InterfaceRow kRegistrationInterfaces[] = {
    {kIidRegistration, kx::kInterfaceVersion, kx::Factory<&kRegistrationOps>}};
const kx::InterfaceRow kScriptingInterfaces[] = {
    {kIidScripting, kx::kInterfaceVersion, kx::Factory<&kScriptingOps>}};
// The size in each row must cover the whole instance structure, and the closing 1 is the length of
// that row's interface array, to be changed along with it.
const kx::ClassRow kRows[] = {
    {kRegistrationClassId, kx::kClassVersion, sizeof(InstanceHeader), kx::CreateNothing,
     kx::DestroyNothing, kRegistrationInterfaces, 1},
    {kTestScriptingClassId, kx::kClassVersion, sizeof(TestObject), Create, Destroy,
     kScriptingInterfaces, 1},
};

}  // namespace

ModuleExports TestXtraEntryPoints() { return kx::ModuleClassesExports(); }

}  // namespace kxhost

namespace kx {
const ClassTable kModuleClasses = {kxhost::kRows, sizeof(kxhost::kRows) / sizeof(kxhost::kRows[0])};
}
