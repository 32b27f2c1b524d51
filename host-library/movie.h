#pragma once
// HostMovie: the movie playing, the way to its stage and, by query, to its own casts. The
// run time can go on to another movie (StartAnotherMovie): the current movie is then a new
// one with casts of its own, and the objects handed out before stay valid. Stage requests
// are counted; a test can have them refused.
#include <memory>
#include <vector>

#include "host_abi.h"
#include "host_object.h"

namespace kxhost {

class MovieService {
 public:
  explicit MovieService(Host* host);

  HostMovie* HandOut() { return movies_[current_]->HandOut(); }  // the current movie
  int References() const;  // held on every movie
  int References(int movie) const { return movies_[movie]->references; }

  // From now on the current movie is a new one; its number (the first is 0).
  int StartAnotherMovie();
  int Current() const { return current_; }
  int MovieOf(const HostMovie* movie) const;  // its number, -1 for none of ours

  // Stage window gives `result` (non-zero) from now on, handing out nothing.
  void RefuseStage(KxResult result) { refuseStage_ = result; }
  int StageRequests() const { return stageRequests_; }

  KxResult StageWindow(::StageWindow** out);

 private:
  Host* host_;
  std::vector<std::unique_ptr<HostObject<HostMovie>>> movies_;
  int current_ = 0;
  KxResult refuseStage_ = 0;
  int stageRequests_ = 0;
};

}  // namespace kxhost
