/*
 * Answers with a fixed yes on this platform.
 */
#include "platform/SystemInfo.h"

namespace Platform {

bool isNative64Bit()
{
    return true;
}

} // namespace Platform
