// Which claims and closes KXCOMM makes, seen through the native fake names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_host.h"
#include "kxcomm.h"
#include "module_access.h"
#include "native_names.h"

namespace {

struct ScriptingObjectRun {
  fake::Host host;
  std::vector<uint8_t> block = std::vector<uint8_t>(sizeof(kx::ScriptingObject));
  kx::ScriptingObject* object = reinterpret_cast<kx::ScriptingObject*>(block.data());

  ScriptingObjectRun() {
    object->header.services = &host.services.base;
    object->header.allocator = host.allocator.host();
    Names().log.clear();
    EXPECT_EQ(kx::CreateScriptingObject(object), 0);
  }
  int32_t SetName(const char* name) {
    HostValue argument = host.values.Text(name);
    CallRecord record{};
    record.methodSelector = 1;
    record.arguments = &argument;
    EXPECT_EQ(kx::SetApplicationName(object, &record), 0);
    return static_cast<int32_t>(record.result.word[1]);
  }
};

TEST(KxcommNames, EveryHandleClaimedIsClosedExactlyOnceAtDestroy) {
  struct Case {
    std::vector<const char*> names;  // SetApplicationName calls, in order
    std::vector<int32_t> results;    // their Lingo results
    std::vector<std::string> log;    // claims and closes up to and including destroy
  };
  const Case cases[] = {
      {{}, {}, {}},  // never claimed: destroy closes nothing
      {{"a"}, {0}, {"claim a", "close a"}},
      {{"a", "a"}, {0, -1}, {"claim a", "claim a", "close a"}},
      {{"a", "b"}, {0, 0}, {"claim a", "claim b", "close b", "close a"}},
      {{"held", "a"}, {-1, 0}, {"claim held", "claim a", "close a"}},
      {{"a", "held"}, {0, -1}, {"claim a", "claim held", "close a"}},
      {{"a", "b", "a", "c"}, {0, 0, -1, 0}, {"claim a", "claim b", "claim a", "claim c",
                                             "close c", "close b", "close a"}},
  };
  for (const Case& c : cases) {
    ++Names().holders["held"];
    {
      ScriptingObjectRun run;
      for (size_t i = 0; i < c.names.size(); ++i)
        EXPECT_EQ(run.SetName(c.names[i]), c.results[i]) << c.names[i];
      kx::DestroyScriptingObject(run.object);
      EXPECT_EQ(run.object->mutexHandle, nullptr);
      EXPECT_EQ(run.object->heldNames, nullptr);
      EXPECT_EQ(run.object->values, nullptr);
      EXPECT_EQ(Names().log, c.log);
      EXPECT_TRUE(run.host.allocator.live.empty());
    }
    --Names().holders["held"];
    for (const auto& holder : Names().holders) EXPECT_EQ(holder.second, 0) << holder.first;
  }
}

}  // namespace
