#pragma once

#include "vrn/debugger/CoreLocation.h"

namespace Morvanth::Vrn::Debugger {

// The location record under the name the manager's older callers use.
using DebugLocation = CoreLocation;

} // namespace Morvanth::Vrn::Debugger
