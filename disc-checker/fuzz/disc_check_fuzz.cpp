// Any autorun.inf and any background picture through the whole disc check and both reports.
//
// Input: two bytes (little-endian) giving the length n of autorun.inf, its n bytes, then the
// picture's bytes (no picture on the disc when there are none). The same bytes are also the
// title's clip, read through FFmpeg's libraries, so that cut and spoilt clip headers reach
// the clip checks. The disc also holds the installer and the title that the sample settings
// name, so the file checks are reached.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "clip_probe.h"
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
  const bool clip = size - 2 > infSize;
  if (clip) {
    disc.files["Autorun.bmp"].assign(bytes + infSize, size - 2 - infSize);
    disc.files["Titre\\Jardins.mpg"] = disc.files["Autorun.bmp"];
  }
  disc.files["Setup.exe"] = "MZ";
  disc.files["Titre\\Jardins.exe"] = "MZ";

  kx::check::CheckOptions options;
  options.looksLikeClip = &kx::check::LooksLikeClip;
  options.probeClip = &kx::check::ProbeClip;
  const kx::check::DiscReport report = kx::check::CheckDisc(disc, options);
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
  // A file named as a clip is always reported, read or not (the picture too when its bytes
  // are a clip), and every clip finding names a reported clip; an unreadable clip says why.
  std::vector<std::string> clipPaths;
  for (const auto& c : report.clips) {
    Check(c.native.has_value());
    clipPaths.push_back(c.path);
    const kx::check::ClipFacts& f = *c.native;
    Check(f.recognised || !f.problem.empty());
    Check(f.peakRate >= 0 && f.meanRate >= 0 && f.duration >= 0);
    for (const auto& s : f.streams)
      Check(s.largestKeyInterval >= 0 && s.largestKeyInterval <= s.frames);
  }
  Check(std::count(clipPaths.begin(), clipPaths.end(), "Titre\\Jardins.mpg") == (clip ? 1 : 0));
  for (const auto& finding : report.findings)
    Check(finding.code.rfind("clip-", 0) != 0 ||
          std::count(clipPaths.begin(), clipPaths.end(), finding.file) == 1);
  Check(!kx::check::HumanReport(report, "autorun.inf").empty());
  Check(!kx::check::JsonReport(report, "autorun.inf").empty());
  return 0;
}
