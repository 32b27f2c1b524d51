#pragma once
// HostMovie: the movie playing, the way to its stage (and, by query, to its casts). Each
// stage request is counted; a test can have it refused.
#include "host_abi.h"
#include "host_object.h"

namespace kxhost {

class MovieService {
 public:
  explicit MovieService(Host* host);

  HostMovie* HandOut() { return object_.HandOut(); }
  int References() const { return object_.references; }

  // Stage window gives `result` (non-zero) from now on, handing out nothing.
  void RefuseStage(KxResult result) { refuseStage_ = result; }
  int StageRequests() const { return stageRequests_; }

  KxResult StageWindow(::StageWindow** out);

 private:
  Host* host_;
  HostObject<HostMovie> object_;
  KxResult refuseStage_ = 0;
  int stageRequests_ = 0;
};

}  // namespace kxhost
