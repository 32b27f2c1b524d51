// The class walk and the entry-point logic over a table of the test's own: class A with
// two interfaces, class B (whose ID differs from A's in the last byte only) sharing one
// interface ID with A, and class C with none.
#include "class_table.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "host.h"

namespace {


// Checks ClassWalk, GetClassForm, GetInterface and GetClassInfo against one small table whose
// expected results can be worked out by hand. The table's factories append to factoryCalls and the
// visitors to a Visits record, so the tests compare the order of calls as well as the results. The
// list from GetClassInfo is compared byte for byte with records assembled here field by field.
// factoryCalls and handlerCalls are globals that outlive a test, so the tests that read them reset
// them first.
constexpr KxGuid kClassA = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr KxGuid kClassB = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 9}};
constexpr KxGuid kClassC = {0x0C, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0x0C}};
// Ends in 0 where A ends in 8 and B in 9, so a comparison that skipped the last byte would wrongly
// match it.
constexpr KxGuid kUnknownClass = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 0}};
constexpr KxGuid kIid1 = {0xA1, 0x0101, 0x0102, {0xF0, 0, 0, 0, 0, 0, 0, 0x01}};
// Listed by both A and B with different versions and factories, so a result shows which class's
// row was used.
constexpr KxGuid kIid2 = {0xA2, 0x0201, 0x0202, {0xF0, 0, 0, 0, 0, 0, 0, 0x02}};
constexpr KxGuid kIid3 = {0xA3, 0x0301, 0x0302, {0xF0, 0, 0, 0, 0, 0, 0, 0x03}};

// Factories that say which row they are; their results are not frame codes.
std::vector<std::string> factoryCalls;
// Storing the instance in *out lets a test see that the pointer arrived unchanged. The result is
// non-zero and differs per row, for example 0x103 for Id 3, so a caller that replaced it with 0
// would be noticed.
template <int Id>
KxResult KX_CALL RecordingFactory(void* instance, void** out) {
  factoryCalls.push_back("factory" + std::to_string(Id));
  *out = instance;
  return 0x100 + Id;
}
// The routines of A and B are separate functions because the GetClassForm test tells the rows
// apart by their addresses.
KxResult KX_CALL CreateA(void*) { return 0; }
void KX_CALL DestroyA(void*) {}
KxResult KX_CALL CreateB(void*) { return 0; }
void KX_CALL DestroyB(void*) {}

const kx::InterfaceRow kInterfacesA[] = {{kIid1, 0x0A000001, RecordingFactory<1>},
                                         {kIid2, 0x0A000002, RecordingFactory<2>}};
const kx::InterfaceRow kInterfacesB[] = {{kIid2, 0x0B000002, RecordingFactory<3>},
                                         {kIid3, 0x0B000003, RecordingFactory<4>}};
// The last field must equal the length of the interface array before it; C pairs a null array with
// a count of 0. The sizes 24, 40 and 28 differ so that a size identifies its row.
const kx::ClassRow kRows[] = {
    {kClassA, 0x01000040, 24, CreateA, DestroyA, kInterfacesA, 2},
    {kClassB, 0x02000040, 40, CreateB, DestroyB, kInterfacesB, 2},
    {kClassC, 0x03000040, 28, nullptr, nullptr, nullptr, 0},
};
const kx::ClassTable kTable = {kRows, 3};

std::string Name(const KxGuid& id) {
  if (id == kClassA) return "A";
  if (id == kClassB) return "B";
  if (id == kClassC) return "C";
  if (id == kIid1) return "1";
  if (id == kIid2) return "2";
  if (id == kIid3) return "3";
  return "?";
}

// Records each visit as "A" or "A.2"; stops (with 7) at the visit named `stopAt`.
struct Visits {
  std::string stopAt;
  std::vector<std::string> seen;
};
// The name is recorded before it is compared with stopAt, so the visit that stops the walk is
// itself in the expected list.
int32_t VisitClass(const KxGuid& id, uint32_t, uint32_t, CreateRoutine, DestroyRoutine,
                   void* context) {
  auto* visits = static_cast<Visits*>(context);
  visits->seen.push_back(Name(id));
  return visits->seen.back() == visits->stopAt ? 7 : 0;
}
// Joining both names keeps the shared interface apart: "A.2" and "B.2" are different visits.
int32_t VisitInterface(const KxGuid& classId, uint32_t, const KxGuid& iid, uint32_t,
                       kx::InterfaceFactory, void* context) {
  auto* visits = static_cast<Visits*>(context);
  visits->seen.push_back(Name(classId) + "." + Name(iid));
  return visits->seen.back() == visits->stopAt ? 7 : 0;
}

TEST(ClassWalk, VisitsMatchingRowsInTableOrderAndStopsOnNonZero) {
  struct Case {
    // Null means no filter: the rows of all classes are expected.
    const KxGuid* filter;
    bool classes, interfaces;
    std::string stopAt;
    std::vector<std::string> expected;
    int32_t result;
  };
  const Case cases[] = {
      {nullptr, true, true, "", {"A", "A.1", "A.2", "B", "B.2", "B.3", "C"}, 0},
      {nullptr, true, false, "", {"A", "B", "C"}, 0},
      {nullptr, false, true, "", {"A.1", "A.2", "B.2", "B.3"}, 0},
      {&kClassB, true, true, "", {"B", "B.2", "B.3"}, 0},
      {&kClassC, true, true, "", {"C"}, 0},
      {&kUnknownClass, true, true, "", {}, 0},  // differs from A and B in one byte only
      {nullptr, true, true, "A.2", {"A", "A.1", "A.2"}, 7},
      {nullptr, true, true, "B", {"A", "A.1", "A.2", "B"}, 7},  // a class visit stops it too
      {nullptr, false, false, "", {}, 0},
  };
  for (const Case& c : cases) {
    Visits visits{c.stopAt, {}};
    // A null visitor stands for a kind of visit the case leaves out; with both null the walk is
    // expected to visit nothing and return 0.
    int32_t result = kx::ClassWalk(kTable, c.filter, c.classes ? VisitClass : nullptr,
                                   c.interfaces ? VisitInterface : nullptr, &visits);
    EXPECT_EQ(result, c.result) << "stop at " << c.stopAt;
    EXPECT_EQ(visits.seen, c.expected) << "stop at " << c.stopAt;
  }
}

TEST(GetClassForm, ReportsTheFirstMatchingRowOrWritesNothing) {
  struct Case {
    const KxGuid* classId;
    KxResult result;
    uint32_t size;
    CreateRoutine create;
    DestroyRoutine destroy;
  };
  // Made-up addresses that are only compared, never called. They differ from each other, so
  // swapped outputs would show too.
  const auto kUntouchedCreate = reinterpret_cast<CreateRoutine>(1);
  const auto kUntouchedDestroy = reinterpret_cast<DestroyRoutine>(2);
  const Case cases[] = {
      {&kClassA, 0, 24, CreateA, DestroyA},
      {&kClassB, 0, 40, CreateB, DestroyB},
      {nullptr, 0, 24, CreateA, DestroyA},  // no filter: the first class
      {&kUnknownClass, kx::kErrNoClass, 0xDEAD, kUntouchedCreate, kUntouchedDestroy},
  };
  for (const Case& c : cases) {
    // Set afresh for each case; otherwise the unknown class would find the values of the case
    // before it instead of the sentinels.
    uint32_t size = 0xDEAD;
    CreateRoutine create = kUntouchedCreate;
    DestroyRoutine destroy = kUntouchedDestroy;
    EXPECT_EQ(kx::GetClassForm(kTable, c.classId, &size, &create, &destroy), c.result);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(create, c.create);
    EXPECT_EQ(destroy, c.destroy);
  }
}

TEST(GetInterface, CallsThePairedFactoryAndPassesItsResultBack) {
  struct Case {
    const KxGuid* classId;
    const KxGuid* iid;
    KxResult result;
    // Empty when no factory may run; the check on `out` below relies on this to tell failure from
    // success.
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {&kClassA, &kIid1, 0x101, {"factory1"}},
      {&kClassA, &kIid2, 0x102, {"factory2"}},
      {&kClassB, &kIid2, 0x103, {"factory3"}},
      {nullptr, &kIid2, 0x102, {"factory2"}},  // the first in table order
      {nullptr, &kIid3, 0x104, {"factory4"}},
      {&kClassA, &kIid3, kx::kErrNoInterface, {}},  // B's interface, asked of A
      {&kClassC, &kIid1, kx::kErrNoInterface, {}},
      {&kUnknownClass, &kIid1, kx::kErrNoInterface, {}},
  };
  int instance = 0;
  for (const Case& c : cases) {
    factoryCalls.clear();
    void* out = &factoryCalls;  // a sentinel that must survive a failure
    EXPECT_EQ(kx::GetInterface(kTable, &instance, c.classId, c.iid, &out), c.result);
    EXPECT_EQ(factoryCalls, c.calls);
    // On success the factory has stored &instance. The cast gives both arms of the conditional a
    // common type, void*.
    EXPECT_EQ(out, c.calls.empty() ? static_cast<void*>(&factoryCalls) : &instance);
  }
}

// The record bytes as the host reads them: little-endian, GUIDs in Windows layout.
void PutGuid(std::vector<uint8_t>& bytes, const KxGuid& id) {
  // Lowest byte first: data1 of 0xA1 becomes A1 00 00 00, and data2 of 0x0201 becomes 01 02.
  // Shifting gives this order whatever the byte order of the machine running the test.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(id.data1 >> (8 * i)));
  for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<uint8_t>(id.data2 >> (8 * i)));
  for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<uint8_t>(id.data3 >> (8 * i)));
  // data4 is already an array of bytes, so it is copied in order.
  bytes.insert(bytes.end(), id.data4, id.data4 + 8);
}
// One record is 16 + 4 + 16 + 4 = 40 bytes, the size the allocation checks below count in.
void PutRecord(std::vector<uint8_t>& bytes, const KxGuid& classId, uint32_t classVersion,
               const KxGuid& iid, uint32_t iidVersion) {
  PutGuid(bytes, classId);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(classVersion >> (8 * i)));
  PutGuid(bytes, iid);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(iidVersion >> (8 * i)));
}

TEST(GetClassInfo, WritesOneRecordPerClassAndInterfaceThenTheTerminator) {
  // Each class is expected to open with a record carrying this ID and version 1, ahead of its
  // interfaces; C, which has none, still gets that one.
  constexpr KxGuid kFactory = {0x00000001, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  std::vector<uint8_t> expected;
  PutRecord(expected, kClassA, 0x01000040, kFactory, 1);
  PutRecord(expected, kClassA, 0x01000040, kIid1, 0x0A000001);
  PutRecord(expected, kClassA, 0x01000040, kIid2, 0x0A000002);
  PutRecord(expected, kClassB, 0x02000040, kFactory, 1);
  PutRecord(expected, kClassB, 0x02000040, kIid2, 0x0B000002);
  PutRecord(expected, kClassB, 0x02000040, kIid3, 0x0B000003);
  PutRecord(expected, kClassC, 0x03000040, kFactory, 1);
  // The terminator: zero IDs; the versions are left as the allocator gave them.
  const uint32_t kFresh = 0x01010101u * kxhost::AllocatorService::kFreshByte;
  // Multiplying by 0x01010101 repeats a byte in all four places, as 0xAB would give 0xABABABAB, so
  // the versions match untouched memory.
  PutRecord(expected, KxGuid{}, kFresh, KxGuid{}, kFresh);

  kxhost::Host host;
  kxhost::AllocatorService& allocator = host.Allocator();
  ClassInfoRecord* list = nullptr;
  ASSERT_EQ(kx::GetClassInfo(kTable, allocator.Face(), &list), 0);
  // Three class records, four interface records and the terminator make 8, all requested as a
  // single block of 320 bytes.
  EXPECT_EQ(allocator.Requests(), std::vector<uint32_t>{8 * 40});
  ASSERT_NE(list, nullptr);
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(list),
                             reinterpret_cast<uint8_t*>(list) + 8 * 40);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(allocator.Frees(), 0);  // the list is the host's now
}

TEST(GetClassInfo, EmptyTableGivesTheTerminatorAlone) {
  kxhost::Host host;
  ClassInfoRecord* list = nullptr;
  ASSERT_EQ(kx::GetClassInfo(kx::ClassTable{nullptr, 0}, host.Allocator().Face(), &list), 0);
  EXPECT_EQ(host.Allocator().Requests(), std::vector<uint32_t>{40});
  EXPECT_EQ(list->classId, KxGuid{});
  EXPECT_EQ(list->interfaceId, KxGuid{});
}

int handlerCalls = 0;
// Returns without freeing memory or removing itself, so a retry loop around an allocator that
// keeps refusing would never end.
void CountingHandler() { ++handlerCalls; }

TEST(GetClassInfo, OutOfMemoryAsksOnceAndStoresNull) {
  // Even with a new-handler installed: the list is not worth waiting for.
  std::new_handler previous = std::set_new_handler(CountingHandler);
  handlerCalls = 0;
  kxhost::Host host;
  host.Allocator().FailAllocations(-1);
  ClassInfoRecord sentinel;
  // Starts non-null, so the null checked below must have been stored by the call.
  ClassInfoRecord* list = &sentinel;
  EXPECT_EQ(kx::GetClassInfo(kTable, host.Allocator().Face(), &list), kx::kErrOutOfMemory);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(host.Allocator().Requests().size(), 1u);
  EXPECT_EQ(handlerCalls, 0);
  // The handler is global to the process and must be put back for later tests. The checks above
  // are EXPECT, not ASSERT, so a failed one still reaches this line.
  std::set_new_handler(previous);
}

}  // namespace
