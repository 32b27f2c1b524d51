// The names the disc carries: what the mastering of `make disc` (ISO 9660 with Joliet names,
// by xorriso) keeps of each name, and the names Windows cannot tell apart or open.
#ifndef KX_DISC_CHECKER_DISC_NAMES_H
#define KX_DISC_CHECKER_DISC_NAMES_H

#include <string>
#include <string_view>

namespace kx::check {

class DiscFolder;
struct DiscReport;

// Joliet holds 64 characters a name; ISO 9660 eight levels of folders.
constexpr std::size_t kJolietNameLimit = 64;
constexpr int kIsoFolderLevels = 8;

// The name (UTF-8) as the mastering writes it in the Joliet tree.
std::string MasteredName(std::string_view name);

// Whether a part of the path holds a character that Joliet or Windows refuses in a name
// (Windows then opens nothing by that name, whatever the file holds).
bool NameRefused(std::string_view path);

// Names too long, too deep, with refused characters or equal but for case, and the paths of
// autorun.inf that do not survive the mastering: errors in the report.
void CheckNames(const DiscFolder& disc, DiscReport& report);

}  // namespace kx::check

#endif
