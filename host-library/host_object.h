#pragma once
// The shape of every object the host hands an Xtra: the interface (its table pointer)
// first, so the Xtra's pointer is the object's, then the host, the count of references
// the Xtras hold, and a name for fault messages.
#include <cstdint>
#include <string>

namespace kxhost {

class Host;
// Records a breach of the contract (Host::Fault); declared here so that objects need not
// see the whole host.
void ReportFault(Host* host, const std::string& what);

template <class Interface>
struct HostObject {
  Interface face;
  Host* host;
  int32_t references;
  const char* name;

  template <class Ops>
  void Init(const Ops* ops, Host* owner, const char* objectName) {
    face.ops = ops;
    host = owner;
    references = 0;
    name = objectName;
  }
  uint32_t AddReference() { return static_cast<uint32_t>(++references); }
  uint32_t ReleaseReference() {
    if (references <= 0) {
      ReportFault(host, std::string(name) + " released more often than it was handed out");
      return 0;
    }
    return static_cast<uint32_t>(--references);
  }
  // Hands the object out through an out pointer, with one reference for the receiver.
  Interface* HandOut() {
    ++references;
    return &face;
  }
};

}  // namespace kxhost
