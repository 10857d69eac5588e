/*
 * Finds the program file that a command stands for, either anew on each effectiveCommand call or
 * once through resolveAll, whose answer is kept until setCommand.
 */
#include "projectexplorer/ProcessParameters.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ProjectExplorer {

void ProcessParameters::setCommand(const QString& in_cCommand)
{
    m_cCommand = in_cCommand;
    // A stored answer belongs to the old command and must not be given for the new one.
    m_bResolved = false;
}

QString ProcessParameters::effectiveCommand() const
{
    return m_bResolved ? m_cEffectiveCommand : resolve();
}

QString ProcessParameters::prettyArguments() const
{
    return m_cArguments.join(QLatin1Char(' '));
}

void ProcessParameters::resolveAll()
{
    m_cEffectiveCommand = resolve();
    m_bResolved = true;
}

QString ProcessParameters::resolve() const
{
    if (m_cCommand.isEmpty())
        return QString();
    if (m_cCommand.contains(QLatin1Char('/'))) {
        // absoluteFilePath leaves an absolute command as it is. "../bin/tool" in "/work/app"
        // becomes "/work/app/../bin/tool", which cleanPath shortens to "/work/bin/tool".
        const QFileInfo cInfo(QDir(m_cWorkingDirectory).absoluteFilePath(m_cCommand));
        return cInfo.isFile() && cInfo.isExecutable() ? QDir::cleanPath(cInfo.absoluteFilePath()) : QString();
    }
    const QStringList cPath = m_cEnvironment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return QStandardPaths::findExecutable(m_cCommand, cPath);
}

} // namespace ProjectExplorer
