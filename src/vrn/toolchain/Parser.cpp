/*
 * Turns a build's output into tasks and readable text. Standard output is gathered into build-log
 * records, whose texts are filtered and, when they look like diagnostics, matched by parseLine;
 * error output goes to parseLine directly. A match becomes the pending task, which later lines may
 * extend and handOnPending then stores. Stored tasks and their fatal flags sit in two lists with
 * matching indexes and wait there until endRun passes them to the base class, because only the end
 * of the run tells whether ordinary errors count.
 */
#include "vrn/toolchain/Parser.h"

#include "vrn/build_deploy_run/BuildConfiguration.h"

#include "common/Document.h"
#include "projectexplorer/Project.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace Morvanth {
namespace Vrn {

namespace {

const char g_cCategory[] = "Task.Category.Buildsystem";
const char g_cRecordStart[] = "<buildlog";

// The Latin-1 needle at the position of the text, within its bounds.
bool hasAt(const QChar* in_pText, int in_nSize, int in_nPos, QLatin1String in_cNeedle)
{
    if (in_nPos < 0 || in_nSize - in_nPos < in_cNeedle.size())
        return false;
    for (int nIndex = 0; nIndex < in_cNeedle.size(); ++nIndex)
        if (in_pText[in_nPos + nIndex].unicode() != uchar(in_cNeedle.data()[nIndex]))
            return false;
    return true;
}

template <int N>
constexpr int literalSize(const char16_t (&)[N])
{
    return N - 1;
}

// The same for a UTF-16 needle.
template <int N>
bool hasAt(const QChar* in_pText, int in_nSize, int in_nPos, const char16_t (&in_cNeedle)[N])
{
    return in_nPos >= 0 && in_nSize - in_nPos >= N - 1 &&
           std::memcmp(in_pText + in_nPos, in_cNeedle, (N - 1) * sizeof(char16_t)) == 0;
}

} // namespace

Parser::Parser()
{
    setObjectName(QStringLiteral("Parser"));
    qRegisterMetaType<ProjectExplorer::Task>("ProjectExplorer::Task");
}

Parser::~Parser() = default;

void Parser::stdOutput(const QString& in_cLine)
{
    // Works on a copy because parseXmlOutput rewrites the line: what is passed on is what it
    // leaves, not always what came in.
    QString cLine = in_cLine;
    if (!parseXmlOutput(cLine))
        IOutputParser::stdOutput(cLine);
}

void Parser::stdError(const QString& in_cLine)
{
    if (in_cLine.isEmpty() || isPythonBanner(in_cLine))
        return;
    const QString cLine = in_cLine;
    // A line of one or two characters that matches nothing is dropped. parseLine has by then
    // stored the pending task, so the task for this line comes after it.
    if (!parseLine(cLine) && cLine.size() > 2) {
        taskAdded(newTask(ProjectExplorer::Task::Error, cLine, QString(), -1));
        IOutputParser::stdError(cLine);
    }
}

bool Parser::hasFatalErrors() const
{
    // startFatal raises the count at once, so this is true before any task has reached the base
    // class.
    return m_nErrorCount > 0 || IOutputParser::hasFatalErrors();
}

void Parser::setWorkingDirectory(const QString& in_cFolder)
{
    // Folders add up rather than replace one another; resolveFile tries them in this order.
    m_cWorkingDirectories.append(in_cFolder);
    IOutputParser::setWorkingDirectory(in_cFolder);
}

ProjectExplorer::Task::TaskType Parser::taskType(const QString& in_cText)
{
    // Tested before the warning, so a text with both words is an error: "Warning: 0 errors" gives
    // Error.
    if (in_cText.contains(QLatin1String("error"), Qt::CaseInsensitive) ||
        in_cText.contains(tr("fail"), Qt::CaseInsensitive) || in_cText.contains(tr("undefined"), Qt::CaseInsensitive))
        return ProjectExplorer::Task::Error;
    if (in_cText.contains(QLatin1String("warning"), Qt::CaseInsensitive))
        return ProjectExplorer::Task::Warning;
    return ProjectExplorer::Task::Unknown;
}

bool Parser::isPythonBanner(const QString& in_cText)
{
    return startsLikeBanner(in_cText) || scanText(in_cText.constData(), in_cText.size()).pythonWord;
}

bool Parser::startsLikeBanner(const QString& in_cText)
{
    const QChar* pText = in_cText.constData();
    const int nSize = in_cText.size();
    return hasAt(pText, nSize, 0, QLatin1String("#")) || hasAt(pText, nSize, 0, QLatin1String("import")) ||
           hasAt(pText, nSize, 0, QLatin1String("Type \"help\""));
}

// Two successive colons enclosing digits only, " line ", " line:" or "FATAL_ERROR".
bool Parser::looksLikeDiagnostic(const QString& in_cText)
{
    return scanText(in_cText.constData(), in_cText.size()).diagnostic;
}

Parser::TextMarks Parser::scanText(const QChar* in_pText, int in_nSize)
{
    // The characters that can begin what the scan looks for, as bits of their codes below 64 and from 64 on;
    // it passes over all others.
    constexpr quint64 nStartsLow = 1ull << '\r' | 1ull << ' ' | 1ull << '&' | 1ull << '.' | 1ull << ':' | 1ull << '<';
    constexpr quint64 nStartsHigh = 1ull << ('F' - 64) | 1ull << ('P' - 64);
    TextMarks cMarks;
    for (int nIndex = 0; nIndex < in_nSize; ++nIndex) {
        const ushort nChar = in_pText[nIndex].unicode();
        // Codes above 'P' are ruled out first, which also keeps the second shift within 16 bits. A
        // space has code 32 and tests bit 32 of the low mask; 'F', code 70, tests bit 6 of the
        // high one.
        if (nChar > 'P' || !((nChar < 64 ? nStartsLow >> nChar : nStartsHigh >> (nChar - 64)) & 1))
            continue;
        if (nChar == ' ' || nChar == 'F') {
            cMarks.diagnostic = cMarks.diagnostic || hasAt(in_pText, in_nSize, nIndex, QLatin1String(" line ")) ||
                                hasAt(in_pText, in_nSize, nIndex, QLatin1String(" line:")) ||
                                hasAt(in_pText, in_nSize, nIndex, QLatin1String("FATAL_ERROR"));
        } else if (nChar == '.' || nChar == 'P') {
            cMarks.pythonWord = cMarks.pythonWord || hasAt(in_pText, in_nSize, nIndex, QLatin1String("Python")) ||
                                hasAt(in_pText, in_nSize, nIndex, QLatin1String(".pyd"));
        } else if (nChar == ':') {
            // At least one digit must stand between the colons: "a.c:12: x" counts, "a::b" does
            // not. nIndex is not moved on, so a closing colon can open the next pair.
            int nDigits = nIndex + 1;
            while (nDigits < in_nSize && in_pText[nDigits].isDigit())
                ++nDigits;
            cMarks.diagnostic =
                cMarks.diagnostic || (nDigits > nIndex + 1 && nDigits < in_nSize && in_pText[nDigits] == ':');
        } else {
            // What is left is a carriage return, '&' or '<': text that must be decoded, so
            // collectOneLineOutput leaves it to the record readers.
            cMarks.markup = true;
        }
    }
    return cMarks;
}

ProjectExplorer::Task Parser::newTask(ProjectExplorer::Task::TaskType in_nType, const QString& in_cMessage,
                                      const QString& in_cFile, int in_nLine)
{
    // The file stays as written here; taskAdded resolves a relative one later. A line of -1 means
    // no line.
    return ProjectExplorer::Task(in_nType, in_cMessage,
                                 in_cFile.isEmpty() ? Utils::FileName() : Utils::FileName::fromUserInput(in_cFile),
                                 in_nLine, g_cCategory, QIcon(),
                                 ProjectExplorer::Task::AddTextMark | ProjectExplorer::Task::FlashWorthy);
}

void Parser::handOnPending()
{
    // Unknown stands for no task or for text without a recognised kind; neither is stored. The
    // pending task is not reset here, so callers replace it or set its type to Unknown, or it
    // would be stored twice.
    if (m_cPending.type == ProjectExplorer::Task::Unknown)
        return;
    const bool bFatal = m_bPendingFatal;
    taskAdded(m_cPending);
    // taskAdded has just appended false for this task, so the flag is set afterwards.
    m_cFatal.last() = bFatal;
}

void Parser::mergeTask(const ProjectExplorer::Task& in_cTask)
{
    const bool bSamePlace = m_cPending.line != -1 && in_cTask.file == m_cPending.file;
    const bool bMovedOn = m_cPending.line > 0 && !in_cTask.file.isEmpty() && in_cTask.line > 0 &&
                          in_cTask.line != m_cPending.line;
    // A task for the same file and line extends the pending one: messages x and y at a.c 5 become
    // one task with xy, and a further one at a.c 6 stores it and starts anew. A pending task of
    // Unknown type with a positive line is given up as soon as a named file reports a different
    // positive line.
    if (m_cPending.type != ProjectExplorer::Task::Unknown || bMovedOn) {
        if (bSamePlace && in_cTask.line == m_cPending.line) {
            m_cPending.description += in_cTask.description;
        } else {
            handOnPending();
            m_cPending = in_cTask;
            m_bPendingFatal = false;
        }
    } else if (bSamePlace) {
        m_cPending.description += in_cTask.description;
    } else {
        m_cPending = in_cTask;
        m_bPendingFatal = false;
    }
}

bool Parser::addOrMergeTask(const LinePatterns::Groups& in_cGroups, int in_nKind, int in_nFile, int in_nLine,
                            int in_nMessage)
{
    // The arguments are group numbers, since the patterns order their parts differently. An empty
    // number converts to 0.
    mergeTask(newTask(taskType(in_cGroups[in_nKind].toString()), in_cGroups[in_nMessage].toString(),
                      in_cGroups[in_nFile].toString(), in_cGroups[in_nLine].toInt()));
    return true;
}

void Parser::startFatal(const ProjectExplorer::Task& in_cTask)
{
    // The previous task is stored first, while m_bPendingFatal still describes it. A fatal line
    // never extends the pending task, so each one adds to the count.
    handOnPending();
    ++m_nErrorCount;
    m_cPending = in_cTask;
    m_bPendingFatal = true;
}

bool Parser::parseLine(const QString& in_cLine)
{
    // The groups are views into this local, so it must live until the tasks have copied their
    // texts.
    const QString cLine = rightTrimmed(in_cLine);
    LinePatterns::Groups cGroups;
    if (LinePatterns::match(LinePatterns::InFile, cLine, cGroups))
        return addOrMergeTask(cGroups, 3, 1, 2, 4);
    if (LinePatterns::match(LinePatterns::XmlFile, cLine, cGroups))
        return addOrMergeTask(cGroups, 1, 3, 4, 2);
    if (LinePatterns::match(LinePatterns::Plain, cLine, cGroups))
        return addOrMergeTask(cGroups, 3, 1, 2, 3);
    if (LinePatterns::match(LinePatterns::NoLine, cLine, cGroups)) {
        startFatal(newTask(taskType(QStringLiteral("error")), cGroups[2].toString(), cGroups[1].toString(), -1));
        return true;
    }
    if (LinePatterns::match(LinePatterns::Linker, cLine, cGroups)) {
        // The file is the last line of what comes before the line number.
        const QStringView cFile = cGroups[1].mid(cGroups[1].lastIndexOf('\n') + 1);
        startFatal(newTask(ProjectExplorer::Task::Error, cGroups[3].toString(), cFile.toString(),
                           cGroups[2].toInt()));
        return true;
    }
    if (LinePatterns::match(LinePatterns::Fatal, cLine, cGroups)) {
        startFatal(newTask(ProjectExplorer::Task::Error, cGroups[2].toString(), QString(), -1));
        return true;
    }
    // An unmatched line closes the pending task. Unknown and -1 then keep the next task from being
    // merged into it or storing it again.
    handOnPending();
    m_cPending.type = ProjectExplorer::Task::Unknown;
    m_cPending.line = -1;
    m_bPendingFatal = false;
    return false;
}

QString Parser::resolveFile(const QString& in_cFile) const
{
    // Working folders come first, in the order they were set, then the project's files; the first
    // hit wins. A name found nowhere is returned unchanged.
    for (const QString& cFolder : m_cWorkingDirectories) {
        const QString cCandidate = cFolder + '/' + in_cFile;
        if (QFileInfo::exists(cCandidate))
            return cCandidate;
    }
    if (m_pProject)
        for (const Utils::FileName& cFile : m_pProject->files(ProjectExplorer::Project::AllFiles))
            if (cFile.toString().endsWith(in_cFile))
                return cFile.toString();
    return in_cFile;
}

void Parser::taskAdded(const ProjectExplorer::Task& in_cTask, int, int)
{
    ProjectExplorer::Task cTask = in_cTask;
    if (!cTask.file.isEmpty() && QFileInfo(cTask.file.toString()).isRelative())
        cTask.file = Utils::FileName::fromString(resolveFile(cTask.file.toString()));
    // Held, not passed on: endRun does that. Both lists must grow together, since endRun reads
    // them by the same index.
    m_cTasks.append(cTask);
    m_cFatal.append(false);
}

bool Parser::parseXmlOutput(QString& io_cLine)
{
    QString cHeld;
    if (!m_cBuffer.isEmpty() && io_cLine.startsWith(QLatin1String(g_cRecordStart))) {
        // A new record while the last one never completed: what was held is plain output.
        cHeld = m_cBuffer;
        // Emptied before the new line is collected, or that line would be joined to the old
        // record.
        clearBuffer();
    }
    const bool bHandled = collect(io_cLine);
    if (cHeld.isEmpty())
        return bHandled;
    // The held text goes before what the new line gave, and false makes stdOutput pass on both,
    // even if the new line was itself handled.
    io_cLine = io_cLine.isEmpty() ? cHeld : cHeld + '\n' + io_cLine;
    return false;
}

// Error output never joins a record being collected: it is shown, and the record stays whole.
bool Parser::parseErrorOutput(QString& io_cLine)
{
    return m_cBuffer.isEmpty() && parseXmlOutput(io_cLine);
}

// Only the new line is searched: a record held over many lines costs no more than its lines.
bool Parser::collect(QString& io_cLine)
{
    int nFrom = 0;
    if (m_cBuffer.isEmpty()) {
        bool bAnswer = true;
        if (collectOneLineOutput(io_cLine, bAnswer))
            return bAnswer;
        if (!io_cLine.startsWith(QLatin1String(g_cRecordStart)))
            return false;
        m_cBuffer = io_cLine;
    } else {
        // A line handed back emptied adds nothing; a line break joins only lines that came without their own.
        if (io_cLine.isEmpty())
            return true;
        nFrom = m_cBuffer.size();
        if (!m_cBuffer.endsWith(QLatin1Char('\n')))
            m_cBuffer += QLatin1Char('\n');
        m_cBuffer += io_cLine;
    }
    io_cLine.clear();
    markBufferFrom(nFrom);
    if (m_nBufferSpace < 0 || m_nBufferClose < 0 || m_nBufferClose >= m_nBufferEnd)
        return true;
    // The opening name runs from offset 1 to the first space, at 9 for a buildlog element, which
    // gives eight characters. While the last closing tag is still that of a text child, the names
    // differ and collecting goes on.
    const QStringRef cOpening = m_cBuffer.midRef(1, m_nBufferSpace - 1);
    const QStringRef cClosing = m_cBuffer.midRef(m_nBufferClose + 2, m_nBufferEnd - m_nBufferClose - 2);
    if (!cOpening.startsWith(cClosing))
        return true;
    const bool bHandled = handleRecords(io_cLine);
    clearBuffer();
    return bHandled;
}

// The buffer's first space, last "</" and last '>', updated in one pass over the text appended at in_nFrom.
void Parser::markBufferFrom(int in_nFrom)
{
    const QChar* pText = m_cBuffer.constData();
    const int nSize = m_cBuffer.size();
    for (int i = in_nFrom; i < nSize; ++i) {
        const ushort nChar = pText[i].unicode();
        if (nChar == ' ') {
            if (m_nBufferSpace < 0)
                m_nBufferSpace = i;
        } else if (nChar == '>') {
            m_nBufferEnd = i;
        } else if (nChar == '/' && i > 0 && pText[i - 1] == QLatin1Char('<')) {
            m_nBufferClose = i - 1;
        }
    }
}

void Parser::clearBuffer()
{
    m_cBuffer.clear();
    // The positions belong to the text just dropped; a first space left over would never be
    // replaced by markBufferFrom.
    m_nBufferSpace = m_nBufferClose = m_nBufferEnd = -1;
}

namespace {

struct Record
{
    QString id;
    QString core;
    QString exitStatus;
    // Tells a missing core attribute from an empty one.
    bool hasCore = false;
    QStringList texts;
};

// Entities of XML text: the five named ones and character references. False for anything else.
bool decode(const QString& in_cText, int in_nFrom, int in_nTo, QString& out_cText)
{
    const QStringRef cRange = in_cText.midRef(in_nFrom, in_nTo - in_nFrom);
    if (!cRange.contains('&') && !cRange.contains('\r')) {
        out_cText = cRange.toString();
        return true;
    }
    out_cText.clear();
    for (int nIndex = in_nFrom; nIndex < in_nTo; ++nIndex) {
        const QChar cChar = in_cText.at(nIndex);
        // Of a CR LF pair the CR is dropped and the LF copied on the next turn; a CR alone becomes
        // LF.
        if (cChar == '\r') {
            // Line ends read as the XML document reads them.
            if (nIndex + 1 >= in_nTo || in_cText.at(nIndex + 1) != '\n')
                out_cText += QLatin1Char('\n');
            continue;
        }
        if (cChar != '&') {
            out_cText += cChar;
            continue;
        }
        const int nEnd = in_cText.indexOf(';', nIndex);
        if (nEnd < 0 || nEnd >= in_nTo)
            return false;
        const QStringRef cName = in_cText.midRef(nIndex + 1, nEnd - nIndex - 1);
        static const std::pair<const char*, char> s_cNamed[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool bKnown = false;
        for (const auto& cEntity : s_cNamed)
            if (cName == QLatin1String(cEntity.first)) {
                out_cText += QLatin1Char(cEntity.second);
                bKnown = true;
            }
        if (!bKnown) {
            bool bNumber = false;
            const uint nCode = cName.startsWith('#')
                                   ? (cName.startsWith(QLatin1String("#x")) ? cName.mid(2).toUInt(&bNumber, 16)
                                                                            : cName.mid(1).toUInt(&bNumber, 10))
                                   : 0;
            // Decimal and hexadecimal forms both work: #65 and #x41 give A. Zero and unreadable
            // numbers are left to the XML document.
            if (!bNumber || nCode == 0)
                return false;
            out_cText += QString::fromUcs4(&nCode, 1);
        }
        nIndex = nEnd;
    }
    return true;
}

bool skipSpace(const QString& in_cText, int& io_nPos)
{
    while (io_nPos < in_cText.size() && in_cText.at(io_nPos).isSpace())
        ++io_nPos;
    return io_nPos < in_cText.size();
}

bool consume(const QString& in_cText, int& io_nPos, const QLatin1String& in_cToken)
{
    // The position moves only on a match, so callers can try one token after another. Near the end
    // the cut is shorter than the token and simply differs.
    if (in_cText.midRef(io_nPos, in_cToken.size()) != in_cToken)
        return false;
    io_nPos += in_cToken.size();
    return true;
}

// Records made only of build-log elements with attributes and text children, read without a full XML
// parser; false for anything else, which the XML document then reads.
bool readPlainRecords(const QString& in_cBuffer, QVector<Record>& out_cRecords)
{
    int nPos = 0;
    QString cValue;
    while (skipSpace(in_cBuffer, nPos)) {
        if (!consume(in_cBuffer, nPos, QLatin1String("<buildlog")))
            return false;
        Record cRecord;
        for (;;) {
            const int nBefore = nPos;
            skipSpace(in_cBuffer, nPos);
            if (consume(in_cBuffer, nPos, QLatin1String(">")))
                break;
            // White space must come before each attribute, which also refuses a longer element
            // name that merely begins with buildlog.
            if (nPos == nBefore)
                return false;
            const int nEquals = in_cBuffer.indexOf(QLatin1String("=\""), nPos);
            const int nQuote = nEquals < 0 ? -1 : in_cBuffer.indexOf('"', nEquals + 2);
            if (nQuote < 0)
                return false;
            const QStringRef cName = in_cBuffer.midRef(nPos, nEquals - nPos);
            // Anything else in front of the equals sign, such as a space or a slash, means a form
            // this reader does not cover.
            for (const QChar cChar : cName)
                if (!cChar.isLetterOrNumber() && cChar != '_')
                    return false;
            if (in_cBuffer.midRef(nEquals + 2, nQuote - nEquals - 2).contains('<') ||
                !decode(in_cBuffer, nEquals + 2, nQuote, cValue))
                return false;
            if (cName == QLatin1String("id"))
                cRecord.id = cValue;
            else if (cName == QLatin1String("core")) {
                cRecord.core = cValue;
                cRecord.hasCore = true;
            } else if (cName == QLatin1String("exit_status"))
                cRecord.exitStatus = cValue;
            nPos = nQuote + 1;
        }
        for (;;) {
            if (!skipSpace(in_cBuffer, nPos))
                return false;
            if (consume(in_cBuffer, nPos, QLatin1String("</buildlog>")))
                break;
            if (consume(in_cBuffer, nPos, QLatin1String("<text/>"))) {
                cRecord.texts.append(QString());
                continue;
            }
            if (!consume(in_cBuffer, nPos, QLatin1String("<text>")))
                return false;
            // The next '<' must open the closing tag; a nested element fails the test below. White
            // space inside the text is kept, as nothing is skipped after the opening tag.
            const int nEnd = in_cBuffer.indexOf('<', nPos);
            if (nEnd < 0 || !decode(in_cBuffer, nPos, nEnd, cValue))
                return false;
            nPos = nEnd;
            if (!consume(in_cBuffer, nPos, QLatin1String("</text>")))
                return false;
            cRecord.texts.append(cValue);
        }
        out_cRecords.append(cRecord);
    }
    return true;
}

bool readXmlRecords(const QString& in_cBuffer, QVector<Record>& out_cRecords)
{
    XML::Document cDocument;
    if (cDocument.Parse(in_cBuffer.toUtf8().constData()) != tinyxml2::XML_SUCCESS)
        return false;
    for (auto pElement = cDocument.FirstChildElement("buildlog"); pElement;
         pElement = pElement->NextSiblingElement("buildlog")) {
        Record cRecord;
        cRecord.id = QString::fromUtf8(pElement->Attribute("id"));
        cRecord.hasCore = pElement->Attribute("core") != nullptr;
        cRecord.core = QString::fromUtf8(pElement->Attribute("core"));
        cRecord.exitStatus = QString::fromUtf8(pElement->Attribute("exit_status"));
        // GetText returns null for an element without text; it is kept as an empty entry.
        for (auto pText = pElement->FirstChildElement("text"); pText; pText = pText->NextSiblingElement("text"))
            cRecord.texts.append(QString::fromUtf8(pText->GetText() ? pText->GetText() : ""));
        out_cRecords.append(cRecord);
    }
    return true;
}

} // namespace

// Most of a build log: one output record with one plain text on one line (its line end, as a process step hands
// it on, included), read in place. False (and the line untouched) for any other shape, which the general readers
// take.
bool Parser::collectOneLineOutput(QString& io_cLine, bool& out_bAnswer)
{
    static const char16_t s_cBuildStart[] = u"<buildlog id=\"buildoutput\"><text>";
    static const char16_t s_cDeployStart[] = u"<buildlog id=\"deployoutput\"><text>";
    static const char16_t s_cEnd[] = u"</text></buildlog>";
    const QChar* pLine = io_cLine.constData();
    const int nSize = io_cLine.endsWith(QLatin1Char('\n')) ? io_cLine.size() - 1 : io_cLine.size();
    const int nText = hasAt(pLine, nSize, 0, s_cBuildStart)    ? literalSize(s_cBuildStart)
                      : hasAt(pLine, nSize, 0, s_cDeployStart) ? literalSize(s_cDeployStart)
                                                               : -1;
    // For the text ok in a buildoutput record the text starts at 33 and, with a size of 53, ends
    // at 35. An end before the start means the line is too short for both parts.
    const int nTextEnd = nSize - literalSize(s_cEnd);
    if (nText < 0 || nTextEnd < nText || !hasAt(pLine, nSize, nTextEnd, s_cEnd))
        return false;
    const TextMarks cMarks = scanText(pLine + nText, nTextEnd - nText);
    if (cMarks.markup)
        return false;
    // The text buffer is reused once whoever took the last text has let it go.
    if (m_cText.isDetached()) {
        m_cText.resize(0);
        m_cText.append(pLine + nText, nTextEnd - nText);
    } else {
        m_cText = QString(pLine + nText, nTextEnd - nText);
    }
    // Cleared only after the text was copied, since pLine points into this line's characters.
    io_cLine.clear();
    out_bAnswer = true;
    handleOutputText(m_cText, cMarks, io_cLine, out_bAnswer);
    return true;
}

void Parser::handleOutputText(const QString& in_cText, const TextMarks& in_cMarks, QString& io_cLine,
                              bool& io_bAnswer)
{
    // The same test as isPythonBanner, with the marks already found, so they must come from this
    // very text. Such texts are neither added to the line nor matched.
    if (in_cText.isEmpty() || in_cMarks.pythonWord || startsLikeBanner(in_cText))
        return;
    // The text stays in the line whether or not a task came of it. With several texts, the last
    // diagnostic one decides the answer.
    if (in_cMarks.diagnostic)
        io_bAnswer = parseLine(in_cText);
    io_cLine += in_cText;
}

bool Parser::handleRecords(QString& io_cLine)
{
    QVector<Record> cRecords;
    if (!readPlainRecords(m_cBuffer, cRecords)) {
        // The plain reader may have added records before it gave up; without this they would be
        // handled twice.
        cRecords.clear();
        // Text that neither reader takes counts as handled and leaves the line empty.
        if (!readXmlRecords(m_cBuffer, cRecords))
            return true;
    }
    bool bAnswer = true;
    for (const Record& cRecord : cRecords) {
        if (cRecord.id == QLatin1String("buildoutput") || cRecord.id == QLatin1String("deployoutput")) {
            for (const QString& cText : cRecord.texts)
                handleOutputText(cText, scanText(cText.constData(), cText.size()), io_cLine, bAnswer);
        } else if (cRecord.id == QLatin1String("elfpath")) {
            const QString cPath = cRecord.texts.value(0);
            if (cRecord.hasCore && !cPath.isEmpty() && m_pBuildConfiguration)
                m_pBuildConfiguration->addSymbolFile(cRecord.core.toStdString(),
                                                     QDir::fromNativeSeparators(cPath).toStdString());
        } else if (cRecord.id == QLatin1String("buildend") || cRecord.id == QLatin1String("deployend")) {
            // A missing or garbled exit status is a failure.
            bool bNumber = false;
            const int nStatus = cRecord.exitStatus.toInt(&bNumber);
            endRun(bNumber && nStatus == 0);
        }
    }
    return bAnswer;
}

void Parser::endRun(bool in_bSucceeded)
{
    // An empty line matches no pattern, so this stores the pending task before the loop.
    parseLine(QString());
    // m_nHandedOn is kept between calls: a flush after an end record passes on only tasks added
    // since.
    for (; m_nHandedOn < m_cTasks.size(); ++m_nHandedOn) {
        ProjectExplorer::Task& cTask = m_cTasks[m_nHandedOn];
        // After a successful run an ordinary error loses its type, while one from startFatal stays
        // an error.
        if (cTask.type == ProjectExplorer::Task::Error && in_bSucceeded && !m_cFatal.at(m_nHandedOn))
            cTask.type = ProjectExplorer::Task::Unknown;
        IOutputParser::taskAdded(cTask);
    }
}

// The process ended: what the run still holds reaches the host even without an end record.
void Parser::doFlush()
{
    endRun(false);
}

} // namespace Vrn
} // namespace Morvanth
