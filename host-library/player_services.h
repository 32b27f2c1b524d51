#pragma once
// PlayerServices: the way to the movie playing. Each request is counted; a test can have
// it refused.
#include "host_abi.h"
#include "host_object.h"

namespace kxhost {

class PlayerService {
 public:
  explicit PlayerService(Host* host);

  PlayerServices* HandOut() { return object_.HandOut(); }
  int References() const { return object_.references; }

  // Current movie gives `result` (non-zero) from now on, handing out nothing.
  void RefuseMovie(KxResult result) { refuseMovie_ = result; }
  int MovieRequests() const { return movieRequests_; }

  KxResult CurrentMovie(HostMovie** out);

 private:
  Host* host_;
  HostObject<PlayerServices> object_;
  KxResult refuseMovie_ = 0;
  int movieRequests_ = 0;
};

}  // namespace kxhost
