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
           in_cText.contains(QLatin1String("Python")) || in_cText.startsWith(QLatin1String("Type \"help\"")) ||
           in_cText.contains(QLatin1String(".pyd"));
}

bool Parser::looksLikeDiagnostic(const QString& in_cText)
{
    if (in_cText.contains(QLatin1String(" line ")) || in_cText.contains(QLatin1String("FATAL_ERROR")) ||
        in_cText.contains(QLatin1String(" line:")))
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
    if (m_cPatternInFile.indexIn(cLine) >= 0)
        return addOrMergeTask(m_cPatternInFile.capturedTexts(), 3, 1, 2, 4);
    if (m_cPatternXmlFile.indexIn(cLine) >= 0)
        return addOrMergeTask(m_cPatternXmlFile.capturedTexts(), 1, 3, 4, 2);
    if (m_cPattern.indexIn(cLine) >= 0)
        return addOrMergeTask(m_cPattern.capturedTexts(), 3, 1, 2, 3);
    if (m_cPatternNoLine.indexIn(cLine) >= 0) {
        startFatal(newTask(taskType(QStringLiteral("error")), m_cPatternNoLine.cap(2), m_cPatternNoLine.cap(1), -1));
        return true;
    }
    if (m_cPatternLinker.indexIn(cLine) >= 0) {
        const QString cFile = m_cPatternLinker.cap(1).split('\n').last();
        startFatal(newTask(ProjectExplorer::Task::Error, m_cPatternLinker.cap(3), cFile, m_cPatternLinker.cap(2).toInt()));
        return true;
    }
    if (m_cPatternFatal.indexIn(cLine) >= 0) {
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

bool Parser::handleRecords(QString& io_cLine)
{
    XML::Document cDocument;
    if (cDocument.Parse(m_cBuffer.toUtf8().constData()) != tinyxml2::XML_SUCCESS)
        return true;
    bool bAnswer = true;
    for (auto pRecord = cDocument.FirstChildElement("buildlog"); pRecord;
         pRecord = pRecord->NextSiblingElement("buildlog")) {
        const char* pId = pRecord->Attribute("id");
        const QByteArray cId = pId ? QByteArray(pId) : QByteArray();
        if (cId == "buildoutput" || cId == "deployoutput") {
            for (auto pText = pRecord->FirstChildElement("text"); pText; pText = pText->NextSiblingElement("text")) {
                const QString cText = QString::fromUtf8(pText->GetText() ? pText->GetText() : "");
                if (cText.isEmpty() || isPythonBanner(cText))
                    continue;
                if (looksLikeDiagnostic(cText))
                    bAnswer = parseLine(cText);
                io_cLine += cText;
            }
        } else if (cId == "elfpath") {
            const char* pCore = pRecord->Attribute("core");
            const tinyxml2::XMLElement* pText = pRecord->FirstChildElement("text");
            const char* pPath = pText ? pText->GetText() : nullptr;
            if (pCore && pPath && *pPath && m_pBuildConfiguration)
                m_pBuildConfiguration->addSymbolFile(pCore,
                                                     QDir::fromNativeSeparators(QString::fromUtf8(pPath)).toStdString());
        } else if (cId == "buildend" || cId == "deployend") {
            // A missing or garbled exit status is a failure.
            bool bNumber = false;
            const int nStatus = QString::fromUtf8(pRecord->Attribute("exit_status")).toInt(&bNumber);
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
