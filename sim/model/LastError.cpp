#include "LastError.h"

#include <cstring>

namespace Sim {

namespace {
// Plain storage: a thread-local object with a destructor would keep the library from unloading.
thread_local int s_nCode = 0;
thread_local char s_aText[512] = "Success";
} // namespace

int LastError::set(int in_nCode, const std::string& in_cText)
{
    s_nCode = in_nCode;
    const size_t nLength = in_cText.copy(s_aText, sizeof(s_aText) - 1);
    s_aText[nLength] = '\0';
    return in_nCode;
}

int LastError::code()
{
    return s_nCode;
}

const char* LastError::text()
{
    return s_aText;
}

} // namespace Sim
