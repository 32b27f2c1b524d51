#pragma once
// The class instances the host allocates: memory zeroed, then the header whose word 1
// leads back to the host's record; their own query, add reference and release; and
// instances of no class, for tests that drive a module's entry points by hand.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host_abi.h"
#include "modules.h"

namespace kxhost {

class Host;

struct InstanceRecord {
  Host* host = nullptr;
  const ClassForm* form = nullptr;   // null for an instance of no class
  InstanceHeader* memory = nullptr;  // null once destroyed
  int32_t references = 0;
};

class InstanceService {
 public:
  explicit InstanceService(Host* host) : host_(host) {}
  ~InstanceService();  // instances still alive go with the host; the counts have told
  InstanceService(const InstanceService&) = delete;
  InstanceService& operator=(const InstanceService&) = delete;

  // Allocates and creates an instance and gets the interface. With `record` the caller
  // also holds the instance's first reference and gives it up through Release; without,
  // the interface alone keeps the instance alive. An instance whose create routine fails
  // is freed without its destroy routine: it never became ready.
  KxResult Create(const KxGuid& classId, const KxGuid& iid, bool keepReference, void** out,
                  InstanceRecord** record, std::string* error);
  void Release(InstanceRecord* record);
  // `size` zeroed bytes with the header filled and one reference, the caller's; its query
  // answers no interface and its last release runs no destroy routine.
  InstanceRecord* MakeBare(uint32_t size);

  int Alive() const;
  int References() const;  // of the instances alive, summed

  // The instances' own entries (word 0 of their header).
  KxResult Query(InstanceRecord* record, const KxGuid* iid, void** out);
  uint32_t AddReference(InstanceRecord* record);
  uint32_t ReleaseReference(InstanceRecord* record);

 private:
  InstanceRecord* NewRecord(const ClassForm* form, uint32_t size);
  void Gone(InstanceRecord* record);

  Host* host_;
  std::vector<std::unique_ptr<InstanceRecord>> instances_;
};

}  // namespace kxhost
