#include "host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <type_traits>

namespace kxhost {

namespace {

constexpr KxResult kHostValueType = static_cast<KxResult>(0x80020005);  // not of that kind

// Entries the Xtras of this project never call. Calling one ends kxhost at once with a
// message: returning from a stdcall routine without knowing its arguments would leave the
// caller's stack wrong.
template <int Interface, int Slot>
[[noreturn]] void KX_CALL Unserved() {
  static const char* const names[] = {"HostValues", "RegistrationDictionary", "RegistrationCache",
                                      "StageWindow", "HostMovie", "PlayerServices"};
  std::fprintf(stderr, "kxhost: the Xtra called %s entry %d, which kxhost does not serve\n",
               names[Interface], Slot);
  std::fflush(stderr);
  std::_Exit(3);
}
template <int Interface, int Slot>
void* UnservedEntry() {
  return reinterpret_cast<void*>(&Unserved<Interface, Slot>);
}
enum { kValues, kDictionary, kCache, kStage, kMovie, kPlayer };

template <class Interface>
HostObject<Interface>* ObjectOf(Interface* self) {
  return reinterpret_cast<HostObject<Interface>*>(self);
}

template <class Interface>
uint32_t KX_CALL ObjectAddRef(Interface* self) {
  return static_cast<uint32_t>(++ObjectOf(self)->references);
}

template <class Interface>
uint32_t KX_CALL ObjectRelease(Interface* self) {
  HostObject<Interface>* object = ObjectOf(self);
  if (object->references <= 0) {
    object->host->Fault(std::string(object->name) + " released more often than it was handed out");
    return 0;
  }
  return static_cast<uint32_t>(--object->references);
}

// Host objects answer queries as HostServices does: every host interface is one query away.
template <class Interface>
KxResult KX_CALL ObjectQuery(Interface* self, const KxGuid* iid, void** out) {
  return ObjectOf(self)->host->Query(iid, out);
}

template <class Interface, class Ops>
void Init(HostObject<Interface>* object, const Ops* ops, Host* host, const char* name) {
  object->face.ops = ops;
  object->host = host;
  object->references = 0;
  object->name = name;
}

// --- HostAllocator
void* KX_CALL Allocate(HostAllocator* self, uint32_t size) { return ObjectOf(self)->host->Allocate(size); }
void KX_CALL FreeBlock(HostAllocator* self, void* block) { ObjectOf(self)->host->Free(block); }
const HostAllocatorOps kAllocatorOps = {ObjectQuery<HostAllocator>, ObjectAddRef<HostAllocator>,
                                        ObjectRelease<HostAllocator>, Allocate, FreeBlock};

// --- HostServices
KxResult KX_CALL ServicesCreateInstance(HostServices* self, const KxGuid* classId,
                                        const KxGuid* iid, void** out) {
  if (!out) return kHostInvalidArgument;
  *out = nullptr;
  if (!classId || !iid) return kHostInvalidArgument;
  std::string error;
  InstanceRecord* record = nullptr;
  return ObjectOf(self)->host->CreateInstance(*classId, *iid, false, out, &record, &error);
}
const HostServicesOps kServicesOps = {ObjectQuery<HostServices>, ObjectAddRef<HostServices>,
                                      ObjectRelease<HostServices>, ServicesCreateInstance};

// --- HostValues
ValueStore& StoreOf(HostValues* self) { return ObjectOf(self)->host->Values(); }

KxResult KX_CALL TextToSymbol(HostValues* self, const char* text, HostSymbol* out) {
  if (!text || !out) return kHostInvalidArgument;
  *out = StoreOf(self).SymbolOf(text);
  return 0;
}
KxResult KX_CALL SymbolToText(HostValues* self, HostSymbol symbol, char* buffer, int32_t limit) {
  std::string name;
  if (!StoreOf(self).SymbolName(symbol, &name)) return kHostInvalidArgument;
  return CopyBounded(name, buffer, limit) ? 0 : kHostInvalidArgument;
}
KxResult KX_CALL ValueToInteger(HostValues* self, const HostValue* value, int32_t* out) {
  if (!value || !out) return kHostInvalidArgument;
  return StoreOf(self).ToInteger(*value, out) ? 0 : kHostValueType;
}
KxResult KX_CALL ValueToFloat(HostValues* self, const HostValue* value, double* out) {
  if (!value || !out) return kHostInvalidArgument;
  return StoreOf(self).ToFloat(*value, out) ? 0 : kHostValueType;
}
KxResult KX_CALL ValueToText(HostValues* self, const HostValue* value, char* buffer,
                             int32_t limit) {
  if (!value) return kHostInvalidArgument;
  std::string text;
  if (!StoreOf(self).ToText(*value, &text)) return kHostValueType;
  return CopyBounded(text, buffer, limit) ? 0 : kHostInvalidArgument;
}
KxResult KX_CALL IntegerToValue(HostValues* self, int32_t integer, HostValue* out) {
  if (!out) return kHostInvalidArgument;
  *out = StoreOf(self).Integer(integer);
  return 0;
}
KxResult KX_CALL FloatToValue(HostValues* self, double number, HostValue* out) {
  if (!out) return kHostInvalidArgument;
  *out = StoreOf(self).Float(number);
  return 0;
}
KxResult KX_CALL TextToValue(HostValues* self, const char* text, HostValue* out) {
  if (!text || !out) return kHostInvalidArgument;
  *out = StoreOf(self).Text(text);
  return 0;
}
const HostValuesOps kValuesOps = {
    ObjectQuery<HostValues>, ObjectAddRef<HostValues>, ObjectRelease<HostValues>,
    TextToSymbol, SymbolToText,
    UnservedEntry<kValues, 5>(), UnservedEntry<kValues, 6>(), UnservedEntry<kValues, 7>(),
    ValueToInteger, UnservedEntry<kValues, 9>(), ValueToFloat, UnservedEntry<kValues, 11>(),
    ValueToText,
    UnservedEntry<kValues, 13>(), UnservedEntry<kValues, 14>(), UnservedEntry<kValues, 15>(),
    UnservedEntry<kValues, 16>(),
    IntegerToValue, UnservedEntry<kValues, 18>(), FloatToValue, TextToValue};

// --- RegistrationCache and RegistrationDictionary
KxResult KX_CALL AddRegistryEntry(RegistrationCache* self, void* xtraDictionary,
                                  const KxGuid* classId, const KxGuid* iid,
                                  RegistrationDictionary** out) {
  return ObjectOf(self)->host->AddEntry(xtraDictionary, classId, iid, out);
}
const RegistrationCacheOps kCacheOps = {
    ObjectQuery<RegistrationCache>, ObjectAddRef<RegistrationCache>,
    ObjectRelease<RegistrationCache>, UnservedEntry<kCache, 3>(), UnservedEntry<kCache, 4>(),
    UnservedEntry<kCache, 5>(), UnservedEntry<kCache, 6>(), AddRegistryEntry};

KxResult KX_CALL DictionaryPut(RegistrationDictionary* self, uint32_t type, const void* value,
                               uint32_t size, const char* key) {
  return ObjectOf(self)->host->Put(self, type, value, size, key);
}
const RegistrationDictionaryOps kDictionaryOps = {
    ObjectQuery<RegistrationDictionary>, ObjectAddRef<RegistrationDictionary>,
    ObjectRelease<RegistrationDictionary>, UnservedEntry<kDictionary, 3>(),
    UnservedEntry<kDictionary, 4>(), UnservedEntry<kDictionary, 5>(), DictionaryPut};

// --- PlayerServices -> HostMovie -> StageWindow
KxResult KX_CALL CurrentMovie(PlayerServices* self, HostMovie** out) {
  if (!out) return kHostInvalidArgument;
  HostObject<HostMovie>* movie = ObjectOf(self)->host->Movie();
  ++movie->references;
  *out = &movie->face;
  return 0;
}
const PlayerServicesOps kPlayerOps = {
    ObjectQuery<PlayerServices>, ObjectAddRef<PlayerServices>, ObjectRelease<PlayerServices>,
    UnservedEntry<kPlayer, 3>(), UnservedEntry<kPlayer, 4>(), UnservedEntry<kPlayer, 5>(),
    CurrentMovie};

KxResult KX_CALL MovieStageWindow(HostMovie* self, StageWindow** out) {
  if (!out) return kHostInvalidArgument;
  HostObject<StageWindow>* stage = ObjectOf(self)->host->Stage();
  ++stage->references;
  *out = &stage->face;
  return 0;
}
template <size_t... Slot>
constexpr HostMovieOps MovieOps(std::index_sequence<Slot...>) {
  return HostMovieOps{ObjectQuery<HostMovie>, ObjectAddRef<HostMovie>, ObjectRelease<HostMovie>,
                      {UnservedEntry<kMovie, 3 + Slot>()...}, MovieStageWindow};
}
const HostMovieOps kMovieOps = MovieOps(std::make_index_sequence<16>());

KxResult KX_CALL DescribeStage(StageWindow* self, StageWindowDescription* out) {
  return ObjectOf(self)->host->DescribeStage(out);
}
const StageWindowOps kStageOps = {ObjectQuery<StageWindow>, ObjectAddRef<StageWindow>,
                                  ObjectRelease<StageWindow>, UnservedEntry<kStage, 3>(),
                                  UnservedEntry<kStage, 4>(), DescribeStage};

// --- The instances' own operations (word 0 of the header).
InstanceRecord* RecordOf(KxUnknown* self) {
  return static_cast<InstanceRecord*>(reinterpret_cast<InstanceHeader*>(self)->hostWord1);
}

KxResult KX_CALL InstanceQuery(KxUnknown* self, const KxGuid* iid, void** out) {
  InstanceRecord* record = RecordOf(self);
  if (!out) return kHostInvalidArgument;
  if (iid) {
    for (const KxGuid& offered : record->form->interfaces) {
      if (offered == *iid) {
        const Module* module = record->host->Modules()[record->form->module].get();
        KxResult result = module->entry.getInterface(self, &record->form->classId, iid, out);
        if (result != 0) *out = nullptr;  // a query that fails hands out nothing
        return result;
      }
    }
  }
  *out = nullptr;
  return kHostNoInterface;
}

uint32_t KX_CALL InstanceAddRef(KxUnknown* self) {
  return static_cast<uint32_t>(++RecordOf(self)->references);
}

uint32_t KX_CALL InstanceRelease(KxUnknown* self) {
  InstanceRecord* record = RecordOf(self);
  if (record->references <= 0) {
    record->host->Fault("an instance was released more often than it was referenced");
    return 0;
  }
  int32_t n = --record->references;
  if (n == 0) record->host->InstanceGone(record);
  return static_cast<uint32_t>(n);
}

const KxUnknownOps kInstanceOps = {InstanceQuery, InstanceAddRef, InstanceRelease};

bool IsZero(const KxGuid& guid) { return guid == KxGuid{}; }

std::string Hex(KxResult result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(result));
  return text;
}

}  // namespace

Host::Host() {
  Init(&allocator_, &kAllocatorOps, this, "HostAllocator");
  Init(&services_, &kServicesOps, this, "HostServices");
  Init(&hostValues_, &kValuesOps, this, "HostValues");
  Init(&cache_, &kCacheOps, this, "RegistrationCache");
  Init(&player_, &kPlayerOps, this, "PlayerServices");
  Init(&movie_, &kMovieOps, this, "HostMovie");
  Init(&stage_, &kStageOps, this, "StageWindow");
}

Host::~Host() {
  // Whatever the Xtras did not give back goes with the host; the counts have told.
  for (auto& record : instances_) std::free(record->memory);
  for (auto& block : blocks_) std::free(block.first);
}

void* Host::Allocate(uint32_t size) {
  if (failAllocations_ > 0) {
    --failAllocations_;
    return nullptr;
  }
  void* block = std::malloc(size ? size : 1);
  if (block) blocks_[block] = size;
  return block;
}

void Host::Free(void* block) {
  if (!block) return;
  auto found = blocks_.find(block);
  if (found == blocks_.end()) {
    Fault("HostAllocator was asked to free a block it did not hand out (or one already freed)");
    return;
  }
  blocks_.erase(found);
  std::free(block);
}

KxResult Host::Query(const KxGuid* iid, void** out) {
  if (!out) return kHostInvalidArgument;
  *out = nullptr;
  if (!iid) return kHostInvalidArgument;
  if (*iid == kIidHostValues) {
    ++hostValues_.references;
    *out = &hostValues_.face;
    return 0;
  }
  if (*iid == kIidPlayerServices) {
    ++player_.references;
    *out = &player_.face;
    return 0;
  }
  return kHostNoInterface;
}

RegistrationDictionary* Host::DictionaryFor(RegistryEntry& entry) {
  for (auto& dictionary : dictionaries_)
    if (dictionary->entry == &entry) return &dictionary->object.face;
  auto dictionary = std::make_unique<Dictionary>();
  // The cache keeps its dictionaries; a receiver owns no reference to them.
  Init(&dictionary->object, &kDictionaryOps, this, "RegistrationDictionary");
  dictionary->entry = &entry;
  dictionaries_.push_back(std::move(dictionary));
  return &dictionaries_.back()->object.face;
}

KxResult Host::AddEntry(void* xtraDictionary, const KxGuid* classId, const KxGuid* iid,
                        RegistrationDictionary** out) {
  if (!out) return kHostInvalidArgument;
  *out = nullptr;
  const Dictionary* xtra = nullptr;
  for (auto& dictionary : dictionaries_)
    if (&dictionary->object.face == xtraDictionary && IsZero(dictionary->entry->classId))
      xtra = dictionary.get();
  if (!xtra) {
    Fault("RegistrationCache was given a dictionary that is not an Xtra's own");
    return kHostInvalidArgument;
  }
  if (!classId || !iid) return kHostInvalidArgument;
  *out = DictionaryFor(registry_.Entry(xtra->entry->module, *classId, *iid));
  return 0;
}

KxResult Host::Put(RegistrationDictionary* self, uint32_t type, const void* value,
                   uint32_t size, const char* key) {
  for (auto& dictionary : dictionaries_)
    if (&dictionary->object.face == self)
      return registry_.Put(*dictionary->entry, type, value, size, key);
  return kHostInvalidArgument;
}

KxResult Host::DescribeStage(StageWindowDescription* out) {
  if (!out) return kHostInvalidArgument;
  void* handle = stageSource_ ? stageSource_() : nullptr;
  if (!handle) return kHostFail;
  out->kind = 1;
  out->unread = 0;
  out->handle = handle;
  return 0;
}

const ClassForm* Host::FindClass(const KxGuid& classId) const {
  for (const auto& module : modules_)
    for (const ClassForm& form : module->classes)
      if (form.classId == classId) return &form;
  return nullptr;
}

KxResult Host::ReadClasses(Module* module, std::string* error) {
  if (!module->entry.getClassInfo || !module->entry.getClassForm || !module->entry.getInterface) {
    *error = "the module lacks DllGetClassInfo, DllGetClassForm or DllGetInterface";
    return kHostFail;
  }
  ClassInfoRecord* list = nullptr;
  KxResult result = module->entry.getClassInfo(&allocator_.face, &list);
  if (result != 0) {
    *error = "DllGetClassInfo gave " + Hex(result);
    if (list) Free(list);
    return result;
  }
  auto block = blocks_.find(list);
  if (block == blocks_.end()) {
    *error = "DllGetClassInfo gave a list that HostAllocator did not hand out";
    return kHostFail;
  }
  // The list ends at an all-zero class ID; it may not run past its block.
  size_t records = block->second / sizeof(ClassInfoRecord);
  const ClassInfoRecord* record = list;
  bool ended = false;
  for (size_t i = 0; i < records && !ended; ++i, ++record) {
    if (IsZero(record->classId)) {
      ended = true;
    } else if (record->interfaceId == kIidClassFactory) {
      ClassForm form;
      form.module = module->index;
      form.classId = record->classId;
      form.classVersion = record->classVersion;
      module->classes.push_back(form);
    } else if (!module->classes.empty() && module->classes.back().classId == record->classId) {
      module->classes.back().interfaces.push_back(record->interfaceId);
    } else {
      *error = "the class-information list names an interface of " + GuidText(record->classId) +
               " outside that class's records";
      Free(list);
      return kHostFail;
    }
  }
  Free(list);  // the host owns the list
  if (!ended) {
    *error = "the class-information list has no terminating record inside its block";
    return kHostFail;
  }
  for (ClassForm& form : module->classes) {
    result = module->entry.getClassForm(&form.classId, &form.instanceSize, &form.create,
                                        &form.destroy);
    if (result != 0) {
      *error = "DllGetClassForm of " + GuidText(form.classId) + " gave " + Hex(result);
      return result;
    }
    if (form.instanceSize < sizeof(InstanceHeader) || !form.create || !form.destroy) {
      *error = "DllGetClassForm of " + GuidText(form.classId) +
               " gave an instance smaller than the header or no create/destroy routine";
      return kHostFail;
    }
  }
  return 0;
}

KxResult Host::RegisterModule(Module* module, std::string* error) {
  RegistrationDictionary* xtraDictionary =
      DictionaryFor(registry_.Entry(module->index, KxGuid{}, KxGuid{}));
  for (const ClassForm& form : module->classes) {
    bool registers = false;
    for (const KxGuid& iid : form.interfaces) registers = registers || iid == kIidRegistration;
    if (!registers) continue;
    void* face = nullptr;
    InstanceRecord* record = nullptr;
    KxResult result = CreateInstance(form.classId, kIidRegistration, false, &face, &record, error);
    if (result != 0) return result;
    auto* registration = static_cast<XtraRegistration*>(face);
    result = registration->ops->Register(registration, &cache_.face, xtraDictionary);
    registration->ops->release(registration);
    if (result != 0) {
      *error = "Register of " + GuidText(form.classId) + " gave " + Hex(result);
      return result;
    }
  }
  return 0;
}

KxResult Host::AddModule(const std::string& name, const ModuleExports& entry, Module** out,
                         std::string* error) {
  auto module = std::make_unique<Module>();
  module->index = static_cast<int>(modules_.size());
  module->name = name;
  module->entry = entry;
  KxResult result = ReadClasses(module.get(), error);
  if (result != 0) return result;
  for (const ClassForm& form : module->classes) {
    if (FindClass(form.classId)) {
      *error = "class " + GuidText(form.classId) + " is already offered by a loaded module";
      return kHostFail;
    }
  }
  modules_.push_back(std::move(module));
  Module* added = modules_.back().get();
  result = RegisterModule(added, error);
  // A module that failed to register stays loaded: its instances may still be alive.
  if (out) *out = added;
  return result;
}

KxResult Host::CreateInstance(const KxGuid& classId, const KxGuid& iid, bool keepReference,
                              void** out, InstanceRecord** made, std::string* error) {
  *out = nullptr;
  *made = nullptr;
  const ClassForm* form = FindClass(classId);
  if (!form) {
    *error = "no loaded module offers class " + GuidText(classId);
    return kHostNoClass;
  }
  auto* memory = static_cast<InstanceHeader*>(std::calloc(1, form->instanceSize));
  if (!memory) {
    *error = "out of memory";
    return kHostFail;
  }
  instances_.push_back(std::make_unique<InstanceRecord>());
  InstanceRecord* record = instances_.back().get();
  record->host = this;
  record->form = form;
  record->memory = memory;
  record->references = 1;  // the host's, until the interface holds the instance
  memory->ops = &kInstanceOps;
  memory->hostWord1 = record;
  memory->services = &services_.face;
  memory->allocator = &allocator_.face;

  KxResult result = form->create(memory);
  if (result != 0) {
    // Not ready: the destroy routine is for instances that were.
    *error = "the create routine of " + GuidText(classId) + " gave " + Hex(result);
    std::free(memory);
    record->memory = nullptr;
    record->references = 0;
    return result;
  }
  result = modules_[form->module]->entry.getInterface(memory, &form->classId, &iid, out);
  if (result != 0) {
    *out = nullptr;
    *error = "DllGetInterface of " + GuidText(iid) + " gave " + Hex(result);
    ReleaseInstance(record);
    return result;
  }
  if (keepReference)
    *made = record;
  else
    ReleaseInstance(record);
  return 0;
}

void Host::ReleaseInstance(InstanceRecord* record) {
  if (record && record->memory) InstanceRelease(reinterpret_cast<KxUnknown*>(record->memory));
}

void Host::InstanceGone(InstanceRecord* record) {
  InstanceHeader* memory = record->memory;
  record->form->destroy(memory);
  record->memory = nullptr;
  std::free(memory);
}

HostCounts Host::Counts() const {
  HostCounts counts;
  for (const auto& record : instances_) {
    if (!record->memory) continue;
    ++counts.instances;
    counts.instanceReferences += record->references;
  }
  counts.blocks = static_cast<int>(blocks_.size());
  for (int references : {allocator_.references, services_.references, hostValues_.references,
                         cache_.references, player_.references, movie_.references,
                         stage_.references})
    counts.hostReferences += references;
  counts.faults = static_cast<int>(faults_.size());
  return counts;
}

}  // namespace kxhost
