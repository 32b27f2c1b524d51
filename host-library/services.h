#pragma once
// HostServices: the way to every other host interface, and the host's create instance.
// Every host object answers queries this way. A test can withhold an interface, as a host
// without it would, or have create instance refused.
#include <vector>

#include "host_abi.h"
#include "host_object.h"

namespace kxhost {

class ServicesService {
 public:
  explicit ServicesService(Host* host);

  HostServices* Face() { return &object_.face; }  // lent through instance headers

  // Queries for this interface give no interface (kHostNoInterface), from any host object.
  void Withhold(const KxGuid& iid) { withheld_.push_back(iid); }
  bool Withheld(const KxGuid& iid) const;
  // Create instance gives `result` (non-zero) from now on and makes nothing.
  void RefuseInstances(KxResult result) { refuseInstances_ = result; }

  // Every interface is one query away; MovieCasts are the current movie's.
  KxResult Query(const KxGuid* iid, void** out);
  KxResult CreateInstance(const KxGuid* classId, const KxGuid* iid, void** out);

 private:
  Host* host_;
  HostObject<HostServices> object_;
  std::vector<KxGuid> withheld_;
  KxResult refuseInstances_ = 0;
};

}  // namespace kxhost
