#pragma once

#include "config/DevkitManager.h"

namespace Morvanth::Config {

// Whether the kit in a folder is compatible with the caller: DK_OK, DK_FAILED (nothing loadable),
// DK_INCOMPATIBLE (a uuid was given and no <compatibility> uuid matches it) or, with verify,
// DK_CHECKSUM (the kit folder's or an extension folder's checksum pass failed). The root alias list
// is the manager's for the duration of the call.
int checkCompatibility(DevkitManager& in_cManager, const DK_LIST* in_pRoots, const char* in_pFolder,
                       const char* in_pUuid, bool in_bVerify);

} // namespace Morvanth::Config
