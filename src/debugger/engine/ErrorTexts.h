#pragma once

#include <cstdint>

namespace Morvanth::Debugger {

struct ErrorTextRow
{
    int32_t code;
    const char* text;
};

// Short texts of the core-debug result codes 0 to 158 and of the device-control result codes 0 to 21.
extern const ErrorTextRow CORE_ERROR_TEXTS[159];
extern const ErrorTextRow DEVICE_ERROR_TEXTS[22];

// The text of the first row with that code; null when the table has none.
template <int N>
const char* findErrorText(const ErrorTextRow (&in_pTable)[N], int in_nCode)
{
    for (const ErrorTextRow& cRow : in_pTable) {
        if (cRow.code == in_nCode)
            return cRow.text;
    }
    return nullptr;
}

} // namespace Morvanth::Debugger
