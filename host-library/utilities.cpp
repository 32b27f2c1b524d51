/*
 * Turns script values into references to members of cast 1 and fills in media records, answering
 * with a status and keeping a copy of each record made.
 */
#include "utilities.h"

#include "host.h"
#include "host_tables.h"

namespace kxhost {

UtilitiesService::UtilitiesService(Host* host) : host_(host) {
  object_.Init(&kUtilitiesOps, host, "HostUtilities");
}

KxResult UtilitiesService::ValueToMemberReference(const HostValue* value, MemberReference* out) {
  if (!value || !out) return kHostInvalidArgument;
  // A refusal set by a test comes before the value is read, so even a value of the wrong kind
  // gives that result.
  if (refuseReferences_ != 0) return refuseReferences_;
  int32_t number = 0;
  if (!host_->Values().ToInteger(*value, &number)) return kHostValueType;
  if (number < 1) return kHostInvalidArgument;
  *out = {1, number};
  return 0;
}

KxResult UtilitiesService::MakeMediaRecord(HostSymbol label, HostSymbol format, uint32_t value1,
                                           uint32_t value2, uint32_t value3, MediaRecord* out) {
  if (!out) return kHostInvalidArgument;
  out->label = label;
  out->format = format;
  out->mediaData = reinterpret_cast<void*>(static_cast<uintptr_t>(value1));
  out->word3 = value2;
  out->word4 = value3;
  madeRecords_.push_back(*out);
  return 0;
}

}  // namespace kxhost
