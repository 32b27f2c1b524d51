#pragma once
// HostUtilities: member references from values (an integer n names member n of cast 1)
// and media records. Every record made is kept; a test can have references refused.
#include <vector>

#include "host_abi.h"
#include "host_object.h"
#include "sprite_host_abi.h"

namespace kxhost {

class UtilitiesService {
 public:
  explicit UtilitiesService(Host* host);

  HostUtilities* HandOut() { return object_.HandOut(); }
  const HostUtilities* Face() const { return &object_.face; }  // uncounted
  int References() const { return object_.references; }

  // Value to member reference gives `result` (non-zero) from now on.
  void RefuseReferences(KxResult result) { refuseReferences_ = result; }
  const std::vector<MediaRecord>& MadeRecords() const { return madeRecords_; }

  KxResult ValueToMemberReference(const HostValue* value, MemberReference* out);
  KxResult MakeMediaRecord(HostSymbol label, HostSymbol format, uint32_t value1,
                           uint32_t value2, uint32_t value3, MediaRecord* out);

 private:
  Host* host_;
  HostObject<HostUtilities> object_;
  KxResult refuseReferences_ = 0;
  std::vector<MediaRecord> madeRecords_;
};

}  // namespace kxhost
