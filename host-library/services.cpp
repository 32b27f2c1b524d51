/*
 * Routes interface queries by ID to the host's other services, and instance creation to its
 * Instances, with switches that make either fail.
 */
#include "services.h"

#include <string>

#include "host.h"
#include "host_tables.h"

namespace kxhost {

ServicesService::ServicesService(Host* host) : host_(host) {
  object_.Init(&kServicesOps, host, "HostServices");
}

bool ServicesService::Withheld(const KxGuid& iid) const {
  for (const KxGuid& withheld : withheld_)
    if (withheld == iid) return true;
  return false;
}

KxResult ServicesService::Query(const KxGuid* iid, void** out) {
  if (!out) return kHostInvalidArgument;
  *out = nullptr;
  if (!iid) return kHostInvalidArgument;
  // Checked after *out is nulled and before the routing below, so nothing is handed out for a
  // withheld interface.
  if (Withheld(*iid)) return kHostNoInterface;
  if (*iid == kIidHostValues) *out = host_->Values().HandOut();
  else if (*iid == kIidPlayerServices) *out = host_->Player().HandOut();
  else if (*iid == kIidHostUtilities) *out = host_->Utilities().HandOut();
  else if (*iid == kIidMovieCasts) *out = host_->Casts().HandOutMovieCasts(host_->Movie().Current());
  // An unknown ID and a service that handed out null end the same way.
  return *out ? 0 : kHostNoInterface;
}

KxResult ServicesService::CreateInstance(const KxGuid* classId, const KxGuid* iid, void** out) {
  if (!out) return kHostInvalidArgument;
  *out = nullptr;
  if (!classId || !iid) return kHostInvalidArgument;
  if (refuseInstances_ != 0) return refuseInstances_;
  std::string error;
  // The error text is dropped: only the status reaches the caller.
  return host_->Instances().Create(*classId, *iid, false, out, nullptr, &error);
}

}  // namespace kxhost
