/*
 * Turns the names of the missing required functions into one error sentence.
 */
#include "device/FunctionBinder.h"

namespace Morvanth {
namespace Device {

// Only a reference is kept: the QLibrary must outlive the binder.
FunctionBinder::FunctionBinder(QLibrary& in_cLibrary) : m_cLibrary(in_cLibrary)
{
}

bool FunctionBinder::complete() const
{
    return m_cMissing.empty();
}

std::string FunctionBinder::missingText() const
{
    std::string cText = "The library lacks the functions ";
    for (size_t i = 0; i < m_cMissing.size(); ++i)
        cText += (i ? ", " : "") + m_cMissing[i];
    return cText + ".";
}

} // namespace Device
} // namespace Morvanth
