// KXCOMM.x32 on the real platform: its export table, and its name seen by other
// processes, as a launcher started from the disc sees it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "host.h"
#include "host_tables.h"
#include "kxcomm.h"
#include "module_access.h"

namespace {

TEST(KxcommModule, ExportsTheFiveEntryPointsByUndecoratedName) {
  HMODULE module = LoadLibraryA(KXCOMM_PATH);
  ASSERT_NE(module, nullptr);
  for (const char* name : {"DllGetClassForm", "DllGetInterface", "DllGetClassInfo",
                           "DllGetClassObject", "DllCanUnloadNow"})
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  for (const char* name : {"DllGetClassForm@16", "_DllGetClassForm@16", "DllCanUnloadNow@0"})
    EXPECT_EQ(GetProcAddress(module, name), nullptr) << name;
  FreeLibrary(module);
}

// Runs name_holder; `wait` says whether to wait for it to end.
struct Process {
  PROCESS_INFORMATION info{};
  bool Start(const std::string& arguments) {
    std::string line = "\"" NAME_HOLDER_PATH "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    return CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info) != 0;
  }
  DWORD Wait() {
    WaitForSingleObject(info.hProcess, 30000);
    DWORD code = 99;
    GetExitCodeProcess(info.hProcess, &code);
    return code;
  }
  ~Process() {
    if (info.hProcess) CloseHandle(info.hProcess);
    if (info.hThread) CloseHandle(info.hThread);
  }
};

bool SeenByAnotherProcess(const std::string& name) {
  Process probe;
  EXPECT_TRUE(probe.Start("probe " + name));
  return probe.Wait() == 1;
}

int32_t SetApplicationName(void* scripting, kxhost::ValueStore& values, const std::string& name) {
  HostValue argument = values.Text(name);
  CallRecord record{};
  record.methodSelector = 1;
  record.arguments = &argument;
  EXPECT_EQ(kxhost::CallScripting(scripting, &record), 0);
  int32_t result = 99;
  EXPECT_TRUE(values.ToInteger(record.result, &result));
  return result;
}

TEST(KxcommModule, NameIsSeenAcrossProcesses) {
  const std::string name = "KXCOMM_TEST_AcrossProcesses";
  const std::string other = name + "_other";
  kxhost::Host host;
  uint32_t size = 0;
  CreateRoutine create = nullptr;
  DestroyRoutine destroy = nullptr;
  ASSERT_EQ(Module().getClassForm(&kx::kScriptingClassId, &size, &create, &destroy), 0);
  kxhost::InstanceRecord& instance = *host.Instances().MakeBare(size);
  ASSERT_EQ(create(instance.memory), 0);
  void* scripting = nullptr;
  ASSERT_EQ(Module().getInterface(instance.memory, &kx::kScriptingClassId, &kIidScripting,
                                  &scripting),
            0);

  // Claimed here: another process sees the name.
  EXPECT_EQ(SetApplicationName(scripting, host.Values(), name), 0);
  EXPECT_TRUE(SeenByAnotherProcess(name));

  // Held by another process: refused, and this process keeps no handle on it.
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, (other + "_ready").c_str());
  HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, (other + "_quit").c_str());
  Process holder;
  ASSERT_TRUE(holder.Start("hold " + other));
  ASSERT_EQ(WaitForSingleObject(ready, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(SetApplicationName(scripting, host.Values(), other), -1);
  SetEvent(quit);
  EXPECT_EQ(holder.Wait(), 0u);
  EXPECT_FALSE(SeenByAnotherProcess(other));
  CloseHandle(ready);
  CloseHandle(quit);

  // Neither the refused call nor the same name again gives up the earlier claim; a fresh
  // name is held beside it, and destroying the object gives both up.
  EXPECT_TRUE(SeenByAnotherProcess(name));
  EXPECT_EQ(SetApplicationName(scripting, host.Values(), name), -1);
  EXPECT_TRUE(SeenByAnotherProcess(name));
  const std::string fresh = name + "_fresh";
  EXPECT_EQ(SetApplicationName(scripting, host.Values(), fresh), 0);
  EXPECT_TRUE(SeenByAnotherProcess(name));
  EXPECT_TRUE(SeenByAnotherProcess(fresh));
  kxhost::ReleaseInterface(scripting);
  destroy(instance.memory);
  EXPECT_FALSE(SeenByAnotherProcess(name));
  EXPECT_FALSE(SeenByAnotherProcess(fresh));
  EXPECT_EQ(host.Allocator().LiveBlocks(), 0);
  EXPECT_EQ(instance.references, 1);
  EXPECT_EQ(host.Values().References(), 0);
}

}  // namespace
