#pragma once
// RegistrationCache and its dictionaries: what a module's Register puts. The cache keeps
// its dictionaries (an Xtra owns no reference to them) and answers only for the modules'
// own dictionaries. Each request is kept in order, for the tests that must see it; the
// store keeps what was registered.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host_abi.h"
#include "host_object.h"
#include "registration_store.h"

namespace kxhost {

class RegistrationService {
 public:
  struct EntryRequest {
    void* xtraDictionary;
    KxGuid classId, interfaceId;
  };
  struct PutRequest {
    std::string key;
    uint32_t type;
    uint32_t size;       // as the Xtra gave it
    std::string value;   // text up to its zero, else `size` bytes (4 for a size-0 integer)
  };

  explicit RegistrationService(Host* host);
  RegistrationService(const RegistrationService&) = delete;
  RegistrationService& operator=(const RegistrationService&) = delete;

  RegistrationCache* Cache() { return &cache_.face; }  // lent to Register
  // The module's own dictionary, the one Register is given beside the cache.
  void* XtraDictionary(int module);
  RegistrationStore& Store() { return store_; }
  const RegistrationStore& Store() const { return store_; }

  // Add-entry gives `result` (non-zero) from now on, handing out no dictionary.
  void RefuseEntries(KxResult result) { refuseEntries_ = result; }
  // The n-th put from now (1: the next) gives `result` and stores nothing.
  void FailPutAt(int n, KxResult result) {
    failPutAt_ = n;
    failPutResult_ = result;
  }

  const std::vector<EntryRequest>& EntryRequests() const { return entryRequests_; }
  const std::vector<PutRequest>& Puts() const { return puts_; }
  int References() const;  // taken by Xtras on the cache and its dictionaries

  // The entries of the cache and of a dictionary.
  KxResult AddEntry(void* xtraDictionary, const KxGuid* classId, const KxGuid* iid,
                    RegistrationDictionary** out);
  KxResult Put(RegistrationDictionary* dictionary, uint32_t type, const void* value,
               uint32_t size, const char* key);

 private:
  struct Dictionary {
    HostObject<RegistrationDictionary> object;
    RegistryEntry* entry;
  };
  Dictionary* DictionaryFor(RegistryEntry& entry);

  Host* host_;
  HostObject<RegistrationCache> cache_;
  RegistrationStore store_;
  std::vector<std::unique_ptr<Dictionary>> dictionaries_;
  std::vector<EntryRequest> entryRequests_;
  std::vector<PutRequest> puts_;
  KxResult refuseEntries_ = 0;
  int failPutAt_ = 0;
  KxResult failPutResult_ = 0;
};

}  // namespace kxhost
