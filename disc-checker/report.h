// The checker's report for people (one line a finding, the settings table) and for scripts.
#ifndef KX_DISC_CHECKER_REPORT_H
#define KX_DISC_CHECKER_REPORT_H

#include <string>
#include <string_view>

#include "disc_check.h"

namespace kx::check {

// `infName` names the file in the findings' "file:line:" prefixes; the findings of other
// files are named beside it. `driveSpeed` is the one the clips were held against.
std::string HumanReport(const DiscReport& report, const std::string& infName, int driveSpeed = 4);
std::string JsonReport(const DiscReport& report, const std::string& infName, int driveSpeed = 4);

// A JSON string of UTF-8 text, escaped as the report escapes its own.
std::string JsonText(std::string_view utf8);

}  // namespace kx::check

#endif
