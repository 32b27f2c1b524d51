#pragma once
// Small fakes of the host's side, for tests of the frame and of the Xtras: an allocator
// that can refuse on demand, class instances whose own references are counted, and a
// value store. They work natively and, with the COM calling convention, under Wine.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host_abi.h"

namespace fake {

constexpr KxResult kNotConvertible = static_cast<KxResult>(0x80040111);
constexpr KxResult kNoSuchInterface = static_cast<KxResult>(0x80004002);
constexpr uint8_t kFreshByte = 0xCD;  // what a new block holds, so unwritten bytes show

// Hands out blocks filled with kFreshByte; refuses `refuse` requests first (after granting
// `grantFirst`), or all of them.
struct Allocator {
  HostAllocator base{&kOps};
  int grantFirst = 0;
  int refuse = 0;
  bool refuseAll = false;
  std::vector<uint32_t> requests;  // every size asked for, granted or not
  std::map<void*, uint32_t> live;
  int frees = 0;

  ~Allocator() {
    for (auto& block : live) std::free(block.first);
  }
  HostAllocator* host() { return &base; }

 private:
  static Allocator* Self(HostAllocator* a) { return reinterpret_cast<Allocator*>(a); }
  static void* KX_CALL Allocate(HostAllocator* a, uint32_t size) {
    Allocator* self = Self(a);
    self->requests.push_back(size);
    if (self->refuseAll) return nullptr;
    if (self->grantFirst > 0) {
      --self->grantFirst;
    } else if (self->refuse > 0) {
      --self->refuse;
      return nullptr;
    }
    void* block = std::malloc(size ? size : 1);
    std::memset(block, kFreshByte, size);
    self->live[block] = size;
    return block;
  }
  static void KX_CALL Free(HostAllocator* a, void* block) {
    Allocator* self = Self(a);
    ++self->frees;
    if (self->live.erase(block)) std::free(block);
  }
  static constexpr HostAllocatorOps kOps = {nullptr, nullptr, nullptr, Allocate, Free};
};

// HostValues with an encoding of its own: word 0 says integer (1) or text (2), word 1 is
// the integer or an index into `texts`.
struct Values {
  HostValues base{Ops()};
  int32_t references = 0;  // those held by the Xtra
  std::vector<std::string> texts;
  std::vector<int32_t> limits;  // each value-to-text limit
  int conversions = 0;

  HostValue Text(const std::string& text) {
    texts.push_back(text);
    return HostValue{{2, static_cast<uint32_t>(texts.size() - 1)}};
  }
  static HostValue Integer(int32_t n) { return HostValue{{1, static_cast<uint32_t>(n)}}; }
  static bool IsInteger(const HostValue& v, int32_t n) {
    return v.word[0] == 1 && v.word[1] == static_cast<uint32_t>(n);
  }

 private:
  static Values* Self(HostValues* v) { return reinterpret_cast<Values*>(v); }
  static KxResult KX_CALL Query(HostValues*, const KxGuid*, void**) { return kNoSuchInterface; }
  static uint32_t KX_CALL AddRef(HostValues* v) { return ++Self(v)->references; }
  static uint32_t KX_CALL Release(HostValues* v) { return --Self(v)->references; }
  static KxResult KX_CALL ToText(HostValues* v, const HostValue* value, char* buffer,
                                 int32_t limit) {
    Values* self = Self(v);
    self->limits.push_back(limit);
    if (value->word[0] != 2 || value->word[1] >= self->texts.size()) return kNotConvertible;
    const std::string& text = self->texts[value->word[1]];
    size_t n = text.size() < static_cast<size_t>(limit - 1) ? text.size() : limit - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    ++self->conversions;
    return 0;
  }
  static KxResult KX_CALL FromInteger(HostValues*, int32_t n, HostValue* out) {
    *out = Integer(n);
    return 0;
  }
  static const HostValuesOps* Ops() {
    static const HostValuesOps ops = [] {
      HostValuesOps o{};
      o.query = Query;
      o.addRef = AddRef;
      o.release = Release;
      o.valueToText = ToText;
      o.integerToValue = FromInteger;
      return o;
    }();
    return &ops;
  }
};

// HostServices that hands out `values`, or no HostValues when it is null.
struct Services {
  HostServices base{&kOps};
  Values* values = nullptr;

 private:
  static KxResult KX_CALL Query(HostServices* s, const KxGuid* iid, void** out) {
    Values* values = reinterpret_cast<Services*>(s)->values;
    if (!values || *iid != kIidHostValues) {
      *out = nullptr;
      return kNoSuchInterface;
    }
    ++values->references;
    *out = &values->base;
    return 0;
  }
  static uint32_t KX_CALL Count(HostServices*) { return 1; }
  static KxResult KX_CALL Create(HostServices*, const KxGuid*, const KxGuid*, void**) {
    return kNoSuchInterface;
  }
  static constexpr HostServicesOps kOps = {Query, Count, Count, Create};
};

// One class instance as the host makes it: `size` zeroed bytes, header filled, one
// reference for the host. Word 1 of the header, the host's own, leads back here.
struct Instance {
  std::unique_ptr<uint8_t[]> block;
  int32_t references = 1;
  // What the instance's own query answers, and what it was asked.
  KxResult queryResult = 0x12345;
  const KxGuid* askedIid = nullptr;
  void** askedOut = nullptr;

  Instance(uint32_t size, Services& services, Allocator& allocator)
      : block(new uint8_t[size < sizeof(InstanceHeader) ? sizeof(InstanceHeader) : size]()) {
    InstanceHeader* h = header();
    h->ops = &kOps;
    h->hostWord1 = this;
    h->services = &services.base;
    h->allocator = allocator.host();
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  InstanceHeader* header() { return reinterpret_cast<InstanceHeader*>(block.get()); }
  void* get() { return block.get(); }

 private:
  static Instance* Self(KxUnknown* u) {
    return static_cast<Instance*>(reinterpret_cast<InstanceHeader*>(u)->hostWord1);
  }
  static KxResult KX_CALL Query(KxUnknown* u, const KxGuid* iid, void** out) {
    Instance* self = Self(u);
    self->askedIid = iid;
    self->askedOut = out;
    return self->queryResult;
  }
  static uint32_t KX_CALL AddRef(KxUnknown* u) { return ++Self(u)->references; }
  static uint32_t KX_CALL Release(KxUnknown* u) { return --Self(u)->references; }
  static constexpr KxUnknownOps kOps = {Query, AddRef, Release};
};

// The host's side of one module's world: one allocator, one value store, its services.
struct Host {
  Allocator allocator;
  Values values;
  Services services;
  Host() { services.values = &values; }
};

// RegistrationCache and the one RegistrationDictionary it hands out, recording every
// request. `cacheResult` answers add-entry; `putResults[i]` answers the i-th put (0 past
// its end).
struct Registry {
  struct Entry {
    void* xtraDictionary;
    KxGuid classId, iid;
  };
  struct Put {
    uint32_t typeCode;
    std::string value;  // text up to its zero for type 9, else `size` bytes
    uint32_t size;
    std::string key;
  };
  // What the Xtra is handed: each object leads back to the registry.
  struct CacheObject {
    RegistrationCache base;
    Registry* registry;
  };
  struct DictionaryObject {
    RegistrationDictionary base;
    Registry* registry;
  };
  CacheObject cacheObject{{&kCacheOps}, this};
  DictionaryObject dictionaryObject{{&kDictionaryOps}, this};
  KxResult cacheResult = 0;
  std::vector<KxResult> putResults;
  std::vector<Entry> entries;
  std::vector<Put> puts;
  int32_t references = 0;  // taken or dropped by the Xtra, on either object

  Registry() = default;
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;
  RegistrationCache* cache() { return &cacheObject.base; }
  RegistrationDictionary* dictionary() { return &dictionaryObject.base; }

 private:
  static Registry* Of(RegistrationCache* c) {
    return reinterpret_cast<CacheObject*>(c)->registry;
  }
  static Registry* Of(RegistrationDictionary* d) {
    return reinterpret_cast<DictionaryObject*>(d)->registry;
  }
  template <class T>
  static KxResult KX_CALL Query(T*, const KxGuid*, void**) { return kNoSuchInterface; }
  template <class T>
  static uint32_t KX_CALL AddRef(T* self) { return ++Of(self)->references; }
  template <class T>
  static uint32_t KX_CALL Release(T* self) { return --Of(self)->references; }
  static KxResult KX_CALL AddEntry(RegistrationCache* c, void* xtraDictionary,
                                   const KxGuid* classId, const KxGuid* iid,
                                   RegistrationDictionary** out) {
    Registry* self = Of(c);
    self->entries.push_back({xtraDictionary, *classId, *iid});
    if (self->cacheResult != 0) return self->cacheResult;
    *out = self->dictionary();
    return 0;
  }
  static KxResult KX_CALL PutValue(RegistrationDictionary* d, uint32_t typeCode,
                                   const void* value, uint32_t size, const char* key) {
    Registry* self = Of(d);
    const char* bytes = static_cast<const char*>(value);
    std::string copy = typeCode == kRegistryTypeText ? std::string(bytes)
                                                     : std::string(bytes, size);
    size_t index = self->puts.size();
    self->puts.push_back({typeCode, copy, size, key});
    return index < self->putResults.size() ? self->putResults[index] : 0;
  }
  static constexpr RegistrationCacheOps kCacheOps = {
      Query<RegistrationCache>, AddRef<RegistrationCache>, Release<RegistrationCache>,
      nullptr, nullptr, nullptr, nullptr, AddEntry};
  static constexpr RegistrationDictionaryOps kDictionaryOps = {
      Query<RegistrationDictionary>, AddRef<RegistrationDictionary>,
      Release<RegistrationDictionary>, nullptr, nullptr, nullptr, PutValue};
};

// Calls entry n of a COM-style object's table, as the host does.
template <class Fn, class... Args>
auto CallSlot(void* object, int slot, Args... args) {
  auto table = *static_cast<Fn* const*>(object);
  return table[slot](object, args...);
}

}  // namespace fake
