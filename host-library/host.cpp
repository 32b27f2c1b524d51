/*
 * Builds the services around one host and sums up what they report as still held by the Xtras.
 */
#include "host.h"

namespace kxhost {

void ReportFault(Host* host, const std::string& what) { host->Fault(what); }

// Each service receives the host's address while the host is still under construction, so a
// service constructor may store it but must not use a service declared after its own.
Host::Host()
    : allocator_(this),
      services_(this),
      values_(this),
      registration_(this),
      player_(this),
      movie_(this),
      stage_(this),
      utilities_(this),
      casts_(this),
      modules_(this),
      instances_(this) {}

HostCounts Host::Counts() const {
  HostCounts counts;
  counts.instances = instances_.Alive();
  counts.instanceReferences = instances_.References();
  counts.blocks = allocator_.LiveBlocks();
  counts.hostReferences = values_.References() + registration_.References() +
                          player_.References() + movie_.References() + stage_.References() +
                          utilities_.References() + casts_.References();
  counts.faults = static_cast<int>(faults_.size());
  return counts;
}

}  // namespace kxhost
