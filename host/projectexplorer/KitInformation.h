#pragma once

// The kit information helpers.
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/SysRootKitInformation.h"
#include "projectexplorer/ToolChainKitInformation.h"
