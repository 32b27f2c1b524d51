#pragma once
// StageWindow: describes the stage the Xtras put their windows in. The window comes from
// a source the program sets (a platform's stage, the title's own window); with none, or
// while the source gives none, describe fails and writes nothing.
#include <functional>
#include <utility>

#include "host_abi.h"
#include "host_object.h"

namespace kxhost {

class StageService {
 public:
  explicit StageService(Host* host);

  StageWindow* HandOut() { return object_.HandOut(); }
  int References() const { return object_.references; }

  void SetSource(std::function<void*()> source) { source_ = std::move(source); }
  // The kind describe gives from now on: kStageIsWindowHandle (the default) describes the
  // source's window; any other kind carries no handle and asks the source for none, as a
  // stage that is no Windows window.
  void DescribeKind(int32_t kind) { kind_ = kind; }
  int Describes() const { return describes_; }

  KxResult Describe(StageWindowDescription* out);

 private:
  HostObject<StageWindow> object_;
  std::function<void*()> source_;
  int32_t kind_ = kStageIsWindowHandle;
  int describes_ = 0;
};

}  // namespace kxhost
