#pragma once
// A session of the stand-in host: the modules it loaded, the scripting Xtras they
// registered, and the objects it holds, each known by a name of the caller's choosing.
// Its operations are typed: values go in as host values and come out as an Outcome. The
// script interpreter is one front end of it; a program such as the sample title drives
// it directly.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host.h"
#include "host_platform.h"
#include "message_table.h"

namespace kxhost {

// What an operation gave. An operation that was made has the module's (or host's) status
// and a value; one that was not made (a missing object, a wrong name, a mistake of the
// caller's) has neither, only the reason.
struct Outcome {
  bool made = true;
  KxResult status = 0;  // 0 is success
  HostValue value{};
  // Not made: what was wrong. Made with a non-zero status: the step that gave it, when
  // known (empty otherwise).
  std::string error;

  bool Succeeded() const { return made && status == 0; }
};

// An operation that was not made, for the reason given.
Outcome NotMade(const std::string& error);

class Session {
 public:
  // A scripting Xtra, known by the name its message table gives ("xtra KXAPI").
  struct Xtra {
    std::string name;
    KxGuid classId{};
    KxGuid interfaceId{};
    MessageTable table;
  };
  // An interface the session holds, with one reference.
  struct Object {
    void* face = nullptr;
    InstanceRecord* instance = nullptr;  // the host's reference, or null when not held
    const Xtra* xtra = nullptr;          // null for an interface without a message table
    KxGuid interfaceId{};                // which interface `face` is
  };

  // Both are lent for the session's life; the host's stage is the platform's.
  Session(Host& host, HostPlatform& platform);
  ~Session();  // ReleaseAll
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Host& GetHost() { return host_; }
  ValueStore& Values() { return host_.Values(); }

  // Loads the module at `path` as `name` (empty: its file name without extension), reads
  // its classes and has it register. The value is the status as an integer. A module
  // whose registration failed stays loaded (its status tells).
  Outcome Load(const std::string& path, const std::string& name = "");
  // Creates an instance of the Xtra's class, holds its scripting interface as `object`,
  // and calls the "new" method line with the arguments; the value is what "new" wrote.
  Outcome New(const std::string& object, const std::string& xtra,
              const std::vector<HostValue>& arguments = {});
  // Calls a method of the object's message table by name (letter case ignored); the
  // argument count is checked against the table.
  Outcome Call(const std::string& object, const std::string& method,
               const std::vector<HostValue>& arguments = {});
  // Calls the method line `selector`, unchecked.
  Outcome CallSelector(const std::string& object, int32_t selector,
                       const std::vector<HostValue>& arguments = {});
  // Gives up the object's interface and the host's reference; the value is the
  // interface's new count.
  Outcome Release(const std::string& object);
  // Releases every object still held, latest first.
  void ReleaseAll();

  // DllGetInterface on the instance of `object`; `newObject` then holds what it gave. The
  // value says what the module did with the out pointer: 1 untouched, 0 null, 2 an
  // interface. Null IDs are passed as null.
  Outcome GetInterface(const std::string& newObject, const std::string& object,
                       const KxGuid* classId, const KxGuid* iid);
  // DllGetClassForm; the value is the instance size, -1 when it was not written.
  Outcome ClassForm(const std::string& module, const KxGuid* classId);
  Outcome CanUnload(const std::string& module);   // DllCanUnloadNow's answer
  Outcome References(const std::string& object);  // the instance's reference count
  // A registered value as text or integer; `xtra` is a message-table name or a
  // registered "symbolString".
  Outcome RegistryValue(const std::string& xtra, const std::string& key);

  // --- Video assets and sprites (video_session.cpp) -----------------------------------
  // A cast member of the asset type registered under `type` (its "symbolString"), held
  // with the host's reference and its asset interface.
  Outcome NewAsset(const std::string& object, const std::string& type);
  // A sprite of the asset, made by the asset's NewSprite; its interface alone keeps it.
  Outcome NewSprite(const std::string& object, const std::string& asset);
  // A property by name; the name goes in as a symbol of that spelling.
  Outcome GetProperty(const std::string& object, const std::string& name);
  Outcome SetProperty(const std::string& object, const std::string& name,
                      const HostValue& value);
  // A sprite's script function. As in a script, the sprite comes first: argument 0 is
  // void and the given arguments follow it, so the count is one more than given.
  Outcome CallFunction(const std::string& object, const std::string& name,
                       const std::vector<HostValue>& arguments);
  // SetBounds with a host object that records the rectangles it is given; the value is
  // the last one as text ("<top> <left> <bottom> <right>"), void when it got none.
  Outcome SetBounds(const std::string& object, const HostRect& rect);
  Outcome Draw(const std::string& object, const HostRect& rect, int32_t kind);
  // HandleEvent with the code; the value is the handled flag.
  Outcome SendEvent(const std::string& object, int32_t code);
  // Lets `milliseconds` pass, sending kEventIdle to every sprite held `perSecond` times a
  // second, as a run time does while it idles; the value is the number of events sent.
  Outcome Idle(int milliseconds, int perSecond);
  // Entry `slot` of the object's interface with up to four 32-bit arguments; a null
  // argument is a pointer to four zeroed words, which the value then shows as text.
  Outcome CallEntry(const std::string& object, int slot,
                    const std::vector<const int32_t*>& arguments);
  // Member n of cast 1: "<type> <width> <height> <bits>" for a bitmap, "<type>" without
  // media, void for an empty slot.
  Outcome DescribeMember(int32_t member);
  Outcome SaveBitmap(int32_t member, const std::string& path);

  const Xtra* FindXtra(const std::string& name) const;
  const Object* FindObject(const std::string& name) const;
  int ObjectCount() const { return static_cast<int>(objects_.size()); }

 private:
  Outcome CallObject(const std::string& name, const Object& object, int32_t selector,
                     const std::vector<HostValue>& arguments);
  // The object, when it holds that interface; else null and *error says why.
  const Object* Holding(const std::string& name, const KxGuid& iid, std::string* error) const;
  const Object* HoldingVideo(const std::string& name, std::string* error) const;
  Module* FindModule(const std::string& name) const;
  void Hold(const std::string& name, const Object& object);

  Host& host_;
  HostPlatform& platform_;
  std::map<std::string, Xtra> xtras_;      // by lowered name
  std::map<std::string, Module*> modules_; // by lowered name
  std::map<std::string, Object> objects_;  // by name as written
  std::vector<std::string> objectOrder_;   // creation order, for the final release
};

}  // namespace kxhost
