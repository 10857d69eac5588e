/*
 * Turns assembly text into a symbol file in two passes. Reading each source strips comments,
 * handles labels and directives, reserves zeroed bytes in the program or data image and records
 * statements by their offset. Once all sources are read, exported names are joined and the
 * statements are encoded into the bytes reserved for them, so code can name labels that come later
 * or in another source. Both passes evaluate operands through the same expression parser and name
 * lookup, and a flag tells whether label addresses may be used yet. Errors are collected while
 * work goes on, and the images, symbols and debug rows build up in the object, so it serves one
 * assemble call.
 */
#include "Assembler.h"

#include "Isa.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>

namespace Sim {

namespace {

using Resolver = std::function<bool(const std::string&, int64_t&, std::string&)>;

// A dot counts as a letter here, so directives and labels such as .loop scan as ordinary names.
// The cast matters because the character functions are undefined for negative char values.
bool isNameStart(char in_cChar)
{
    return std::isalpha(static_cast<unsigned char>(in_cChar)) || in_cChar == '_' || in_cChar == '.' || in_cChar == '$';
}

bool isNameChar(char in_cChar)
{
    return isNameStart(in_cChar) || std::isdigit(static_cast<unsigned char>(in_cChar));
}

// Carriage returns are stripped with the blanks because files are read in binary mode and split at
// line feeds only, which leaves one at the end of each line of a CRLF file.
std::string trimmed(const std::string& in_cText)
{
    const size_t nFirst = in_cText.find_first_not_of(" \t\r");
    if (nFirst == std::string::npos)
        return std::string();
    return in_cText.substr(nFirst, in_cText.find_last_not_of(" \t\r") - nFirst + 1);
}

std::string lowered(std::string in_cText)
{
    for (char& cChar : in_cText)
        cChar = char(std::tolower(static_cast<unsigned char>(cChar)));
    return in_cText;
}

// The line without its comment (from a ';' or "//" outside quotes).
std::string withoutComment(const std::string& in_cLine)
{
    char cQuote = 0;
    for (size_t n = 0; n < in_cLine.size(); ++n) {
        const char cChar = in_cLine[n];
        if (cQuote) {
            // A backslash hides the next character, so an escaped quote does not end the text and
            // a later ';' inside it is still kept.
            if (cChar == '\\')
                ++n;
            else if (cChar == cQuote)
                cQuote = 0;
        } else if (cChar == '"' || cChar == '\'') {
            cQuote = cChar;
        } else if (cChar == ';' || in_cLine.compare(n, 2, "//") == 0) {
            return in_cLine.substr(0, n);
        }
    }
    return in_cLine;
}

// Operands separated by commas outside quotes, brackets and parentheses.
std::vector<std::string> splitOperands(const std::string& in_cText)
{
    // Blank text gives no operands at all, but an empty place between or after commas gives an
    // empty operand: "a,,b" yields three. Callers can therefore check counts with size() and leave
    // the empty one to fail when it is evaluated.
    std::vector<std::string> cOperands;
    if (trimmed(in_cText).empty())
        return cOperands;
    // Commas count only at depth zero, so "r1, [r2, 8]" gives two operands and the bracketed one
    // is split again when its instruction is encoded.
    int nDepth = 0;
    char cQuote = 0;
    std::string cCurrent;
    for (size_t n = 0; n < in_cText.size(); ++n) {
        const char cChar = in_cText[n];
        if (cQuote) {
            if (cChar == '\\' && n + 1 < in_cText.size()) {
                // Both characters of the escape are copied unchanged for unquote to decode later;
                // the post-increment here and the loop's own step together move past them.
                cCurrent += in_cText.substr(n++, 2);
                continue;
            }
            if (cChar == cQuote)
                cQuote = 0;
        } else if (cChar == '"' || cChar == '\'') {
            cQuote = cChar;
        } else if (cChar == '(' || cChar == '[') {
            ++nDepth;
        } else if (cChar == ')' || cChar == ']') {
            --nDepth;
        } else if (cChar == ',' && nDepth == 0) {
            cOperands.push_back(trimmed(cCurrent));
            cCurrent.clear();
            continue;
        }
        cCurrent += cChar;
    }
    cOperands.push_back(trimmed(cCurrent));
    return cOperands;
}

// A quoted text with the escapes \n \t \r \0 \\ \" \' and \xHH.
bool unquote(const std::string& in_cText, std::vector<uint8_t>& out_cBytes, std::string& out_cError)
{
    // The size check comes first so that a lone quote is not taken as both the opening and the
    // closing one. Bytes are appended to the output, and those decoded before an error stay there.
    if (in_cText.size() < 2 || in_cText.front() != '"' || in_cText.back() != '"') {
        out_cError = "expected a quoted text";
        return false;
    }
    for (size_t n = 1; n + 1 < in_cText.size(); ++n) {
        char cChar = in_cText[n];
        // The bound keeps the escaped character inside the closing quote; a backslash directly
        // before that quote stands for itself.
        if (cChar == '\\' && n + 2 < in_cText.size()) {
            cChar = in_cText[++n];
            switch (cChar) {
            case 'n': cChar = '\n'; break;
            case 't': cChar = '\t'; break;
            case 'r': cChar = '\r'; break;
            case '0': cChar = '\0'; break;
            case 'x': {
                // These two characters may run into the closing quote, which is no hex digit, so
                // "\x4" is refused rather than read past its end.
                const std::string cDigits = in_cText.substr(n + 1, 2);
                if (cDigits.size() != 2 || !std::isxdigit(static_cast<unsigned char>(cDigits[0])) ||
                    !std::isxdigit(static_cast<unsigned char>(cDigits[1]))) {
                    out_cError = "\\x needs two hex digits";
                    return false;
                }
                cChar = char(std::stoi(cDigits, nullptr, 16));
                n += 2;
                break;
            }
            // Any other escaped character stands for itself, which is how \\, \" and \' are
            // handled.
            default: break;
            }
        }
        out_cBytes.push_back(static_cast<uint8_t>(cChar));
    }
    return true;
}

// Integer expressions: numbers (decimal, 0x, 0b, 'c'), names, unary - ~ +, * / %, + -, << >>, &, ^, |,
// parentheses, lo(x) (the low half, sign-extended) and hi(x) (the high half).
class Expression
{
public:
    // The text is copied but the resolver is held by reference, so it must outlive the expression.
    Expression(const std::string& in_cText, const Resolver& in_cResolve)
        : m_cText(in_cText)
        , m_cResolve(in_cResolve)
    {
    }

    // Meant for one call per object, since the position is not set back. The output is written
    // even on failure, so callers must look at the result before using the value.
    bool evaluate(int64_t& out_nValue, std::string& out_cError)
    {
        out_nValue = binary(0);
        skipBlanks();
        // Text left after a complete expression is an error: "1 2" stops after 1 and reports
        // "unexpected '2'".
        if (m_cError.empty() && m_nPosition < m_cText.size())
            m_cError = "unexpected '" + m_cText.substr(m_nPosition) + "'";
        out_cError = m_cError;
        return m_cError.empty();
    }

private:
    // Higher levels bind tighter. Zero means "no operator", and binary() relies on that to stop at
    // a closing parenthesis or at the end of the text.
    static int precedence(const std::string& in_cOperator)
    {
        static const std::map<std::string, int> c_cLevels = {{"|", 1},  {"^", 2},  {"&", 3}, {"<<", 4},
                                                              {">>", 4}, {"+", 5}, {"-", 5}, {"*", 6},
                                                              {"/", 6},  {"%", 6}};
        auto it = c_cLevels.find(in_cOperator);
        return it == c_cLevels.end() ? 0 : it->second;
    }

    std::string peekOperator()
    {
        skipBlanks();
        // The shifts must be tried first, because a single '<' or '>' is not in the table and
        // would look like the end of the expression. The position may equal the text's size, where
        // substr gives an empty string.
        const std::string cTwo = m_cText.substr(m_nPosition, 2);
        if (cTwo == "<<" || cTwo == ">>")
            return cTwo;
        return precedence(m_cText.substr(m_nPosition, 1)) ? m_cText.substr(m_nPosition, 1) : std::string();
    }

    // Precedence climbing: it takes operators that bind tighter than the given level. The right
    // side is read at the operator's own level, so equal operators group to the left: for 10 - 4 -
    // 3 the inner call returns 4 at the second minus, giving 6 and then 3. For 2 + 3 * 4 the inner
    // call goes on through the '*' and returns 12, giving 14.
    int64_t binary(int in_nLevel)
    {
        int64_t nLeft = unary();
        for (;;) {
            const std::string cOperator = peekOperator();
            const int nLevel = precedence(cOperator);
            if (!m_cError.empty() || !nLevel || nLevel <= in_nLevel)
                return nLeft;
            m_nPosition += cOperator.size();
            nLeft = apply(cOperator, nLeft, binary(nLevel));
        }
    }

    int64_t apply(const std::string& in_cOperator, int64_t in_nLeft, int64_t in_nRight)
    {
        if ((in_cOperator == "/" || in_cOperator == "%") && in_nRight == 0) {
            fail("division by zero");
            return 0;
        }
        // The first character is enough, because only the two shifts have two characters and they
        // begin differently.
        switch (in_cOperator[0]) {
        case '|': return in_nLeft | in_nRight;
        case '^': return in_nLeft ^ in_nRight;
        case '&': return in_nLeft & in_nRight;
        // The shift is done unsigned so that negative values are well defined, and the count is
        // masked because shifting by 64 or more is undefined. As a result 1 << 64 gives 1.
        case '<': return int64_t(uint64_t(in_nLeft) << (in_nRight & 63));
        case '>': return in_nLeft >> (in_nRight & 63);
        case '+': return in_nLeft + in_nRight;
        case '-': return in_nLeft - in_nRight;
        case '*': return in_nLeft * in_nRight;
        case '/': return in_nLeft / in_nRight;
        default: return in_nLeft % in_nRight;
        }
    }

    int64_t unary()
    {
        skipBlanks();
        if (m_nPosition >= m_cText.size()) {
            fail("expected a value");
            return 0;
        }
        const char cChar = m_cText[m_nPosition];
        // Prefix operators recurse into unary() and so bind tighter than the binary ones; -~5 is
        // read as -(-6) and gives 6.
        if (cChar == '-' || cChar == '~' || cChar == '+') {
            ++m_nPosition;
            const int64_t nValue = unary();
            return cChar == '-' ? -nValue : cChar == '~' ? ~nValue : nValue;
        }
        if (cChar == '(') {
            ++m_nPosition;
            const int64_t nValue = binary(0);
            expect(')');
            return nValue;
        }
        if (cChar == '\'')
            return character();
        if (std::isdigit(static_cast<unsigned char>(cChar)))
            return number();
        if (isNameStart(cChar))
            return name();
        fail(std::string("unexpected '") + cChar + "'");
        return 0;
    }

    int64_t character()
    {
        // The constant is put into double quotes so that unquote decodes its escapes too. Exactly
        // one byte must come out: 'A' gives 65 and '\n' gives 10, while 'ab' is refused. The
        // result is unsigned, so '\xff' is 255.
        const size_t nEnd = m_cText.find('\'', m_nPosition + 2);
        std::vector<uint8_t> cBytes;
        std::string cError;
        if (nEnd == std::string::npos ||
            !unquote('"' + m_cText.substr(m_nPosition + 1, nEnd - m_nPosition - 1) + '"', cBytes, cError) ||
            cBytes.size() != 1) {
            fail("bad character constant");
            return 0;
        }
        m_nPosition = nEnd + 1;
        return cBytes[0];
    }

    int64_t number()
    {
        // The whole run of letters and digits is taken as one token, so 12abc is reported as one
        // bad number and not as 12 followed by a name.
        size_t nEnd = m_nPosition;
        while (nEnd < m_cText.size() && std::isalnum(static_cast<unsigned char>(m_cText[nEnd])))
            ++nEnd;
        const std::string cToken = m_cText.substr(m_nPosition, nEnd - m_nPosition);
        std::string cDigits = lowered(cToken);
        m_nPosition = nEnd;
        int nBase = 10;
        // Only 0x and 0b change the base; a leading zero does not, so 010 is ten. The size test
        // leaves a bare "0x" to the decimal parser, which stops at the x and so fails the length
        // check below.
        if (cDigits.size() > 2 && cDigits[0] == '0' && (cDigits[1] == 'x' || cDigits[1] == 'b')) {
            nBase = cDigits[1] == 'x' ? 16 : 2;
            cDigits = cDigits.substr(2);
        }
        size_t nUsed = 0;
        uint64_t nValue = 0;
        try {
            // This throws when there are no digits or the value is too large; zero used characters
            // then fails the comparison below, so both cases share one message.
            nValue = std::stoull(cDigits, &nUsed, nBase);
        } catch (...) {
            nUsed = 0;
        }
        // Literals are limited to 32 bits although arithmetic uses 64, which leaves room for a
        // sign: -1 and 0xffffffff stay different values for the later range checks.
        if (nUsed != cDigits.size() || nValue > 0xffffffffull) {
            fail("bad number '" + cToken + "'");
            return 0;
        }
        return int64_t(nValue);
    }

    int64_t name()
    {
        size_t nEnd = m_nPosition;
        while (nEnd < m_cText.size() && isNameChar(m_cText[nEnd]))
            ++nEnd;
        const std::string cName = m_cText.substr(m_nPosition, nEnd - m_nPosition);
        m_nPosition = nEnd;
        skipBlanks();
        // These two words are functions only when a parenthesis follows. define() refuses them as
        // symbols, so no symbol can be hidden by them.
        if ((cName == "lo" || cName == "hi") && m_nPosition < m_cText.size() && m_cText[m_nPosition] == '(') {
            ++m_nPosition;
            const int64_t nValue = binary(0);
            expect(')');
            // For 0x12348765, hi gives 0x1234 and lo gives -30875, which is 0x8765 read as a
            // signed 16-bit value. The high half is not adjusted for the sign of the low half.
            return cName == "lo" ? int64_t(int16_t(nValue & 0xffff)) : (nValue >> 16) & 0xffff;
        }
        int64_t nValue = 0;
        std::string cError;
        if (m_cError.empty() && !m_cResolve(cName, nValue, cError))
            fail(cError);
        return nValue;
    }

    void expect(char in_cChar)
    {
        skipBlanks();
        if (m_nPosition < m_cText.size() && m_cText[m_nPosition] == in_cChar)
            ++m_nPosition;
        else
            fail(std::string("expected '") + in_cChar + "'");
    }

    void skipBlanks()
    {
        while (m_nPosition < m_cText.size() && std::isspace(static_cast<unsigned char>(m_cText[m_nPosition])))
            ++m_nPosition;
    }

    // Keeps the first message, since later ones are only its consequences, and jumps to the end of
    // the text so that the loops and recursion run out. Messages must not be empty, because an
    // empty one means success.
    void fail(const std::string& in_cText)
    {
        if (m_cError.empty())
            m_cError = in_cText;
        m_nPosition = m_cText.size();
    }

    std::string m_cText;
    const Resolver& m_cResolve;
    size_t m_nPosition = 0;
    std::string m_cError;
};

// Indexed by section number, 0 for the program and 1 for data, the same index used for the bases
// and the images.
const char* const c_pSectionNames[2] = {".text", ".data"};

} // namespace

Assembler::Assembler(uint32_t in_nProgramBase, uint32_t in_nDataBase)
    : m_nBase{in_nProgramBase, in_nDataBase}
{
}

void Assembler::addSource(const std::string& in_cName, const std::string& in_cText)
{
    // The position of a source in the list is its identity from here on: symbols, exports and
    // errors refer to it by index, and its code follows that of the sources added before it.
    Source cSource;
    cSource.name = in_cName;
    std::istringstream cLines(in_cText);
    for (std::string cLine; std::getline(cLines, cLine);)
        cSource.lines.push_back(cLine);
    m_cSources.push_back(cSource);
}

bool Assembler::addFile(const std::string& in_cPath)
{
    std::ifstream cFile(in_cPath, std::ios::binary);
    if (!cFile) {
        m_cErrors.push_back(in_cPath + ": cannot be read");
        m_cErrorPlaces.emplace_back(int(m_cSources.size()), 0);
        return false;
    }
    std::ostringstream cText;
    cText << cFile.rdbuf();
    addSource(in_cPath, cText.str());
    return true;
}

const std::vector<std::string>& Assembler::errors() const
{
    return m_cErrors;
}

bool Assembler::assemble(SymbolFile& out_cFile)
{
    // Sizes are fixed in this pass. Anything that decides a size must be known when its line is
    // read, and the exports are still empty then, so it can only use constants of its own source.
    for (int n = 0; n < int(m_cSources.size()); ++n)
        readSource(n);
    // Must come before anything is emitted, because names missing from a source are looked up
    // among the exports.
    exportSymbols();
    // From here on resolve() hands out label addresses; until now it refused them.
    m_bPlaced = true;
    for (const Statement& cStatement : m_cStatements)
        emitStatement(cStatement);

    out_cFile = SymbolFile();
    // The program base is the entry unless .entry was given. That expression waits until now
    // because it may name a label or a symbol exported by another source.
    out_cFile.entry = m_nBase[0];
    if (m_nEntrySource >= 0) {
        int64_t nEntry = 0;
        std::string cError;
        if (evaluate(m_nEntrySource, m_cEntry, nEntry, cError))
            out_cFile.entry = uint32_t(nEntry);
        else
            error(m_nEntrySource, m_nEntryLine, cError);
    }
    // An empty section is left out of the file, so file indices can differ from section numbers:
    // with data only, .data gets index 0 and .text keeps -1.
    std::vector<int> cSectionIndex(2, -1);
    for (int nSection = 0; nSection < 2; ++nSection) {
        if (m_cImage[nSection].empty())
            continue;
        cSectionIndex[nSection] = int(out_cFile.sections.size());
        out_cFile.sections.push_back({c_pSectionNames[nSection], uint32_t(nSection),
                                      m_nBase[nSection], m_cImage[nSection]});
    }
    fillSymbols(out_cFile, cSectionIndex);
    // Line rows and functions hold offsets into the program image while sources are read; the base
    // is added to a copy, so the member keeps its offsets.
    DebugInfo cDebug = m_cDebug;
    for (DebugInfo::Line& cLine : cDebug.lines)
        cLine.address += m_nBase[0];
    for (DebugInfo::Function& cFunction : cDebug.functions) {
        cFunction.first += m_nBase[0];
        cFunction.end += m_nBase[0];
    }
    cDebug.write(out_cFile.records);
    buildVariables(out_cFile);
    out_cFile.signature = out_cFile.imageSignature();
    // The file is filled in even when errors were found, so the result must be checked before it
    // is used.
    return m_cErrors.empty();
}

void Assembler::readSource(int in_nSource)
{
    // Section, folder and unit start afresh for each source, so a .data or .unit does not carry
    // over into the next one. The images are not reset, which is what makes offsets run on across
    // sources.
    m_nSection = 0;
    const std::vector<std::string> cLines = m_cSources[in_nSource].lines;
    m_nFolder = 0;
    m_nUnit = 0;
    for (size_t n = 0; n < cLines.size(); ++n)
        readLine(in_nSource, int(n + 1), trimmed(withoutComment(cLines[n])));
    endSourceLines(in_nSource);
}

// Reports blocks still open at the end of a source and closes them, so the next source does not
// get errors for them. A function index of -1 and a module line of 0 mean that none is open.
void Assembler::endSourceLines(int in_nSource)
{
    if (m_nFunction >= 0) {
        error(in_nSource, m_nFunctionLine, ".func without .endfunc");
        m_nFunction = -1;
    }
    if (m_nModuleLine) {
        error(in_nSource, m_nModuleLine, ".module without .endmodule");
        m_nModuleLine = 0;
    }
    if (!m_cDebug.lines.empty() && m_cDebug.lines.back().line != 0)
        addLine(0, 0);
}

// Reports its own error, so a caller that gets false only has to stop.
bool Assembler::debugText(const Statement& in_cStatement, size_t in_nOperand, std::string& out_cText)
{
    std::vector<uint8_t> cBytes;
    std::string cError;
    if (in_nOperand >= in_cStatement.operands.size() || !unquote(in_cStatement.operands[in_nOperand], cBytes, cError)) {
        error(in_cStatement.source, in_cStatement.line, in_cStatement.operation + " needs a quoted path");
        return false;
    }
    out_cText.assign(cBytes.begin(), cBytes.end());
    return true;
}

// Finds or adds a unit by folder, includer and path together, so a header included by two units
// has an entry under each. Ids start at 1 because 0 means "none"; an includer of 0 marks a unit
// named by .unit itself.
uint32_t Assembler::debugUnit(uint32_t in_nFolder, uint32_t in_nIncluder, const std::string& in_cPath)
{
    for (const DebugInfo::Unit& cUnit : m_cDebug.units)
        if (cUnit.folder == in_nFolder && cUnit.includer == in_nIncluder && cUnit.path == in_cPath)
            return cUnit.id;
    DebugInfo::Unit cUnit;
    cUnit.id = uint32_t(m_cDebug.units.size() + 1);
    cUnit.folder = in_nFolder;
    cUnit.includer = in_nIncluder;
    cUnit.path = in_cPath;
    m_cDebug.units.push_back(cUnit);
    return cUnit.id;
}

void Assembler::addLine(uint32_t in_nUnit, uint32_t in_nLine)
{
    DebugInfo::Line cLine;
    cLine.address = uint32_t(m_cImage[0].size());
    cLine.unit = in_nUnit;
    cLine.line = in_nLine;
    m_cDebug.lines.push_back(cLine);
}

// The result tells whether the directive belongs here, not whether it was valid: errors also
// return true, so that readDirective() does not report the same line again as unknown.
bool Assembler::readDebugDirective(const Statement& in_cStatement)
{
    const std::string& cName = in_cStatement.operation;
    const std::vector<std::string>& cOperands = in_cStatement.operands;
    const int nSource = in_cStatement.source;
    const int nLine = in_cStatement.line;
    auto fail = [&](const std::string& in_cText) {
        error(nSource, nLine, in_cText);
        return true;
    };
    std::string cText;
    if (cName == ".compdir") {
        // The count is tested first, so when it is right a failure can only come from debugText,
        // which has already reported it.
        if (cOperands.size() != 1 || !debugText(in_cStatement, 0, cText))
            return cOperands.size() != 1 ? fail(".compdir takes 1 operand(s)") : true;
        m_nFolder = 0;
        for (const DebugInfo::Folder& cFolder : m_cDebug.folders)
            if (cFolder.path == cText)
                m_nFolder = cFolder.id;
        if (!m_nFolder) {
            m_nFolder = uint32_t(m_cDebug.folders.size() + 1);
            m_cDebug.folders.push_back({m_nFolder, cText});
        }
        // Units belong to a folder, so a new .compdir drops the current one and .unit has to be
        // given again.
        m_nUnit = 0;
    } else if (cName == ".unit" || cName == ".include") {
        if (cOperands.size() != 1)
            return fail(cName + " takes 1 operand(s)");
        if (!debugText(in_cStatement, 0, cText))
            return true;
        if (!m_nFolder)
            return fail(cName + " needs a .compdir before it");
        // Only .unit changes the current unit; .include just registers a file under it, for .line
        // to name later.
        if (cName == ".unit")
            m_nUnit = debugUnit(m_nFolder, 0, cText);
        else if (!m_nUnit)
            return fail(".include needs a .unit before it");
        else
            debugUnit(m_nFolder, m_nUnit, cText);
    } else if (cName == ".line") {
        int64_t nNumber = 0;
        if (cOperands.empty() || cOperands.size() > 2)
            return fail(".line takes a line number and an optional quoted path");
        if (m_nSection != 0)
            return fail(".line belongs in the program section (.text)");
        if (!m_nUnit)
            return fail(".line needs a .unit before it");
        // Evaluated while reading, so the number may be an expression of constants but not a
        // label.
        if (!value(in_cStatement, cOperands[0], nNumber))
            return true;
        if (nNumber < 1 || nNumber > 0xffffffffll)
            return fail(".line needs a line number from 1");
        uint32_t nUnit = m_nUnit;
        if (cOperands.size() == 2) {
            if (!debugText(in_cStatement, 1, cText))
                return true;
            nUnit = 0;
            // Only the current unit and the files it includes are searched; the same path
            // registered under another unit does not count.
            for (const DebugInfo::Unit& cUnit : m_cDebug.units)
                if (cUnit.path == cText && (cUnit.id == m_nUnit || cUnit.includer == m_nUnit))
                    nUnit = cUnit.id;
            if (!nUnit)
                return fail("'" + cText + "' is neither the unit nor one of its .include files");
        }
        addLine(nUnit, uint32_t(nNumber));
    } else if (cName == ".noline") {
        if (!cOperands.empty())
            return fail(".noline takes no operands");
        if (m_nSection != 0)
            return fail(".noline belongs in the program section (.text)");
        addLine(0, 0);
    } else if (cName == ".func") {
        int64_t nNumber = 0;
        if (cOperands.empty() || cOperands.size() > 2)
            return fail(".func takes a name and an optional line number");
        if (m_nFunction >= 0)
            return fail(".func inside another .func");
        if (!m_nUnit)
            return fail(".func needs a .unit before it");
        if (m_nSection != 0)
            return fail(".func belongs in the program section (.text)");
        if (cOperands.size() == 2 && !value(in_cStatement, cOperands[1], nNumber))
            return true;
        DebugInfo::Function cFunction;
        cFunction.id = uint32_t(m_cDebug.functions.size() + 1);
        cFunction.unit = m_nUnit;
        // The function starts at the current end of the program image. A line of 0 means none was
        // given, and .endfunc then looks for one.
        cFunction.first = uint32_t(m_cImage[0].size());
        cFunction.line = uint32_t(nNumber);
        cFunction.name = cOperands[0];
        m_nFunction = int(m_cDebug.functions.size());
        m_nFunctionLine = nLine;
        m_cDebug.functions.push_back(cFunction);
    } else if (cName == ".endfunc") {
        if (!cOperands.empty())
            return fail(".endfunc takes no operands");
        if (m_nFunction < 0)
            return fail(".endfunc without .func");
        DebugInfo::Function& cFunction = m_cDebug.functions[size_t(m_nFunction)];
        cFunction.end = uint32_t(m_cImage[0].size());
        for (const DebugInfo::Line& cRow : m_cDebug.lines)
            if (!cFunction.line && cRow.address >= cFunction.first && cRow.address < cFunction.end && cRow.line &&
                cRow.unit == cFunction.unit)
                cFunction.line = cRow.line;
        m_nFunction = -1;
        // Code after the function must not count as part of its last line.
        addLine(0, 0);
    } else {
        return false;
    }
    return true;
}

// Also called by readModuleForm() with the instructions that a macro stands for, so these go
// through the same checks and carry the line number of the macro.
void Assembler::readLine(int in_nSource, int in_nLine, std::string in_cText)
{
    // Leading labels.
    for (;;) {
        // A label is a name directly followed by a colon, and several may share a line. Each takes
        // the current end of the section as its offset, before the rest of the line reserves
        // anything.
        size_t nEnd = 0;
        while (nEnd < in_cText.size() && isNameChar(in_cText[nEnd]))
            ++nEnd;
        if (nEnd == 0 || !isNameStart(in_cText[0]) || nEnd >= in_cText.size() || in_cText[nEnd] != ':')
            break;
        Definition cLabel;
        cLabel.section = m_nSection;
        cLabel.offset = uint32_t(m_cImage[m_nSection].size());
        define(in_nSource, in_nLine, in_cText.substr(0, nEnd), cLabel);
        in_cText = trimmed(in_cText.substr(nEnd + 1));
    }
    if (in_cText.empty() || readModuleForm(in_nSource, in_nLine, in_cText))
        return;

    const size_t nBlank = in_cText.find_first_of(" \t");
    Statement cStatement;
    cStatement.source = in_nSource;
    cStatement.line = in_nLine;
    cStatement.section = m_nSection;
    cStatement.offset = uint32_t(m_cImage[m_nSection].size());
    // Operations are matched in lower case, while operands keep theirs because symbol names are
    // case-sensitive. The text is not empty at this point, so the first character can be tested
    // below.
    cStatement.operation = lowered(in_cText.substr(0, nBlank));
    cStatement.operands = splitOperands(nBlank == std::string::npos ? std::string() : in_cText.substr(nBlank));

    // These are only collected here, with the unit in force at this line, and are built after all
    // symbols are known.
    if (VariableDirectives::handles(cStatement.operation)) {
        m_cVariables.add({in_nSource, in_nLine, m_nUnit}, cStatement.operation, cStatement.operands,
                         [this](const VariableDirectives::Place& in_cPlace, const std::string& in_cText) {
                             error(in_cPlace.source, in_cPlace.line, in_cText);
                         });
        return;
    }
    if (cStatement.operation[0] == '.') {
        readDirective(cStatement);
        return;
    }
    if (!Isa::find(cStatement.operation)) {
        error(in_nSource, in_nLine, "unknown instruction '" + cStatement.operation + "'");
        return;
    }
    if (m_nSection != 0) {
        error(in_nSource, in_nLine, "instructions belong in the program section (.text)");
        return;
    }
    // Data in the program section can leave an odd offset: one .byte at offset 8 moves the next
    // instruction to 9, where it is refused until an .align 4.
    if (cStatement.offset % Isa::WordSize) {
        error(in_nSource, in_nLine, "instruction at an address that is not a multiple of 4");
        return;
    }
    // Only the space is taken now, so that later labels get their right offsets; the word is
    // encoded in the second pass, when its operands can be resolved.
    m_cImage[0].resize(m_cImage[0].size() + Isa::WordSize);
    m_cStatements.push_back(cStatement);
}

// The forms of the kit's module template: the kit headers' includes, the save and restore macros of the
// registers a C caller keeps (r4..r11), "rts" for "ret" and the module and code segment directives.
bool Assembler::readModuleForm(int in_nSource, int in_nLine, const std::string& in_cText)
{
    const size_t nBlank = in_cText.find_first_of(" \t");
    const std::string cWord = lowered(in_cText.substr(0, nBlank));
    const std::string cRest = nBlank == std::string::npos ? std::string() : trimmed(in_cText.substr(nBlank));
    if (cWord == "#include") {
        // The header is not opened; its name is only checked.
        if (cRest != "\"portability_macros.h\"" && cRest != "\"stack.h\"" && cRest != "<portability_macros.h>" &&
            cRest != "<stack.h>")
            error(in_nSource, in_nLine,
                  "#include of '" + cRest + "': only the kit headers portability_macros.h and stack.h");
    } else if (cWord[0] == '#') {
        error(in_nSource, in_nLine, "unknown preprocessor line '" + cWord + "'");
    } else if (cWord == "push_all_c" || cWord == "pop_all_c") {
        if (!cRest.empty())
            error(in_nSource, in_nLine, cWord + " takes no operands");
        // Registers are popped in the reverse order of the pushes, as a stack needs: for n from 4
        // to 11, 15 - n runs from 11 down to 4.
        for (int n = 4; n <= 11; ++n)
            readLine(in_nSource, in_nLine, cWord == "push_all_c" ? "push r" + std::to_string(n)
                                                                 : "pop r" + std::to_string(15 - n));
    } else if (cWord == "rts") {
        // Operands are passed along, so the check of ret's own operand count covers this spelling
        // too.
        readLine(in_nSource, in_nLine, "ret " + cRest);
    } else if (cWord == ".module" || cWord == ".codesegment") {
        const std::vector<std::string> cOperands = splitOperands(cRest);
        if (cOperands.size() != 1)
            error(in_nSource, in_nLine, cWord + " takes 1 operand(s)");
        else if (cWord == ".codesegment")
            readCodeSegment(in_nSource, in_nLine, cOperands[0]);
        else if (m_nModuleLine)
            error(in_nSource, in_nLine, ".module inside the .module of line " + std::to_string(m_nModuleLine));
        else
            m_nModuleLine = in_nLine;
    } else if (cWord == ".endmodule") {
        if (!cRest.empty())
            error(in_nSource, in_nLine, ".endmodule takes no operands");
        else if (!m_nModuleLine)
            error(in_nSource, in_nLine, ".endmodule without .module");
        // Cleared even after an error, so one bad line does not bring further messages about an
        // open module.
        m_nModuleLine = 0;
    } else {
        return false;
    }
    return true;
}

// The module template's program memory is the program section; other segments are not known here.
void Assembler::readCodeSegment(int in_nSource, int in_nLine, const std::string& in_cSegment)
{
    if (lowered(in_cSegment) == "pm")
        m_nSection = 0;
    else
        error(in_nSource, in_nLine, "unknown code segment '" + in_cSegment + "': only PM (program memory)");
}

// Directives that take no space return early. The others set either a size or the bytes themselves
// and share the end of the method, which reserves the space and records the statement for the
// second pass.
void Assembler::readDirective(Statement& io_cStatement)
{
    const std::string& cName = io_cStatement.operation;
    const std::vector<std::string>& cOperands = io_cStatement.operands;
    const int nSource = io_cStatement.source;
    const int nLine = io_cStatement.line;
    auto needs = [&](size_t in_nMinimum, size_t in_nMaximum) {
        if (cOperands.size() >= in_nMinimum && cOperands.size() <= in_nMaximum)
            return true;
        error(nSource, nLine, cName + " takes " + std::to_string(in_nMinimum) +
                                  (in_nMaximum > in_nMinimum ? " or more" : "") + " operand(s)");
        return false;
    };
    size_t nSize = 0;
    if (readDebugDirective(io_cStatement))
        return;
    if (cName == ".text" || cName == ".data") {
        // Each section keeps its size when left, so sources can switch back and forth and go on
        // where they stopped.
        if (needs(0, 0))
            m_nSection = cName == ".data" ? 1 : 0;
        return;
    } else if (cName == ".global") {
        // The names need not be defined yet; exportSymbols() matches them after all sources are
        // read.
        if (needs(1, 1000))
            m_cSources[nSource].exported.insert(cOperands.begin(), cOperands.end());
        return;
    } else if (cName == ".entry") {
        if (!needs(1, 1))
            return;
        if (m_nEntrySource >= 0) {
            error(nSource, nLine, "a second .entry (the first is at " + m_cSources[m_nEntrySource].name + ":" +
                                      std::to_string(m_nEntryLine) + ")");
            return;
        }
        m_cEntry = cOperands[0];
        m_nEntrySource = nSource;
        m_nEntryLine = nLine;
        return;
    } else if (cName == ".equ") {
        if (!needs(2, 2))
            return;
        Definition cValue;
        // The text is stored unevaluated and worked out at each use, so it may name symbols that
        // are defined further down.
        cValue.expression = cOperands[1];
        define(nSource, nLine, cOperands[0], cValue);
        return;
    } else if (cName == ".word" || cName == ".half" || cName == ".byte") {
        if (!needs(1, 100000))
            return;
        // The size follows from the number of operands alone, so the values can wait for the
        // second pass and may name labels.
        nSize = cOperands.size() * (cName == ".word" ? 4 : cName == ".half" ? 2 : 1);
    } else if (cName == ".ascii" || cName == ".asciz") {
        if (!needs(1, 1))
            return;
        std::string cError;
        if (!unquote(cOperands[0], io_cStatement.bytes, cError)) {
            error(nSource, nLine, cError);
            return;
        }
        if (cName == ".asciz")
            io_cStatement.bytes.push_back(0);
    } else if (cName == ".space" || cName == ".align") {
        int64_t nCount = 0, nFill = 0;
        // The count decides every later offset in the section, so it must be a constant already.
        // Each failed call has reported its own error, and the chain stops at the first.
        if (!needs(1, cName == ".space" ? 2 : 1) || !value(io_cStatement, cOperands[0], nCount) ||
            (cOperands.size() > 1 && !value(io_cStatement, cOperands[1], nFill)))
            return;
        // A power of two has a single bit set, so it shares none with the number below it: 8 & 7
        // is 0, but 12 & 11 is 8.
        if (cName == ".align" && (nCount < 1 || nCount > 4096 || (nCount & (nCount - 1)))) {
            error(nSource, nLine, ".align needs a power of two up to 4096");
            return;
        }
        if (nCount < 0 || nCount > 0x1000000) {
            error(nSource, nLine, ".space needs a size from 0 to 16 MiB");
            return;
        }
        if (cName == ".align")
            nCount = (nCount - io_cStatement.offset % nCount) % nCount;
        io_cStatement.bytes.assign(size_t(nCount), uint8_t(nFill));
    } else {
        error(nSource, nLine, "unknown directive '" + cName + "'");
        return;
    }
    nSize += io_cStatement.bytes.size();
    // The statement's offset was taken before this, so it marks the first of the bytes reserved
    // here.
    m_cImage[m_nSection].resize(m_cImage[m_nSection].size() + nSize);
    m_cStatements.push_back(io_cStatement);
}

void Assembler::define(int in_nSource, int in_nLine, const std::string& in_cName, const Definition& in_cDefinition)
{
    Source& cSource = m_cSources[in_nSource];
    // Register names are refused in any case because register operands are compared in lower case;
    // lo and hi are refused only as the expression parser spells them.
    if (in_cName.empty() || !isNameStart(in_cName[0]) || Isa::registerNumber(lowered(in_cName)) >= 0 ||
        in_cName == "lo" || in_cName == "hi") {
        error(in_nSource, in_nLine, "'" + in_cName + "' cannot name a symbol");
        return;
    }
    // Labels were already scanned as names, but an .equ name is raw operand text and may hold any
    // character.
    for (char cChar : in_cName) {
        if (!isNameChar(cChar)) {
            error(in_nSource, in_nLine, "'" + in_cName + "' cannot name a symbol");
            return;
        }
    }
    // Names are unique within one source only; two sources may each have their own. The first
    // definition stays in force.
    auto it = cSource.symbols.find(in_cName);
    if (it != cSource.symbols.end()) {
        error(in_nSource, in_nLine, "'" + in_cName + "' is already defined at line " + std::to_string(it->second.line));
        return;
    }
    Definition cDefinition = in_cDefinition;
    cDefinition.source = in_nSource;
    cDefinition.line = in_nLine;
    cSource.symbols.emplace(in_cName, cDefinition);
    // The order of definition is kept separately, and fillSymbols() lists the symbols in it.
    cSource.order.push_back(in_cName);
}

void Assembler::exportSymbols()
{
    // Sections of later sources follow those of earlier ones: offsets are already running totals.
    for (int n = 0; n < int(m_cSources.size()); ++n) {
        for (const std::string& cName : m_cSources[n].exported) {
            auto itDefinition = m_cSources[n].symbols.find(cName);
            // A name declared global but not defined here is skipped without an error, so a source
            // may also declare names that another one defines.
            if (itDefinition == m_cSources[n].symbols.end())
                continue;
            auto it = m_cExported.find(cName);
            // The first source to export a name keeps it, and the later one gets the error. Only
            // names with a definition enter this map, which resolve() depends on.
            if (it != m_cExported.end()) {
                error(n, itDefinition->second.line,
                      "'" + cName + "' is also defined at " + m_cSources[it->second].name + ":" +
                          std::to_string(m_cSources[it->second].symbols.at(cName).line));
                continue;
            }
            m_cExported.emplace(cName, n);
        }
    }
}

// The image already has its full size, so each statement overwrites its own reserved range and the
// order of the statements does not matter.
void Assembler::emitStatement(const Statement& in_cStatement)
{
    const std::string& cName = in_cStatement.operation;
    if (cName[0] != '.')
        emitInstruction(in_cStatement);
    else if (cName == ".word" || cName == ".half" || cName == ".byte")
        emitData(in_cStatement, cName == ".word" ? 4 : cName == ".half" ? 2 : 1);
    else
        std::copy(in_cStatement.bytes.begin(), in_cStatement.bytes.end(),
                  m_cImage[in_cStatement.section].begin() + in_cStatement.offset);
}

void Assembler::emitData(const Statement& in_cStatement, int in_nWidth)
{
    // Both signed and unsigned readings are accepted: one byte takes -128 to 255, two bytes take
    // -32768 to 65535.
    const int64_t nLowest = -(int64_t(1) << (8 * in_nWidth - 1));
    const int64_t nHighest = (int64_t(1) << (8 * in_nWidth)) - 1;
    uint32_t nOffset = in_cStatement.offset;
    for (const std::string& cOperand : in_cStatement.operands) {
        int64_t nValue = 0;
        if (value(in_cStatement, cOperand, nValue) && (nValue < nLowest || nValue > nHighest))
            error(in_cStatement.source, in_cStatement.line,
                  "'" + cOperand + "' does not fit in " + std::to_string(in_nWidth) + " byte(s)");
        // Lowest byte first, so .half 0x1234 is stored as 0x34, 0x12.
        for (int n = 0; n < in_nWidth; ++n)
            m_cImage[in_cStatement.section][nOffset++] = uint8_t(uint64_t(nValue) >> (8 * n));
    }
}

void Assembler::emitInstruction(const Statement& in_cStatement)
{
    // Not null, because readLine() records only instructions that this lookup finds.
    const Isa::OpInfo* pOp = Isa::find(in_cStatement.operation);
    const std::vector<std::string>& cOperands = in_cStatement.operands;
    const uint32_t nAddress = m_nBase[0] + in_cStatement.offset;
    // Operands as splitOperands() counts them, so a bracketed memory operand is one even with an
    // offset inside. at() throws for a form missing here, so a new form must be added to this
    // table too.
    static const std::map<Isa::Form, size_t> c_cCounts = {
        {Isa::Form::None, 0},   {Isa::Form::RdRaRb, 3}, {Isa::Form::RdRa, 2}, {Isa::Form::RaRb, 2},
        {Isa::Form::RdImm, 2},  {Isa::Form::RdRaImm, 3}, {Isa::Form::RaImm, 2}, {Isa::Form::Mem, 2},
        {Isa::Form::Ra, 1},     {Isa::Form::Rd, 1},     {Isa::Form::Offset, 1}};
    if (cOperands.size() != c_cCounts.at(pOp->form)) {
        error(in_cStatement.source, in_cStatement.line,
              "'" + in_cStatement.operation + "' takes " + std::to_string(c_cCounts.at(pOp->form)) + " operand(s)");
        return;
    }
    int nRd = 0, nRa = 0, nRb = 0;
    int64_t nImm = 0;
    std::vector<std::string> cImmediate;
    bool bOk = true;
    switch (pOp->form) {
    case Isa::Form::None: break;
    case Isa::Form::RdRaRb: bOk = registerOperand(in_cStatement, cOperands[0], nRd) &&
                                  registerOperand(in_cStatement, cOperands[1], nRa) &&
                                  registerOperand(in_cStatement, cOperands[2], nRb); break;
    case Isa::Form::RdRa: bOk = registerOperand(in_cStatement, cOperands[0], nRd) &&
                                registerOperand(in_cStatement, cOperands[1], nRa); break;
    case Isa::Form::RaRb: bOk = registerOperand(in_cStatement, cOperands[0], nRa) &&
                                registerOperand(in_cStatement, cOperands[1], nRb); break;
    case Isa::Form::RdImm: bOk = registerOperand(in_cStatement, cOperands[0], nRd); cImmediate = {cOperands[1]}; break;
    case Isa::Form::RdRaImm: bOk = registerOperand(in_cStatement, cOperands[0], nRd) &&
                                   registerOperand(in_cStatement, cOperands[1], nRa);
                             cImmediate = {cOperands[2]}; break;
    case Isa::Form::RaImm: bOk = registerOperand(in_cStatement, cOperands[0], nRa); cImmediate = {cOperands[1]}; break;
    case Isa::Form::Ra: bOk = registerOperand(in_cStatement, cOperands[0], nRa); break;
    case Isa::Form::Rd: bOk = registerOperand(in_cStatement, cOperands[0], nRd); break;
    case Isa::Form::Mem: {
        const std::string& cMemory = cOperands[1];
        if (cMemory.size() < 2 || cMemory.front() != '[' || cMemory.back() != ']') {
            error(in_cStatement.source, in_cStatement.line, "expected [register] or [register, offset]");
            return;
        }
        // The text inside the brackets is split once more: "[r2, 8]" gives the register and the
        // offset, and "[r2]" gets an offset of 0 below.
        std::vector<std::string> cParts = splitOperands(cMemory.substr(1, cMemory.size() - 2));
        if (cParts.empty() || cParts.size() > 2) {
            error(in_cStatement.source, in_cStatement.line, "expected [register] or [register, offset]");
            return;
        }
        bOk = registerOperand(in_cStatement, cOperands[0], nRd) && registerOperand(in_cStatement, cParts[0], nRa);
        cImmediate = {cParts.size() > 1 ? cParts[1] : std::string("0")};
        break;
    }
    case Isa::Form::Offset: {
        if (!value(in_cStatement, cOperands[0], nImm))
            return;
        // Branches count from the instruction after this one, in words. With 4-byte words, a
        // branch at 0x100 to 0x110 has a distance of 16 - 4 = 12 bytes, or 3 words. The remainder
        // is tested before dividing, so a target between two instructions is not rounded.
        const int64_t nDistance = nImm - int64_t(nAddress) - Isa::WordSize;
        if (nImm < 0 || nImm > 0xffffffffll || nDistance % Isa::WordSize) {
            error(in_cStatement.source, in_cStatement.line, "'" + cOperands[0] + "' is no instruction address");
            return;
        }
        if (!Isa::offsetFits(nDistance / Isa::WordSize)) {
            error(in_cStatement.source, in_cStatement.line, "'" + cOperands[0] + "' is out of reach");
            return;
        }
        break;
    }
    }
    // registerOperand() has already reported the bad register; the immediate is not evaluated, so
    // the line gives one error.
    if (!bOk)
        return;
    if (!cImmediate.empty()) {
        if (!value(in_cStatement, cImmediate[0], nImm))
            return;
        // The allowed range depends on the opcode, since some immediates are signed and others are
        // not.
        if (!Isa::immediateFits(pOp->opcode, nImm)) {
            error(in_cStatement.source, in_cStatement.line,
                  "'" + cImmediate[0] + "' (" + std::to_string(nImm) + ") does not fit in " +
                      (pOp->signedImm ? "a signed" : "an unsigned") + " 16-bit immediate");
            return;
        }
    }
    uint32_t nWord = 0;
    switch (pOp->form) {
    case Isa::Form::None: nWord = Isa::encode(pOp->opcode); break;
    // The encoder gets the two addresses rather than the distance; the checks above have made sure
    // that the distance is whole and in reach.
    case Isa::Form::Offset: nWord = Isa::encodeBranch(pOp->opcode, nAddress, uint32_t(nImm)); break;
    case Isa::Form::RdImm:
    case Isa::Form::RdRaImm:
    case Isa::Form::RaImm:
    case Isa::Form::Mem: nWord = Isa::encodeI(pOp->opcode, nRd, nRa, int32_t(nImm)); break;
    // The remaining forms have registers only, and a register that the form does not use is still
    // 0.
    default: nWord = Isa::encodeR(pOp->opcode, nRd, nRa, nRb); break;
    }
    for (int n = 0; n < Isa::WordSize; ++n)
        m_cImage[0][in_cStatement.offset + n] = uint8_t(nWord >> (8 * n));
}

void Assembler::fillSymbols(SymbolFile& out_cFile, const std::vector<int>& in_cSectionIndex)
{
    for (int nSource = 0; nSource < int(m_cSources.size()); ++nSource) {
        const Source& cSource = m_cSources[nSource];
        for (const std::string& cName : cSource.order) {
            const Definition& cDefinition = cSource.symbols.at(cName);
            SymbolFile::Symbol cSymbol;
            cSymbol.name = cName;
            auto it = m_cExported.find(cName);
            // A source can have a private symbol with the same name as another source's export, so
            // the name alone is not enough: the exporter must be this source.
            cSymbol.global = it != m_cExported.end() && it->second == nSource;
            int64_t nValue = 0;
            std::string cError;
            if (cDefinition.section >= 0) {
                // This is -1 for a label in a section that stayed empty and so is not in the file.
                cSymbol.section = in_cSectionIndex[cDefinition.section];
                cSymbol.type = cDefinition.section ? SymbolFile::SymbolType::Object : SymbolFile::SymbolType::None;
                nValue = m_nBase[cDefinition.section] + cDefinition.offset;
            } else if (!resolve(nSource, cName, nValue, cError)) {
                error(nSource, cDefinition.line, cError);
            }
            cSymbol.value = uint32_t(nValue);
            out_cFile.symbols.push_back(cSymbol);
        }
    }
}

void Assembler::setGlobalsTable(bool in_bWrite)
{
    m_cVariables.setGlobalsTable(in_bWrite);
}

// Runs after placement, so variable directives may use label addresses and functions from all
// sources. The directives are kept apart from this class, which lends them its evaluation,
// function lookup and error list as callbacks.
void Assembler::buildVariables(SymbolFile& io_cFile)
{
    VariableInfo cInfo;
    const auto cReport = [this](const VariableDirectives::Place& in_cPlace, const std::string& in_cText) {
        error(in_cPlace.source, in_cPlace.line, in_cText);
    };
    const auto cEvaluate = [this, &cReport](const VariableDirectives::Place& in_cPlace, const std::string& in_cText,
                                            int64_t& out_nValue) {
        std::string cError;
        if (evaluate(in_cPlace.source, in_cText, out_nValue, cError))
            return true;
        cReport(in_cPlace, cError);
        return false;
    };
    // A function of the directive's own unit first, else of any unit.
    const auto cFunction = [this](const VariableDirectives::Place& in_cPlace, const std::string& in_cName) {
        // The first match of any unit is taken for now, and a match of the directive's own unit
        // replaces it. Zero can mean "not found" because function ids start at 1.
        uint32_t nFound = 0;
        for (const DebugInfo::Function& cFunction : m_cDebug.functions) {
            if (cFunction.name == in_cName && (!nFound || cFunction.unit == in_cPlace.unit))
                nFound = cFunction.id;
        }
        return nFound;
    };
    m_cVariables.build(cInfo, cEvaluate, cFunction, cReport);
    cInfo.write(io_cFile.records);
}

bool Assembler::evaluate(int in_nSource, const std::string& in_cText, int64_t& out_nValue, std::string& out_cError)
{
    // The source is bound into the resolver, so names are looked up from where the text was
    // written. It must be a named local, since the expression keeps only a reference to it.
    const Resolver cResolve = [this, in_nSource](const std::string& in_cName, int64_t& out_nResolved,
                                                 std::string& out_cResolveError) {
        return resolve(in_nSource, in_cName, out_nResolved, out_cResolveError);
    };
    return Expression(in_cText, cResolve).evaluate(out_nValue, out_cError);
}

// A source's own symbols come before exported ones, so a private name hides another source's
// export. Constants go back through evaluate(), which may come here again for the names they use.
bool Assembler::resolve(int in_nSource, const std::string& in_cName, int64_t& out_nValue, std::string& out_cError)
{
    Source* pSource = &m_cSources[in_nSource];
    auto it = pSource->symbols.find(in_cName);
    if (it == pSource->symbols.end()) {
        auto itExported = m_cExported.find(in_cName);
        if (itExported == m_cExported.end()) {
            out_cError = "'" + in_cName + "' is not defined";
            return false;
        }
        pSource = &m_cSources[itExported->second];
        // Found for certain, because exportSymbols() records a source only for names defined in
        // it.
        it = pSource->symbols.find(in_cName);
    }
    Definition& cDefinition = it->second;
    if (cDefinition.section >= 0) {
        // While sources are being read, labels are refused so that no size can depend on an
        // address.
        if (!m_bPlaced) {
            out_cError = "'" + in_cName + "' is a label; a constant is needed here";
            return false;
        }
        out_nValue = m_nBase[cDefinition.section] + int64_t(cDefinition.offset);
        return true;
    }
    if (cDefinition.busy) {
        out_cError = "'" + in_cName + "' is defined in terms of itself";
        return false;
    }
    // Marks the constant while its expression is worked out. With a = b + 1 and b = a, looking up
    // a leads to b and back to a, which is then reported instead of recursing without end. The
    // mark is taken off after a failure as well, so later uses get the same treatment.
    cDefinition.busy = true;
    // Evaluated in the source that defines it, so an exported constant may use names private to
    // that source.
    const bool bOk = evaluate(cDefinition.source, cDefinition.expression, out_nValue, out_cError);
    cDefinition.busy = false;
    return bOk;
}

// Evaluates an operand and reports a failure at the statement's line, so callers only have to
// stop.
bool Assembler::value(const Statement& in_cStatement, const std::string& in_cText, int64_t& out_nValue)
{
    std::string cError;
    if (evaluate(in_cStatement.source, in_cText, out_nValue, cError))
        return true;
    error(in_cStatement.source, in_cStatement.line, cError);
    return false;
}

bool Assembler::registerOperand(const Statement& in_cStatement, const std::string& in_cText, int& out_nRegister)
{
    out_nRegister = Isa::registerNumber(lowered(in_cText));
    if (out_nRegister >= 0)
        return true;
    error(in_cStatement.source, in_cStatement.line, "'" + in_cText + "' is not a register");
    return false;
}

void Assembler::error(int in_nSource, int in_nLine, const std::string& in_cText)
{
    const auto cPlace = std::make_pair(in_nSource, in_nLine);
    const auto it = std::upper_bound(m_cErrorPlaces.begin(), m_cErrorPlaces.end(), cPlace);
    // The two lists run in parallel, so the index found in one is used in the other. The places
    // are changed last, because inserting there invalidates the iterator that the index comes
    // from.
    m_cErrors.insert(m_cErrors.begin() + (it - m_cErrorPlaces.begin()),
                     m_cSources[in_nSource].name + ":" + std::to_string(in_nLine) + ": " + in_cText);
    m_cErrorPlaces.insert(it, cPlace);
}

} // namespace Sim
