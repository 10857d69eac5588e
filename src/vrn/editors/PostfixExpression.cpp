/*
 * Finds the C expression that ends in the name at a position by scanning backwards, without a
 * parser. find() takes the name, chainStart() steps back over one member operator at a time, and
 * operandStart() finds where the operand before it begins. m_bReachedStart is shared by these
 * scans and records that one of them ran into the start of the text, so a caller that passed just
 * a part of a text knows to try again with more.
 */
#include "vrn/editors/PostfixExpression.h"

namespace Morvanth::Vrn::Editors {

namespace {

bool isNameCharacter(QChar in_cChar)
{
    return in_cChar.isLetterOrNumber() || in_cChar == QLatin1Char('_');
}

// Words after which an operand starts: "return (p)->x", "return &x".
bool isKeyword(const QStringRef& in_cWord)
{
    for (const char* pKeyword : {"return", "case", "sizeof", "else", "do"})
        if (in_cWord == QLatin1String(pKeyword))
            return true;
    return false;
}

} // namespace

// In "x = a[i].y;" position 9 touches "y": the name is 9 to 10, the '.' at 8 leads to the operand
// "a[i]", and its name starts at 4. The result is start 4 and end 10, the end being exclusive.
PostfixExpression::Found PostfixExpression::find(const QString& in_cText, int in_nPosition)
{
    Found cFound;
    if (in_nPosition < 0 || in_nPosition > in_cText.size())
        return cFound;
    PostfixExpression cScan(in_cText);
    int nEnd = in_nPosition;
    while (nEnd < in_cText.size() && isNameCharacter(in_cText.at(nEnd)))
        ++nEnd;
    const int nName = cScan.nameStart(nEnd);
    if (nName < 0 || nName > in_nPosition)
        return cFound;
    const int nStart = cScan.chainStart(nName);
    if (nStart >= 0) {
        cFound.start = nStart;
        cFound.end = nEnd;
        cFound.addressOf = cScan.unaryAmpersandBefore(nStart);
    }
    // Set without an expression too, as more text in front could still complete one.
    cFound.reachedTextStart = cScan.m_bReachedStart;
    return cFound;
}

// Members ('.', "->") reach back over their operands.
int PostfixExpression::chainStart(int in_nStart)
{
    int nStart = in_nStart;
    for (;;) {
        const int nEnd = blanksBefore(nStart);
        int nOperand = -1;
        if (nEnd >= 2 && m_cText.midRef(nEnd - 2, 2) == QLatin1String("->"))
            nOperand = nEnd - 2;
        else if (nEnd >= 1 && m_cText.at(nEnd - 1) == QLatin1Char('.'))
            nOperand = nEnd - 1;
        if (nOperand < 0)
            return nStart;
        nStart = operandStart(nOperand);
        // A parenthesised operand ends the chain: "(p)->x" starts at its "(".
        if (nStart < 0 || m_cText.at(nStart) == QLatin1Char('('))
            return nStart;
    }
}

// A name, a parenthesised expression or either with elements; -1 for anything else.
int PostfixExpression::operandStart(int in_nEnd)
{
    const int nEnd = blanksBefore(in_nEnd);
    if (nEnd == 0)
        return -1;
    const QChar cLast = m_cText.at(nEnd - 1);
    if (cLast == QLatin1Char(']')) {
        const int nOpen = groupOpen(nEnd - 1);
        // Elements are peeled off from the right: "m[1][2]" goes on with "m[1]" and then with "m".
        return nOpen < 0 ? -1 : operandStart(nOpen);
    }
    if (cLast == QLatin1Char(')')) {
        const int nOpen = groupOpen(nEnd - 1);
        // A call's result is nothing the views show.
        return nOpen < 0 || operandEndsAt(blanksBefore(nOpen)) ? -1 : nOpen;
    }
    return nameStart(nEnd);
}

int PostfixExpression::nameStart(int in_nEnd) const
{
    int nStart = in_nEnd;
    while (nStart > 0 && isNameCharacter(m_cText.at(nStart - 1)))
        --nStart;
    // No name at all and a number such as "12" both give -1.
    return nStart == in_nEnd || m_cText.at(nStart).isDigit() ? -1 : nStart;
}

// Where the bracket that closes at the index opens; -1 when it does not within the statement.
int PostfixExpression::groupOpen(int in_nClose)
{
    const QChar cOpen = m_cText.at(in_nClose) == QLatin1Char(')') ? QLatin1Char('(') : QLatin1Char('[');
    int nDepth = 0;
    // Both kinds of bracket share one depth, so the one that brings it back to zero must be of the
    // kind that was closed: "(a]" gives -1.
    for (int i = in_nClose; i >= 0; --i) {
        const QChar c = m_cText.at(i);
        if (c == QLatin1Char(')') || c == QLatin1Char(']'))
            ++nDepth;
        else if ((c == QLatin1Char('(') || c == QLatin1Char('[')) && --nDepth == 0)
            return c == cOpen ? i : -1;
        else if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            return -1;
    }
    m_bReachedStart = true;
    return -1;
}

int PostfixExpression::blanksBefore(int in_nEnd)
{
    int nEnd = in_nEnd;
    while (nEnd > 0 && m_cText.at(nEnd - 1).isSpace())
        --nEnd;
    if (nEnd == 0)
        m_bReachedStart = true;
    return nEnd;
}

// An operand ends there: a name other than a keyword, a number, ')' or ']'.
bool PostfixExpression::operandEndsAt(int in_nEnd) const
{
    if (in_nEnd <= 0)
        return false;
    const QChar cLast = m_cText.at(in_nEnd - 1);
    if (cLast == QLatin1Char(')') || cLast == QLatin1Char(']'))
        return true;
    if (!isNameCharacter(cLast))
        return false;
    // The word is needed as a whole: "return" ends no operand, but "2" or "a" does.
    int nStart = in_nEnd;
    while (nStart > 0 && isNameCharacter(m_cText.at(nStart - 1)))
        --nStart;
    return !isKeyword(m_cText.midRef(nStart, in_nEnd - nStart));
}

// "&x", "= &x", "return &x", "&(x)"; not "a & x" nor "a && x".
bool PostfixExpression::unaryAmpersandBefore(int in_nStart)
{
    // Opening parentheses are stepped over first, so the '&' of "&(x)" is found from "x".
    int nEnd = blanksBefore(in_nStart);
    while (nEnd > 0 && m_cText.at(nEnd - 1) == QLatin1Char('('))
        nEnd = blanksBefore(nEnd - 1);
    if (nEnd == 0 || m_cText.at(nEnd - 1) != QLatin1Char('&'))
        return false;
    if (nEnd >= 2 && m_cText.at(nEnd - 2) == QLatin1Char('&'))
        return false;
    return !operandEndsAt(blanksBefore(nEnd - 1));
}

} // namespace Morvanth::Vrn::Editors
