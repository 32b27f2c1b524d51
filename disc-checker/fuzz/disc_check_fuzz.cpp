// Any autorun.inf and any background picture through the whole disc check and both reports.
//
// Input: two bytes (little-endian) giving the length n of autorun.inf, its n bytes, then the
// picture's bytes (no picture on the disc when there are none). The disc also holds the
// installer and the title that the sample settings name, so the file checks are reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "disc_check.h"
#include "report.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

class MemoryDisc : public kx::check::DiscFolder {
 public:
  std::map<std::string, std::string> files;
  std::vector<std::string> Files() const override {
    std::vector<std::string> names;
    for (const auto& entry : files) names.push_back(entry.first);
    return names;
  }
  std::optional<std::string> Read(const std::string& path) const override {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t infSize = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
  const char* bytes = reinterpret_cast<const char*>(data) + 2;
  MemoryDisc disc;
  disc.files["autorun.inf"].assign(bytes, infSize);
  if (size - 2 > infSize) disc.files["Autorun.bmp"].assign(bytes + infSize, size - 2 - infSize);
  disc.files["Setup.exe"] = "MZ";
  disc.files["Titre\\Jardins.exe"] = "MZ";

  const kx::check::DiscReport report = kx::check::CheckDisc(disc);
  // What the report promises: a status of 0, 1 or 2 that agrees with its findings, the
  // fourteen keys, and findings on lines of the file.
  const int status = report.ExitStatus();
  Check(status >= 0 && status <= 2);
  Check(report.Count(kx::check::Severity::Error) == 0 || status == 2);
  Check(report.rows.size() == 14);
  std::size_t lines = 1;
  for (std::size_t i = 0; i < infSize; ++i) lines += bytes[i] == '\n' || bytes[i] == '\r';
  for (const auto& finding : report.findings)
    Check(finding.line >= 0 && finding.line <= int(lines) + 1);
  Check(!kx::check::HumanReport(report, "autorun.inf").empty());
  Check(!kx::check::JsonReport(report, "autorun.inf").empty());
  return 0;
}
