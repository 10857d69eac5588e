/*
 * Logs failed soft assertions and counts them in an atomic, so that several threads can report at
 * once.
 */
#include "utils/QtcAssert.h"

#include <QtGlobal>

#include <atomic>

namespace Utils {

namespace {

std::atomic<int> g_nSoftAsserts{0};

} // namespace

void writeAssertLocation(const char* in_pMessage)
{
    ++g_nSoftAsserts;
    qWarning("SOFT ASSERT: %s", in_pMessage);
}

int softAssertCount()
{
    return g_nSoftAsserts;
}

} // namespace Utils
