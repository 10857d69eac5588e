/*
 * Turns a source text into macro definitions, macro uses and quoted include names in one pass from
 * start to end. Document::scan seeds a Scanner with the macros it is given, runs it and takes over
 * its three lists. At each position run hands over to directive or token, which return the index
 * to go on from. Definitions and "#undef" lines change the macro table during the pass, so a name
 * is matched against the macros in force at that point of the text.
 */
#include "cpptools/Document.h"

#include <QHash>

namespace CPlusPlus {

namespace {

bool isIdentifierStart(QChar in_cChar)
{
    return in_cChar.isLetter() || in_cChar == QLatin1Char('_');
}

bool isIdentifierChar(QChar in_cChar)
{
    return in_cChar.isLetterOrNumber() || in_cChar == QLatin1Char('_');
}

// Reads the source text: directives, comments and literals are skipped, identifiers of known macros
// recorded as uses.
class Scanner
{
public:
    Scanner(const QString& in_cText, const QList<Macro>& in_cKnown) : m_cText(in_cText)
    {
        // With two known macros of the same name the later one in the list wins, since insert
        // replaces the value.
        for (const Macro& cMacro : in_cKnown)
            m_cMacros.insert(cMacro.name(), cMacro);
    }

    void run()
    {
        bool bLineStart = true;
        int i = 0;
        while (i < m_cText.size()) {
            const QChar c = m_cText.at(i);
            if (c == QLatin1Char('\n')) {
                bLineStart = true;
                ++m_nLine;
                ++i;
            } else if (c.isSpace()) {
                // Blanks leave bLineStart set, so an indented "#" still begins a directive.
                ++i;
            } else if (bLineStart && c == QLatin1Char('#')) {
                i = directive(i + 1);
            } else {
                bLineStart = false;
                i = token(i);
            }
        }
    }

    QList<Macro> defined;
    QList<MacroUse> uses;
    QStringList includes;

private:
    // Gives a null character past the end, so that callers can look ahead without a bounds check
    // of their own.
    QChar at(int in_nIndex) const { return in_nIndex < m_cText.size() ? m_cText.at(in_nIndex) : QChar(); }

    // The logical line from the index (continuations joined by a blank); returns the index of its newline.
    int logicalLine(int in_nIndex, QString* out_pLine)
    {
        int i = in_nIndex;
        while (i < m_cText.size() && m_cText.at(i) != QLatin1Char('\n')) {
            if (m_cText.at(i) == QLatin1Char('\\') && at(i + 1) == QLatin1Char('\n')) {
                out_pLine->append(QLatin1Char(' '));
                ++m_nLine;
                i += 2;
                continue;
            }
            out_pLine->append(m_cText.at(i++));
        }
        // The newline is left for run, which counts it and sets bLineStart again; only the joined
        // newlines were counted here.
        return i;
    }

    int directive(int in_nIndex)
    {
        // Taken before logicalLine moves m_nLine on, so a macro continued over several lines gets
        // the line of its "#".
        const int nLine = m_nLine;
        QString cLine;
        const int nEnd = logicalLine(in_nIndex, &cLine);
        cLine = cLine.trimmed();
        int nWord = 0;
        while (nWord < cLine.size() && isIdentifierChar(cLine.at(nWord)))
            ++nWord;
        const QString cKeyword = cLine.left(nWord);
        const QString cRest = cLine.mid(nWord).trimmed();
        // Other directives, conditionals among them, have no effect, so the code in every branch
        // of an "#if" is read.
        if (cKeyword == QLatin1String("define"))
            define(cRest, nLine);
        else if (cKeyword == QLatin1String("undef"))
            m_cMacros.remove(cRest.toUtf8());
        else if (cKeyword == QLatin1String("include") && cRest.startsWith(QLatin1Char('"'))) {
            // For "a.h" in quotes the closing quote is at 4 and the name is the 3 characters from
            // 1. An empty name has it at 1 and is dropped.
            const int nClose = cRest.indexOf(QLatin1Char('"'), 1);
            if (nClose > 1)
                includes.append(cRest.mid(1, nClose - 1));
        }
        return nEnd;
    }

    void define(const QString& in_cText, int in_nLine)
    {
        int i = 0;
        while (i < in_cText.size() && isIdentifierChar(in_cText.at(i)))
            ++i;
        if (i == 0 || !isIdentifierStart(in_cText.at(0)))
            return;
        Macro cMacro;
        cMacro.setName(in_cText.left(i).toUtf8());
        cMacro.setLine(in_nLine);
        // The parenthesis must touch the name, else it belongs to the replacement text. In "MAX(a,
        // b) a" the name ends at 3 and the parenthesis closes at 8, so the 4 characters from 4
        // give the formals a and b, and the text from 9 is "a". Empty parentheses make a
        // function-like macro without formals.
        if (i < in_cText.size() && in_cText.at(i) == QLatin1Char('(')) {
            const int nClose = in_cText.indexOf(QLatin1Char(')'), i);
            if (nClose < 0)
                return;
            cMacro.setFunctionLike(true);
            const QStringList cFormals = in_cText.mid(i + 1, nClose - i - 1).split(QLatin1Char(','));
            for (const QString& cFormal : cFormals)
                if (!cFormal.trimmed().isEmpty())
                    cMacro.addFormal(cFormal.trimmed().toUtf8());
            i = nClose + 1;
        }
        cMacro.setDefinitionText(in_cText.mid(i).trimmed().toUtf8());
        // A redefinition replaces the macro for the text that follows, while the defined list
        // keeps both. Uses already recorded hold their own copy and don't change.
        m_cMacros.insert(cMacro.name(), cMacro);
        defined.append(cMacro);
    }

    int skipTo(int in_nIndex, const QString& in_cEnd)
    {
        const int nEnd = m_cText.indexOf(in_cEnd, in_nIndex);
        // Without an end mark the rest of the text is skipped.
        const int nStop = nEnd < 0 ? m_cText.size() : nEnd + in_cEnd.size();
        m_nLine += m_cText.midRef(in_nIndex, nStop - in_nIndex).count(QLatin1Char('\n'));
        return nStop;
    }

    int literal(int in_nIndex, QChar in_cQuote)
    {
        int i = in_nIndex + 1;
        // A backslash takes the next character with it, so an escaped quote doesn't end the
        // literal. That step can pass the end of the text, hence the limit on the result.
        while (i < m_cText.size() && m_cText.at(i) != in_cQuote && m_cText.at(i) != QLatin1Char('\n'))
            i += m_cText.at(i) == QLatin1Char('\\') ? 2 : 1;
        return qMin(i + 1, int(m_cText.size()));
    }

    int token(int in_nIndex)
    {
        const QChar c = m_cText.at(in_nIndex);
        if (c == QLatin1Char('/') && at(in_nIndex + 1) == QLatin1Char('/')) {
            const int nNewline = m_cText.indexOf(QLatin1Char('\n'), in_nIndex);
            return nNewline < 0 ? m_cText.size() : nNewline;
        }
        // The search starts after both characters, so the star of the opening can't also serve as
        // the star of the closing.
        if (c == QLatin1Char('/') && at(in_nIndex + 1) == QLatin1Char('*'))
            return skipTo(in_nIndex + 2, QStringLiteral("*/"));
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            return literal(in_nIndex, c);
        if (!isIdentifierStart(c)) {
            int i = in_nIndex + 1;
            // A number's letters are not an identifier.
            if (c.isDigit())
                while (i < m_cText.size() && isIdentifierChar(m_cText.at(i)))
                    ++i;
            return i;
        }
        int i = in_nIndex + 1;
        while (i < m_cText.size() && isIdentifierChar(m_cText.at(i)))
            ++i;
        const auto it = m_cMacros.constFind(m_cText.mid(in_nIndex, i - in_nIndex).toUtf8());
        if (it != m_cMacros.constEnd())
            use(*it, in_nIndex, i);
        // Goes on right after the name even when a call was recorded, so macros used inside the
        // arguments are found as uses of their own and newlines there are counted by run.
        return i;
    }

    void use(const Macro& in_cMacro, int in_nBegin, int in_nEnd)
    {
        MacroUse cUse(in_cMacro, in_nBegin, in_nEnd);
        // The name of a function-like macro without a complete call is not a use; arguments
        // gathered up to that point are dropped with cUse.
        if (in_cMacro.isFunctionLike() && !callArguments(in_nEnd, &cUse))
            return;
        uses.append(cUse);
    }

    // The arguments of the call that follows the name; false when no parenthesis follows or it is not closed.
    bool callArguments(int in_nIndex, MacroUse* io_pUse) const
    {
        int i = in_nIndex;
        while (i < m_cText.size() && m_cText.at(i).isSpace())
            ++i;
        if (at(i) != QLatin1Char('('))
            return false;
        // Counts only the parentheses nested inside the call, so a comma separates arguments at
        // depth 0 alone. In "F(a, g(b))" the ranges are 2 to 3 and 5 to 9, and the use ends at 10.
        // "F()" gives one empty range.
        int nDepth = 0;
        int nStart = i + 1;
        for (++i; i < m_cText.size(); ++i) {
            const QChar c = m_cText.at(i);
            if (c == QLatin1Char('(')) {
                ++nDepth;
            } else if ((c == QLatin1Char(')') && nDepth == 0) || (c == QLatin1Char(',') && nDepth == 0)) {
                io_pUse->addArgument(trimmed(nStart, i));
                nStart = i + 1;
                if (c == QLatin1Char(')')) {
                    io_pUse->setUtf16charsEnd(i + 1);
                    return true;
                }
            } else if (c == QLatin1Char(')')) {
                --nDepth;
            }
        }
        return false;
    }

    MacroArgument trimmed(int in_nBegin, int in_nEnd) const
    {
        while (in_nBegin < in_nEnd && m_cText.at(in_nBegin).isSpace())
            ++in_nBegin;
        while (in_nEnd > in_nBegin && m_cText.at(in_nEnd - 1).isSpace())
            --in_nEnd;
        return {in_nBegin, in_nEnd};
    }

    // A reference: the text must outlive the scanner.
    const QString& m_cText;
    QHash<QByteArray, Macro> m_cMacros;
    int m_nLine = 1;
};

} // namespace

Document::Document(const QString& in_cFileName) : m_cFileName(in_cFileName) {}

Document::Ptr Document::create(const QString& in_cFileName)
{
    return Ptr(new Document(in_cFileName));
}

void Document::scan(const QString& in_cText, const QList<Macro>& in_cKnownMacros)
{
    Scanner cScanner(in_cText, in_cKnownMacros);
    cScanner.run();
    m_cDefined = cScanner.defined;
    m_cUses = cScanner.uses;
    m_cIncludes = cScanner.includes;
}

const MacroUse* Document::findMacroUseAt(int in_nUtf16charsOffset) const
{
    // Arguments don't count as part of the name: in "F(A)", with both being macros, offset 2 finds
    // the use of A and not that of F. The pointer leads into m_cUses, so the next scan makes it
    // invalid.
    for (const MacroUse& cUse : m_cUses) {
        const int nNameEnd = cUse.utf16charsBegin() + cUse.macro().name().size();
        if (in_nUtf16charsOffset >= cUse.utf16charsBegin() && in_nUtf16charsOffset < nNameEnd)
            return &cUse;
    }
    return nullptr;
}

} // namespace CPlusPlus
