// The instances the host allocates, their reference counts, and what the host counts.
#include <cstdlib>
#include <memory>

#include "host.h"
#include "host_tables.h"

namespace kxhost {

KxResult Host::QueryInstance(InstanceRecord* record, const KxGuid* iid, void** out) {
  if (!out) return kHostInvalidArgument;
  if (iid) {
    // Only interfaces listed in the class form reach the module; for others the answer is
    // kHostNoInterface and a null out pointer, without running module code.
    for (const KxGuid& offered : record->form->interfaces) {
      if (offered == *iid) {
        const Module* module = modules_[record->form->module].get();
        KxResult result =
            module->entry.getInterface(record->memory, &record->form->classId, iid, out);
        if (result != 0) *out = nullptr;  // a query that fails hands out nothing
        return result;
      }
    }
  }
  *out = nullptr;
  return kHostNoInterface;
}

uint32_t Host::AddInstanceReference(InstanceRecord* record) {
  return static_cast<uint32_t>(++record->references);
}

uint32_t Host::ReleaseInstanceReference(InstanceRecord* record) {
  // Checked before the decrement, so the count cannot go below zero here and InstanceGone is not
  // run again by a surplus release; the breach is recorded as a fault instead.
  if (record->references <= 0) {
    Fault("an instance was released more often than it was referenced");
    return 0;
  }
  int32_t n = --record->references;
  if (n == 0) InstanceGone(record);
  return static_cast<uint32_t>(n);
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
  // Zeroed memory, so fields the host does not fill below read as zero when the create routine
  // first sees them.
  auto* memory = static_cast<InstanceHeader*>(std::calloc(1, form->instanceSize));
  if (!memory) {
    *error = "out of memory";
    return kHostFail;
  }
  // The record sits behind a unique_ptr, so its address stays put when the list grows; the
  // instance header keeps that raw address.
  instances_.push_back(std::make_unique<InstanceRecord>());
  InstanceRecord* record = instances_.back().get();
  record->host = this;
  record->form = form;
  record->memory = memory;
  record->references = 1;  // the host's, until the interface holds the instance
  // The header must be complete before form->create runs, since the create routine may already use
  // the services, the allocator or its own reference count.
  memory->ops = &kInstanceOps;
  memory->hostWord1 = record;
  memory->services = &services_.face;
  memory->allocator = &allocator_.face;

  KxResult result = form->create(memory);
  if (result != 0) {
    // Not ready: the destroy routine is for instances that were.
    *error = "the create routine of " + GuidText(classId) + " gave " + ResultText(result);
    std::free(memory);
    record->memory = nullptr;
    record->references = 0;
    return result;
  }
  result = modules_[form->module]->entry.getInterface(memory, &form->classId, &iid, out);
  if (result != 0) {
    *out = nullptr;
    *error = "DllGetInterface of " + GuidText(iid) + " gave " + ResultText(result);
    // The instance was created properly, so it goes through the normal release: the count falls
    // from 1 to 0 and the destroy routine runs, provided the module kept no reference.
    ReleaseInstance(record);
    return result;
  }
  // If the interface took one reference, the count is 2 here. Keeping the host's leaves 2 and
  // hands out the record; dropping it leaves 1, and the interface's release ends the instance.
  if (keepReference)
    *made = record;
  else
    ReleaseInstance(record);
  return 0;
}

void Host::ReleaseInstance(InstanceRecord* record) {
  if (record && record->memory) ReleaseThroughHeader(record->memory);
}

void Host::InstanceGone(InstanceRecord* record) {
  // The destroy routine still needs the memory, so it is freed last. Clearing record->memory marks
  // the instance as gone for ReleaseInstance and Counts.
  InstanceHeader* memory = record->memory;
  record->form->destroy(memory);
  record->memory = nullptr;
  std::free(memory);
}

HostCounts Host::Counts() const {
  HostCounts counts;
  for (const auto& record : instances_) {
    // Records outlive their instances in this list; the ones without memory are finished and not
    // counted.
    if (!record->memory) continue;
    ++counts.instances;
    counts.instanceReferences += record->references;
  }
  counts.blocks = static_cast<int>(blocks_.size());
  for (int references : {allocator_.references, services_.references, hostValues_.references,
                         cache_.references, player_.references, movie_.references,
                         stage_.references, utilities_.references, movieCasts_.references,
                         casts_.References()})
    counts.hostReferences += references;
  counts.faults = static_cast<int>(faults_.size());
  return counts;
}

}  // namespace kxhost
