// A clip as FFmpeg's libraries read it: container, streams, key frames, data rate. The
// checker's native build only; the disc's programs never link these libraries.
#ifndef KX_DISC_CHECKER_CLIP_PROBE_H
#define KX_DISC_CHECKER_CLIP_PROBE_H

#include <optional>
#include <string>
#include <string_view>

#include "clip_facts.h"

namespace kx::check {

// Whether the libraries know `head` (a file's first bytes) as audio or video, by content
// alone: still pictures and text do not count.
bool LooksLikeClip(std::string_view head);

// Reads the whole file. `name` gives the libraries an extension to weigh; facts.problem
// says why a file that should be a clip cannot be read or decoded.
ClipFacts ProbeClip(std::string_view bytes, const std::string& name);

}  // namespace kx::check

#endif
