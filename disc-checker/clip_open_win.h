// The title's own way to open a clip: the engine's Open, as "FileName" does it, under
// this machine's DirectShow.
#ifndef KX_DISC_CHECKER_CLIP_OPEN_WIN_H
#define KX_DISC_CHECKER_CLIP_OPEN_WIN_H

#include <string>

#include "clip_facts.h"

namespace kx::check {

// `path` is a Windows path (ANSI). The player stays paused at its start and hidden.
ClipView OpenWithEngine(const std::string& path);

}  // namespace kx::check

#endif
