/*
 * Plays the host for the tests: tables of functions that the video classes call, backed by objects
 * that count references, log requests and refuse on demand. World owns these objects and joins
 * them up. CreateInstance makes an instance, fills in its header and runs the create routine,
 * which reaches the rest through the services: values, utilities, and player services, which lead
 * to the movie and from there to its stage and casts. Reference counts on World's own objects free
 * nothing; they are there to be summed by HostReferences. An instance's count does have an effect,
 * as reaching zero runs its destroy routine.
 */
#include "fake_video_host.h"

#include <cstdio>
#include <cstring>

namespace fakevideo {

namespace {

// The tag goes in word[0] and the payload in word[1]. An integer carries its own bits, a float or
// text an index from 0 into the lists of Values, and a symbol a number from 1.
enum : uint32_t { kTagInteger = 1, kTagFloat, kTagText, kTagSymbol };

template <class Fake, class Face>
Fake* Of(Face* face) {
  // The address of the face is taken to be the address of the whole fake, so face has to stay the
  // first member of each fake used here.
  return reinterpret_cast<Fake*>(face);
}

// Query, add reference and release of an object that answers no query.
template <class Fake, class Face>
KxResult KX_CALL NoQuery(Face*, const KxGuid*, void** out) {
  *out = nullptr;
  return kNoInterface;
}
template <class Fake, class Face>
uint32_t KX_CALL AddRef(Face* face) {
  return ++Of<Fake>(face)->refs;
}
template <class Fake, class Face>
uint32_t KX_CALL Release(Face* face) {
  // Nothing is deleted at zero. World owns the fakes, so a face stays usable memory and a test can
  // read its count after the last release.
  return --Of<Fake>(face)->refs;
}
// Objects lent for one call keep no count.
template <class Face>
uint32_t KX_CALL Lent(Face*) {
  return 1;
}

bool CopyCut(const std::string& text, char* buffer, int32_t limit) {
  // The limit includes the closing zero: with a limit of 4, "movie" becomes "mov". A limit of 0 or
  // less has to be turned away first, since limit - 1 would otherwise become a huge unsigned size.
  if (!buffer || limit <= 0) return false;
  size_t n = text.size() < static_cast<size_t>(limit - 1) ? text.size() : limit - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return true;
}

// --- Values
KxResult KX_CALL TextToSymbol(HostValues* face, const char* text, HostSymbol* out) {
  *out = Of<Values>(face)->Symbol(text);
  return 0;
}
KxResult KX_CALL SymbolToText(HostValues* face, HostSymbol symbol, char* buffer, int32_t limit) {
  Values* self = Of<Values>(face);
  self->nameLimits.push_back(limit);
  // Symbols count from 1, so 0 and numbers past the end of the list are refused, as are those a
  // test marked unreadable.
  if (symbol < 1 || symbol > self->symbols.size() || self->unreadable.count(symbol))
    return kRefused;
  return CopyCut(self->symbols[symbol - 1], buffer, limit) ? 0 : kRefused;
}
KxResult KX_CALL ToInteger(HostValues*, const HostValue* value, int32_t* out) {
  if (value->word[0] != kTagInteger) return kRefused;
  *out = static_cast<int32_t>(value->word[1]);
  return 0;
}
KxResult KX_CALL ToFloat(HostValues* face, const HostValue* value, double* out) {
  Values* self = Of<Values>(face);
  // Unlike ToInteger, this accepts the other kind of number: integer 3 gives 3.0, whereas float
  // 3.0 is refused as an integer.
  if (value->word[0] == kTagInteger) {
    *out = static_cast<int32_t>(value->word[1]);
    return 0;
  }
  if (value->word[0] != kTagFloat || value->word[1] >= self->floats.size()) return kRefused;
  *out = self->floats[value->word[1]];
  return 0;
}
KxResult KX_CALL ToText(HostValues* face, const HostValue* value, char* buffer, int32_t limit) {
  Values* self = Of<Values>(face);
  self->textLimits.push_back(limit);
  if (value->word[0] != kTagText || value->word[1] >= self->texts.size()) return kRefused;
  return CopyCut(self->texts[value->word[1]], buffer, limit) ? 0 : kRefused;
}
KxResult KX_CALL FromInteger(HostValues*, int32_t n, HostValue* out) {
  *out = Values::Integer(n);
  return 0;
}
KxResult KX_CALL FromFloat(HostValues* face, double v, HostValue* out) {
  *out = Of<Values>(face)->Float(v);
  return 0;
}
KxResult KX_CALL FromText(HostValues* face, const char* text, HostValue* out) {
  *out = Of<Values>(face)->Text(text);
  return 0;
}

const HostValuesOps* ValuesOps() {
  static const HostValuesOps ops = [] {
    // The table starts zeroed, so an entry not set below is a null pointer and a call through it
    // would not reach a fake. It is built once, and the objects share it.
    HostValuesOps o{};
    o.query = NoQuery<Values, HostValues>;
    o.addRef = AddRef<Values, HostValues>;
    o.release = Release<Values, HostValues>;
    o.textToSymbol = TextToSymbol;
    o.symbolToText = SymbolToText;
    o.valueToInteger = ToInteger;
    o.valueToFloat = ToFloat;
    o.valueToText = ToText;
    o.integerToValue = FromInteger;
    o.floatToValue = FromFloat;
    o.textToValue = FromText;
    return o;
  }();
  return &ops;
}

// --- The stage chain
KxResult KX_CALL Describe(StageWindow* face, StageWindowDescription* out) {
  Stage* self = Of<Stage>(face);
  ++self->describes;
  *out = self->description;
  return 0;
}
// Tables written as lists depend on position: the two nulls hold the places between release and
// Describe, which must land in the sixth entry.
const StageWindowOps kStageOps = {NoQuery<Stage, StageWindow>, AddRef<Stage, StageWindow>,
                                  Release<Stage, StageWindow>, nullptr, nullptr, Describe};

KxResult KX_CALL MovieQuery(HostMovie* face, const KxGuid* iid, void** out) {
  Movie* self = Of<Movie>(face);
  // The movie answers for its casts alone, and a test can take even that away through hasCasts.
  // Success adds a reference that the caller has to release.
  if (*iid != kIidMovieCasts || !self->hasCasts) {
    *out = nullptr;
    return kNoInterface;
  }
  ++self->casts->refs;
  *out = &self->casts->face;
  return 0;
}
KxResult KX_CALL StageOfMovie(HostMovie* face, StageWindow** out) {
  Movie* self = Of<Movie>(face);
  // Counted before the refusal, so failed requests show too. On refusal, out is left as it was.
  // Both movies hand out the one stage of their World.
  ++self->stageRequests;
  if (self->stageResult != 0) return self->stageResult;
  ++self->world->stage.refs;
  *out = &self->world->stage.face;
  return 0;
}
const HostMovieOps* MovieOps() {
  static const HostMovieOps ops = [] {
    HostMovieOps o{};
    o.query = MovieQuery;
    o.addRef = AddRef<Movie, HostMovie>;
    o.release = Release<Movie, HostMovie>;
    o.stageWindow = StageOfMovie;
    return o;
  }();
  return &ops;
}

KxResult KX_CALL CurrentMovie(PlayerServices* face, HostMovie** out) {
  PlayerServicesFake* self = Of<PlayerServicesFake>(face);
  ++self->movieRequests;
  if (self->movieResult != 0) return self->movieResult;
  // The reference goes to whichever movie current points at; World sets it to its first movie at
  // the start.
  ++self->current->refs;
  *out = &self->current->face;
  return 0;
}
const PlayerServicesOps kPlayerServicesOps = {
    NoQuery<PlayerServicesFake, PlayerServices>, AddRef<PlayerServicesFake, PlayerServices>,
    Release<PlayerServicesFake, PlayerServices>, nullptr, nullptr, nullptr, CurrentMovie};

// --- Casts and members
KxResult KX_CALL CreateMember(HostCast* face, int32_t memberNumber, HostSymbol type) {
  Cast* self = Of<Cast>(face);
  World* world = self->world;
  std::string name = type >= 1 && type <= world->values.symbols.size()
                         ? world->values.symbols[type - 1] : "?";
  world->createdMembers.push_back({self->number, memberNumber, name});
  if (world->casts.createResult != 0) return world->casts.createResult;
  // A new member replaces what was there, so a frame held under the same cast and member number is
  // freed and its entry removed.
  auto held = world->images.find({self->number, memberNumber});
  if (held != world->images.end()) {
    if (held->second) kx::FreeCapturedFrame(held->second);
    world->images.erase(held);
  }
  return 0;
}
const HostCastOps* CastOps() {
  static const HostCastOps ops = [] {
    HostCastOps o{};
    o.query = NoQuery<Cast, HostCast>;
    o.addRef = AddRef<Cast, HostCast>;
    o.release = Release<Cast, HostCast>;
    o.createMember = CreateMember;
    return o;
  }();
  return &ops;
}

// The member takes the block on success and frees the one it held before.
KxResult KX_CALL SetMedia(HostMember* face, const MediaRecord* record) {
  Member* self = Of<Member>(face);
  World* world = self->world;
  // On refusal the block is not taken over: it stays with the caller, who still has to free it.
  if (world->casts.mediaResult != 0) return world->casts.mediaResult;
  void*& held = world->images[{self->reference.castNumber, self->reference.memberNumber}];
  if (held) kx::FreeCapturedFrame(held);
  held = record->mediaData;
  return 0;
}
const HostMemberOps kMemberOps = {NoQuery<Member, HostMember>, AddRef<Member, HostMember>,
                                  Release<Member, HostMember>, nullptr, nullptr, nullptr,
                                  nullptr, SetMedia};

KxResult KX_CALL GetCast(MovieCasts* face, int32_t number, HostCast** out) {
  Casts* self = Of<Casts>(face);
  ++self->castRequests;
  if (self->castResult != 0) return self->castResult;
  // Casts are made on first request and kept by number, so asking twice for cast 2 gives the same
  // object with a count of 2. The casts of both movies share this map.
  std::unique_ptr<Cast>& cast = self->world->castObjects[number];
  if (!cast) {
    cast = std::make_unique<Cast>();
    cast->face.ops = CastOps();
    cast->number = number;
    cast->world = self->world;
  }
  ++cast->refs;
  *out = &cast->face;
  return 0;
}
KxResult KX_CALL GetMember(MovieCasts* face, const MemberReference* reference, HostMember** out) {
  Casts* self = Of<Casts>(face);
  if (self->memberResult != 0) return self->memberResult;
  // Each request makes a new object, yet two objects for one member act on the same image, because
  // images are kept in World by cast and member number.
  auto member = std::make_unique<Member>();
  member->face.ops = &kMemberOps;
  member->refs = 1;
  member->reference = *reference;
  member->world = self->world;
  *out = &member->face;
  // The list keeps the object after its last release, so HostReferences can still add up its
  // count. Moving the pointer leaves the face's address unchanged.
  self->world->memberObjects.push_back(std::move(member));
  return 0;
}
const MovieCastsOps* CastsOps() {
  static const MovieCastsOps ops = [] {
    MovieCastsOps o{};
    o.query = NoQuery<Casts, MovieCasts>;
    o.addRef = AddRef<Casts, MovieCasts>;
    o.release = Release<Casts, MovieCasts>;
    o.getCast = GetCast;
    o.getMember = GetMember;
    return o;
  }();
  return &ops;
}

// --- Utilities: an integer n names member n of cast 1.
KxResult KX_CALL ToMemberReference(HostUtilities* face, const HostValue* value,
                                   MemberReference* out) {
  Utilities* self = Of<Utilities>(face);
  if (self->referenceResult != 0) return self->referenceResult;
  if (value->word[0] != kTagInteger) return kRefused;
  *out = {1, static_cast<int32_t>(value->word[1])};
  return 0;
}
KxResult KX_CALL MakeMediaRecord(HostUtilities* face, HostSymbol label, HostSymbol format,
                                 uint32_t a, uint32_t b, uint32_t c, MediaRecord* out) {
  *out = MediaRecord{label, format, nullptr, b, c};
  out->mediaData = reinterpret_cast<void*>(static_cast<uintptr_t>(a));
  Of<Utilities>(face)->madeRecords.push_back(*out);
  return 0;
}
const HostUtilitiesOps kUtilitiesOps = {NoQuery<Utilities, HostUtilities>,
                                        AddRef<Utilities, HostUtilities>,
                                        Release<Utilities, HostUtilities>, ToMemberReference,
                                        nullptr, MakeMediaRecord};

// --- Lent objects
KxResult KX_CALL DescribeDrawing(DrawContext* face, DrawingDescription* out) {
  Drawing* self = Of<Drawing>(face);
  ++self->describes;
  *out = {self->kind, reinterpret_cast<void*>(0xDC)};
  return 0;
}
const DrawContextOps kDrawingOps = {NoQuery<Drawing, DrawContext>, Lent<DrawContext>,
                                    Lent<DrawContext>, nullptr, nullptr, DescribeDrawing};

KxResult KX_CALL TakeRect(BoundsReceiver* face, const HostRect* rect) {
  Of<Bounds>(face)->taken.push_back(*rect);
  return 0;
}
const BoundsReceiverOps kBoundsOps = {NoQuery<Bounds, BoundsReceiver>, Lent<BoundsReceiver>,
                                      Lent<BoundsReceiver>, TakeRect};

// --- Services and instances
World* WorldOf(HostServices* face) {
  return reinterpret_cast<World::ServicesObject*>(face)->world;
}
KxResult KX_CALL ServicesQuery(HostServices* face, const KxGuid* iid, void** out) {
  World* world = WorldOf(face);
  *out = nullptr;
  // out was cleared first and the return below judges by it, so an unknown interface and a
  // withheld one look the same to the caller.
  if (*iid == kIidHostValues && world->offerValues) {
    ++world->values.refs;
    *out = &world->values.face;
  } else if (*iid == kIidPlayerServices && world->offerPlayerServices) {
    ++world->playerServices.refs;
    *out = &world->playerServices.face;
  } else if (*iid == kIidHostUtilities && world->offerUtilities) {
    ++world->utilities.refs;
    *out = &world->utilities.face;
  }
  return *out ? 0 : kNoInterface;
}
uint32_t KX_CALL ServicesCount(HostServices*) { return 1; }
KxResult KX_CALL ServicesCreate(HostServices* face, const KxGuid* classId, const KxGuid* iid,
                                void** out) {
  return WorldOf(face)->CreateInstance(*classId, *iid, out);
}
const HostServicesOps kServicesOps = {ServicesQuery, ServicesCount, ServicesCount,
                                      ServicesCreate};

Hosted* HostedOf(KxUnknown* instance) {
  // CreateInstance stores the Hosted in hostWord1, and the instance's memory begins with the
  // header; that is the way back from a bare instance pointer.
  return static_cast<Hosted*>(reinterpret_cast<InstanceHeader*>(instance)->hostWord1);
}
KxResult KX_CALL InstanceQuery(KxUnknown*, const KxGuid*, void** out) {
  *out = nullptr;
  return kNoInterface;
}
uint32_t KX_CALL InstanceAddRef(KxUnknown* instance) { return ++HostedOf(instance)->refs; }
uint32_t KX_CALL InstanceRelease(KxUnknown* instance) {
  Hosted* hosted = HostedOf(instance);
  int32_t n = --hosted->refs;
  // The destroy routine needs the memory, so it runs before the memory is freed. The Hosted record
  // stays in the list with a null memory, which is how LiveInstances tells the dead from the
  // living.
  if (n == 0) {
    hosted->destroy(hosted->memory.get());
    hosted->memory.reset();
  }
  return n;
}
const KxUnknownOps kInstanceOps = {InstanceQuery, InstanceAddRef, InstanceRelease};

}  // namespace

Values::Values() : face{ValuesOps()} {}

HostSymbol Values::Symbol(const std::string& name) {
  // Equal names share a number, and since nothing here removes a name, a number stays good: the
  // first name gets 1, the second 2. The comparison respects case.
  for (size_t i = 0; i < symbols.size(); ++i)
    if (symbols[i] == name) return static_cast<HostSymbol>(i + 1);
  symbols.push_back(name);
  return static_cast<HostSymbol>(symbols.size());
}

HostValue Values::Float(double v) {
  floats.push_back(v);
  return HostValue{{kTagFloat, static_cast<uint32_t>(floats.size() - 1)}};
}

HostValue Values::Text(const std::string& text) {
  texts.push_back(text);
  return HostValue{{kTagText, static_cast<uint32_t>(texts.size() - 1)}};
}

std::string Values::Describe(const HostValue& value) const {
  char buffer[64];
  uint32_t payload = value.word[1];
  switch (value.word[0]) {
    case kTagInteger: return std::to_string(static_cast<int32_t>(payload));
    case kTagFloat:
      if (payload >= floats.size()) break;
      // Seventeen digits tell different doubles apart; 0.1 prints as 0.10000000000000001.
      std::snprintf(buffer, sizeof buffer, "float %.17g", floats[payload]);
      return buffer;
    case kTagText:
      if (payload >= texts.size()) break;
      return "text \"" + texts[payload] + "\"";
    case kTagSymbol:
      if (payload < 1 || payload > symbols.size()) break;
      return "#" + symbols[payload - 1];
  }
  return "not a value";
}

Drawing::Drawing() : face{&kDrawingOps} {}
Bounds::Bounds() : face{&kBoundsOps} {}

World::World() {
  // The parts point at each other and back to this World, so a World must stay at the address
  // where it was built.
  playerServices.face.ops = &kPlayerServicesOps;
  playerServices.world = this;
  playerServices.current = &movie;
  movie.face.ops = MovieOps();
  movie.world = this;
  movie.casts = &casts;
  otherMovie.face.ops = MovieOps();
  otherMovie.world = this;
  otherMovie.casts = &otherCasts;
  otherCasts.face.ops = CastsOps();
  otherCasts.world = this;
  stage.face.ops = &kStageOps;
  casts.face.ops = CastsOps();
  casts.world = this;
  utilities.face.ops = &kUtilitiesOps;
  utilities.world = this;
  services = {{&kServicesOps}, this};
}

World::~World() {
  for (auto& image : images)
    if (image.second) kx::FreeCapturedFrame(image.second);
}

KxResult World::CreateInstance(const KxGuid& classId, const KxGuid& iid, void** out) {
  if (createInstanceResult != 0) return createInstanceResult;
  uint32_t size = 0;
  CreateRoutine create = nullptr;
  DestroyRoutine destroy = nullptr;
  if (kx::GetClassForm(kx::kModuleClasses, &classId, &size, &create, &destroy) != 0)
    return kx::kErrNoClass;
  auto hosted = std::make_unique<Hosted>();
  hosted->memory.reset(new uint8_t[size]());
  hosted->destroy = destroy;
  hosted->world = this;
  auto* header = reinterpret_cast<InstanceHeader*>(hosted->memory.get());
  // The header must be complete before create runs, since the routine finds the services and the
  // allocator through it.
  header->ops = &kInstanceOps;
  header->hostWord1 = hosted.get();
  header->services = &services.face;
  header->allocator = allocator.host();
  // made stays valid after the move below, because the list owns the Hosted through a pointer and
  // the object itself does not move.
  Hosted* made = hosted.get();
  instances.push_back(std::move(hosted));
  KxResult result = create(made->memory.get());
  if (result != 0) {
    made->memory.reset();  // never ready: freed without its destroy routine
    return result;
  }
  result = kx::GetInterface(kx::kModuleClasses, made->memory.get(), &classId, &iid, out);
  // The host's own reference goes; the interface, if any, keeps the instance alive.
  InstanceRelease(reinterpret_cast<KxUnknown*>(made->memory.get()));
  // If GetInterface gave nothing, the release above was the last one and has already destroyed the
  // instance, so a failure leaves nothing alive.
  return result;
}

kx::InterfaceObject* World::NewAsset() {
  void* face = nullptr;
  if (CreateInstance(kx::kVideoAssetClassId, kIidVideoAsset, &face) != 0) return nullptr;
  return static_cast<kx::InterfaceObject*>(face);
}

kx::InterfaceObject* World::NewSprite(kx::InterfaceObject* asset) {
  kx::InterfaceObject* sprite = nullptr;
  if (AssetTable(asset).NewSprite(asset, &sprite) != 0) return nullptr;
  return sprite;
}

uint32_t World::Release(kx::InterfaceObject* face) {
  // Entry 2 of either table, as the host calls it.
  return static_cast<const kx::SpriteOps*>(face->ops)->release(face);  // same in both tables
}

int World::LiveInstances() const {
  int live = 0;
  for (const auto& hosted : instances) live += hosted->memory != nullptr;
  return live;
}

int32_t World::HostReferences() const {
  // The services and the lent objects are left out, as they keep no count.
  int32_t total = values.refs + playerServices.refs + movie.refs + stage.refs + casts.refs +
                  utilities.refs + otherMovie.refs + otherCasts.refs;
  for (const auto& cast : castObjects) total += cast.second->refs;
  for (const auto& member : memberObjects) total += member->refs;
  return total;
}

}  // namespace fakevideo
