/*
 * Colours text line by line with a simple scan, not a parser. highlightBlock() chooses the scanner
 * for the language: the one for C separates comments and literals from code, the one for assembler
 * cuts off the trailing comment, and both pass the code to highlightWords(). The block state is
 * all that is remembered between lines; it is needed because Qt may ask for a single line again
 * after an edit.
 */
#include "texteditor/GenericHighlighter.h"

#include "utils/MimeDatabase.h"
#include "utils/MimeType.h"

#include <QSet>

namespace TextEditor {

namespace {

const QSet<QString>& cKeywords()
{
    static const QSet<QString> cWords{
        "auto",   "break",  "case",    "char",   "const",    "continue", "default",  "do",     "double",
        "else",   "enum",   "extern",  "float",  "for",      "goto",     "if",       "inline", "int",
        "long",   "register", "return", "short", "signed",   "sizeof",   "static",   "struct", "switch",
        "typedef", "union", "unsigned", "void",  "volatile", "while",    "_Bool",    "bool"};
    return cWords;
}

QTextCharFormat charFormat(const QColor& in_cColor, bool in_bBold = false)
{
    QTextCharFormat cFormat;
    cFormat.setForeground(in_cColor);
    if (in_bBold)
        cFormat.setFontWeight(QFont::Bold);
    return cFormat;
}

const QColor g_cComment(0, 128, 0);
const QColor g_cString(160, 32, 32);
const QColor g_cNumber(0, 0, 192);
const QColor g_cKeyword(128, 128, 0);
const QColor g_cDirective(128, 0, 128);

} // namespace

GenericHighlighter::GenericHighlighter(QTextDocument* in_pDocument) : QSyntaxHighlighter(in_pDocument) {}

GenericHighlighter::Language GenericHighlighter::languageForFile(const QString& in_cFileName)
{
    const Utils::MimeType cType = Utils::mimeTypeForFile(in_cFileName);
    // inherits() also accepts types derived from these. Whatever matches neither language stays
    // uncoloured.
    if (cType.inherits(QStringLiteral("text/x-csrc")) || cType.inherits(QStringLiteral("text/x-chdr")))
        return C;
    if (cType.inherits(QStringLiteral("text/x-qtcreator-generic-asm")) || cType.inherits(QStringLiteral("text/x-asm")))
        return Assembler;
    return Plain;
}

void GenericHighlighter::setLanguage(Language in_nLanguage)
{
    // Rehighlighting goes through the whole document, so setting the same language again is cut
    // short.
    if (in_nLanguage == m_nLanguage)
        return;
    m_nLanguage = in_nLanguage;
    rehighlight();
}

void GenericHighlighter::highlightBlock(const QString& in_cText)
{
    // Each line starts as closed, and highlightC() raises the state to 1 if a comment stays open.
    // When the state of a line changes, Qt highlights the next line too, so opening or closing a
    // comment recolours the lines below it.
    setCurrentBlockState(0);
    if (m_nLanguage == C)
        highlightC(in_cText);
    else if (m_nLanguage == Assembler)
        highlightAssembler(in_cText);
}

// Block comments carry over lines through the block state 1.
void GenericHighlighter::highlightC(const QString& in_cText)
{
    int i = 0;
    if (previousBlockState() == 1) {
        const int nEnd = in_cText.indexOf(QLatin1String("*/"));
        const int nStop = nEnd < 0 ? in_cText.size() : nEnd + 2;
        setFormat(0, nStop, charFormat(g_cComment));
        if (nEnd < 0) {
            setCurrentBlockState(1);
            return;
        }
        i = nStop;
    }
    if (in_cText.trimmed().startsWith(QLatin1Char('#'))) {
        setFormat(0, in_cText.size(), charFormat(g_cDirective));
        return;
    }
    // Start of the code not yet passed to highlightWords(); everything before it has been dealt
    // with. For "int a; // n" the scan stops at 7, so 0 to 7 is searched for words and the rest
    // becomes comment.
    int nWords = i;
    while (i < in_cText.size()) {
        const QChar c = in_cText.at(i);
        if (in_cText.midRef(i, 2) == QLatin1String("//")) {
            highlightWords(in_cText, nWords, i);
            setFormat(i, in_cText.size() - i, charFormat(g_cComment));
            return;
        }
        if (in_cText.midRef(i, 2) == QLatin1String("/*")) {
            highlightWords(in_cText, nWords, i);
            const int nEnd = in_cText.indexOf(QLatin1String("*/"), i + 2);
            const int nStop = nEnd < 0 ? in_cText.size() : nEnd + 2;
            setFormat(i, nStop - i, charFormat(g_cComment));
            if (nEnd < 0)
                setCurrentBlockState(1);
            i = nWords = nStop;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            highlightWords(in_cText, nWords, i);
            int j = i + 1;
            while (j < in_cText.size() && in_cText.at(j) != c)
                j += in_cText.at(j) == QLatin1Char('\\') ? 2 : 1;
            const int nStop = qMin(j + 1, int(in_cText.size()));
            setFormat(i, nStop - i, charFormat(g_cString));
            i = nWords = nStop;
            continue;
        }
        ++i;
    }
    highlightWords(in_cText, nWords, in_cText.size());
}

void GenericHighlighter::highlightAssembler(const QString& in_cText)
{
    // The line's length stands for no comment. Otherwise the earlier marker wins: in "mov eax, 1 ;
    // x # y" they are at 11 and 15, so the comment starts at 11.
    int nComment = in_cText.size();
    for (const QChar cMarker : {QLatin1Char('#'), QLatin1Char(';')}) {
        const int nAt = in_cText.indexOf(cMarker);
        if (nAt >= 0)
            nComment = qMin(nComment, nAt);
    }
    highlightWords(in_cText, 0, nComment);
    if (nComment < in_cText.size())
        setFormat(nComment, in_cText.size() - nComment, charFormat(g_cComment));
}

// Keywords of C, directives ('.' first) of assembler, and numbers.
void GenericHighlighter::highlightWords(const QString& in_cText, int in_nFrom, int in_nTo)
{
    int i = in_nFrom;
    while (i < in_nTo) {
        // A dot can begin a word but not continue one, which makes ".text" a single word for the
        // directive test below.
        if (!in_cText.at(i).isLetterOrNumber() && in_cText.at(i) != QLatin1Char('_') && in_cText.at(i) != QLatin1Char('.')) {
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < in_nTo && (in_cText.at(j).isLetterOrNumber() || in_cText.at(j) == QLatin1Char('_')))
            ++j;
        const QString cWord = in_cText.mid(i, j - i);
        // The first character decides: "0x1F" is a number as a whole, while "r1" is not.
        if (cWord.at(0).isDigit())
            setFormat(i, j - i, charFormat(g_cNumber));
        else if (m_nLanguage == C && cKeywords().contains(cWord))
            setFormat(i, j - i, charFormat(g_cKeyword, true));
        else if (m_nLanguage == Assembler && cWord.startsWith(QLatin1Char('.')))
            setFormat(i, j - i, charFormat(g_cDirective));
        i = j;
    }
}

} // namespace TextEditor
