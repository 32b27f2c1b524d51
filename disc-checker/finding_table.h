// Every finding the checker can raise: its stable code, its severity and what it is about,
// in one table. A new finding is a row here and the function that raises it.
#ifndef KX_DISC_CHECKER_FINDING_TABLE_H
#define KX_DISC_CHECKER_FINDING_TABLE_H

#include <string>
#include <string_view>

#include "disc_check.h"

namespace kx::check {

struct FindingKind {
  std::string_view code;
  Severity severity;
  std::string_view about;  // for people reading the table (README, --list-findings)
};

// The rows, in the order of the checker's parts: the file's lines, the values, the
// picture, the names, the clips.
const FindingKind* FindingKinds(std::size_t& count);
// The row of `code`, or nullptr for a code that is none.
const FindingKind* FindingKindOf(std::string_view code);

// A finding of a code of the table (any other is a programming error and aborts), with the
// code's severity.
Finding MakeFinding(std::string_view code, int line, std::string key, std::string text,
                    std::string file = {});

}  // namespace kx::check

#endif
