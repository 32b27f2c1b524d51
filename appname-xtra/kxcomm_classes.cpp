// KXCOMM's class table: the registration class, then the scripting class.
#include "kxcomm.h"

namespace kx {

namespace {

const RegistrationOps kRegistrationOps = {InterfaceQuery, InterfaceAddRef, InterfaceRelease,
                                          RegisterMessageTable};
const ScriptingOps kScriptingOps = {InterfaceQuery, InterfaceAddRef, InterfaceRelease,
                                    ScriptingCall};

const InterfaceRow kRegistrationInterfaces[] = {
    {kIidRegistration, kInterfaceVersion, Factory<&kRegistrationOps>}};
const InterfaceRow kScriptingInterfaces[] = {
    {kIidScripting, kInterfaceVersion, Factory<&kScriptingOps>}};

// Registration stays first: a class form request without a class ID is answered with the first
// row. The instance size comes from sizeof, so a field added to ScriptingObject reaches the host
// without a change here. The number closing each row is the length of its interface array and must
// follow it.
const ClassRow kRows[] = {
    {kRegistrationClassId, kClassVersion, sizeof(InstanceHeader), CreateNothing, DestroyNothing,
     kRegistrationInterfaces, 1},
    {kScriptingClassId, kClassVersion, sizeof(ScriptingObject), CreateScriptingObject,
     DestroyScriptingObject, kScriptingInterfaces, 1},
};

}  // namespace

const ClassTable kModuleClasses = {kRows, sizeof(kRows) / sizeof(kRows[0])};

}  // namespace kx
