#pragma once

#include "cpptools/Macro.h"

#include <QVector>

namespace CPlusPlus {

// A range of a document's text in UTF-16 code units, end exclusive.
struct MacroArgument
{
    int utf16charsBegin = 0;
    int utf16charsEnd = 0;
};

// Where a document's text uses a macro: the name, and for a function-like macro its call with the
// arguments' ranges (blanks around an argument are not part of it).
class MacroUse
{
public:
    MacroUse(const Macro& in_cMacro, int in_nBegin, int in_nEnd);

    const Macro& macro() const { return m_cMacro; }
    int utf16charsBegin() const { return m_nBegin; }
    // After the name, or after the closing parenthesis of a call.
    int utf16charsEnd() const { return m_nEnd; }
    bool isFunctionLike() const { return m_cMacro.isFunctionLike(); }
    QVector<MacroArgument> arguments() const { return m_cArguments; }
    void addArgument(const MacroArgument& in_cArgument) { m_cArguments.append(in_cArgument); }
    void setUtf16charsEnd(int in_nEnd) { m_nEnd = in_nEnd; }

private:
    Macro m_cMacro;
    int m_nBegin;
    int m_nEnd;
    QVector<MacroArgument> m_cArguments;
};

} // namespace CPlusPlus
