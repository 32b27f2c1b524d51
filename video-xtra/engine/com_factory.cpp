/*
 * Answers creation requests with in-process CoCreateInstance through one shared, stateless object;
 * the calling thread must already have initialised COM.
 */
#include "com_factory.h"

#include <objbase.h>

namespace kx::engine {

namespace {

class SystemFactory final : public ComFactory {
public:
  HRESULT CreateInstance(REFCLSID clsid, REFIID iid, void** out) override {
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out);
  }
};

}  // namespace

ComFactory& SystemComFactory() {
  static SystemFactory factory;
  return factory;
}

}  // namespace kx::engine
