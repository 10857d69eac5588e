/*
 * Matches one line of build output against a chosen pattern by scanning for its fixed parts
 * instead of running a regular expression. match() clears the groups and passes the line to the
 * pattern's own function, which wraps it in a Line and searches for quotes, colons and words with
 * the helpers there. The groups are views into the caller's characters, not copies, so the text
 * must outlive them. They are written only on success; after a failed match all are null.
 */
#include "vrn/toolchain/LinePatterns.h"

namespace Morvanth {
namespace Vrn {

namespace {

const char g_cFilePath[] = " - file path:";
const int g_nFilePath = sizeof(g_cFilePath) - 1;

// A line read by position. In the literals a space stands for any white space ("\s").
struct Line
{
    explicit Line(QStringView in_cLine) : text(in_cLine.data()), size(int(in_cLine.size())) {}

    // Each character is checked against the size, so a position at or past the end simply fails; a
    // negative one must not be passed.
    bool has(int in_nPos, const char* in_pLiteral) const
    {
        for (; *in_pLiteral; ++in_pLiteral, ++in_nPos) {
            if (in_nPos >= size)
                return false;
            if (*in_pLiteral == ' ' ? !text[in_nPos].isSpace() : text[in_nPos] != QLatin1Char(*in_pLiteral))
                return false;
        }
        return true;
    }
    int digitsEnd(int in_nPos) const
    {
        while (in_nPos < size && text[in_nPos].isDigit())
            ++in_nPos;
        return in_nPos;
    }
    int first(int in_nFrom, const char* in_pLiteral) const
    {
        for (int nPos = in_nFrom; nPos < size; ++nPos)
            if (has(nPos, in_pLiteral))
                return nPos;
        return -1;
    }
    // The start is cut to the last character, so the line's size may be passed; a negative start
    // finds nothing.
    int last(int in_nTo, const char* in_pLiteral) const
    {
        for (int nPos = qMin(in_nTo, size - 1); nPos >= 0; --nPos)
            if (has(nPos, in_pLiteral))
                return nPos;
        return -1;
    }
    bool startsQuoted() const { return size > 0 && text[0] == '"'; }
    // The last quote after the position that the test accepts, or -1.
    template <typename Accept>
    int lastQuote(int in_nAfter, Accept in_cAccept) const
    {
        for (int nPos = size - 1; nPos > in_nAfter; --nPos)
            if (text[nPos] == '"' && in_cAccept(nPos))
                return nPos;
        return -1;
    }
    // End of "\sline\s(\d*):\s" at a closing quote, or -1.
    int lineNumberEnd(int in_nQuote) const
    {
        if (!has(in_nQuote + 1, " line "))
            return -1;
        // The six characters of " line " follow the quote, so the digits begin seven past it;
        // there may be none, which leaves an empty number.
        const int nDigits = digitsEnd(in_nQuote + 7);
        return has(nDigits, ": ") ? nDigits : -1;
    }
    QStringView view(int in_nFrom, int in_nTo) const { return QStringView(text + in_nFrom, in_nTo - in_nFrom); }

    const QChar* text;
    int size;
};

} // namespace

bool LinePatterns::match(Pattern in_nPattern, QStringView in_cLine, Groups& out_cGroups)
{
    out_cGroups = Groups();
    switch (in_nPattern) {
    case InFile:
        return matchInFile(in_cLine, out_cGroups);
    case XmlFile:
        return matchXmlFile(in_cLine, out_cGroups);
    case Plain:
        return matchPlain(in_cLine, out_cGroups);
    case NoLine:
        return matchNoLine(in_cLine, out_cGroups);
    case Linker:
        return matchLinker(in_cLine, out_cGroups);
    case Fatal:
        return matchFatal(in_cLine, out_cGroups);
    }
    return false;
}

const char* LinePatterns::expression(Pattern in_nPattern)
{
    // Indexed by the enum's value, so the entries must stay in the order of Pattern.
    static const char* const s_cExpressions[] = {
        "\"(.*)\"\\sline\\s(\\d*):\\s(.*):\\s(.*$)",
        "(.*)\\s:\\s(.*)\\s-\\sfile\\spath:(.*)\\sline:(\\d*)\\scolumn:(\\d*)",
        "^\"(.*)\"\\sline\\s(\\d*):\\s(.*$)",
        "^\"(.*)\"\\s(.*)$",
        "(.*):(\\d+):(\\D.*$)",
        ":.(.*):.(\\D.*)$"};
    return s_cExpressions[in_nPattern];
}

// "(.*)"\sline\s(\d*):\s(.*):\s(.*$)
bool LinePatterns::matchInFile(QStringView in_cLine, Groups& out_cGroups)
{
    const Line cLine(in_cLine);
    const int nStart = cLine.first(0, "\"");
    const int nLastColon = cLine.last(cLine.size, ": ");
    if (nStart < 0 || nLastColon < 0)
        return false;
    int nDigits = -1;
    const int nQuote = cLine.lastQuote(nStart, [&](int in_nQuote) {
        nDigits = cLine.lineNumberEnd(in_nQuote);
        return nDigits >= 0 && nLastColon >= nDigits + 2;
    });
    if (nQuote < 0)
        return false;
    out_cGroups = {cLine.view(nStart, cLine.size), cLine.view(nStart + 1, nQuote), cLine.view(nQuote + 7, nDigits),
                   cLine.view(nDigits + 2, nLastColon), cLine.view(nLastColon + 2, cLine.size), QStringView()};
    return true;
}

// (.*)\s:\s(.*)\s-\sfile\spath:(.*)\sline:(\d*)\scolumn:(\d*), ending at the first "column:" it can.
bool LinePatterns::matchXmlFile(QStringView in_cLine, Groups& out_cGroups)
{
    const Line cLine(in_cLine);
    const int nFirstKind = cLine.first(0, " : ");
    const int nFirstFile = nFirstKind < 0 ? -1 : cLine.first(nFirstKind + 3, g_cFilePath);
    if (nFirstFile < 0)
        return false;
    // Takes the first " line:" whose digits run straight into " column:".
    for (int nLine = nFirstFile + g_nFilePath; (nLine = cLine.first(nLine, " line:")) >= 0; ++nLine) {
        const int nDigits = cLine.digitsEnd(nLine + 6);
        if (!cLine.has(nDigits, " column:"))
            continue;
        // Both searches succeed: nLine lies at least g_nFilePath past nFirstFile, and nFile at
        // least three past nFirstKind. In "io : bad - file path:a.xml line:3 column:7" nLine is
        // 26, nFile 8 and nKind 2, which gives io, bad, a.xml and 3. The match ends after
        // "column:", so the last group is empty even when digits follow.
        const int nFile = cLine.last(nLine - g_nFilePath, g_cFilePath);
        const int nKind = cLine.last(nFile - 3, " : ");
        const int nEnd = nDigits + 8;
        out_cGroups = {cLine.view(0, nEnd),         cLine.view(0, nKind),
                       cLine.view(nKind + 3, nFile), cLine.view(nFile + g_nFilePath, nLine),
                       cLine.view(nLine + 6, nDigits), cLine.view(nEnd, nEnd)};
        return true;
    }
    return false;
}

// ^"(.*)"\sline\s(\d*):\s(.*$)
bool LinePatterns::matchPlain(QStringView in_cLine, Groups& out_cGroups)
{
    const Line cLine(in_cLine);
    if (!cLine.startsQuoted())
        return false;
    int nDigits = -1;
    const int nQuote = cLine.lastQuote(0, [&](int in_nQuote) {
        nDigits = cLine.lineNumberEnd(in_nQuote);
        return nDigits >= 0;
    });
    if (nQuote < 0)
        return false;
    out_cGroups = {cLine.view(0, cLine.size), cLine.view(1, nQuote), cLine.view(nQuote + 7, nDigits),
                   cLine.view(nDigits + 2, cLine.size), QStringView(), QStringView()};
    return true;
}

// ^"(.*)"\s(.*)$
bool LinePatterns::matchNoLine(QStringView in_cLine, Groups& out_cGroups)
{
    const Line cLine(in_cLine);
    if (!cLine.startsQuoted())
        return false;
    // Only white space must follow the quote, so the message may be empty.
    const int nQuote = cLine.lastQuote(
        0, [&](int in_nQuote) { return in_nQuote + 1 < cLine.size && cLine.text[in_nQuote + 1].isSpace(); });
    if (nQuote < 0)
        return false;
    out_cGroups = {cLine.view(0, cLine.size), cLine.view(1, nQuote), cLine.view(nQuote + 2, cLine.size),
                   QStringView(), QStringView(), QStringView()};
    return true;
}

// (.*):(\d+):(\D.*$)
bool LinePatterns::matchLinker(QStringView in_cLine, Groups& out_cGroups)
{
    const Line cLine(in_cLine);
    // Searched from the right, so the path keeps earlier colons: a.o:12:34: x gives a.o:12, 34 and
    // " x". The text after the number must not be empty or begin with a digit.
    for (int nColon = cLine.size - 1; nColon >= 0; --nColon) {
        if (cLine.text[nColon] != ':')
            continue;
        const int nDigits = cLine.digitsEnd(nColon + 1);
        if (nDigits == nColon + 1 || nDigits + 1 >= cLine.size || cLine.text[nDigits] != ':' ||
            cLine.text[nDigits + 1].isDigit())
            continue;
        out_cGroups = {cLine.view(0, cLine.size), cLine.view(0, nColon), cLine.view(nColon + 1, nDigits),
                       cLine.view(nDigits + 1, cLine.size), QStringView(), QStringView()};
        return true;
    }
    return false;
}

// :.(.*):.(\D.*)$
bool LinePatterns::matchFatal(QStringView in_cLine, Groups& out_cGroups)
{
    const Line cLine(in_cLine);
    const int nStart = cLine.first(0, ":");
    if (nStart < 0)
        return false;
    // Two characters must follow the second colon, any one and then a non-digit, and one must
    // stand between the colons. In "ld: x: bad" the colons at 2 and 5 give x and bad.
    for (int nColon = cLine.size - 3; nColon >= nStart + 2; --nColon) {
        if (cLine.text[nColon] != ':' || cLine.text[nColon + 2].isDigit())
            continue;
        out_cGroups = {cLine.view(nStart, cLine.size), cLine.view(nStart + 2, nColon),
                       cLine.view(nColon + 2, cLine.size), QStringView(), QStringView(), QStringView()};
        return true;
    }
    return false;
}

} // namespace Vrn
} // namespace Morvanth
