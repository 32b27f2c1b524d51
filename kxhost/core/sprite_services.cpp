/*
 * Keeps the bitmaps that sprites give to cast members and writes them out as .bmp files. The
 * host's entries check their arguments, turn symbols into names and pass the work to the store.
 * Cast and member objects carry only numbers; type and media live in slots keyed by those numbers.
 * A member must be created before it can take media.
 */
#include "sprite_services.h"

#include <cstdio>
#include <cstring>

#include "host.h"
#include "host_tables.h"

namespace kxhost {

// The object must stay the first field here and in MemberObject: a sprite holds only the interface
// pointer, and CastNumberOf and ReferenceOf cast that pointer back to the whole struct to read
// what lies behind it.
struct CastStore::CastObject {
  HostObject<HostCast> object;
  int32_t number;
};

struct CastStore::MemberObject {
  HostObject<HostMember> object;
  MemberReference reference;
};

CastStore::CastStore(Host* host) : host_(host) {}

CastStore::~CastStore() {
  for (auto& slot : slots_)
    if (slot.second.media && freer_) freer_(slot.second.media);
}

// Asking twice for cast 3 gives the same object. The vector holds unique_ptrs, so its growth moves
// the pointers and not the objects, and addresses handed out earlier stay valid.
HostCast* CastStore::HandOutCast(int32_t number) {
  for (auto& cast : casts_)
    if (cast->number == number) return cast->object.HandOut();
  auto cast = std::make_unique<CastObject>();
  cast->object = {{&kCastOps}, host_, 0, "HostCast"};
  cast->number = number;
  casts_.push_back(std::move(cast));
  return casts_.back()->object.HandOut();
}

// The slot is not looked up here, so an object can be had for a member that was never created;
// SetMedia is where that fails.
HostMember* CastStore::HandOutMember(const MemberReference& reference) {
  auto member = std::make_unique<MemberObject>();
  member->object = {{&kMemberOps}, host_, 0, "HostMember"};
  member->reference = reference;
  members_.push_back(std::move(member));
  return members_.back()->object.HandOut();
}

int32_t CastStore::CastNumberOf(HostCast* cast) const {
  return reinterpret_cast<CastObject*>(cast)->number;
}

MemberReference CastStore::ReferenceOf(HostMember* member) const {
  return reinterpret_cast<MemberObject*>(member)->reference;
}

KxResult CastStore::CreateMember(int32_t cast, int32_t member, const std::string& type) {
  if (cast < 1 || member < 1 || type.empty()) return kHostInvalidArgument;
  MemberSlot& slot = slots_[{cast, member}];
  if (slot.media && freer_) freer_(slot.media);  // a new member replaces the old one
  slot.media = nullptr;
  slot.type = type;
  return 0;
}

KxResult CastStore::SetMedia(const MemberReference& member, const MediaRecord& record,
                             const std::string& format) {
  auto found = slots_.find({member.castNumber, member.memberNumber});
  if (found == slots_.end() || Lowered(found->second.type) != "bitmap") return kHostFail;
  if (Lowered(format) != "windib" || !record.mediaData) return kHostInvalidArgument;
  // Counted down only for requests that passed the checks above. A refused block is neither stored
  // nor freed here, and the member keeps the media it had.
  if (refuseMedia_ > 0) {
    --refuseMedia_;
    return kHostFail;
  }
  MemberSlot& slot = found->second;
  // Setting the block the member already holds must not free it, or the slot would point at freed
  // memory.
  if (slot.media && freer_ && slot.media != record.mediaData) freer_(slot.media);
  slot.media = record.mediaData;
  return 0;
}

const MemberSlot* CastStore::Find(int32_t cast, int32_t member) const {
  auto found = slots_.find({cast, member});
  return found == slots_.end() ? nullptr : &found->second;
}

int CastStore::References() const {
  int total = 0;
  for (const auto& cast : casts_) total += cast->object.references;
  for (const auto& member : members_) total += member->object.references;
  return total;
}

// --- The host's entries
KxResult Host::ValueToMemberReference(const HostValue* value, MemberReference* out) {
  if (!value || !out) return kHostInvalidArgument;
  int32_t number = 0;
  if (!values_.ToInteger(*value, &number)) return static_cast<KxResult>(0x80020005);
  if (number < 1) return kHostInvalidArgument;
  *out = {1, number};
  return 0;
}

KxResult Host::MakeMediaRecord(HostSymbol label, HostSymbol format, uint32_t value1,
                               uint32_t value2, uint32_t value3, MediaRecord* out) {
  if (!out) return kHostInvalidArgument;
  out->label = label;
  out->format = format;
  out->mediaData = reinterpret_cast<void*>(static_cast<uintptr_t>(value1));
  out->word3 = value2;
  out->word4 = value3;
  return 0;
}

KxResult Host::GetCast(int32_t number, HostCast** out) {
  if (!out) return kHostInvalidArgument;
  if (number < 1) return kHostInvalidArgument;
  *out = casts_.HandOutCast(number);
  return 0;
}

KxResult Host::GetMember(const MemberReference* member, HostMember** out) {
  if (!member || !out) return kHostInvalidArgument;
  if (member->castNumber < 1 || member->memberNumber < 1) return kHostInvalidArgument;
  *out = casts_.HandOutMember(*member);
  return 0;
}

KxResult Host::CreateMember(HostCast* cast, int32_t member, HostSymbol type) {
  std::string name;
  if (!values_.SymbolName(type, &name)) return kHostInvalidArgument;
  return casts_.CreateMember(casts_.CastNumberOf(cast), member, name);
}

KxResult Host::SetMedia(HostMember* member, const MediaRecord* record) {
  if (!record) return kHostInvalidArgument;
  std::string format;
  if (!values_.SymbolName(record->format, &format)) return kHostInvalidArgument;
  return casts_.SetMedia(casts_.ReferenceOf(member), *record, format);
}

namespace {

struct BitmapHeader {
  uint32_t size;
  int32_t width, height;
  uint16_t planes, bitCount;
  uint32_t compression, sizeImage;
  int32_t xPelsPerMeter, yPelsPerMeter;
  uint32_t clrUsed, clrImportant;
};
static_assert(sizeof(BitmapHeader) == 40, "BITMAPINFOHEADER");

void PutLittle(unsigned char* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

// The header is copied out, so the block need not be aligned, but it must hold at least 40 bytes.
// The height keeps its sign: 320 by -240 at 24 bits reads "320 -240 24".
std::string DescribeBitmap(const void* block) {
  BitmapHeader header;
  std::memcpy(&header, block, sizeof header);
  return std::to_string(header.width) + " " + std::to_string(header.height) + " " +
         std::to_string(header.bitCount);
}

bool SaveBitmapFile(const void* block, const std::string& path, std::string* error) {
  BitmapHeader header;
  std::memcpy(&header, block, sizeof header);
  if (header.size != 40 || header.bitCount != 24 || header.compression != 0 ||
      header.width < 0) {
    *error = "the member holds no 24-bit uncompressed bitmap";
    return false;
  }
  // Rows are padded to a multiple of 4 bytes: width 5 takes 15 bytes, 15 + 3 = 18, and clearing
  // the low two bits gives 16.
  uint32_t rowBytes = (static_cast<uint32_t>(header.width) * 3 + 3) & ~3u;
  uint32_t rows = static_cast<uint32_t>(header.height < 0 ? -header.height : header.height);
  uint32_t blockBytes = 40 + rowBytes * rows;
  unsigned char fileHeader[14] = {'B', 'M'};
  // For 5 by 2 pixels the block is 40 + 16 * 2 = 72 bytes and the file 86. The bytes between the
  // two numbers stay zero from the initializer.
  PutLittle(fileHeader + 2, 14 + blockBytes, 4);
  PutLittle(fileHeader + 10, 14 + 40, 4);  // the pixels follow the two headers
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    *error = "cannot write " + path;
    return false;
  }
  bool written = std::fwrite(fileHeader, 1, 14, file) == 14 &&
                 std::fwrite(block, 1, blockBytes, file) == blockBytes;
  // fclose comes first in the test so that the file is closed even after a short write; it also
  // reports data that failed on the final flush.
  written = std::fclose(file) == 0 && written;
  if (!written) *error = "cannot write " + path;
  return written;
}

}  // namespace kxhost
