// What the checker knows of one clip on the disc: the file as the build machine's media
// libraries read it, and the file as the title's own player opens it under Windows.
#ifndef KX_DISC_CHECKER_CLIP_FACTS_H
#define KX_DISC_CHECKER_CLIP_FACTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kx::check {

struct StreamFacts {
  enum Kind { Video, Audio, Other } kind = Other;
  std::string codec;      // the libraries' short name: "mpeg1video", "mp2", "mjpeg"
  std::string codecName;  // for people: "MPEG-1 video"
  // Video
  int width = 0, height = 0;
  double frameRate = 0;        // frames a second; 0 when the stream gives none
  long long frames = 0;        // frames read
  int largestKeyInterval = 0;  // frames from a key frame to the next (or to the end)
  double largestKeySeconds = 0;
  int keyFrames = 0;
  // Audio
  int sampleRate = 0, channels = 0;
  long long bitRate = 0;  // bits a second, 0 when unknown
  bool decodes = false;   // its first frames decode
};

// The native view: what FFmpeg's libraries read in the file.
struct ClipFacts {
  bool recognised = false;  // the libraries know the container
  std::string problem;      // why it cannot be read or decoded; empty when it can
  std::string container;    // short name ("mpeg", "avi")
  std::string containerName;
  std::vector<StreamFacts> streams;
  double duration = 0;  // seconds
  long long bytes = 0;
  bool truncated = false;  // the data stops before the container's headers say it ends
  int damageReports = 0;   // errors the libraries report reading or decoding it
  double damagedAt = 0;    // where the first of them lies, seconds
  double meanRate = 0;     // bytes a second over the whole clip
  double peakRate = 0;     // bytes in the worst one-second window
  double peakAt = 0;       // where that window starts, seconds

  const StreamFacts* First(StreamFacts::Kind kind) const {
    for (const StreamFacts& s : streams)
      if (s.kind == kind) return &s;
    return nullptr;
  }
};

// The Windows view: what the engine's own Open made of the file under DirectShow.
struct ClipView {
  bool opened = false;        // Open built a graph (a "FileName" that sticks)
  uint32_t result = 0;        // the last DirectShow result of Open (RenderFile's)
  int width = 0, height = 0;  // the native size; 0 when no picture came out
  double duration = 0;        // seconds, as the graph gives it
  int ticks = 0;              // "Duration": ticks of 1/60 s
};

}  // namespace kx::check

#endif
