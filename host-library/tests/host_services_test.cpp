// The host's interfaces called as an Xtra calls them: through the tables of host_abi.h.
#include "host.h"

#include <gtest/gtest.h>

#include <cstring>

#include "test_xtra.h"

namespace kxhost {
namespace {

// Returns a counted reference that the caller must release, or the host's reference count stays
// one too high.
HostValues* QueryValues(Host& host) {
  void* values = nullptr;
  HostServices* services = host.Services().Face();
  EXPECT_EQ(services->ops->query(services, &kIidHostValues, &values), 0);
  return static_cast<HostValues*>(values);
}

TEST(HostServices, HandsOutCountedInterfacesAndRefusesOthers) {
  Host host;
  HostServices* services = host.Services().Face();
  HostValues* values = QueryValues(host);
  ASSERT_NE(values, nullptr);
  void* player = nullptr;
  ASSERT_EQ(services->ops->query(services, &kIidPlayerServices, &player), 0);
  // One each for values and player. The pointer from Face() is not counted, so services is never
  // released here.
  EXPECT_EQ(host.Counts().hostReferences, 2);

  // Starts as a non-null pointer so that the check below can tell a cleared output from one left
  // alone.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(services->ops->query(services, &kIidScripting, &other), kHostNoInterface);
  EXPECT_EQ(other, nullptr);
  // Every host interface leads to the others.
  void* again = nullptr;
  // Asking an interface for itself gives the same pointer but counts again, hence the two releases
  // of values below.
  EXPECT_EQ(values->ops->query(values, &kIidHostValues, &again), 0);
  EXPECT_EQ(again, values);

  values->ops->release(values);
  values->ops->release(values);
  auto* p = static_cast<PlayerServices*>(player);
  p->ops->release(p);
  EXPECT_EQ(host.Counts().hostReferences, 0);
  EXPECT_EQ(host.Counts().faults, 0);
  // The extra release is recorded as a fault and the count stays at 0 rather than going negative.
  p->ops->release(p);  // one too many
  EXPECT_EQ(host.Counts().faults, 1);
  EXPECT_EQ(host.Counts().hostReferences, 0);
}

// The limit includes the closing zero. The 16-character name needs 17 bytes: at 16 it loses its
// last letter, and at 1 just the zero is left. Cutting text short still counts as success; a limit
// of 0 is refused.
TEST(HostValues, TextOutRespectsTheWholeBufferLimit) {
  Host host;
  HostValues* v = QueryValues(host);
  HostValue name;
  ASSERT_EQ(v->ops->textToValue(v, "KX_AUTORUN_MUTEX", &name), 0);  // 16 characters
  HostSymbol symbol;
  ASSERT_EQ(v->ops->textToSymbol(v, "ScreenShot", &symbol), 0);  // 10 characters
  struct Case {
    int32_t limit;
    KxResult result;
    const char* text;
    const char* symbolText;
  } cases[] = {
      {17, 0, "KX_AUTORUN_MUTEX", "ScreenShot"},
      {16, 0, "KX_AUTORUN_MUTE", "ScreenShot"},
      {11, 0, "KX_AUTORUN", "ScreenShot"},
      {10, 0, "KX_AUTORU", "ScreenSho"},
      {1, 0, "", ""},
      {0, kHostInvalidArgument, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    char buffer[32];
    // Marks the buffer so that a write at or past the limit shows up. With limit 10, bytes 10 to
    // 31 must still be '#'; with limit 0, all 32 must be.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(v->ops->valueToText(v, &name, buffer, c.limit), c.result) << c.limit;
    for (int i = c.limit > 0 ? c.limit : 0; i < 32; ++i) ASSERT_EQ(buffer[i], '#') << c.limit;
    if (c.text) {
      EXPECT_STREQ(buffer, c.text);
    }
    // Marked afresh, or bytes left by valueToText could hide what symbolToText wrote.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(v->ops->symbolToText(v, symbol, buffer, c.limit), c.result) << c.limit;
    for (int i = c.limit > 0 ? c.limit : 0; i < 32; ++i) ASSERT_EQ(buffer[i], '#') << c.limit;
    if (c.symbolText) {
      EXPECT_STREQ(buffer, c.symbolText);
    }
  }
  v->ops->release(v);
}

TEST(HostValues, ConvertsThroughTheTable) {
  Host host;
  HostValues* v = QueryValues(host);
  HostValue integer, number, text;
  ASSERT_EQ(v->ops->integerToValue(v, -1, &integer), 0);
  ASSERT_EQ(v->ops->floatToValue(v, 0.04, &number), 0);
  ASSERT_EQ(v->ops->textToValue(v, "12", &text), 0);
  int32_t i = 0;
  double d = 0;
  char buffer[8];
  EXPECT_EQ(v->ops->valueToInteger(v, &integer, &i), 0);
  EXPECT_EQ(i, -1);
  EXPECT_EQ(v->ops->valueToFloat(v, &number, &d), 0);
  EXPECT_EQ(d, 0.04);
  // An integer reads as a float, but a float does not read as an integer, as the checks below
  // show.
  EXPECT_EQ(v->ops->valueToFloat(v, &integer, &d), 0);
  EXPECT_EQ(d, -1.0);
  // What does not convert says so and writes nothing.
  i = 99;
  // The 99 set above must survive both calls. The text "12" is refused although it spells a
  // number: values are converted by kind, not parsed.
  EXPECT_NE(v->ops->valueToInteger(v, &number, &i), 0);
  EXPECT_NE(v->ops->valueToInteger(v, &text, &i), 0);
  EXPECT_EQ(i, 99);
  EXPECT_NE(v->ops->valueToText(v, &integer, buffer, 8), 0);
  // Words that no conversion produced must be refused, not followed as if they named a stored
  // value.
  HostValue garbage = {{0xDEADBEEF, 0}};
  EXPECT_NE(v->ops->valueToFloat(v, &garbage, &d), 0);
  HostSymbol a, b;
  // Both spellings give one symbol, so symbols can be compared directly without regard to letter
  // case.
  ASSERT_EQ(v->ops->textToSymbol(v, "Loop", &a), 0);
  ASSERT_EQ(v->ops->textToSymbol(v, "LOOP", &b), 0);
  EXPECT_EQ(a, b);
  EXPECT_NE(v->ops->symbolToText(v, 12345, buffer, 8), 0);
  EXPECT_NE(v->ops->textToValue(v, nullptr, &text), 0);
  v->ops->release(v);
}

// A request for 0 bytes still gives a non-null block that counts and must be freed. Failed
// allocations add nothing to the count, so the three frees bring it back to 0.
TEST(HostAllocator, CountsBlocksFailsOnDemandAndCatchesBadFrees) {
  Host host;
  HostAllocator* a = host.Allocator().Face();
  void* first = a->ops->allocate(a, 261);
  void* empty = a->ops->allocate(a, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(host.Counts().blocks, 2);
  // Fails the next two requests and then stops by itself, which is why the third one succeeds
  // without a reset.
  host.Allocator().FailAllocations(2);
  EXPECT_EQ(a->ops->allocate(a, 8), nullptr);
  EXPECT_EQ(a->ops->allocate(a, 8), nullptr);
  void* third = a->ops->allocate(a, 8);
  EXPECT_NE(third, nullptr);
  a->ops->free(a, first);
  a->ops->free(a, empty);
  a->ops->free(a, third);
  a->ops->free(a, nullptr);  // freeing nothing is allowed
  EXPECT_EQ(host.Counts().blocks, 0);
  EXPECT_EQ(host.Counts().faults, 0);
  char stack;
  // An address the allocator never gave out is recorded as a fault, unlike the null pointer above.
  a->ops->free(a, &stack);
  EXPECT_EQ(host.Counts().faults, 1);
}

TEST(StageWindow, DescribesTheStageAsAWindowHandle) {
  Host host;
  int made = 0;
  // The handle is a made-up number. Describe passes it on without looking at what it points to,
  // and the counter shows how often the source was asked.
  host.Stage().SetSource([&] {
    ++made;
    return reinterpret_cast<void*>(0x5150);
  });
  void* p = nullptr;
  HostServices* services = host.Services().Face();
  ASSERT_EQ(services->ops->query(services, &kIidPlayerServices, &p), 0);
  auto* player = static_cast<PlayerServices*>(p);
  HostMovie* movie = nullptr;
  ASSERT_EQ(player->ops->currentMovie(player, &movie), 0);
  StageWindow* stage = nullptr;
  ASSERT_EQ(movie->ops->stageWindow(movie, &stage), 0);
  StageWindowDescription description = {0, 0xAAAA, nullptr};
  ASSERT_EQ(stage->ops->describe(stage, &description), 0);
  EXPECT_EQ(description.kind, kStageIsWindowHandle);
  EXPECT_EQ(description.handle, reinterpret_cast<void*>(0x5150));
  EXPECT_EQ(made, 1);
  // The player, the movie and the stage each hold one; each was reached through the one before and
  // is released separately.
  EXPECT_EQ(host.Counts().hostReferences, 3);
  stage->ops->release(stage);
  movie->ops->release(movie);
  player->ops->release(player);
  EXPECT_EQ(host.Counts().hostReferences, 0);

  Host noStage;  // no window yet: describe fails rather than hand out a null window
  // Here a source is set but gives null, so Describe returns kHostFail before it writes to the
  // description.
  noStage.Stage().SetSource([] { return nullptr; });
  StageWindow* s = noStage.Stage().HandOut();
  EXPECT_NE(s->ops->describe(s, &description), 0);
}

// The host can serve a stage of another kind (no Windows window) or refuse the request.
TEST(StageWindow, ServesAnotherKindWithoutAHandleOrARefusal) {
  Host host;
  int made = 0;
  host.Stage().SetSource([&] {
    ++made;
    return reinterpret_cast<void*>(0x5150);
  });
  HostMovie* movie = host.Movie().HandOut();
  StageWindow* stage = nullptr;
  // The kind is read when describe is called, so a change also reaches stage interfaces already
  // handed out.
  host.Stage().DescribeKind(2);
  ASSERT_EQ(movie->ops->stageWindow(movie, &stage), 0);
  // The handle starts non-null to show that Describe clears it for a stage that is no window.
  StageWindowDescription description = {0, 0xAAAA, reinterpret_cast<void*>(1)};
  ASSERT_EQ(stage->ops->describe(stage, &description), 0);
  EXPECT_EQ(description.kind, 2);
  EXPECT_EQ(description.handle, nullptr);
  EXPECT_EQ(made, 0) << "no stage window made for a stage that is none";
  stage->ops->release(stage);

  host.Stage().DescribeKind(kStageIsWindowHandle);
  // The result set here is what stageWindow returns, with no interface handed out, until
  // RefuseStage(0) lifts it.
  host.Movie().RefuseStage(kHostFail);
  stage = nullptr;
  EXPECT_EQ(movie->ops->stageWindow(movie, &stage), kHostFail);
  EXPECT_EQ(stage, nullptr);
  host.Movie().RefuseStage(0);
  ASSERT_EQ(movie->ops->stageWindow(movie, &stage), 0);
  ASSERT_EQ(stage->ops->describe(stage, &description), 0);
  // Written as a plain 1 and not as the constant, so a change to the constant's value, which Xtras
  // see, fails here.
  EXPECT_EQ(description.kind, 1);
  EXPECT_EQ(description.handle, reinterpret_cast<void*>(0x5150));
  stage->ops->release(stage);
  movie->ops->release(movie);
  EXPECT_EQ(host.Counts().hostReferences, 0);
}

TEST(RegistrationCache, KeepsTypedValuesByKeyUnderTheXtrasOwnDictionary) {
  Host host;
  Module* module = nullptr;
  std::string error;
  // Adding the module also runs its Register routine, so the cache already has the test Xtra's
  // entry on return.
  ASSERT_EQ(host.Modules().Add("KXTEST", TestXtraEntryPoints(), &module, &error), 0) << error;
  // Register has run: one entry under the module, with the message table as text.
  const RegistryEntry* registered = nullptr;
  for (const RegistryEntry& entry : host.Registration().Store().Entries())
    if (entry.classId == kTestScriptingClassId) registered = &entry;
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->interfaceId, kIidScripting);
  std::string text;
  ASSERT_TRUE(registered->Text("msgTable", &text));
  EXPECT_EQ(text, kTestMessageTable);
  EXPECT_EQ(host.Counts().instances, 0);  // the registration instance is gone again
  EXPECT_EQ(host.Counts().blocks, 0);     // and so is the class-information list

  // Takes an entry straight from the store, so the puts below try the store itself without going
  // through a module.
  RegistryEntry& entry = host.Registration().Store().Entry(0, kTestScriptingClassId, kIidRegistration);
  const int32_t one = 1, zero = 0;
  // A text put with size 0 runs to its closing zero; any other size is a character count, so 15
  // cuts "KX Video Player!!" to "KX Video Player". Integers are accepted with size 0 or 4. A null
  // value or a null key is refused.
  struct Put {
    uint32_t type;
    const void* value;
    uint32_t size;
    const char* key;
    KxResult result;
    const char* stored;
  } puts[] = {
      {9, "KXVideo", 0, "symbolString", 0, "\"KXVideo\""},
      {9, "KX Video Player!!", 15, "displayNameString", 0, "\"KX Video Player\""},
      {3, &one, 0, "actorType", 0, "1"},
      {8, &zero, 4, "assetCaps", 0, "0"},
      {9, "again", 0, "symbolString", 0, "\"again\""},  // a key put twice keeps the last
      {9, nullptr, 0, "nothing", kHostInvalidArgument, nullptr},
      {9, "x", 0, nullptr, kHostInvalidArgument, nullptr},
  };
  for (const Put& p : puts) {
    EXPECT_EQ(host.Registration().Store().Put(entry, p.type, p.value, p.size, p.key), p.result) << p.key;
    if (p.stored) {
      EXPECT_EQ(DescribeRegistryValue(*entry.Find(p.key)), p.stored);
    }
  }
  // Five of the seven puts succeed and one of those repeats a key, leaving four values. The
  // repeated key keeps its first place in the list.
  EXPECT_EQ(entry.values.size(), 4u);
  EXPECT_EQ(entry.values[0].first, "symbolString");
}

TEST(RegistrationCache, RefusesADictionaryThatIsNotAnXtras) {
  Host host;
  // The address of this local stands in for a dictionary that the host never gave out. AddEntry
  // must refuse it, clear the output and record a fault.
  void* c = nullptr;
  RegistrationDictionary* out = reinterpret_cast<RegistrationDictionary*>(1);
  // The cache is only reachable through Register; find it by registering a module first.
  Module* module = nullptr;
  std::string error;
  ASSERT_EQ(host.Modules().Add("KXTEST", TestXtraEntryPoints(), &module, &error), 0);
  EXPECT_EQ(host.Registration().AddEntry(&c, &kTestScriptingClassId, &kIidScripting, &out), kHostInvalidArgument);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(host.Counts().faults, 1);
}

// Parsing takes either letter case, with or without braces; GuidText writes capitals inside
// braces, so the text comes back in that one form.
TEST(Guid, TextRoundTrips) {
  KxGuid guid;
  ASSERT_TRUE(ParseGuid("{ac401fb6-0001-F9B0-0000-0800072C6326}", &guid));
  EXPECT_EQ(guid, kIidScripting);
  EXPECT_EQ(GuidText(guid), "{AC401FB6-0001-F9B0-0000-0800072C6326}");
  ASSERT_TRUE(ParseGuid("AC401FB6-0001-F9B0-0000-0800072C6326", &guid));
  // In turn: nothing, one digit short, no hyphens, a letter that is no hex digit, and an opening
  // brace never closed.
  for (const char* bad : {"", "{AC401FB6-0001-F9B0-0000-0800072C632}", "AC401FB6000100F9B0000008000072C6326",
                          "{AC401FB6-0001-F9B0-0000-0800072C632G}", "{AC401FB6-0001-F9B0-0000-0800072C6326"})
    EXPECT_FALSE(ParseGuid(bad, &guid)) << bad;
}

}  // namespace
}  // namespace kxhost

namespace kxhost {
namespace {

// What an asset's NewSprite does: the host makes an instance of a registered class, and
// the interface it hands out is all that keeps that instance alive.
TEST(HostServices, CreatedInstancesLiveAsLongAsTheirInterface) {
  Host host;
  Module* module = nullptr;
  std::string error;
  ASSERT_EQ(host.Modules().Add("KXTEST", TestXtraEntryPoints(), &module, &error), 0) << error;
  HostServices* services = host.Services().Face();
  void* face = nullptr;
  ASSERT_EQ(services->ops->createInstance(services, &kTestScriptingClassId, &kIidScripting, &face), 0);
  ASSERT_NE(face, nullptr);
  // A copy taken at this moment, which is why it is read again after the release below.
  HostCounts counts = host.Counts();
  EXPECT_EQ(counts.instances, 1);
  EXPECT_EQ(counts.instanceReferences, 2);  // the interface's two
  EXPECT_EQ(counts.hostReferences, 1);      // the HostValues its create routine took

  // The instance answers for its own interfaces only.
  auto* scripting = static_cast<XtraScripting*>(face);
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(scripting->ops->query(scripting, &kIidRegistration, &other), kHostNoInterface);
  EXPECT_EQ(other, nullptr);
  void* same = nullptr;
  // Gives a further reference to the same instance, returned at once so that the release below is
  // the last.
  ASSERT_EQ(scripting->ops->query(scripting, &kIidScripting, &same), 0);
  static_cast<XtraScripting*>(same)->ops->release(static_cast<XtraScripting*>(same));

  // The last release destroys the instance, and its Destroy routine gives back the HostValues
  // reference, so the host's own count falls to 0 as well.
  scripting->ops->release(scripting);
  counts = host.Counts();
  EXPECT_EQ(counts.instances, 0);
  EXPECT_EQ(counts.instanceReferences, 0);
  EXPECT_EQ(counts.blocks, 0);
  EXPECT_EQ(counts.hostReferences, 0);
  EXPECT_EQ(counts.faults, 0);

  const KxGuid unknown = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
  face = reinterpret_cast<void*>(1);
  EXPECT_EQ(services->ops->createInstance(services, &unknown, &kIidScripting, &face), kHostNoClass);
  EXPECT_EQ(face, nullptr);
  // The class is known here, but its table row lists just the scripting interface. The failure
  // must leave no instance behind.
  EXPECT_EQ(services->ops->createInstance(services, &kTestScriptingClassId, &kIidRegistration, &face),
            static_cast<KxResult>(0x80040004));  // the module's own answer, passed on
  EXPECT_EQ(face, nullptr);
  EXPECT_EQ(host.Counts().instances, 0);
}

}  // namespace
}  // namespace kxhost

namespace kxhost {
namespace {

// An entry the host does not serve stops kxhost with a message naming it, rather than
// returning into a caller whose stack it cannot know.
TEST(HostValuesDeathTest, AnUnservedEntryStopsTheHostAndNamesIt) {
  Host host;
  HostValues* v = QueryValues(host);
  typedef void (*Entry)();
  // An unserved entry has no signature to call it by, so it is cast to a plain function.
  // EXPECT_EXIT runs the call in a child process, so this host goes on and v can still be released
  // at the end.
  EXPECT_EXIT(reinterpret_cast<Entry>(v->ops->unused13)(), ::testing::ExitedWithCode(3),
              "the Xtra called HostValues entry 13, which kxhost does not serve");
  HostMovie* movie = host.Movie().HandOut();
  // The unused3 array starts at entry 3 of the table, so its element 15 is entry 3 + 15 = 18.
  EXPECT_EXIT(reinterpret_cast<Entry>(movie->ops->unused3[15])(), ::testing::ExitedWithCode(3),
              "HostMovie entry 18");
  v->ops->release(v);
}

}  // namespace
}  // namespace kxhost
