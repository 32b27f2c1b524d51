#pragma once
// What this process holds of the system, measured so that Wine gives real figures: Wine
// reports 0 for GetProcessHandleCount, GetGuiResources and the private-usage counter, so
// handles are probed, memory is walked with VirtualQuery and windows are enumerated.
#include "platform.h"

namespace kxhost {

Platform::Resources MeasureProcessResources();

}  // namespace kxhost
