#pragma once

#include "projectexplorer/IOutputParser.h"
#include "projectexplorer/Task.h"

#include "vrn/toolchain/LinePatterns.h"

#include <QStringList>
#include <QVector>

namespace ProjectExplorer {
class Project;
} // namespace ProjectExplorer

namespace Morvanth {
namespace Vrn {

class BuildConfiguration;

// Output of the kit's build, clean and deploy commands: XML build-log records on standard output (output
// texts, symbol files, end records) and diagnostics on standard error become tasks, held until the run ends.
class Parser : public ProjectExplorer::IOutputParser
{
    Q_OBJECT

public:
    Parser();
    ~Parser() override;

    void stdOutput(const QString& in_cLine) override;
    void stdError(const QString& in_cLine) override;
    bool hasFatalErrors() const override;
    void setWorkingDirectory(const QString& in_cFolder) override;

    void setProject(ProjectExplorer::Project* in_pProject) { m_pProject = in_pProject; }
    void setBuildConfiguration(BuildConfiguration* in_pConfiguration) { m_pBuildConfiguration = in_pConfiguration; }
    // Collects record lines; true when the line was taken (the line is then rewritten to the record's text).
    bool parseXmlOutput(QString& io_cLine);
    // The same for a line of standard error; false and the line untouched while a record is being collected.
    bool parseErrorOutput(QString& io_cLine);
    bool parseLine(const QString& in_cLine);
    bool addOrMergeTask(const LinePatterns::Groups& in_cGroups, int in_nKind, int in_nFile, int in_nLine,
                        int in_nMessage);

    static ProjectExplorer::Task::TaskType taskType(const QString& in_cText);
    static bool isPythonBanner(const QString& in_cText);
    static bool looksLikeDiagnostic(const QString& in_cText);

public slots:
    void taskAdded(const ProjectExplorer::Task& in_cTask, int in_nLinkedOutputLines = 0, int in_nSkipLines = 0) override;

protected:
    void doFlush() override;

private:
    // What one pass over an output text finds.
    struct TextMarks
    {
        bool markup = false;     // '<', '&' or a carriage return
        bool pythonWord = false; // "Python" or ".pyd"
        bool diagnostic = false; // what looksLikeDiagnostic answers
    };

    static TextMarks scanText(const QChar* in_pText, int in_nSize);
    static bool startsLikeBanner(const QString& in_cText);
    static ProjectExplorer::Task newTask(ProjectExplorer::Task::TaskType in_nType, const QString& in_cMessage,
                                         const QString& in_cFile, int in_nLine);
    void mergeTask(const ProjectExplorer::Task& in_cTask);
    void handOnPending();
    void startFatal(const ProjectExplorer::Task& in_cTask);
    bool collect(QString& io_cLine);
    void markBufferFrom(int in_nFrom);
    void clearBuffer();
    bool collectOneLineOutput(QString& io_cLine, bool& out_bAnswer);
    bool handleRecords(QString& io_cLine);
    void handleOutputText(const QString& in_cText, const TextMarks& in_cMarks, QString& io_cLine, bool& io_bAnswer);
    void endRun(bool in_bSucceeded);
    QString resolveFile(const QString& in_cFile) const;

    ProjectExplorer::Project* m_pProject = nullptr;
    QStringList m_cWorkingDirectories;
    ProjectExplorer::Task m_cPending;
    bool m_bPendingFatal = false;
    BuildConfiguration* m_pBuildConfiguration = nullptr;
    int m_nErrorCount = 0;
    QString m_cBuffer;
    int m_nBufferSpace = -1;
    int m_nBufferClose = -1;
    int m_nBufferEnd = -1;
    QString m_cText;
    QList<ProjectExplorer::Task> m_cTasks;
    // Per collected task: it came from a line that fails the step.
    QVector<bool> m_cFatal;
    int m_nHandedOn = 0;
};

} // namespace Vrn
} // namespace Morvanth
