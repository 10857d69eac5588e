#pragma once

#include "projectexplorer/BuildStep.h"
#include "projectexplorer/Task.h"

#include <QObject>

namespace ProjectExplorer {

// A parser of build output in a chain: each line goes to the parser, which forwards it to its child; the
// tasks and output a child reports come up through its parent's taskAdded and outputAdded.
class IOutputParser : public QObject
{
    Q_OBJECT

public:
    IOutputParser();
    ~IOutputParser() override;

    // Appends the parser at the end of the chain; the chain owns it.
    void appendOutputParser(IOutputParser* in_pParser);
    IOutputParser* takeOutputParserChain();
    IOutputParser* childParser() const;
    void setChildParser(IOutputParser* in_pParser);

    virtual void stdOutput(const QString& in_cLine);
    virtual void stdError(const QString& in_cLine);
    virtual bool hasFatalErrors() const;
    virtual void setWorkingDirectory(const QString& in_cFolder);
    // Reports what the chain still holds back (a task waiting for more lines).
    void flush();

    static QString rightTrimmed(const QString& in_cText);

signals:
    void addOutput(const QString& in_cText, ProjectExplorer::BuildStep::OutputFormat in_nFormat);
    void addTask(const ProjectExplorer::Task& in_cTask, int in_nLinkedOutputLines = 0, int in_nSkipLines = 0);

public slots:
    virtual void outputAdded(const QString& in_cText, ProjectExplorer::BuildStep::OutputFormat in_nFormat);
    virtual void taskAdded(const ProjectExplorer::Task& in_cTask, int in_nLinkedOutputLines = 0, int in_nSkipLines = 0);

protected:
    virtual void doFlush();

private:
    IOutputParser* m_pParser = nullptr;
};

} // namespace ProjectExplorer
