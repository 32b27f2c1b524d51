#pragma once
// The stand-in host: the services an Xtra reaches through its instance header, the
// modules and their classes, and the instances the host allocates. Plain C++ on the ABI of
// host_abi.h and xtra_abi.h; module loading and windows are given to it from outside.
//
// Its members live in four files: host_tables.cpp (the operation tables and the
// trampolines from the calling convention to the members below: the only casts),
// host.cpp (the services: memory, queries, the registration cache, the stage),
// module_reader.cpp (class information and registration) and instances.cpp (instances
// and counts).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host_abi.h"
#include "host_results.h"
#include "registration_store.h"
#include "sprite_services.h"
#include "value_store.h"
#include "xtra_abi.h"

namespace kxhost {

class Host;

struct ClassForm {
  int module = 0;
  KxGuid classId{};
  uint32_t classVersion = 0;
  std::vector<KxGuid> interfaces;  // in the order of the class-information list
  uint32_t instanceSize = 0;
  CreateRoutine create = nullptr;
  DestroyRoutine destroy = nullptr;
};

struct Module {
  int index = 0;
  std::string name;
  ModuleExports entry{};
  std::vector<ClassForm> classes;
};

// A class instance: its memory starts with the header whose word 1 points back here.
struct InstanceRecord {
  Host* host = nullptr;
  const ClassForm* form = nullptr;
  InstanceHeader* memory = nullptr;  // null once destroyed
  int32_t references = 0;
};

// What the host has handed out and not yet had back.
struct HostCounts {
  int instances = 0;           // class instances alive
  int instanceReferences = 0;  // their reference counts, summed
  int blocks = 0;              // HostAllocator blocks not freed
  int hostReferences = 0;      // references to host interfaces held by Xtras
  int faults = 0;              // contract breaches seen (see Host::Faults)
};

// A host object: the interface (its table pointer) first, so the Xtra's pointer is ours.
template <class Interface>
struct HostObject {
  Interface face;
  Host* host;
  int32_t references;
  const char* name;  // for fault messages

  // The first three entries of every host object's table.
  uint32_t AddReference() { return static_cast<uint32_t>(++references); }
  uint32_t ReleaseReference();
  // Hands the object out through an out pointer, with one reference for the receiver.
  Interface* HandOut() {
    ++references;
    return &face;
  }
};

class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  ValueStore& Values() { return values_; }
  RegistrationStore& Registry() { return registry_; }
  HostAllocator* Allocator() { return &allocator_.face; }
  HostServices* Services() { return &services_.face; }

  // The next `count` allocations fail, as when memory runs out.
  void FailAllocations(int count) { failAllocations_ = count; }
  // The n-th allocation from now fails, that one alone; 0 or less: none.
  void FailAllocationAt(int n) { failAllocationAt_ = n; }
  // Allocations asked of the HostAllocator since the host was made, failed ones included.
  int AllocationRequests() const { return allocationRequests_; }

  // Reads the module's classes (class information, then each class form) and runs Register
  // on every registration class. Non-zero: the failing step's result, with *error saying
  // which step; the module is then not kept.
  KxResult AddModule(const std::string& name, const ModuleExports& entry, Module** out,
                     std::string* error);
  const std::vector<std::unique_ptr<Module>>& Modules() const { return modules_; }
  const ClassForm* FindClass(const KxGuid& classId) const;

  // Allocates and creates an instance and gets the interface. With keepReference the
  // caller also holds the instance's first reference (*record) and gives it up through
  // ReleaseInstance; without it, the interface alone keeps the instance alive.
  KxResult CreateInstance(const KxGuid& classId, const KxGuid& iid, bool keepReference,
                          void** out, InstanceRecord** record, std::string* error);
  void ReleaseInstance(InstanceRecord* record);

  HostCounts Counts() const;
  const std::vector<std::string>& Faults() const { return faults_; }
  void Fault(const std::string& what) { faults_.push_back(what); }

  // Where StageWindow's describe gets its window handle; null until a stage exists.
  void SetStageSource(std::function<void*()> source) { stageSource_ = std::move(source); }
  // What the movie serves for its stage window from now on: a description of `kind` (1, the
  // default, is a Windows window with its handle; any other kind carries no handle, as a
  // stage that is no Windows window), or, with `refuse`, a refused request (kHostFail).
  void ServeStage(int32_t kind, bool refuse) {
    stageKind_ = kind;
    refuseStage_ = refuse;
  }

  // What the entries of the host's tables do (host_tables.cpp calls them).
  void* Allocate(uint32_t size);
  void Free(void* block);
  KxResult Query(const KxGuid* iid, void** out);
  KxResult ServicesCreateInstance(const KxGuid* classId, const KxGuid* iid, void** out);
  KxResult AddEntry(void* xtraDictionary, const KxGuid* classId, const KxGuid* iid,
                    RegistrationDictionary** out);
  KxResult Put(RegistrationDictionary* dictionary, uint32_t type, const void* value,
               uint32_t size, const char* key);
  KxResult CurrentMovie(HostMovie** out);
  KxResult MovieStageWindow(StageWindow** out);
  KxResult DescribeStage(StageWindowDescription* out);
  HostObject<HostMovie>* Movie() { return &movie_; }  // as an Xtra reaches them
  HostObject<StageWindow>* Stage() { return &stage_; }
  // What a video sprite is served (sprite_services.cpp).
  CastStore& Casts() { return casts_; }
  KxResult ValueToMemberReference(const HostValue* value, MemberReference* out);
  KxResult MakeMediaRecord(HostSymbol label, HostSymbol format, uint32_t value1,
                           uint32_t value2, uint32_t value3, MediaRecord* out);
  KxResult GetCast(int32_t number, HostCast** out);
  KxResult GetMember(const MemberReference* member, HostMember** out);
  KxResult CreateMember(HostCast* cast, int32_t member, HostSymbol type);
  KxResult SetMedia(HostMember* member, const MediaRecord* record);
  // The instances' own entries (word 0 of their header).
  KxResult QueryInstance(InstanceRecord* record, const KxGuid* iid, void** out);
  uint32_t AddInstanceReference(InstanceRecord* record);
  uint32_t ReleaseInstanceReference(InstanceRecord* record);

 private:
  struct Dictionary {
    HostObject<RegistrationDictionary> object;
    RegistryEntry* entry;
  };
  RegistrationDictionary* DictionaryFor(RegistryEntry& entry);
  void InstanceGone(InstanceRecord* record);
  KxResult ReadClasses(Module* module, std::string* error);
  KxResult RegisterModule(Module* module, std::string* error);

  ValueStore values_;
  RegistrationStore registry_;
  std::vector<std::unique_ptr<Module>> modules_;
  std::vector<std::unique_ptr<InstanceRecord>> instances_;
  std::vector<std::unique_ptr<Dictionary>> dictionaries_;
  std::unordered_map<void*, uint32_t> blocks_;
  std::vector<std::string> faults_;
  std::function<void*()> stageSource_;
  int32_t stageKind_ = 1;
  bool refuseStage_ = false;
  int failAllocations_ = 0;
  int failAllocationAt_ = 0;
  int allocationRequests_ = 0;

  HostObject<HostAllocator> allocator_;
  HostObject<HostServices> services_;
  HostObject<HostValues> hostValues_;
  HostObject<RegistrationCache> cache_;
  HostObject<PlayerServices> player_;
  HostObject<HostMovie> movie_;
  HostObject<StageWindow> stage_;
  HostObject<HostUtilities> utilities_;
  HostObject<MovieCasts> movieCasts_;
  CastStore casts_;
};

// Objects lent to a sprite for one call: they count no references of the Xtra's.
struct LentDrawContext {
  HostObject<DrawContext> object;
  int32_t kind;
};
struct LentBoundsReceiver {
  HostObject<BoundsReceiver> object;
  std::vector<HostRect> taken;
};

template <class Interface>
uint32_t HostObject<Interface>::ReleaseReference() {
  if (references <= 0) {
    host->Fault(std::string(name) + " released more often than it was handed out");
    return 0;
  }
  return static_cast<uint32_t>(--references);
}

}  // namespace kxhost
