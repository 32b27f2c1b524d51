#pragma once
// The binary contract between the Director host and an Xtra module: the host's side.
// xtra_abi.h holds the module's side (its exports and the interfaces the host calls).
//
// Every host interface is a COM-style object: its first field points at a table of
// operations, and every operation takes the object itself first. Entries 0 to 2 are
// query, add reference and release. Table slots are part of the contract: entries that
// the Xtras never call are still declared (as `unusedN`) so that the later ones sit at
// the right offsets; the static_asserts at the end pin them.
//
// Ownership: an object handed out through an out pointer comes with one reference for
// the receiver. Text buffers are owned by the caller; a `limit` counts the whole buffer,
// terminating zero included (a 32-byte buffer receives at most 31 characters).
// Host values are 8-byte opaque blobs copied by value; they go in by pointer and come
// out through a pointer. No C++ type and no exception crosses this boundary.
//
// Threads: every call in both directions is made on the host's one thread, the thread
// that loaded the module. An Xtra calls the host from inside the host's calls to it (or
// from a window procedure of that thread), never from a thread of its own.
#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && defined(__i386__)
#define KX_CALL __stdcall  // the COM calling convention of 32-bit Windows
#else
#define KX_CALL            // native builds: the logic only, no host on the other side
#endif

typedef int32_t KxResult;  // 0 is success; failures have the top bit set

// A GUID in the standard Windows layout (32-bit, two 16-bit, eight single-byte parts).
struct KxGuid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

inline bool operator==(const KxGuid& a, const KxGuid& b) {
  if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.data4[i] != b.data4[i]) return false;
  return true;
}
inline bool operator!=(const KxGuid& a, const KxGuid& b) { return !(a == b); }

// 8 bytes whose encoding belongs to the host; the Xtras only copy them.
struct HostValue {
  uint32_t word[2];
};
typedef uint32_t HostSymbol;

// Operations 0 to 2 of every COM-style object, host's or Xtra's.
#define KX_UNKNOWN_OPS(Self)                                                    \
  KxResult(KX_CALL* query)(Self * self, const KxGuid* iid, void** out);         \
  uint32_t(KX_CALL* addRef)(Self * self);                                       \
  uint32_t(KX_CALL* release)(Self * self)

// Any COM-style object, seen only through its first three operations.
struct KxUnknown;
struct KxUnknownOps {
  KX_UNKNOWN_OPS(KxUnknown);
};
struct KxUnknown {
  const KxUnknownOps* ops;
};

// --- HostAllocator: memory for buffers and interface objects given to the host.
struct HostAllocator;
struct HostAllocatorOps {
  KX_UNKNOWN_OPS(HostAllocator);
  // 3: a block of `size` bytes, the caller's until it frees it (or hands it to the host,
  // as DllGetClassInfo's list); null when out of memory.
  void*(KX_CALL* allocate)(HostAllocator* self, uint32_t size);
  // 4: gives back a block this allocator handed out, once.
  void(KX_CALL* free)(HostAllocator* self, void* block);
};
struct HostAllocator {
  const HostAllocatorOps* ops;
};

// --- HostServices: the way to every other host interface.
struct HostServices;
struct HostServicesOps {
  // 0: query gives 0 and the interface, with one reference for the caller; or a failure
  // and null in *out.
  KX_UNKNOWN_OPS(HostServices);
  // 3: the host creates an instance of one of its classes (or of an Xtra's) and hands
  // out the given interface of it, with one reference; that interface alone then keeps
  // the instance alive. On failure *out is null.
  KxResult(KX_CALL* createInstance)(HostServices* self, const KxGuid* classId,
                                    const KxGuid* iid, void** out);
};
struct HostServices {
  const HostServicesOps* ops;
};

// --- HostValues {151A5780-32BD-11D0-8151-00AA005F3C08}: symbols and value conversion.
// Texts and values going in are lent for the call; the host copies what it keeps. A null
// pointer is refused with a failure, never followed.
struct HostValues;
struct HostValuesOps {
  KX_UNKNOWN_OPS(HostValues);
  KxResult(KX_CALL* textToSymbol)(HostValues* self, const char* text, HostSymbol* out);  // 3
  KxResult(KX_CALL* symbolToText)(HostValues* self, HostSymbol symbol, char* buffer,
                                  int32_t limit);                                  // 4
  void* unused5;
  void* unused6;
  void* unused7;
  // 8, 10, 12: 0 and the output written, non-zero when the value does not convert.
  KxResult(KX_CALL* valueToInteger)(HostValues* self, const HostValue* value, int32_t* out);
  void* unused9;
  KxResult(KX_CALL* valueToFloat)(HostValues* self, const HostValue* value, double* out);
  void* unused11;
  KxResult(KX_CALL* valueToText)(HostValues* self, const HostValue* value, char* buffer,
                                 int32_t limit);
  void* unused13;
  void* unused14;
  void* unused15;
  void* unused16;
  // 17, 19, 20: 0 and the value written.
  KxResult(KX_CALL* integerToValue)(HostValues* self, int32_t integer, HostValue* out);
  void* unused18;
  KxResult(KX_CALL* floatToValue)(HostValues* self, double number, HostValue* out);
  KxResult(KX_CALL* textToValue)(HostValues* self, const char* text, HostValue* out);
};
struct HostValues {
  const HostValuesOps* ops;
};

// --- Registration: what a module tells the host about itself.
struct RegistrationDictionary;
struct RegistrationDictionaryOps {
  KX_UNKNOWN_OPS(RegistrationDictionary);
  void* unused3;
  void* unused4;
  void* unused5;
  // 6: stores one entry, copying `value` (and `key`), both lent for the call; `typeCode`
  // is one of the kRegistryType values below.
  KxResult(KX_CALL* put)(RegistrationDictionary* self, uint32_t typeCode, const void* value,
                         uint32_t size, const char* key);
};
struct RegistrationDictionary {
  const RegistrationDictionaryOps* ops;
};
// The type codes of put.
enum : uint32_t {
  kRegistryTypeInteger = 3,       // a 32-bit integer; size 0 means 4 bytes
  kRegistryTypeCapabilities = 8,  // a 32-bit word of capability flags, size 4
  kRegistryTypeText = 9,          // zero-terminated text; size 0 means its length
};

struct RegistrationCache;
struct RegistrationCacheOps {
  KX_UNKNOWN_OPS(RegistrationCache);
  void* unused3;
  void* unused4;
  void* unused5;
  void* unused6;
  // 7: adds an entry for (class, interface) under the module's dictionary and hands out
  // that entry's dictionary, for use during the Register call that was given the cache.
  // The Xtra does not release it: it stays the cache's.
  KxResult(KX_CALL* addRegistryEntry)(RegistrationCache* self, void* xtraDictionary,
                                      const KxGuid* classId, const KxGuid* iid,
                                      RegistrationDictionary** out);
};
struct RegistrationCache {
  const RegistrationCacheOps* ops;
};

// --- The stage: PlayerServices {AC401B78-0000-FA7D-0000-0800072C6326} -> HostMovie -> StageWindow.
// What `kind` says `handle` is.
enum : int32_t { kStageIsWindowHandle = 1 };
struct StageWindowDescription {
  int32_t kind;     // kStageIsWindowHandle: `handle` is a Windows window handle
  uint32_t unread;  // the host's; never read by the Xtras
  void* handle;     // the host's window, which an Xtra may parent windows to, not destroy
};

struct StageWindow;
struct StageWindowOps {
  KX_UNKNOWN_OPS(StageWindow);
  void* unused3;
  void* unused4;
  // 5: 0 and the description written; a failure, and nothing written, with no stage.
  KxResult(KX_CALL* describe)(StageWindow* self, StageWindowDescription* out);
};
struct StageWindow {
  const StageWindowOps* ops;
};

struct HostMovie;
struct HostMovieOps {
  KX_UNKNOWN_OPS(HostMovie);
  void* unused3[16];                                                        // 3 to 18
  // 19: the movie's stage, with one reference for the caller.
  KxResult(KX_CALL* stageWindow)(HostMovie* self, StageWindow** out);
};
struct HostMovie {
  const HostMovieOps* ops;
};

struct PlayerServices;
struct PlayerServicesOps {
  KX_UNKNOWN_OPS(PlayerServices);
  void* unused3;
  void* unused4;
  void* unused5;
  // 6: the movie playing, with one reference for the caller.
  KxResult(KX_CALL* currentMovie)(PlayerServices* self, HostMovie** out);
};
struct PlayerServices {
  const PlayerServicesOps* ops;
};

// --- What the host puts at the start of every class instance it allocates.
// Words 1, 4 and 5 are the host's own; the Xtras never read them.
struct InstanceHeader {
  // 0: the instance's own query, add reference and release, the host's. Query answers the
  // interfaces the class lists; the last release destroys the instance.
  const KxUnknownOps* ops;
  void* hostWord1;
  // 2 and 3: lent, not counted. Valid for the instance's whole life, never null; the Xtra
  // neither adds references to them nor releases them. Interfaces queried from `services`
  // are counted as usual.
  HostServices* services;
  HostAllocator* allocator;
  void* hostWord4;
  void* hostWord5;
};

// Well-known interface IDs.
constexpr KxGuid kIidHostValues = {0x151A5780, 0x32BD, 0x11D0,
                                   {0x81, 0x51, 0x00, 0xAA, 0x00, 0x5F, 0x3C, 0x08}};
constexpr KxGuid kIidPlayerServices = {0xAC401B78, 0x0000, 0xFA7D,
                                       {0x00, 0x00, 0x08, 0x00, 0x07, 0x2C, 0x63, 0x26}};

// The layout the host relies on.
#define KX_SLOT(Ops, member) (offsetof(Ops, member) / sizeof(void*))
static_assert(sizeof(KxGuid) == 16, "GUID layout");
static_assert(sizeof(HostValue) == 8, "host values are 8 bytes");
static_assert(sizeof(InstanceHeader) == 6 * sizeof(void*), "instance header is six words");
static_assert(KX_SLOT(HostAllocatorOps, allocate) == 3 && KX_SLOT(HostAllocatorOps, free) == 4, "");
static_assert(KX_SLOT(HostServicesOps, createInstance) == 3, "");
static_assert(KX_SLOT(HostValuesOps, textToSymbol) == 3 && KX_SLOT(HostValuesOps, symbolToText) == 4, "");
static_assert(KX_SLOT(HostValuesOps, valueToInteger) == 8, "");
static_assert(KX_SLOT(HostValuesOps, valueToFloat) == 10, "");
static_assert(KX_SLOT(HostValuesOps, valueToText) == 12, "");
static_assert(KX_SLOT(HostValuesOps, integerToValue) == 17, "");
static_assert(KX_SLOT(HostValuesOps, floatToValue) == 19, "");
static_assert(KX_SLOT(HostValuesOps, textToValue) == 20, "");
static_assert(KX_SLOT(RegistrationDictionaryOps, put) == 6, "");
static_assert(KX_SLOT(RegistrationCacheOps, addRegistryEntry) == 7, "");
static_assert(KX_SLOT(StageWindowOps, describe) == 5, "");
static_assert(KX_SLOT(HostMovieOps, stageWindow) == 19, "");
static_assert(KX_SLOT(PlayerServicesOps, currentMovie) == 6, "");
#if defined(__i386__)
static_assert(sizeof(InstanceHeader) == 24, "the host's 24-byte instance header");
#endif
