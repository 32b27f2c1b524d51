#pragma once
// The host's side for the video Xtra's tests: values and symbols, the movie with its stage
// and casts, the utilities, drawing contexts and bounds objects, and instances of the
// module's classes made as the host makes them. Each object counts the references the
// Xtra holds on it, so a test can see that everything taken was given back.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fake_host.h"
#include "kxvideo.h"

namespace fakevideo {

constexpr KxResult kRefused = static_cast<KxResult>(0x80004005);
constexpr KxResult kNoInterface = static_cast<KxResult>(0x80004002);

struct World;

// Values: word 0 a tag (1 integer, 2 float, 3 text, 4 symbol), word 1 the integer, an
// index or the symbol. Symbols keep the spelling they were made with: "filename" and
// "FileName" are two symbols, so the Xtra sees each spelling.
struct Values {
  HostValues face;
  int32_t refs = 0;
  std::vector<double> floats;
  std::vector<std::string> texts;
  std::vector<std::string> symbols;  // symbol n is symbols[n - 1]
  std::set<HostSymbol> unreadable;   // symbol to text refuses these
  std::vector<int32_t> nameLimits;   // every symbol-to-text limit
  std::vector<int32_t> textLimits;   // every value-to-text limit

  Values();
  HostSymbol Symbol(const std::string& name);
  static HostValue Integer(int32_t n) { return HostValue{{1, static_cast<uint32_t>(n)}}; }
  HostValue Float(double v);
  HostValue Text(const std::string& text);
  // "42", "float 1.5", "text \"abc\"", "#name", or "not a value".
  std::string Describe(const HostValue& value) const;
};

struct Stage {
  StageWindow face;
  int32_t refs = 0;
  StageWindowDescription description = {1, 0, reinterpret_cast<void*>(0x5AFE)};
  int describes = 0;
};

struct Casts;

struct Movie {
  HostMovie face;
  int32_t refs = 0;
  Casts* casts = nullptr;    // what the MovieCasts query answers
  KxResult stageResult = 0;  // what the stage-window request gives
  bool hasCasts = true;      // answers the MovieCasts query
  int stageRequests = 0;
  World* world = nullptr;
};

struct PlayerServicesFake {
  PlayerServices face;
  int32_t refs = 0;
  KxResult movieResult = 0;
  int movieRequests = 0;
  Movie* current = nullptr;  // the movie handed out: the world's first one unless moved on
  World* world = nullptr;
};

struct Cast {
  HostCast face;
  int32_t refs = 0;
  int32_t number = 0;
  World* world = nullptr;
};

struct Member {
  HostMember face;
  int32_t refs = 0;
  MemberReference reference = {};
  World* world = nullptr;
};

struct Casts {
  MovieCasts face;
  int32_t refs = 0;
  KxResult castResult = 0, memberResult = 0, createResult = 0, mediaResult = 0;
  int castRequests = 0;
  World* world = nullptr;
};

struct Utilities {
  HostUtilities face;
  int32_t refs = 0;
  KxResult referenceResult = 0;
  std::vector<MediaRecord> madeRecords;
  World* world = nullptr;
};

struct Drawing {
  DrawContext face;
  int32_t kind = 1;
  int describes = 0;
  Drawing();
};

struct Bounds {
  BoundsReceiver face;
  std::vector<HostRect> taken;
  Bounds();
};

// A class instance the host made: its memory starts with the header, whose word 1 leads
// back here. At the last release the destroy routine runs and the memory goes.
struct Hosted {
  std::unique_ptr<uint8_t[]> memory;
  int32_t refs = 1;
  DestroyRoutine destroy = nullptr;
  World* world = nullptr;
};

struct World {
  fake::Allocator allocator;
  Values values;
  PlayerServicesFake playerServices;
  Movie movie;
  Stage stage;
  Casts casts;
  // A second movie with casts of its own, for a host that moves on to another movie.
  Movie otherMovie;
  Casts otherCasts;
  Utilities utilities;
  struct ServicesObject {
    HostServices face;
    World* world;
  } services;
  std::map<int32_t, std::unique_ptr<Cast>> castObjects;
  std::vector<std::unique_ptr<Member>> memberObjects;
  std::vector<std::unique_ptr<Hosted>> instances;

  // What the services answer.
  bool offerValues = true, offerPlayerServices = true, offerUtilities = true;
  KxResult createInstanceResult = 0;  // non-zero: the host refuses to make instances

  // What the casts were asked to do, and the images their members hold (ours to free).
  // Making a member in a slot empties it, as a new member replaces what the slot held.
  struct Created {
    int32_t cast, member;
    std::string type;
  };
  std::vector<Created> createdMembers;
  std::map<std::pair<int32_t, int32_t>, void*> images;

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // An instance of one of the module's classes with its interface, as HostServices'
  // create instance makes it: the interface alone keeps it alive.
  KxResult CreateInstance(const KxGuid& classId, const KxGuid& iid, void** out);
  kx::InterfaceObject* NewAsset();
  kx::InterfaceObject* NewSprite(kx::InterfaceObject* asset);  // through NewSprite
  static uint32_t Release(kx::InterfaceObject* face);

  int LiveInstances() const;
  // References the Xtra holds on host objects; 0 when it gave everything back.
  int32_t HostReferences() const;
};

// Calls through an interface's table, as the host does.
inline const kx::AssetOps& AssetTable(kx::InterfaceObject* face) {
  return *static_cast<const kx::AssetOps*>(face->ops);
}
inline const kx::SpriteOps& SpriteTable(kx::InterfaceObject* face) {
  return *static_cast<const kx::SpriteOps*>(face->ops);
}

}  // namespace fakevideo
