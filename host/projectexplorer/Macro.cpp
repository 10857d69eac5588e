/*
 * Converts between Macro values and preprocessor text with one directive to a line. Order and
 * repeats are kept, so a later #undef does not remove an earlier #define from the list.
 */
#include "projectexplorer/Macro.h"

#include <QList>

namespace ProjectExplorer {

Macro::Macro(const QByteArray& in_cKey, const QByteArray& in_cValue, MacroType in_nType)
    : key(in_cKey), value(in_cValue), type(in_nType)
{
}

Macro::Macro(const QByteArray& in_cKey, MacroType in_nType) : key(in_cKey), type(in_nType) {}

bool Macro::isValid() const
{
    return !key.isEmpty() && type != MacroType::Invalid;
}

QByteArray Macro::toByteArray() const
{
    // An empty value also drops the blank after the key: key A alone gives "#define A", with value
    // 1 it gives "#define A 1".
    if (type == MacroType::Define)
        return value.isEmpty() ? "#define " + key : "#define " + key + ' ' + value;
    if (type == MacroType::Undefine)
        return "#undef " + key;
    return {};
}

QByteArray Macro::toByteArray(const Macros& in_cMacros)
{
    QByteArray cText;
    for (const Macro& cMacro : in_cMacros) {
        const QByteArray cLine = cMacro.toByteArray();
        // A macro of type Invalid gives no text and is left out, without leaving a blank line.
        if (!cLine.isEmpty())
            cText += cLine + '\n';
    }
    return cText;
}

Macros Macro::toMacros(const QByteArray& in_cText)
{
    Macros cResult;
    for (const QByteArray& cRawLine : in_cText.split('\n')) {
        const QByteArray cLine = cRawLine.simplified();
        const QList<QByteArray> cTokens = cLine.split(' ');
        if (cTokens.size() < 2 || cTokens[1].isEmpty())
            continue;
        if (cTokens[0] == "#define") {
            // "#define " has 8 characters, so the search starts at the key and finds the blank
            // after it. In "#define A x + 1" that is position 9 and the value is "x + 1"; with no
            // such blank the value is empty.
            const int nValue = cLine.indexOf(' ', 8);
            cResult.append(Macro(cTokens[1], nValue < 0 ? QByteArray() : cLine.mid(nValue + 1)));
        } else if (cTokens[0] == "#undef") {
            cResult.append(Macro(cTokens[1], MacroType::Undefine));
        }
    }
    return cResult;
}

bool operator==(const Macro& in_cA, const Macro& in_cB)
{
    return in_cA.key == in_cB.key && in_cA.value == in_cB.value && in_cA.type == in_cB.type;
}

} // namespace ProjectExplorer
