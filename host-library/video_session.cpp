// The session's operations on video assets and sprites.
#include <cstdio>

#include "bitmap_file.h"
#include "host_tables.h"
#include "lent_objects.h"
#include "session.h"

namespace kxhost {

namespace {

// For operations that got as far as their call: the status is passed on even when it is non-zero.
// Checks that fail before the call return through NotMade.
Outcome Status(KxResult status, const HostValue& value) {
  Outcome outcome;
  outcome.status = status;
  outcome.value = value;
  return outcome;
}

}  // namespace

// Finds an object and makes sure it was kept under the interface asked for. The face is called
// through that interface's table, so callers pass through here before using it. Null means *error
// has been set.
const Session::Object* Session::Holding(const std::string& name, const KxGuid& iid,
                                        std::string* error) const {
  const Object* object = FindObject(name);
  if (!object) {
    *error = "no object named " + name;
    return nullptr;
  }
  if (object->interfaceId != iid) {
    *error = name + (iid == kIidVideoSprite ? " is not a video sprite" : " is not a video asset");
    return nullptr;
  }
  return object;
}

// Takes assets and sprites alike, because the property calls below are made in the same way on
// both.
const Session::Object* Session::HoldingVideo(const std::string& name, std::string* error) const {
  const Object* object = FindObject(name);
  if (!object) {
    *error = "no object named " + name;
  } else if (object->interfaceId != kIidVideoAsset && object->interfaceId != kIidVideoSprite) {
    *error = name + " has no properties or events (it is a scripting object)";
    // Cleared so that the shared return below reports the failure as null.
    object = nullptr;
  }
  return object;
}

Outcome Session::NewAsset(const std::string& name, const std::string& type) {
  // Checked before anything is created, so a name already taken leaves no new instance behind.
  if (objects_.count(name)) return NotMade("an object named " + name + " exists already");
  const RegistryEntry* found = nullptr;
  // The search does not stop at a match: if several entries carry the symbol, the last in the
  // store's order is used. Letter case is ignored on both sides.
  for (const RegistryEntry& entry : host_.Registration().Store().Entries()) {
    std::string symbol;
    if (entry.Text("symbolString", &symbol) && Lowered(symbol) == Lowered(type)) found = &entry;
  }
  if (!found) return NotMade("no loaded Xtra registered an asset type " + type);
  // The type symbol alone does not settle the interface, so an entry registered under another one
  // is turned away before its class is created.
  if (found->interfaceId != kIidVideoAsset)
    return NotMade(type + " is registered with " + GuidText(found->interfaceId) +
                   ", not the video asset interface");
  Object object;
  object.interfaceId = found->interfaceId;
  Outcome outcome;
  outcome.status = host_.Instances().Create(found->classId, found->interfaceId, true,
                                           &object.face, &object.instance, &outcome.error);
  outcome.value = Values().Integer(outcome.status);
  // Only a successful creation takes the name; after a failure it can be used again.
  if (outcome.status == 0) Hold(name, object);
  return outcome;
}

Outcome Session::NewSprite(const std::string& name, const std::string& assetName) {
  if (objects_.count(name)) return NotMade("an object named " + name + " exists already");
  std::string error;
  const Object* asset = Holding(assetName, kIidVideoAsset, &error);
  if (!asset) return NotMade(error);
  // The asset itself makes the sprite, so only the interface and face are filled in here and no
  // instance record is set.
  Object sprite;
  sprite.interfaceId = kIidVideoSprite;
  KxResult status = CallNewSprite(asset->face, &sprite.face);
  if (status == 0) Hold(name, sprite);
  return Status(status, Values().Integer(status));
}

Outcome Session::GetProperty(const std::string& name, const std::string& property) {
  std::string error;
  const Object* object = HoldingVideo(name, &error);
  if (!object) return NotMade(error);
  // Starts as void, so a property call that writes nothing yields void and not stray bytes.
  HostValue value = Values().Void();
  KxResult status = CallGetProperty(object->face, Values().SymbolOf(property), &value);
  return Status(status, value);
}

Outcome Session::SetProperty(const std::string& name, const std::string& property,
                             const HostValue& value) {
  std::string error;
  const Object* object = HoldingVideo(name, &error);
  if (!object) return NotMade(error);
  // SymbolOf interns a name it has not seen, so any property name can be tried and it is for the
  // object to accept or refuse it.
  KxResult status = CallSetProperty(object->face, Values().SymbolOf(property), &value);
  return Status(status, Values().Integer(status));
}

Outcome Session::CallFunction(const std::string& name, const std::string& function,
                              const std::vector<HostValue>& arguments) {
  std::string error;
  const Object* object = Holding(name, kIidVideoSprite, &error);
  if (!object) return NotMade(error);
  // Slot 0 is a void placeholder ahead of the arguments. For arguments a and b the array is void,
  // a, b, void and the count passed is 3: the leading slot is counted, the trailing one is not.
  std::vector<HostValue> values(1, Values().Void());
  values.insert(values.end(), arguments.begin(), arguments.end());
  values.push_back(Values().Void());  // one beyond the count, as for scripting calls
  HostValue result = Values().Void();
  // The namespace is spelt out because the member of the same name hides the free function.
  KxResult status = kxhost::CallFunction(object->face, Values().SymbolOf(function),
                                         static_cast<int32_t>(values.size() - 1), values.data(),
                                         &result);
  return Status(status, result);
}

Outcome Session::SetBounds(const std::string& name, const HostRect& rect) {
  std::string error;
  const Object* object = Holding(name, kIidVideoSprite, &error);
  if (!object) return NotMade(error);
  // The receiver lives in this stack frame and is gone when the method returns, so it serves this
  // one call only.
  LentBoundsReceiver receiver(&host_);
  KxResult status = CallSetBounds(object->face, &rect, receiver.Face());
  HostValue taken = Values().Void();
  // If the sprite hands over several rectangles, the last is reported; if it hands over none, the
  // value stays void.
  if (!receiver.taken.empty()) {
    const HostRect& r = receiver.taken.back();
    // Four integers of at most 11 characters, three spaces and the zero make 48 bytes, so 64 hold
    // any rectangle.
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", r.top, r.left, r.bottom, r.right);
    taken = Values().Text(text);
  }
  return Status(status, taken);
}

Outcome Session::Draw(const std::string& name, const HostRect& rect, int32_t kind) {
  std::string error;
  const Object* object = Holding(name, kIidVideoSprite, &error);
  if (!object) return NotMade(error);
  LentDrawContext context(&host_, kind);
  KxResult status = CallDraw(object->face, &rect, context.Face());
  return Status(status, Values().Integer(status));
}

Outcome Session::SendEvent(const std::string& name, int32_t code) {
  std::string error;
  const Object* object = Holding(name, kIidVideoSprite, &error);
  if (!object) return NotMade(error);
  EventRecord event = {code};
  // Starts at -1 so that a sprite which never writes its answer can be told from one that answers
  // 0.
  int32_t handled = -1;
  KxResult status = CallHandleEvent(object->face, &event, &handled);
  return Status(status, Values().Integer(handled));
}

Outcome Session::Idle(int milliseconds, int perSecond) {
  if (perSecond < 1 || perSecond > 1000) return NotMade("events a second: 1 to 1000");
  // The range check keeps this between 1 and 1000; an interval of 0 would never move the loop on.
  // Division rounds down, so 30 a second gives 33 ms.
  const int interval = 1000 / perSecond;
  int32_t sent = 0;
  KxResult status = 0;
  // Counts intervals, not the time the handlers take. For 100 ms at 30 a second, rounds start at
  // 0, 33, 66 and 99, so each sprite gets four events. A duration of 0 sends none.
  for (int elapsed = 0; elapsed < milliseconds; elapsed += interval) {
    for (const std::string& name : objectOrder_) {
      // Looked up again in each round, so a name that no longer has an object is passed over.
      auto found = objects_.find(name);
      if (found == objects_.end() || found->second.interfaceId != kIidVideoSprite) continue;
      EventRecord event = {kEventIdle};
      int32_t handled = 0;
      KxResult result = CallHandleEvent(found->second.face, &event, &handled);
      // The first failure is the one reported, but the remaining sprites and rounds still get
      // their events.
      if (result != 0 && status == 0) status = result;
      ++sent;
    }
    platform_.Wait(interval);
  }
  return Status(status, Values().Integer(sent));
}

Outcome Session::CallEntry(const std::string& name, int slot,
                           const std::vector<const int32_t*>& arguments) {
  const Object* object = FindObject(name);
  if (!object) return NotMade("no object named " + name);
  // Entries 0 to 2 cannot be called by number, and four words is the most passed on.
  if (slot < 3 || arguments.size() > 4) return NotMade("entries 3 on, with at most 4 arguments");
  int32_t out[4] = {0, 0, 0, 0};
  bool hasOut = false;
  std::vector<uintptr_t> words;
  // A null argument stands for an out pointer. Each one passes the address of the same
  // four-integer buffer, so a call can return up to 16 bytes through it.
  for (const int32_t* argument : arguments) {
    if (argument) {
      // Going through uint32_t fills the upper half of a wider word with zeros: -1 is passed as
      // FFFFFFFF.
      words.push_back(static_cast<uint32_t>(*argument));
    } else {
      words.push_back(reinterpret_cast<uintptr_t>(out));
      hasOut = true;
    }
  }
  KxResult status = kxhost::CallEntry(object->face, slot, words);
  HostValue value = Values().Integer(status);
  // With an out pointer the value becomes the four integers, and the call's own result is found in
  // the status alone. Integers the entry left alone show as 0.
  if (hasOut) {
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", out[0], out[1], out[2], out[3]);
    value = Values().Text(text);
  }
  return Status(status, value);
}

// A missing member gives void, while a member without media gives its type alone, so the two can
// be told apart.
Outcome Session::DescribeMember(int32_t member) {
  const MemberSlot* slot = host_.Casts().Find(1, member);
  Outcome outcome;
  outcome.value = Values().Void();
  if (slot)
    outcome.value = Values().Text(slot->media ? slot->type + " " + DescribeBitmap(slot->media)
                                              : slot->type);
  return outcome;
}

Outcome Session::SaveBitmap(int32_t member, const std::string& path) {
  const MemberSlot* slot = host_.Casts().Find(1, member);
  // Covers both a missing member and one without media, so no file is written for either.
  if (!slot || !slot->media) return NotMade("member " + std::to_string(member) + " holds no media");
  std::string error;
  if (!SaveBitmapFile(slot->media, path, &error)) return NotMade(error);
  return Status(0, Values().Text(path));
}

}  // namespace kxhost
