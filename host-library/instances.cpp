/*
 * Allocates the memory of class instances, has the class's create routine set it up, and destroys
 * it when its last reference goes. Each record points to its memory and the header points back, so
 * a call on the instance can be led to its record. Records stay in the list after destruction, and
 * a null memory pointer is what marks them as gone.
 */
#include "instances.h"

#include <cstdlib>

#include "host.h"
#include "host_tables.h"

namespace kxhost {

// Frees memory without running destroy routines; for instances already gone the pointer is null,
// which free ignores.
InstanceService::~InstanceService() {
  for (auto& record : instances_) std::free(record->memory);
}

// A size below that of the header is raised to it, because the header fields are written here in
// any case. The header is complete on return, before Create passes the memory to the module.
InstanceRecord* InstanceService::NewRecord(const ClassForm* form, uint32_t size) {
  auto* memory = static_cast<InstanceHeader*>(
      std::calloc(1, size < sizeof(InstanceHeader) ? sizeof(InstanceHeader) : size));
  if (!memory) return nullptr;
  instances_.push_back(std::make_unique<InstanceRecord>());
  InstanceRecord* record = instances_.back().get();
  record->host = host_;
  record->form = form;
  record->memory = memory;
  record->references = 1;  // the host's, until an interface holds the instance
  memory->ops = &kInstanceOps;
  memory->hostWord1 = record;
  memory->services = host_->Services().Face();
  memory->allocator = host_->Allocator().Face();
  return record;
}

InstanceRecord* InstanceService::MakeBare(uint32_t size) { return NewRecord(nullptr, size); }

KxResult InstanceService::Create(const KxGuid& classId, const KxGuid& iid, bool keepReference,
                                 void** out, InstanceRecord** made, std::string* error) {
  *out = nullptr;
  if (made) *made = nullptr;
  const ClassForm* form = host_->Modules().FindClass(classId);
  if (!form) {
    *error = "no loaded module offers class " + GuidText(classId);
    return kHostNoClass;
  }
  InstanceRecord* record = NewRecord(form, form->instanceSize);
  if (!record) {
    *error = "out of memory";
    return kHostFail;
  }
  InstanceHeader* memory = record->memory;
  KxResult result = form->create(memory);
  if (result != 0) {
    // Not ready: the destroy routine is for instances that were.
    *error = "the create routine of " + GuidText(classId) + " gave " + ResultText(result);
    std::free(memory);
    // Marks the record as gone, so the counts skip it, Release does nothing and the destructor
    // does not free the block twice.
    record->memory = nullptr;
    record->references = 0;
    return result;
  }
  result = host_->Modules().Of(*form).entry.getInterface(memory, &form->classId, &iid, out);
  if (result != 0) {
    *out = nullptr;
    *error = "DllGetInterface of " + GuidText(iid) + " gave " + ResultText(result);
    // Gives up the host's first reference, which destroys the instance if nothing else holds it.
    Release(record);
    return result;
  }
  // Without `made` the caller would have no record to release later, so the reference is dropped
  // even if keepReference is set. If the interface added one reference, the count goes from 2 to 1
  // here.
  if (keepReference && made)
    *made = record;
  else
    Release(record);
  return 0;
}

void InstanceService::Release(InstanceRecord* record) {
  if (record && record->memory) ReleaseThroughHeader(record->memory);
}

KxResult InstanceService::Query(InstanceRecord* record, const KxGuid* iid, void** out) {
  if (!out) return kHostInvalidArgument;
  // Only interfaces listed in the class's form reach the module; a null iid or an instance of no
  // class falls through to kHostNoInterface.
  if (iid && record->form) {
    for (const KxGuid& offered : record->form->interfaces) {
      if (offered != *iid) continue;
      const Module& module = host_->Modules().Of(*record->form);
      KxResult result =
          module.entry.getInterface(record->memory, &record->form->classId, iid, out);
      if (result != 0) *out = nullptr;  // a query that fails hands out nothing
      return result;
    }
  }
  *out = nullptr;
  return kHostNoInterface;
}

uint32_t InstanceService::AddReference(InstanceRecord* record) {
  return static_cast<uint32_t>(++record->references);
}

uint32_t InstanceService::ReleaseReference(InstanceRecord* record) {
  // Reports the extra release and leaves the count alone, so it cannot go negative or run Gone
  // twice.
  if (record->references <= 0) {
    ReportFault(host_, "an instance was released more often than it was referenced");
    return 0;
  }
  int32_t n = --record->references;
  if (n == 0) Gone(record);
  return static_cast<uint32_t>(n);
}

// The destroy routine needs the memory, so it runs before the free; the record's pointer is
// cleared first and never refers to a freed block.
void InstanceService::Gone(InstanceRecord* record) {
  InstanceHeader* memory = record->memory;
  if (record->form) record->form->destroy(memory);
  record->memory = nullptr;
  std::free(memory);
}

int InstanceService::Alive() const {
  int alive = 0;
  for (const auto& record : instances_) alive += record->memory != nullptr;
  return alive;
}

int InstanceService::References() const {
  int total = 0;
  for (const auto& record : instances_)
    if (record->memory) total += record->references;
  return total;
}

}  // namespace kxhost
