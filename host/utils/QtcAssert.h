#pragma once

namespace Utils {

// Reports a failed soft assertion ("SOFT ASSERT: ..." on the warning channel); the caller continues.
void writeAssertLocation(const char* in_pMessage);
// How many soft assertions failed in the process so far.
int softAssertCount();

} // namespace Utils

#define ZELK_ASSERT_STRINGIFY_HELPER(x) #x
#define ZELK_ASSERT_STRINGIFY(x) ZELK_ASSERT_STRINGIFY_HELPER(x)
#define QTC_ASSERT_STRING(cond) \
    ::Utils::writeAssertLocation("\"" cond "\" in file " __FILE__ ", line " ZELK_ASSERT_STRINGIFY(__LINE__))

// Checks a condition; when it does not hold, reports it and runs the action (return, break, ...).
#define QTC_ASSERT(cond, action) \
    if (cond) {                  \
    } else {                     \
        QTC_ASSERT_STRING(#cond); \
        action;                  \
    }                            \
    do {                         \
    } while (0)
#define QTC_CHECK(cond) \
    if (cond) {         \
    } else {            \
        QTC_ASSERT_STRING(#cond); \
    }                   \
    do {                \
    } while (0)
