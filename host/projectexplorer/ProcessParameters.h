#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace ProjectExplorer {

// What a process step starts: program, arguments (each one argument, never split again), working folder and
// environment.
class ProcessParameters
{
public:
    void setCommand(const QString& in_cCommand);
    QString command() const { return m_cCommand; }
    void setArguments(const QStringList& in_cArguments) { m_cArguments = in_cArguments; }
    QStringList arguments() const { return m_cArguments; }
    void setWorkingDirectory(const QString& in_cFolder) { m_cWorkingDirectory = in_cFolder; }
    QString workingDirectory() const { return m_cWorkingDirectory; }
    void setEnvironment(const QProcessEnvironment& in_cEnvironment) { m_cEnvironment = in_cEnvironment; }
    QProcessEnvironment environment() const { return m_cEnvironment; }

    // The program to start: a relative path with a folder part is taken against the working folder, a bare
    // name is looked up in the environment's PATH; empty when nothing executable is found.
    QString effectiveCommand() const;
    // The arguments for display, joined by blanks.
    QString prettyArguments() const;
    // Resolves the command once; effectiveCommand then answers the stored result.
    void resolveAll();

private:
    QString resolve() const;

    QString m_cCommand;
    QStringList m_cArguments;
    QString m_cWorkingDirectory;
    QProcessEnvironment m_cEnvironment;
    QString m_cEffectiveCommand;
    bool m_bResolved = false;
};

} // namespace ProjectExplorer
