/*
 * Gives modules a cache and one dictionary per store entry, so that what they register lands in
 * the store. A module starts from its own dictionary, passes it to AddEntry with a class and
 * interface ID, and puts values through the dictionary it gets back. Faces are told apart by
 * address alone, and both calls log the request before they judge it.
 */
#include "registration.h"

#include <cstring>

#include "host_results.h"
#include "host_tables.h"

namespace kxhost {

namespace {

bool IsZero(const KxGuid& guid) { return guid == KxGuid{}; }

}  // namespace

RegistrationService::RegistrationService(Host* host) : host_(host) {
  cache_.Init(&kCacheOps, host, "RegistrationCache");
}

RegistrationService::Dictionary* RegistrationService::DictionaryFor(RegistryEntry& entry) {
  // Matching by address works because the store never moves an entry.
  for (auto& dictionary : dictionaries_)
    if (dictionary->entry == &entry) return dictionary.get();
  auto dictionary = std::make_unique<Dictionary>();
  dictionary->object.Init(&kDictionaryOps, host_, "RegistrationDictionary");
  dictionary->entry = &entry;
  // Each dictionary has its own allocation, so the face addresses modules hold stay valid while
  // the vector grows.
  dictionaries_.push_back(std::move(dictionary));
  return dictionaries_.back().get();
}

void* RegistrationService::XtraDictionary(int module) {
  return &DictionaryFor(store_.Entry(module, KxGuid{}, KxGuid{}))->object.face;
}

int RegistrationService::References() const {
  int total = cache_.references;
  for (const auto& dictionary : dictionaries_) total += dictionary->object.references;
  return total;
}

KxResult RegistrationService::AddEntry(void* xtraDictionary, const KxGuid* classId,
                                       const KxGuid* iid, RegistrationDictionary** out) {
  entryRequests_.push_back({xtraDictionary, classId ? *classId : KxGuid{}, iid ? *iid : KxGuid{}});
  if (!out) return kHostInvalidArgument;
  *out = nullptr;
  // Only a dictionary whose entry has a zero class ID counts as a module's own; one returned for a
  // class is turned down here.
  const Dictionary* xtra = nullptr;
  for (auto& dictionary : dictionaries_)
    if (&dictionary->object.face == xtraDictionary && IsZero(dictionary->entry->classId))
      xtra = dictionary.get();
  if (!xtra) {
    ReportFault(host_, "RegistrationCache was given a dictionary that is not an Xtra's own");
    return kHostInvalidArgument;
  }
  if (!classId || !iid) return kHostInvalidArgument;
  if (refuseEntries_ != 0) return refuseEntries_;
  *out = &DictionaryFor(store_.Entry(xtra->entry->module, *classId, *iid))->object.face;
  return 0;
}

KxResult RegistrationService::Put(RegistrationDictionary* self, uint32_t type, const void* value,
                                  uint32_t size, const char* key) {
  PutRequest request{key ? key : "", type, size, {}};
  if (value) {
    const char* bytes = static_cast<const char*>(value);
    if (type == kRegistryTypeText)
      request.value = size == 0 ? std::string(bytes) : std::string(bytes, strnlen(bytes, size));
    else
      request.value.assign(bytes, type == kRegistryTypeInteger && size == 0 ? 4 : size);
  }
  puts_.push_back(request);
  // FailPutAt(2) goes from 2 to 1 on the first put, which carries on, then from 1 to 0 on the
  // second, which fails. The counter then rests at 0, so later puts carry on.
  if (failPutAt_ > 0 && --failPutAt_ == 0) return failPutResult_;
  for (auto& dictionary : dictionaries_)
    if (&dictionary->object.face == self)
      return store_.Put(*dictionary->entry, type, value, size, key);
  return kHostInvalidArgument;
}

}  // namespace kxhost
