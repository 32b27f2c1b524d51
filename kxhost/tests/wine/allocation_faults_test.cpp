// The host allocator failing at each allocation in turn, through the real KXCOMM.x32 and
// KXVideo.x32: for k = 1, 2, ... the k-th allocation of one operation fails, until the
// operation asks for fewer than k. Each failure must give its code and leave the host's
// counts, the module's live objects and the session's objects as they were; everything
// must come back when the session ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "host.h"
#include "session.h"
#include "win32_platform.h"

namespace kxhost {
namespace {

constexpr KxResult kOutOfMemory = static_cast<KxResult>(0x80040002);
constexpr int kMostAllocations = 64;  // far more than any operation asks for

// One host and session, with the stage and the bitmap members a video sprite uses.
struct Bench {
  Bench() {
    host.Casts().SetMediaFreer([](void* block) { GlobalFree(block); });
  }
  Win32Platform platform;
  Host host;
  Session session{host, platform};

  HostValue Text(const std::string& text) { return session.Values().Text(text); }
  HostValue Integer(int32_t n) { return session.Values().Integer(n); }
};

struct Snapshot {
  HostCounts counts;
  int objects;
  KxResult canUnload;
};

Snapshot Take(Bench& bench, const std::string& module) {
  // A module not loaded yet has no live objects, as one whose count is back at 0.
  Outcome unload = bench.session.CanUnload(module);
  return {bench.host.Counts(), bench.session.ObjectCount(), unload.made ? unload.status : 0};
}

std::string Hex(KxResult code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

void ExpectSame(const Snapshot& before, const Snapshot& after) {
  EXPECT_EQ(after.counts.instances, before.counts.instances);
  EXPECT_EQ(after.counts.instanceReferences, before.counts.instanceReferences);
  EXPECT_EQ(after.counts.blocks, before.counts.blocks);
  EXPECT_EQ(after.counts.hostReferences, before.counts.hostReferences);
  EXPECT_EQ(after.counts.faults, 0);
  EXPECT_EQ(after.objects, before.objects);
  EXPECT_EQ(after.canUnload, before.canUnload);
}

struct FaultCase {
  const char* name;
  const char* module;  // whose DllCanUnloadNow is watched
  std::function<void(Bench&)> setup;
  std::function<Outcome(Bench&)> operation;
  KxResult expected;  // when one of its allocations fails
  // What a failed operation's value must be, when it matters.
  std::function<void(Bench&, const Outcome&)> checkFailed;
};

void LoadKxcomm(Bench& b) { ASSERT_TRUE(b.session.Load(KX_KXCOMM_PATH, "KXCOMM").Succeeded()); }
void LoadKxvideo(Bench& b) {
  ASSERT_TRUE(b.session.Load(KX_KXVIDEO_PATH, "KXVideo").Succeeded());
}
void AppObject(Bench& b) {
  LoadKxcomm(b);
  ASSERT_TRUE(b.session.New("app", "KXAPI").Succeeded());
}
void Asset(Bench& b) {
  LoadKxvideo(b);
  ASSERT_TRUE(b.session.NewAsset("a", "KXVideo").Succeeded());
}
void Sprite(Bench& b) {
  Asset(b);
  ASSERT_TRUE(b.session.NewSprite("s", "a").Succeeded());
}
void PlayingSprite(Bench& b) {
  Sprite(b);
  ASSERT_TRUE(b.session.SetProperty("s", "PausedAtStart", b.Integer(0)).Succeeded());
  ASSERT_TRUE(b.session.SetProperty("s", "FileName", b.Text(KX_CLIP_PATH)).Succeeded());
  Outcome state = b.session.GetProperty("s", "State");
  ASSERT_TRUE(state.Succeeded());
  std::string text;
  ASSERT_TRUE(b.session.Values().ToText(state.value, &text));
  ASSERT_EQ(text, "Playing");
}
// A sprite function: its value must be 1 when nothing failed.
std::function<Outcome(Bench&)> Function(const char* name, std::vector<int32_t> numbers) {
  return [name, numbers](Bench& b) {
    std::vector<HostValue> arguments;
    for (int32_t n : numbers) arguments.push_back(b.Integer(n));
    return b.session.CallFunction("s", name, arguments);
  };
}

const FaultCase kCases[] = {
    {"load KXCOMM (class list, Register)", "KXCOMM", [](Bench&) {},
     [](Bench& b) { return b.session.Load(KX_KXCOMM_PATH, "KXCOMM"); }, kOutOfMemory, nullptr},
    {"load KXVideo (class list, Register)", "KXVideo", [](Bench&) {},
     [](Bench& b) { return b.session.Load(KX_KXVIDEO_PATH, "KXVideo"); }, kOutOfMemory,
     nullptr},
    {"new KXAPI (create routine, interface)", "KXCOMM", LoadKxcomm,
     [](Bench& b) { return b.session.New("app", "KXAPI"); }, kOutOfMemory, nullptr},
    {"SetApplicationName", "KXCOMM", AppObject,
     [](Bench& b) {
       return b.session.Call("app", "SetApplicationName", {b.Text("KX_ALLOCATION_FAULTS")});
     },
     kOutOfMemory,
     [](Bench& b, const Outcome& outcome) {
       int32_t lingo = 0;
       EXPECT_TRUE(b.session.Values().ToInteger(outcome.value, &lingo));
       EXPECT_EQ(lingo, -1);  // nothing claimed
     }},
    {"video asset (create routine, interface)", "KXVideo", LoadKxvideo,
     [](Bench& b) { return b.session.NewAsset("a", "KXVideo"); }, kOutOfMemory, nullptr},
    {"NewSprite (sprite create routine, interface, Link)", "KXVideo", Asset,
     [](Bench& b) { return b.session.NewSprite("s", "a"); }, kOutOfMemory, nullptr},
    {"sprite FileName", "KXVideo", Sprite,
     [](Bench& b) { return b.session.SetProperty("s", "FileName", b.Text(KX_CLIP_PATH)); },
     kOutOfMemory, nullptr},
    {"DispRect", "KXVideo", PlayingSprite, Function("DispRect", {10, 20, 330, 260}),
     kOutOfMemory, nullptr},
    {"DestRect", "KXVideo", PlayingSprite, Function("DestRect", {0, 0, 160, 120}),
     kOutOfMemory, nullptr},
    {"SrceRect", "KXVideo", PlayingSprite, Function("SrceRect", {0, 0, 160, 120}),
     kOutOfMemory, nullptr},
    {"ScreenShot into member 3, 80 x 60", "KXVideo", PlayingSprite,
     Function("ScreenShot", {3, 80, 60}), kOutOfMemory, nullptr},
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class AllocationFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(AllocationFaults, EachAllocationInTurnGivesTheCodeAndLeavesTheCountsAsTheyWere) {
  const FaultCase& c = GetParam();
  int k = 1;
  for (; k <= kMostAllocations; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
    Bench bench;
    c.setup(bench);
    if (HasFatalFailure()) return;
    const Snapshot before = Take(bench, c.module);
    const int requestsBefore = static_cast<int>(bench.host.Allocator().Requests().size());
    bench.host.Allocator().FailAllocationAt(k);
    const Outcome outcome = c.operation(bench);
    const int requests = static_cast<int>(bench.host.Allocator().Requests().size()) - requestsBefore;
    bench.host.Allocator().FailAllocationAt(0);
    ASSERT_TRUE(outcome.made) << outcome.error;

    if (requests < k) {  // the failure was never reached: the operation succeeded whole
      EXPECT_EQ(outcome.status, 0) << outcome.error;
      if (std::string(c.name).find("Rect") != std::string::npos ||
          std::string(c.name).find("ScreenShot") != std::string::npos) {
        int32_t value = 0;
        EXPECT_TRUE(bench.session.Values().ToInteger(outcome.value, &value));
        EXPECT_EQ(value, 1);
      }
      std::printf("fault-table: %s | %d allocation(s), none left to fail | status %s\n", c.name,
                  requests, Hex(outcome.status).c_str());
      break;
    }
    std::printf("fault-table: %s | allocation %d of %d fails | status %s (%s)\n", c.name, k,
                requests, Hex(outcome.status).c_str(), outcome.error.c_str());
    EXPECT_EQ(outcome.status, c.expected) << Hex(outcome.status) << " " << outcome.error;
    if (c.checkFailed) c.checkFailed(bench, outcome);
    ExpectSame(before, Take(bench, c.module));

    // Whatever was made before the fault goes back whole.
    bench.session.ReleaseAll();
    const HostCounts after = bench.host.Counts();
    EXPECT_EQ(after.instances, 0);
    EXPECT_EQ(after.instanceReferences, 0);
    EXPECT_EQ(after.blocks, 0);
    EXPECT_EQ(after.hostReferences, 0);
    EXPECT_EQ(after.faults, 0);
    for (const std::string& fault : bench.host.Faults()) ADD_FAILURE() << fault;
  }
  EXPECT_LE(k, kMostAllocations) << "the operation never stopped allocating";
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, AllocationFaults, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p && *p != ' ' && *p != '('; ++p)
                             name += *p;
                           return name + "_" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace kxhost
