#pragma once

#include "utils/Icon.h"

namespace Utils::Icons {

// The side-by-side split button of tool bars.
extern const Icon SPLIT_HORIZONTAL_TOOLBAR;

} // namespace Utils::Icons
