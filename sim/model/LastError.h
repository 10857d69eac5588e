#pragma once

#include <string>

namespace Sim {

// The last error of the calling thread in this library: its code and its text.
class LastError
{
public:
    // Returns in_nCode, so that a failing call can end with "return LastError::set(...)".
    static int set(int in_nCode, const std::string& in_cText);
    static int code();
    static const char* text();
};

} // namespace Sim
