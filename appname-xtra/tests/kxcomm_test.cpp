// KXCOMM through its entry points, as the host uses it, on the host library. The same
// cases run natively (fake names) and under Wine (the real KXCOMM.x32, real mutexes).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host.h"
#include "host_tables.h"
#include "kxcomm.h"
#include "module_access.h"

namespace {

using kx::kRegistrationClassId;
using kx::kScriptingClassId;

// Names are system-wide under Wine, and tests run side by side: each takes its own.
std::string TestName(const char* suffix = "") {
  // Works only while a test is running, since the name is taken from the current test. The suffix
  // separates several names within one test.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string("KXCOMM_TEST_") + info->name() + suffix;
}

// An instance of one of the module's classes as the host makes it, with one interface.
class Hosted {
 public:
  // Follows the host's order: ask for size and routines, provide memory, run the create routine,
  // then ask for the interface. The host passed in must outlive this object, because the memory
  // and the services come from it.
  Hosted(kxhost::Host& host, const KxGuid& classId, const KxGuid& iid) {
    uint32_t size = 0;
    CreateRoutine create = nullptr;
    EXPECT_EQ(Module().getClassForm(&classId, &size, &create, &destroy_), 0);
    instance_ = host.Instances().MakeBare(size);
    createResult = create(instance_->memory);
    EXPECT_EQ(Module().getInterface(instance_->memory, &classId, &iid, &interface_), 0);
  }
  ~Hosted() { Destroy(); }
  // What the host does when it disposes of the object.
  void Destroy() {
    // The interface goes first because it holds references on the instance that the destroy
    // routine is about to tear down. Clearing both pointers lets a test call Destroy early and the
    // destructor call it again without a second release.
    if (interface_) kxhost::ReleaseInterface(interface_);
    interface_ = nullptr;
    if (destroy_) destroy_(instance_->memory);
    destroy_ = nullptr;
  }
  kx::ScriptingObject& fields() {
    return *reinterpret_cast<kx::ScriptingObject*>(instance_->memory);
  }
  kxhost::InstanceRecord& instance() { return *instance_; }
  KxResult Call(CallRecord* record) {
    return kxhost::CallScripting(interface_, record);
  }
  KxResult Register(RegistrationCache* cache, void* xtraDictionary) {
    return kxhost::CallRegister(interface_, cache, xtraDictionary);
  }

  // Kept for the tests to check; the constructor goes on to ask for the interface whatever the
  // create routine returned.
  KxResult createResult = -1;

 private:
  // The record belongs to the host, so its reference count can still be read after Destroy.
  kxhost::InstanceRecord* instance_ = nullptr;
  DestroyRoutine destroy_ = nullptr;
  void* interface_ = nullptr;
};

// Put into the result before a call; finding it there afterwards shows that the call wrote no
// Lingo value.
const HostValue kUntouched = {{0xEEEEEEEE, 0xEEEEEEEE}};

// The two answers of a call are separate: `result` goes to the host, `lingo` to the script. A
// refused name, for example, gives 0 in the first and -1 in the second.
struct Outcome {
  KxResult result;
  HostValue lingo;
};

// One `Call` with one argument.
Outcome Call(Hosted& object, int32_t selector, HostValue argument) {
  CallRecord record{};
  record.methodSelector = selector;
  record.result = kUntouched;
  record.arguments = &argument;
  KxResult result = object.Call(&record);
  return {result, record.result};
}

// Compares the raw words, so it also works for the fill pattern, which need not be a valid value.
bool Is(const HostValue& value, const HostValue& expected) {
  return value.word[0] == expected.word[0] && value.word[1] == expected.word[1];
}
::testing::AssertionResult LingoResult(const Outcome& outcome, int32_t expected) {
  kxhost::ValueStore values;  // integers need no store's memory: any store reads them
  int32_t integer = 0;
  if (values.ToInteger(outcome.lingo, &integer) && integer == expected)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "Lingo result " << std::hex << outcome.lingo.word[0] << ":" << outcome.lingo.word[1]
         << ", expected the integer " << std::dec << expected;
}

struct KxcommTest : ::testing::Test {
  // Must be declared before the two references below, which are bound to its services during
  // construction. Each test gets a new fixture, so request lists and counts start afresh.
  kxhost::Host host;
  kxhost::AllocatorService& allocator = host.Allocator();
  kxhost::ValuesService& values = host.Values();
};

// --- The module as the host's loader sees it.

TEST_F(KxcommTest, ClassInfoListsRegistrationThenScriptingClassWithTheirInterfaces) {
  const KxGuid kFactory = {0x00000001, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  // The class table has a single interface row for each class; the factory record in front of it
  // is added when the list is built, with version 1 instead of the class version.
  const ClassInfoRecord expected[] = {
      {kRegistrationClassId, 0x01000040, kFactory, 1},
      {kRegistrationClassId, 0x01000040, kIidRegistration, 0x01000040},
      {kScriptingClassId, 0x01000040, kFactory, 1},
      {kScriptingClassId, 0x01000040, kIidScripting, 0x01000040},
  };
  ClassInfoRecord* list = nullptr;
  ASSERT_EQ(Module().getClassInfo(allocator.Face(), &list), 0);
  // A record is two 16-byte IDs and two 4-byte versions, 40 bytes. Four records and the closing
  // one make 5 * 40 = 200, requested as a single block.
  EXPECT_EQ(allocator.Requests(), std::vector<uint32_t>{200});
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list[i].classId, expected[i].classId) << "record " << i;
    EXPECT_EQ(list[i].classVersion, expected[i].classVersion) << "record " << i;
    EXPECT_EQ(list[i].interfaceId, expected[i].interfaceId) << "record " << i;
    EXPECT_EQ(list[i].interfaceVersion, expected[i].interfaceVersion) << "record " << i;
  }
  // The caller is given no count, so a record with zero IDs marks the end of the list.
  EXPECT_EQ(list[4].classId, KxGuid{});
  EXPECT_EQ(list[4].interfaceId, KxGuid{});
  // Each class ID is its own, distinct from every interface ID.
  for (const KxGuid& id : {kIidRegistration, kIidScripting, kScriptingClassId, kFactory})
    EXPECT_NE(kRegistrationClassId, id);
  for (const KxGuid& id : {kIidRegistration, kIidScripting, kFactory})
    EXPECT_NE(kScriptingClassId, id);

  // `list` still points to the first list at this point, so the null check below shows that a
  // failed request clears the output.
  allocator.FailAllocations(-1);
  EXPECT_EQ(Module().getClassInfo(allocator.Face(), &list), kx::kErrOutOfMemory);
  EXPECT_EQ(list, nullptr);
}

TEST_F(KxcommTest, ClassFormsAndRefusals) {
  // Differs from the scripting class ID in the last byte only, 0xAC against 0xAB, so a comparison
  // that stops early would accept it.
  const KxGuid kUnknown = {0xA05835A8, 0xEE56, 0x4CDA,
                           {0x9A, 0x1B, 0x43, 0x81, 0x52, 0xBC, 0x7C, 0xAC}};
  struct Case {
    const KxGuid* classId;
    KxResult result;
    uint32_t size;
  };
  const Case cases[] = {
      {&kRegistrationClassId, 0, sizeof(InstanceHeader)},
      {nullptr, 0, sizeof(InstanceHeader)},  // no class ID: the first class
      {&kScriptingClassId, 0, sizeof(kx::ScriptingObject)},
      {&kUnknown, kx::kErrNoClass, 0xDEAD},
  };
  for (const Case& c : cases) {
    // A refused request must leave the size alone, which is why the unknown class expects this
    // same value back.
    uint32_t size = 0xDEAD;
    CreateRoutine create = nullptr;
    DestroyRoutine destroy = nullptr;
    EXPECT_EQ(Module().getClassForm(c.classId, &size, &create, &destroy), c.result);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(create != nullptr && destroy != nullptr, c.result == 0);
  }
#if defined(__i386__)
  EXPECT_EQ(sizeof(InstanceHeader), 24u);
  EXPECT_EQ(sizeof(kx::ScriptingObject), 36u);
#endif
  // The request is refused without touching what its arguments point to: 1 + 2 + 3 is still 6.
  int arguments[3] = {1, 2, 3};
  EXPECT_EQ(Module().getClassObject(&arguments[0], &arguments[1], &arguments[2]),
            kx::kErrNoClass);
  EXPECT_EQ(arguments[0] + arguments[1] + arguments[2], 6);
}

TEST_F(KxcommTest, InterfacesArePairedWithTheirOwnClassOnly) {
  struct Case {
    const KxGuid* classId;
    const KxGuid* iid;
    KxResult result;
  };
  // Without a class ID the search is by interface alone and is not limited to the first class: the
  // scripting interface is found although registration comes first in the table. The refused rows
  // each name an interface that exists, but not on that class.
  const Case cases[] = {
      {&kRegistrationClassId, &kIidRegistration, 0},
      {&kScriptingClassId, &kIidScripting, 0},
      {nullptr, &kIidScripting, 0},
      {&kRegistrationClassId, &kIidScripting, kx::kErrNoInterface},
      {&kScriptingClassId, &kIidRegistration, kx::kErrNoInterface},
      {&kScriptingClassId, &kIidHostValues, kx::kErrNoInterface},
  };
  for (const Case& c : cases) {
    kxhost::InstanceRecord& instance = *host.Instances().MakeBare(64);
    // Preset to an address that is not null, so a refused pairing can be seen to leave the output
    // as it was.
    void* out = &instance;
    EXPECT_EQ(Module().getInterface(instance.memory, c.classId, c.iid, &out), c.result);
    if (c.result != 0) {
      EXPECT_EQ(out, &instance);
      EXPECT_EQ(instance.references, 1);
      continue;
    }
    // The instance starts with one reference of its own, and an interface object adds two: 1 + 2 =
    // 3. Releasing the interface's last reference gives both back.
    EXPECT_EQ(instance.references, 3);
    EXPECT_EQ(kxhost::ReleaseInterface(out), 0u);
    EXPECT_EQ(instance.references, 1);
  }
  EXPECT_EQ(allocator.LiveBlocks(), 0);
}

TEST_F(KxcommTest, ModuleMayUnloadOnceNoInterfaceObjectLives) {
  ASSERT_EQ(Module().canUnloadNow(), 0);
  {
    Hosted object(host, kScriptingClassId, kIidScripting);
    EXPECT_EQ(Module().canUnloadNow(), kx::kErrModuleInUse);
    void* second = nullptr;
    ASSERT_EQ(Module().getInterface(object.instance().memory, &kScriptingClassId,
                                    &kIidScripting, &second),
              0);
    // The instance's own reference, then two for each of the two living interface objects: 5.
    EXPECT_EQ(object.instance().references, 1 + 2 + 2);
    kxhost::ReleaseInterface(second);
    EXPECT_EQ(Module().canUnloadNow(), kx::kErrModuleInUse);
    object.Destroy();  // releases the interface, then the destroy routine runs
    EXPECT_EQ(object.instance().references, 1);
    EXPECT_EQ(Module().canUnloadNow(), 0);
  }
  allocator.FailAllocations(-1);  // a factory without memory leaves nothing alive
  kxhost::InstanceRecord& instance = *host.Instances().MakeBare(64);
  void* out = &instance;
  EXPECT_EQ(Module().getInterface(instance.memory, &kScriptingClassId, &kIidScripting, &out),
            kx::kErrOutOfMemory);
  // Lack of memory clears the output, unlike a refused pairing, which leaves it unchanged. Callers
  // can therefore not rely on null alone to detect failure.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(instance.references, 1);
  EXPECT_EQ(Module().canUnloadNow(), 0);
}

// --- Registration.

TEST_F(KxcommTest, RegisterPutsTheMessageTableUnderTheScriptingClass) {
  const std::string kTable =
      "xtra KXAPI\n"
      "new object me\n"
      "-- claims a named mutex while this object lives: 0, or -1 when the name is in use\n"
      "* SetApplicationName string -- ";
  // Passed in as the answer of the cache or of the put, and expected back from
  // RegisterMessageTable unchanged.
  const KxResult kRefused = static_cast<KxResult>(0x80040777);
  struct Case {
    KxResult cacheResult, putResult, result;
    size_t puts;
  };
  // A refused entry ends the registration before anything is stored, hence no puts. A failing put
  // has been attempted, so it is still counted as one.
  const Case cases[] = {{0, 0, 0, 1}, {kRefused, 0, kRefused, 0}, {0, kRefused, kRefused, 1}};
  for (const Case& c : cases) {
    kxhost::Host fresh;  // records of its own for each case
    kxhost::RegistrationService& registry = fresh.Registration();
    if (c.cacheResult) registry.RefuseEntries(c.cacheResult);
    if (c.putResult) registry.FailPutAt(1, c.putResult);
    void* xtraDictionary = registry.XtraDictionary(0);
    Hosted object(fresh, kRegistrationClassId, kIidRegistration);
    EXPECT_EQ(object.createResult, 0);
    EXPECT_EQ(object.Register(registry.Cache(), xtraDictionary), c.result);
    ASSERT_EQ(registry.EntryRequests().size(), 1u);
    EXPECT_EQ(registry.EntryRequests()[0].xtraDictionary, xtraDictionary);
    EXPECT_EQ(registry.EntryRequests()[0].classId, kScriptingClassId);
    EXPECT_EQ(registry.EntryRequests()[0].interfaceId, kIidScripting);
    ASSERT_EQ(registry.Puts().size(), c.puts);
    if (c.puts) {
      EXPECT_EQ(registry.Puts()[0].key, "msgTable");
      EXPECT_EQ(registry.Puts()[0].type, kRegistryTypeText);
      // The text is handed over with size 0, so its end is given by its terminating zero.
      EXPECT_EQ(registry.Puts()[0].size, 0u);
      EXPECT_EQ(registry.Puts()[0].value, kTable);
    }
    EXPECT_EQ(registry.References(), 0);  // the dictionary stays the cache's
    EXPECT_EQ(fresh.Counts().faults, 0);
  }
}

// --- The scripting object.

TEST_F(KxcommTest, CreateTakesHostValuesAndDestroyGivesItBack) {
  Hosted object(host, kScriptingClassId, kIidScripting);
  EXPECT_EQ(object.createResult, 0);
  EXPECT_EQ(object.fields().values, values.Face());
  EXPECT_EQ(object.fields().mutexHandle, nullptr);
  // The create routine's query took this reference, and the object keeps it between calls. Destroy
  // has to give it back exactly once, which the count of 0 below confirms.
  EXPECT_EQ(values.References(), 1);
  object.Destroy();
  EXPECT_EQ(values.References(), 0);
  EXPECT_EQ(object.instance().references, 1);
}

TEST_F(KxcommTest, SelectorsOtherThanSetApplicationNameDoNothing) {
  const std::string name = TestName();
  Hosted object(host, kScriptingClassId, kIidScripting);
  // 0 is "new"; the others lie just past the last method, below the first and far outside the
  // table. ScriptingCall answers them all with 0 before it looks at the arguments.
  for (int32_t selector : {0, 2, -1, 1000}) {
    Outcome outcome = Call(object, selector, values.Text(name));
    EXPECT_EQ(outcome.result, 0) << selector;
    EXPECT_TRUE(Is(outcome.lingo, kUntouched)) << selector;
  }
  EXPECT_TRUE(allocator.Requests().size() == 1);  // the interface object alone
  // Each conversion records its limit, so an empty list means the argument was not read.
  EXPECT_TRUE(values.ValueTextLimits().empty());
  EXPECT_FALSE(NameExists(name.c_str()));
  EXPECT_EQ(object.fields().mutexHandle, nullptr);
}

TEST_F(KxcommTest, FreeNameIsClaimedUntilTheObjectIsDestroyed) {
  const std::string name = TestName();
  Hosted object(host, kScriptingClassId, kIidScripting);
  // The interface object has been allocated by now; counting from here leaves only the requests
  // made by the call itself.
  const size_t requestsBefore = allocator.Requests().size();
  Outcome outcome = Call(object, 1, values.Text(name));
  EXPECT_EQ(outcome.result, 0);
  EXPECT_TRUE(LingoResult(outcome, 0));
  EXPECT_NE(object.fields().mutexHandle, nullptr);
  EXPECT_TRUE(NameExists(name.c_str()));
  // One 261-byte buffer, filled to a limit of 260, given back; one block keeps the handle.
  ASSERT_EQ(allocator.Requests().size(), requestsBefore + 2);
  EXPECT_EQ(allocator.Requests()[requestsBefore], 261u);
  EXPECT_EQ(values.ValueTextLimits(), std::vector<int32_t>{260});
  EXPECT_EQ(static_cast<size_t>(allocator.LiveBlocks()), 2u);  // the interface object and the held name

  object.Destroy();
  EXPECT_FALSE(NameExists(name.c_str()));
  EXPECT_EQ(allocator.LiveBlocks(), 0);
}

TEST_F(KxcommTest, NameHeldElsewhereGivesMinusOneAndKeepsNothing) {
  const std::string name = TestName();
  void* holder = HoldElsewhere(name.c_str());
  Hosted object(host, kScriptingClassId, kIidScripting);
  Outcome outcome = Call(object, 1, values.Text(name));
  // A name in use is an answer for the script, not a failure toward the host, so the call itself
  // returns 0.
  EXPECT_EQ(outcome.result, 0);
  EXPECT_TRUE(LingoResult(outcome, -1));
  EXPECT_EQ(object.fields().mutexHandle, nullptr);
  // The outside holder has to let go before the last check: while it holds the name, a handle left
  // open by the object would go unnoticed.
  LetGo(holder);
  EXPECT_FALSE(NameExists(name.c_str()));  // the Xtra left no handle of its own on it
}

TEST_F(KxcommTest, NameHeldByAnotherObjectOfThisProcessGivesMinusOne) {
  const std::string name = TestName();
  Hosted first(host, kScriptingClassId, kIidScripting);
  Hosted second(host, kScriptingClassId, kIidScripting);
  EXPECT_TRUE(LingoResult(Call(first, 1, values.Text(name)), 0));
  EXPECT_TRUE(LingoResult(Call(second, 1, values.Text(name)), -1));
  // Destroying the refused object must not affect the name, because it kept no handle; the claim
  // belongs to the first object alone.
  second.Destroy();
  EXPECT_TRUE(NameExists(name.c_str()));
  first.Destroy();
  EXPECT_FALSE(NameExists(name.c_str()));
}

TEST_F(KxcommTest, UnconvertibleArgumentFailsTowardTheHostAndKeepsTheHeldName) {
  const std::string name = TestName();
  Hosted object(host, kScriptingClassId, kIidScripting);
  ASSERT_TRUE(LingoResult(Call(object, 1, values.Text(name)), 0));
  void* held = object.fields().mutexHandle;
  const size_t freesBefore = allocator.Frees();
  Outcome outcome = Call(object, 1, values.Integer(7));
  EXPECT_EQ(outcome.result, kxhost::kHostValueType);  // the host's answer, passed back
  // The Lingo value is 0 here as it is after a successful claim, so the host's result is what sets
  // the two apart.
  EXPECT_TRUE(LingoResult(outcome, 0));
  // This path does not assign mutexHandle, so the earlier claim stays in it. A refused name, in
  // contrast, sets it to null.
  EXPECT_EQ(object.fields().mutexHandle, held);
  EXPECT_TRUE(NameExists(name.c_str()));
  EXPECT_EQ(allocator.Frees(), static_cast<int>(freesBefore) + 1);  // the buffer
  object.Destroy();
  EXPECT_FALSE(NameExists(name.c_str()));
}

// Every name the object claimed stays claimed until it is destroyed, whatever later calls
// give: the same name again and a name in use are refused, and a fresh one is added.
TEST_F(KxcommTest, EveryClaimedNameIsHeldUntilTheObjectIsDestroyed) {
  const std::string first = TestName("_1"), second = TestName("_2"), taken = TestName("_3");
  // `held` lists names that must exist after the step, whoever holds them, and `free` those that
  // must not. A name in neither list is not checked at that step.
  struct Step {
    const std::string* name;
    int32_t lingo;
    std::vector<const std::string*> held, free;
  };
  const Step steps[] = {
      {&first, 0, {&first}, {&second}},
      {&first, -1, {&first}, {&second}},  // the same name again: in use by this object
      {&second, 0, {&first, &second}, {}},
      {&taken, -1, {&first, &second, &taken}, {}},  // refused: nothing given up
      {&first, -1, {&first, &second}, {}},
  };
  void* holder = HoldElsewhere(taken.c_str());
  Hosted object(host, kScriptingClassId, kIidScripting);
  for (const Step& step : steps) {
    SCOPED_TRACE(*step.name);
    EXPECT_TRUE(LingoResult(Call(object, 1, values.Text(*step.name)), step.lingo));
    // mutexHandle reflects the latest call only. It is null after a refusal even though the object
    // still holds earlier names, so it cannot be used to tell whether anything is held.
    EXPECT_EQ(object.fields().mutexHandle == nullptr, step.lingo != 0);
    for (const std::string* name : step.held) EXPECT_TRUE(NameExists(name->c_str())) << *name;
    for (const std::string* name : step.free) EXPECT_FALSE(NameExists(name->c_str())) << *name;
  }
  object.Destroy();
  for (const std::string* name : {&first, &second}) EXPECT_FALSE(NameExists(name->c_str())) << *name;
  EXPECT_TRUE(NameExists(taken.c_str()));  // the other holder's, untouched
  LetGo(holder);
  // With the other holder gone the name disappears, which shows that the refused claim closed the
  // handle it had received.
  EXPECT_FALSE(NameExists(taken.c_str()));
  EXPECT_EQ(allocator.LiveBlocks(), 0);
}

// Without a block to keep the handle in, the name is not claimed: a name the destroy
// routine could not give up would stay taken until the process ends.
TEST_F(KxcommTest, NoRoomToKeepTheHandleRefusesTheClaimAndKeepsTheHeldNames) {
  const std::string first = TestName("_1"), second = TestName("_2");
  Hosted object(host, kScriptingClassId, kIidScripting);
  ASSERT_TRUE(LingoResult(Call(object, 1, values.Text(first)), 0));
  allocator.FailAllocationAt(2);  // the name buffer is given, the place for the handle not
  Outcome outcome = Call(object, 1, values.Text(second));
  EXPECT_EQ(outcome.result, kx::kErrOutOfMemory);
  EXPECT_TRUE(LingoResult(outcome, -1));
  EXPECT_EQ(object.fields().mutexHandle, nullptr);
  EXPECT_FALSE(NameExists(second.c_str()));
  EXPECT_TRUE(NameExists(first.c_str()));
  EXPECT_EQ(static_cast<size_t>(allocator.LiveBlocks()), 2u);  // the interface object and the first name
  // The same name can be claimed once memory is available again, so the failed attempt left
  // nothing behind that would block it.
  EXPECT_TRUE(LingoResult(Call(object, 1, values.Text(second)), 0));
  object.Destroy();
  EXPECT_FALSE(NameExists(first.c_str()));
  EXPECT_FALSE(NameExists(second.c_str()));
  EXPECT_EQ(allocator.LiveBlocks(), 0);
}

TEST_F(KxcommTest, NoBufferFailsWithoutConvertingOrClaiming) {
  const std::string name = TestName();
  Hosted object(host, kScriptingClassId, kIidScripting);
  // Set only after the object exists, since its interface object needs an allocation of its own.
  allocator.FailAllocations(-1);
  Outcome outcome = Call(object, 1, values.Text(name));
  EXPECT_EQ(outcome.result, kx::kErrOutOfMemory);
  EXPECT_TRUE(LingoResult(outcome, -1));
  // The conversion writes into the buffer, so without one it must not be started.
  EXPECT_TRUE(values.ValueTextLimits().empty());
  EXPECT_EQ(allocator.Requests().back(), 261u);
  // Failed requests are recorded as well: one for the interface object and one for the buffer.
  EXPECT_EQ(allocator.Requests().size(), 2u);  // no retry for the buffer
  EXPECT_FALSE(NameExists(name.c_str()));
}

TEST_F(KxcommTest, NoHostValuesStillCreatesButCallsFail) {
  const std::string name = TestName();
  HostValue argument = values.Text(name);  // for the argument only: the object sees no HostValues
  // Must come before the object is made, because the create routine asks for HostValues once and
  // later calls use what it stored.
  host.Services().Withhold(kIidHostValues);
  Hosted object(host, kScriptingClassId, kIidScripting);
  EXPECT_EQ(object.createResult, 0);
  EXPECT_EQ(object.fields().values, nullptr);
  Outcome outcome = Call(object, 1, argument);
  EXPECT_EQ(outcome.result, kx::kErrNoInterface);
  EXPECT_TRUE(Is(outcome.lingo, kUntouched));  // nothing to write it with
  // The call returns before it asks for a name buffer, so the interface object's request remains
  // the only one.
  EXPECT_EQ(allocator.Requests().size(), 1u);
  EXPECT_FALSE(NameExists(name.c_str()));
  // Destroy has to cope with the null `values` as well, by skipping the release.
  object.Destroy();
  EXPECT_EQ(object.instance().references, 1);
}

}  // namespace
