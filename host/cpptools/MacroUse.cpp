/*
 * Starts a use with its own macro copy, without arguments.
 */
#include "cpptools/MacroUse.h"

namespace CPlusPlus {

MacroUse::MacroUse(const Macro& in_cMacro, int in_nBegin, int in_nEnd)
    : m_cMacro(in_cMacro), m_nBegin(in_nBegin), m_nEnd(in_nEnd)
{
}

} // namespace CPlusPlus
