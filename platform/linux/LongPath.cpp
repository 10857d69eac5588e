/*
 * Returns the path unchanged; Linux paths have no short form to expand.
 */
#include "platform/LongPath.h"

namespace Platform {

QString longPathName(const QString& in_cPath)
{
    return in_cPath;
}

} // namespace Platform
