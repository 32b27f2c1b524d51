/*
 * Drives loaded modules through named objects and reports each step as an Outcome. Load fills the
 * module and Xtra tables from what registration stored, New looks an Xtra up there and holds the
 * created instance, and Call turns a method name into a selector that CallObject passes to the
 * module. Objects point at their Xtra inside the map, so its element must stay there as long as
 * they are held. Release and ReleaseAll take an object out of the map before giving up its
 * interface and then the host's reference.
 */
#include "session.h"

#include <algorithm>
#include <sstream>

#include "host_tables.h"

namespace kxhost {

Outcome NotMade(const std::string& error) {
  Outcome outcome;
  outcome.made = false;
  outcome.error = error;
  return outcome;
}

namespace {

// Both slash kinds separate folders, and only the last extension goes: "dir/a.b.dll" gives "a.b".
// A leading dot starts no extension, so ".name" stays whole.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

Session::Session(Host& host, HostPlatform& platform) : host_(host), platform_(platform) {
  host_.Stage().SetSource([this] { return platform_.StageHandle(); });
}

Session::~Session() { ReleaseAll(); }

const Session::Xtra* Session::FindXtra(const std::string& name) const {
  auto found = xtras_.find(Lowered(name));
  return found == xtras_.end() ? nullptr : &found->second;
}

const Session::Object* Session::FindObject(const std::string& name) const {
  auto found = objects_.find(name);
  return found == objects_.end() ? nullptr : &found->second;
}

Module* Session::FindModule(const std::string& name) const {
  auto found = modules_.find(Lowered(name));
  return found == modules_.end() ? nullptr : found->second;
}

// The name must be free. Holding a second object under it would overwrite the first without
// releasing it and list the name twice in objectOrder_, so New and GetInterface check first.
void Session::Hold(const std::string& name, const Object& object) {
  objects_[name] = object;
  objectOrder_.push_back(name);
}

Outcome Session::Load(const std::string& path, const std::string& given) {
  std::string name = given.empty() ? BaseName(path) : given;
  if (FindModule(name)) return NotMade("a module named " + name + " is loaded already");
  ModuleExports exports{};
  std::string error;
  if (!platform_.LoadModule(path, &exports, &error)) return NotMade(error);
  Module* module = nullptr;
  Outcome outcome;
  outcome.status = host_.Modules().Add(name, exports, &module, &error);
  // Entered before the status is looked at: a module that failed to register can still be found,
  // and its name is taken.
  if (module) modules_[Lowered(name)] = module;
  outcome.value = host_.Values().Integer(outcome.status);
  if (outcome.status != 0) {
    outcome.error = "loading " + name + ": " + error;
    return outcome;
  }
  // Scripting Xtras are known by the name their message table gives.
  for (const RegistryEntry& entry : host_.Registration().Store().Entries()) {
    std::string text;
    // The store is shared by all modules, so entries of the others are passed over, as are those
    // with no text under msgTable.
    if (entry.module != module->index || !entry.Text("msgTable", &text)) continue;
    Xtra xtra;
    if (!ParseMessageTable(text, &xtra.table, &error))
      return NotMade(name + " registered a message table that does not read: " + error);
    xtra.name = xtra.table.xtraName;
    xtra.classId = entry.classId;
    xtra.interfaceId = entry.interfaceId;
    // Assigning through the map reuses an existing element, so a later Xtra of the same name,
    // letter case aside, replaces the table that objects already held point to.
    xtras_[Lowered(xtra.name)] = xtra;
  }
  return outcome;
}

Outcome Session::New(const std::string& name, const std::string& xtraName,
                     const std::vector<HostValue>& arguments) {
  if (objects_.count(name)) return NotMade("an object named " + name + " exists already");
  const Xtra* xtra = FindXtra(xtraName);
  if (!xtra) return NotMade("no loaded Xtra is named " + xtraName);
  Object object;
  object.xtra = xtra;
  object.interfaceId = xtra->interfaceId;
  Outcome outcome;
  outcome.status = host_.Instances().Create(xtra->classId, xtra->interfaceId, true,
                                           &object.face, &object.instance, &outcome.error);
  if (outcome.status != 0) {
    outcome.value = host_.Values().Integer(outcome.status);
    return outcome;
  }
  // Held before "new" runs, so a "new" that fails still leaves an object to be released. Its
  // arguments also go in without the count check that Call makes.
  Hold(name, object);
  const MessageMethod* method = xtra->table.Find("new");
  if (!method) {  // a table without "new": nothing to call
    outcome.value = host_.Values().Void();
    return outcome;
  }
  return CallObject(name, object, method->selector, arguments);
}

Outcome Session::Call(const std::string& name, const std::string& methodName,
                      const std::vector<HostValue>& arguments) {
  const Object* object = FindObject(name);
  if (!object) return NotMade("no object named " + name);
  // A video sprite has its functions called by name through CallFunction, so this comes before the
  // message table is asked for.
  if (object->interfaceId == kIidVideoSprite) return CallFunction(name, methodName, arguments);
  if (!object->xtra) return NotMade(name + " has no message table: call it by @selector");
  const MessageMethod* method = object->xtra->table.Find(methodName);
  if (!method) return NotMade(object->xtra->name + " has no method " + methodName);
  int given = static_cast<int>(arguments.size());
  // With two arguments declared, one is refused in any case and three pass only if the method is
  // variadic.
  if (given < method->argumentCount || (given > method->argumentCount && !method->variadic)) {
    std::ostringstream what;
    what << method->name << " takes " << method->argumentCount << " argument"
         << (method->argumentCount == 1 ? "" : "s") << ", " << given << " given";
    return NotMade(what.str());
  }
  return CallObject(name, *object, method->selector, arguments);
}

Outcome Session::CallSelector(const std::string& name, int32_t selector,
                              const std::vector<HostValue>& arguments) {
  const Object* object = FindObject(name);
  if (!object) return NotMade("no object named " + name);
  return CallObject(name, *object, selector, arguments);
}

Outcome Session::CallObject(const std::string& name, const Object& object, int32_t selector,
                            const std::vector<HostValue>& arguments) {
  // Entry 3 is `Call` only on a scripting interface; on another it is something else.
  if (object.interfaceId != kIidScripting)
    return NotMade(name + " holds " + GuidText(object.interfaceId) +
                   ", not the scripting interface");
  // One void value beyond the arguments: an Xtra that reads one more than it was given
  // reads void rather than whatever follows.
  std::vector<HostValue> values(arguments);
  values.push_back(host_.Values().Void());
  CallRecord record{};
  record.methodSelector = selector;
  record.result = host_.Values().Void();
  // The count leaves out the extra void value, so the module is told only of what the caller gave.
  record.argumentCount = static_cast<uint32_t>(arguments.size());
  // Points into the local vector, which must not grow after this and lives until the call is over.
  record.arguments = values.data();
  Outcome outcome;
  outcome.status = CallScripting(object.face, &record);
  outcome.value = record.result;
  return outcome;
}

Outcome Session::Release(const std::string& name) {
  auto found = objects_.find(name);
  if (found == objects_.end()) return NotMade("no object named " + name);
  Object held = found->second;
  objects_.erase(found);
  objectOrder_.erase(std::remove(objectOrder_.begin(), objectOrder_.end(), name),
                     objectOrder_.end());
  Outcome outcome;
  // The value is the count from releasing the interface, taken before the host's reference is
  // given up.
  outcome.value = host_.Values().Integer(static_cast<int32_t>(ReleaseInterface(held.face)));
  host_.Instances().Release(held.instance);
  return outcome;
}

void Session::ReleaseAll() {
  // Latest first: an object made later may hold on to an earlier one.
  for (auto name = objectOrder_.rbegin(); name != objectOrder_.rend(); ++name) {
    auto found = objects_.find(*name);
    if (found == objects_.end()) continue;
    Object object = found->second;
    // Out of the map before the module is called, so FindObject no longer gives an object that is
    // being released.
    objects_.erase(found);
    ReleaseInterface(object.face);
    host_.Instances().Release(object.instance);
  }
  objectOrder_.clear();
}

Outcome Session::GetInterface(const std::string& newName, const std::string& name,
                              const KxGuid* classId, const KxGuid* iid) {
  const Object* object = FindObject(name);
  if (!object) return NotMade("no object named " + name);
  if (objects_.count(newName)) return NotMade("an object named " + newName + " exists already");
  if (!object->instance) return NotMade(name + " holds no instance of its own");
  const InstanceRecord* instance = object->instance;
  const Module* module = &host_.Modules().Of(*instance->form);
  char sentinel;  // shows whether the module wrote the out pointer
  void* face = &sentinel;
  Outcome outcome;
  outcome.status = module->entry.getInterface(instance->memory, classId, iid, &face);
  // Comparing against the sentinel's own address tells an untouched pointer from a null one:
  // untouched gives 1, null 0, any other address 2.
  outcome.value = host_.Values().Integer(face == &sentinel ? 1 : (face ? 2 : 0));
  // Only success with a real pointer makes an object; otherwise newName stays free.
  if (outcome.status == 0 && face && face != &sentinel) {
    Object made;
    made.face = face;
    made.interfaceId = iid ? *iid : KxGuid{};
    // Both IDs must match, since several Xtras can share one interface ID. Without a match the
    // object has no message table, and Call cannot look up method names for it.
    for (const auto& xtra : xtras_)
      if (xtra.second.interfaceId == made.interfaceId &&
          xtra.second.classId == instance->form->classId)
        made.xtra = &xtra.second;
    Hold(newName, made);
  }
  return outcome;
}

Outcome Session::ClassForm(const std::string& name, const KxGuid* classId) {
  Module* module = FindModule(name);
  if (!module) return NotMade("no module named " + name + " is loaded");
  uint32_t size = 0xFFFFFFFF;  // a form that is not written keeps these
  CreateRoutine create = nullptr;
  DestroyRoutine destroy = nullptr;
  Outcome outcome;
  outcome.status = module->entry.getClassForm(classId, &size, &create, &destroy);
  outcome.value = host_.Values().Integer(static_cast<int32_t>(size));
  return outcome;
}

Outcome Session::CanUnload(const std::string& name) {
  Module* module = FindModule(name);
  if (!module) return NotMade("no module named " + name + " is loaded");
  if (!module->entry.canUnloadNow) return NotMade(module->name + " has no DllCanUnloadNow");
  Outcome outcome;
  // The module's answer is the value, not the status, so any answer counts as success.
  outcome.value = host_.Values().Integer(module->entry.canUnloadNow());
  return outcome;
}

Outcome Session::References(const std::string& name) {
  const Object* object = FindObject(name);
  if (!object) return NotMade("no object named " + name);
  if (!object->instance) return NotMade(name + " holds no instance of its own");
  Outcome outcome;
  outcome.value = host_.Values().Integer(object->instance->references);
  return outcome;
}

Outcome Session::RegistryValue(const std::string& xtraName, const std::string& key) {
  std::string wanted = Lowered(xtraName);
  const RegistryEntry* found = nullptr;
  const Xtra* xtra = FindXtra(xtraName);
  // The loop runs to the end, so of several matching entries the latest made wins. A name known
  // from a message table is matched by its IDs, any other by symbolString with letter case
  // ignored.
  for (const RegistryEntry& entry : host_.Registration().Store().Entries()) {
    std::string symbol;
    bool named = xtra ? entry.classId == xtra->classId && entry.interfaceId == xtra->interfaceId
                      : entry.Text("symbolString", &symbol) && Lowered(symbol) == wanted;
    if (named) found = &entry;
  }
  if (!found) return NotMade("nothing is registered as " + xtraName);
  const kxhost::RegistryValue* value = found->Find(key);
  if (!value) return NotMade(xtraName + " registered no " + key);
  ValueStore& values = host_.Values();
  Outcome outcome;
  if (value->type == kRegistryTypeText) {
    outcome.value = values.Text(std::string(value->bytes.begin(), value->bytes.end()));
  } else if (value->bytes.size() == 4) {
    // Built from the low byte up, whatever the machine's byte order: 01 02 00 00 gives 513. The
    // top byte is made unsigned first because shifting it into the sign bit of an int could
    // overflow.
    int32_t integer = static_cast<int32_t>(value->bytes[0] | value->bytes[1] << 8 |
                                           value->bytes[2] << 16 |
                                           static_cast<uint32_t>(value->bytes[3]) << 24);
    outcome.value = values.Integer(integer);
  } else {
    outcome.value = values.Text(DescribeRegistryValue(*value));
  }
  return outcome;
}

}  // namespace kxhost
