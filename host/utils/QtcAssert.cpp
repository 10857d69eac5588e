#include "utils/QtcAssert.h"

#include <QtGlobal>

namespace Utils {

void writeAssertLocation(const char* in_pMessage)
{
    qWarning("SOFT ASSERT: %s", in_pMessage);
}

} // namespace Utils
