/*
 * Recursive descent over one text with a single moving position. The levels are unary for prefix
 * operators, postfix for members and elements, and primary for names and parentheses; each appends
 * to a list of parts that joined() turns into the dotted name. An address is held as a trailing
 * "&" part until a dereference cancels it. When a level fails, the parts gathered so far are
 * meaningless and callers drop them.
 */
#include "debugger/engine/WatchExpression.h"

namespace Morvanth::Debugger {

namespace {

// Digits pass here as well; name() turns down a text that begins with one.
bool isNameCharacter(QChar in_cChar)
{
    return in_cChar.isLetterOrNumber() || in_cChar == QLatin1Char('_') || in_cChar == QLatin1Char('$');
}

} // namespace

QString WatchExpression::toName(const QString& in_cText)
{
    WatchExpression cExpression(in_cText);
    QStringList cParts;
    if (!cExpression.unary(cParts))
        return QString();
    cExpression.skipBlanks();
    // Text left over, as in "a+b", or an address that no dereference took back makes the whole
    // expression nameless.
    if (cExpression.m_nPosition != in_cText.size() || cParts.isEmpty() || cParts.contains(QStringLiteral("&")))
        return QString();
    return joined(cParts);
}

QString WatchExpression::joined(const QStringList& in_cParts)
{
    // Needs at least one part. Parts starting with '[' attach without a dot.
    QString cName = in_cParts.first();
    for (int i = 1; i < in_cParts.size(); ++i) {
        if (!in_cParts.at(i).startsWith(QLatin1Char('[')))
            cName += QLatin1Char('.');
        cName += in_cParts.at(i);
    }
    return cName;
}

// '*' binds looser than the member and element operators: "*p->next" is the target of p->next. An address
// ('&') is no row of its own: only its target ("*&x", "(&s)->m") names one.
bool WatchExpression::unary(QStringList& io_cParts)
{
    skipBlanks();
    // The operand is parsed first and the target applied to its result: "*p->next" gives p, *,
    // next and then a final *, so "p.*.next.*".
    if (take(QStringLiteral("*"))) {
        if (!unary(io_cParts))
            return false;
        target(io_cParts);
        return true;
    }
    // "&&" is kept from being read as two addresses; it falls through to postfix, which finds no
    // name there and fails.
    if (!m_cText.midRef(m_nPosition).startsWith(QLatin1String("&&")) && take(QStringLiteral("&"))) {
        if (!unary(io_cParts))
            return false;
        io_cParts.append(QStringLiteral("&"));
        return true;
    }
    return postfix(io_cParts);
}

void WatchExpression::target(QStringList& io_cParts)
{
    if (!io_cParts.isEmpty() && io_cParts.last() == QLatin1String("&"))
        io_cParts.removeLast();
    else
        io_cParts.append(QStringLiteral("*"));
}

bool WatchExpression::postfix(QStringList& io_cParts)
{
    if (!primary(io_cParts))
        return false;
    for (;;) {
        skipBlanks();
        QString cIndex;
        // Tested ahead of the address case so that "(&s)->m" works: target() removes the "&" and
        // the parts become s, m. With "(&s).m" the loop stops before the dot, and toName rejects
        // the rest.
        if (take(QStringLiteral("->"))) {
            skipBlanks();
            const QString cMember = name();
            if (cMember.isEmpty())
                return false;
            target(io_cParts);
            io_cParts << cMember;
        } else if (!io_cParts.isEmpty() && io_cParts.last() == QLatin1String("&")) {
            // An address has no members or elements.
            return true;
        } else if (take(QStringLiteral("."))) {
            skipBlanks();
            // The stored names: "p.*" for a target, ".[2]" for an element.
            if (take(QStringLiteral("*"))) {
                // Appended directly, not through target(), because a stored name already spells
                // the target out as a member.
                io_cParts.append(QStringLiteral("*"));
                continue;
            }
            if (index(cIndex)) {
                io_cParts.append(cIndex);
                continue;
            }
            const QString cMember = name();
            if (cMember.isEmpty())
                return false;
            io_cParts.append(cMember);
        } else if (index(cIndex)) {
            io_cParts.append(cIndex);
        } else {
            return true;
        }
    }
}

bool WatchExpression::primary(QStringList& io_cParts)
{
    skipBlanks();
    // Parentheses leave no part of their own but set the order: "(*p).m" gives "p.*.m", while
    // "*p.m" gives "p.m.*".
    if (take(QStringLiteral("("))) {
        if (!unary(io_cParts))
            return false;
        skipBlanks();
        return take(QStringLiteral(")"));
    }
    const QString cName = name();
    if (cName.isEmpty())
        return false;
    io_cParts.append(cName);
    return true;
}

QString WatchExpression::name()
{
    const int nStart = m_nPosition;
    // A part such as "<raw>" is taken with its brackets and whatever lies between them. Without a
    // closing '>' the position stays and the name is empty.
    if (m_nPosition < m_cText.size() && m_cText.at(m_nPosition) == QLatin1Char('<')) {
        const int nClose = m_cText.indexOf(QLatin1Char('>'), m_nPosition);
        if (nClose < 0)
            return QString();
        m_nPosition = nClose + 1;
        return m_cText.mid(nStart, m_nPosition - nStart);
    }
    while (m_nPosition < m_cText.size() && isNameCharacter(m_cText.at(m_nPosition)))
        ++m_nPosition;
    // Puts the position back, so a failed name consumes nothing.
    if (m_nPosition == nStart || m_cText.at(nStart).isDigit()) {
        m_nPosition = nStart;
        return QString();
    }
    return m_cText.mid(nStart, m_nPosition - nStart);
}

// "[12]" or "[0x0c]" as "[12]"; an index that names a variable ("[i]", "[s.n]") by that name, its value taken
// where the watch is read. The position stays when the text there is no element.
bool WatchExpression::index(QString& out_cIndex)
{
    const int nStart = m_nPosition;
    if (!take(QStringLiteral("[")))
        return false;
    skipBlanks();
    const int nDigits = m_nPosition;
    // Name characters, not just digits, are scanned so that "0x0c" is taken whole. Base 0 lets the
    // prefix choose the base: "0x0c" gives 12 and "010" gives 8.
    while (m_nPosition < m_cText.size() && isNameCharacter(m_cText.at(m_nPosition)))
        ++m_nPosition;
    bool bNumber = false;
    const qulonglong nIndex = m_cText.mid(nDigits, m_nPosition - nDigits).toULongLong(&bNumber, 0);
    skipBlanks();
    if (bNumber && take(QStringLiteral("]"))) {
        out_cIndex = QStringLiteral("[%1]").arg(nIndex);
        return true;
    }
    // Not a plain number, so the same text is parsed again as an expression of its own, with
    // separate parts: "[p->n]" becomes "[p.*.n]".
    m_nPosition = nDigits;
    QStringList cParts;
    if (unary(cParts) && !cParts.contains(QStringLiteral("&"))) {
        skipBlanks();
        if (take(QStringLiteral("]"))) {
            out_cIndex = QLatin1Char('[') + joined(cParts) + QLatin1Char(']');
            return true;
        }
    }
    // Back before the '[', which postfix then leaves unread; in "a[-1]" that remainder makes
    // toName return an empty text.
    m_nPosition = nStart;
    return false;
}

bool WatchExpression::take(const QString& in_cToken)
{
    // Compares characters only and moves just on a match, so callers skip blanks first and test
    // longer tokens before shorter ones.
    if (!m_cText.midRef(m_nPosition).startsWith(in_cToken))
        return false;
    m_nPosition += in_cToken.size();
    return true;
}

void WatchExpression::skipBlanks()
{
    while (m_nPosition < m_cText.size() && m_cText.at(m_nPosition).isSpace())
        ++m_nPosition;
}

} // namespace Morvanth::Debugger
