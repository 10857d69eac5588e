#include "vrn/toolchain/Parser.h"

#include "vrn/build_deploy_run/BuildConfiguration.h"

#include "common/Document.h"
#include "projectexplorer/Project.h"
#include "utils/QtcAssert.h"

#include <QDir>
#include <QFileInfo>

namespace Morvanth {
namespace Vrn {

namespace {

const char g_cCategory[] = "Task.Category.Buildsystem";
const char g_cRecordStart[] = "<buildlog";

QRegExp pattern(const char* in_pText)
{
    QRegExp cPattern(QString::fromLatin1(in_pText));
    cPattern.setMinimal(true);
    return cPattern;
}

// One pass over the text for several short needles.
bool containsAny(const QString& in_cText, std::initializer_list<QLatin1String> in_cNeedles)
{
    const int nSize = in_cText.size();
    for (int nIndex = 0; nIndex < nSize; ++nIndex) {
        const QChar cChar = in_cText.at(nIndex);
        for (const QLatin1String& cNeedle : in_cNeedles)
            if (cChar == QLatin1Char(cNeedle.front()) && in_cText.midRef(nIndex, cNeedle.size()) == cNeedle)
                return true;
    }
    return false;
}

} // namespace

Parser::Parser()
    : m_cPatternInFile(pattern("\"(.*)\"\\sline\\s(\\d*):\\s(.*):\\s(.*$)")),
      m_cPatternXmlFile(pattern("(.*)\\s:\\s(.*)\\s-\\sfile\\spath:(.*)\\sline:(\\d*)\\scolumn:(\\d*)")),
      m_cPattern(pattern("^\"(.*)\"\\sline\\s(\\d*):\\s(.*$)")),
      m_cPatternNoLine(pattern("^\"(.*)\"\\s(.*)$")),
      m_cPatternLinker(pattern("(.*):(\\d+):(\\D.*$)")),
      m_cPatternFatal(pattern(":.(.*):.(\\D.*)$"))
{
    setObjectName(QStringLiteral("Parser"));
    qRegisterMetaType<ProjectExplorer::Task>("ProjectExplorer::Task");
    QTC_CHECK(m_cPatternInFile.isValid());
    QTC_CHECK(m_cPatternXmlFile.isValid());
    QTC_CHECK(m_cPattern.isValid());
    QTC_CHECK(m_cPatternNoLine.isValid());
    QTC_CHECK(m_cPatternLinker.isValid());
    QTC_CHECK(m_cPatternFatal.isValid());
}

Parser::~Parser() = default;

void Parser::stdOutput(const QString& in_cLine)
{
    QString cLine = in_cLine;
    if (!parseXmlOutput(cLine))
        IOutputParser::stdOutput(cLine);
}

void Parser::stdError(const QString& in_cLine)
{
    if (in_cLine.isEmpty() || isPythonBanner(in_cLine))
        return;
    const QString cLine = in_cLine;
    if (!parseLine(cLine) && cLine.size() > 2) {
        taskAdded(newTask(ProjectExplorer::Task::Error, cLine, QString(), -1));
        IOutputParser::stdError(cLine);
    }
}

bool Parser::hasFatalErrors() const
{
    return m_nErrorCount > 0 || IOutputParser::hasFatalErrors();
}

void Parser::setWorkingDirectory(const QString& in_cFolder)
{
    m_cWorkingDirectories.append(in_cFolder);
    IOutputParser::setWorkingDirectory(in_cFolder);
}

ProjectExplorer::Task::TaskType Parser::taskType(const QString& in_cText)
{
    if (in_cText.contains(QLatin1String("error"), Qt::CaseInsensitive) ||
        in_cText.contains(tr("fail"), Qt::CaseInsensitive) || in_cText.contains(tr("undefined"), Qt::CaseInsensitive))
        return ProjectExplorer::Task::Error;
    if (in_cText.contains(QLatin1String("warning"), Qt::CaseInsensitive))
        return ProjectExplorer::Task::Warning;
    return ProjectExplorer::Task::Unknown;
}

bool Parser::isPythonBanner(const QString& in_cText)
{
    return in_cText.startsWith('#') || in_cText.startsWith(QLatin1String("import")) ||
           in_cText.startsWith(QLatin1String("Type \"help\"")) ||
           containsAny(in_cText, {QLatin1String("Python"), QLatin1String(".pyd")});
}

bool Parser::looksLikeDiagnostic(const QString& in_cText)
{
    if (containsAny(in_cText, {QLatin1String(" line "), QLatin1String(" line:"), QLatin1String("FATAL_ERROR")}))
        return true;
    int nColon = in_cText.indexOf(':');
    while (nColon >= 0) {
        const int nNext = in_cText.indexOf(':', nColon + 1);
        if (nNext < 0)
            return false;
        bool bDigits = nNext > nColon + 1;
        for (int nIndex = nColon + 1; bDigits && nIndex < nNext; ++nIndex)
            bDigits = in_cText.at(nIndex).isDigit();
        if (bDigits)
            return true;
        nColon = nNext;
    }
    return false;
}

ProjectExplorer::Task Parser::newTask(ProjectExplorer::Task::TaskType in_nType, const QString& in_cMessage,
                                      const QString& in_cFile, int in_nLine)
{
    return ProjectExplorer::Task(in_nType, in_cMessage,
                                 in_cFile.isEmpty() ? Utils::FileName() : Utils::FileName::fromUserInput(in_cFile),
                                 in_nLine, g_cCategory, QIcon(),
                                 ProjectExplorer::Task::AddTextMark | ProjectExplorer::Task::FlashWorthy);
}

void Parser::handOnPending()
{
    if (m_cPending.type == ProjectExplorer::Task::Unknown)
        return;
    const bool bFatal = m_bPendingFatal;
    taskAdded(m_cPending);
    m_cFatal.last() = bFatal;
}

void Parser::mergeTask(const ProjectExplorer::Task& in_cTask)
{
    const bool bSamePlace = m_cPending.line != -1 && in_cTask.file == m_cPending.file;
    const bool bMovedOn = m_cPending.line > 0 && !in_cTask.file.isEmpty() && in_cTask.line > 0 &&
                          in_cTask.line != m_cPending.line;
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

bool Parser::addOrMergeTask(const QStringList& in_cGroups, int in_nKind, int in_nFile, int in_nLine, int in_nMessage)
{
    mergeTask(newTask(taskType(in_cGroups.value(in_nKind)), in_cGroups.value(in_nMessage), in_cGroups.value(in_nFile),
                      in_cGroups.value(in_nLine).toInt()));
    return true;
}

void Parser::startFatal(const ProjectExplorer::Task& in_cTask)
{
    handOnPending();
    ++m_nErrorCount;
    m_cPending = in_cTask;
    m_bPendingFatal = true;
}

bool Parser::parseLine(const QString& in_cLine)
{
    const QString cLine = rightTrimmed(in_cLine);
    // Each pattern is tried only on lines that hold the texts it cannot match without.
    const bool bQuoted = cLine.startsWith('"');
    const bool bLine = cLine.contains(QLatin1String("line"));
    const bool bColon = cLine.contains(':');
    if (bLine && bColon && cLine.contains('"') && m_cPatternInFile.indexIn(cLine) >= 0)
        return addOrMergeTask(m_cPatternInFile.capturedTexts(), 3, 1, 2, 4);
    if (bLine && cLine.contains(QLatin1String("file")) && m_cPatternXmlFile.indexIn(cLine) >= 0)
        return addOrMergeTask(m_cPatternXmlFile.capturedTexts(), 1, 3, 4, 2);
    if (bQuoted && bLine && bColon && m_cPattern.indexIn(cLine) >= 0)
        return addOrMergeTask(m_cPattern.capturedTexts(), 3, 1, 2, 3);
    if (bQuoted && m_cPatternNoLine.indexIn(cLine) >= 0) {
        startFatal(newTask(taskType(QStringLiteral("error")), m_cPatternNoLine.cap(2), m_cPatternNoLine.cap(1), -1));
        return true;
    }
    if (bColon && m_cPatternLinker.indexIn(cLine) >= 0) {
        const QString cFile = m_cPatternLinker.cap(1).split('\n').last();
        startFatal(newTask(ProjectExplorer::Task::Error, m_cPatternLinker.cap(3), cFile, m_cPatternLinker.cap(2).toInt()));
        return true;
    }
    if (bColon && m_cPatternFatal.indexIn(cLine) >= 0) {
        startFatal(newTask(ProjectExplorer::Task::Error, m_cPatternFatal.cap(2), QString(), -1));
        return true;
    }
    handOnPending();
    m_cPending.type = ProjectExplorer::Task::Unknown;
    m_cPending.line = -1;
    m_bPendingFatal = false;
    return false;
}

QString Parser::resolveFile(const QString& in_cFile) const
{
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
    m_cTasks.append(cTask);
    m_cFatal.append(false);
}

bool Parser::parseXmlOutput(QString& io_cLine)
{
    QString cHeld;
    if (io_cLine.startsWith(QLatin1String(g_cRecordStart)) && !m_cBuffer.isEmpty()) {
        // A new record while the last one never completed: what was held is plain output.
        cHeld = m_cBuffer;
        m_cBuffer.clear();
    }
    const bool bHandled = collect(io_cLine);
    if (cHeld.isEmpty())
        return bHandled;
    io_cLine = io_cLine.isEmpty() ? cHeld : cHeld + '\n' + io_cLine;
    return false;
}

bool Parser::collect(QString& io_cLine)
{
    if (m_cBuffer.isEmpty()) {
        if (!io_cLine.startsWith(QLatin1String(g_cRecordStart)))
            return false;
        if (collectOneLineOutput(io_cLine))
            return true;
        m_cBuffer = io_cLine;
    } else {
        m_cBuffer += '\n' + io_cLine;
    }
    io_cLine.clear();
    const int nSpace = m_cBuffer.indexOf(' ');
    const int nClose = m_cBuffer.lastIndexOf(QLatin1String("</"));
    const int nEnd = m_cBuffer.lastIndexOf('>');
    if (nSpace < 0 || nClose < 0 || nClose >= nEnd)
        return true;
    const QStringRef cOpening = m_cBuffer.midRef(1, nSpace - 1);
    const QStringRef cClosing = m_cBuffer.midRef(nClose + 2, nEnd - nClose - 2);
    if (!cOpening.startsWith(cClosing))
        return true;
    const bool bHandled = handleRecords(io_cLine);
    m_cBuffer.clear();
    return bHandled;
}

namespace {

struct Record
{
    QString id;
    QString core;
    QString exitStatus;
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
            if (nPos == nBefore)
                return false;
            const int nEquals = in_cBuffer.indexOf(QLatin1String("=\""), nPos);
            const int nQuote = nEquals < 0 ? -1 : in_cBuffer.indexOf('"', nEquals + 2);
            if (nQuote < 0)
                return false;
            const QStringRef cName = in_cBuffer.midRef(nPos, nEquals - nPos);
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
        for (auto pText = pElement->FirstChildElement("text"); pText; pText = pText->NextSiblingElement("text"))
            cRecord.texts.append(QString::fromUtf8(pText->GetText() ? pText->GetText() : ""));
        out_cRecords.append(cRecord);
    }
    return true;
}

} // namespace

// Most of a build log: one output record with one plain text on one line, read in place. False (and the
// line untouched) for any other shape, which the general readers take.
bool Parser::collectOneLineOutput(QString& io_cLine)
{
    static const QLatin1String s_cIdStart("<buildlog id=\"");
    static const QLatin1String s_cTextStart("\"><text>");
    static const QLatin1String s_cEnd("</text></buildlog>");
    if (!io_cLine.startsWith(s_cIdStart) || !io_cLine.endsWith(s_cEnd))
        return false;
    const int nIdEnd = io_cLine.indexOf('"', s_cIdStart.size());
    if (nIdEnd < 0 || io_cLine.midRef(nIdEnd, s_cTextStart.size()) != s_cTextStart)
        return false;
    const QStringRef cId = io_cLine.midRef(s_cIdStart.size(), nIdEnd - s_cIdStart.size());
    if (cId != QLatin1String("buildoutput") && cId != QLatin1String("deployoutput"))
        return false;
    const int nText = nIdEnd + s_cTextStart.size();
    const int nTextEnd = io_cLine.size() - s_cEnd.size();
    if (nTextEnd < nText)
        return false;
    for (int nIndex = nText; nIndex < nTextEnd; ++nIndex) {
        const QChar cChar = io_cLine.at(nIndex);
        if (cChar == '<' || cChar == '&' || cChar == '\r')
            return false;
    }
    // The text buffer is reused once whoever took the last text has let it go.
    m_cText.resize(0);
    m_cText.append(io_cLine.constData() + nText, nTextEnd - nText);
    io_cLine.clear();
    bool bAnswer = true;
    handleOutputText(m_cText, io_cLine, bAnswer);
    return bAnswer;
}

void Parser::handleOutputText(const QString& in_cText, QString& io_cLine, bool& io_bAnswer)
{
    if (in_cText.isEmpty() || isPythonBanner(in_cText))
        return;
    if (looksLikeDiagnostic(in_cText))
        io_bAnswer = parseLine(in_cText);
    io_cLine += in_cText;
}

bool Parser::handleRecords(QString& io_cLine)
{
    QVector<Record> cRecords;
    if (!readPlainRecords(m_cBuffer, cRecords)) {
        cRecords.clear();
        if (!readXmlRecords(m_cBuffer, cRecords))
            return true;
    }
    bool bAnswer = true;
    for (const Record& cRecord : cRecords) {
        if (cRecord.id == QLatin1String("buildoutput") || cRecord.id == QLatin1String("deployoutput")) {
            for (const QString& cText : cRecord.texts)
                handleOutputText(cText, io_cLine, bAnswer);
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
    parseLine(QString());
    for (; m_nHandedOn < m_cTasks.size(); ++m_nHandedOn) {
        ProjectExplorer::Task& cTask = m_cTasks[m_nHandedOn];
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
