// The disc's clips: which files are clips, what each one is, and what the title's player
// will make of it. Plain C++: the facts come from the native probe (FFmpeg's libraries)
// and from the engine's own Open under Windows, through CheckOptions.
#ifndef KX_DISC_CHECKER_CLIP_CHECK_H
#define KX_DISC_CHECKER_CLIP_CHECK_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clip_facts.h"
#include "drive_time.h"

namespace kx::check {

struct DiscReport;
struct CheckOptions;
class DiscFolder;
struct Finding;

// "4x", "4" or "4X"; nothing for anything else or a speed outside 1..64.
std::optional<int> ParseDriveSpeed(std::string_view text);

// Extensions that name a clip on their own: such a file that cannot be read is an error.
bool HasClipExtension(std::string_view path);
// Extensions the title plays as video: no picture in such a file is an error.
bool HasVideoExtension(std::string_view path);

struct ClipReport {
  std::string path;                 // on the disc, backslashes
  std::optional<ClipFacts> native;  // FFmpeg's view, where the libraries are built in
  std::optional<ClipView> windows;  // the engine's Open, here or measured under Wine
  // The least time to its first picture from the drive checked against (FirstPictureSeconds);
  // nothing when the file cannot be read.
  std::optional<double> firstPictureSeconds;
};

// The findings of one clip, each naming the file and what to do.
std::vector<Finding> ClipFindings(const ClipReport& clip, int driveSpeed);

// Finds the clips of the disc, reads them, and adds them and their findings to the report.
void CheckClips(const DiscFolder& disc, const CheckOptions& options, DiscReport& report);

// The clips as people read them (a block each, both views side by side) and as JSON.
std::string ClipsText(const DiscReport& report, int driveSpeed);
std::string ClipsJson(const DiscReport& report, int driveSpeed);

// One line of the Windows view, as check-disc.exe --clip-view prints it and the native
// checker reads it back: path, opened, result, width, height, seconds, ticks (tabs).
std::string ClipViewLine(const std::string& path, const ClipView& view);
bool ParseClipViewLine(std::string_view line, std::string& path, ClipView& view);

}  // namespace kx::check

#endif
