/*
 * Works out how a command's program must be launched, runs it, relays its output and exit as
 * signals, and ends it together with its descendants. launch() fills in program, folder, arguments
 * and environment without touching the process, so start() can use the result and
 * startsDifferently() can compare a fresh one with the copy kept in m_cStarted. start() and the
 * destructor both go through stop(), so one object has at most one program at a time.
 */
#include "config/CommandProcess.h"

#include "coreplugin/MessageManager.h"
#include "vrn/plugin/DebugLog.h"
#include "vrn/plugin/IdCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace Morvanth::Config {

namespace {

constexpr int kStartTimeout = 30000;

void writeMessage(const QString& in_cText)
{
    Core::MessageManager::write(in_cText, Core::MessageManager::NoModeSwitch);
}

} // namespace

CommandProcess::CommandProcess(QWidget* in_pOwner, const std::string& in_cText)
    : Command(in_cText), m_pOwner(in_pOwner), m_pProcess(std::make_unique<Platform::GroupProcess>())
{
    // One process object serves every start, so the connections are made once here and not in
    // start().
    connect(m_pProcess.get(), &QProcess::readyReadStandardError, this, &CommandProcess::onReadyReadStandardError);
    connect(m_pProcess.get(), &QProcess::readyReadStandardOutput, this, &CommandProcess::onReadyReadStandardOutput);
    connect(m_pProcess.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &CommandProcess::onFinished);
}

CommandProcess::~CommandProcess()
{
    stop();
}

void CommandProcess::stop()
{
    // The tree is ended while the program's id can still be read and the parent ids still lead to
    // it; close() alone would kill just the program itself.
    if (isRunning())
        endProcessTree();
    m_pProcess->close();
}

bool CommandProcess::launch(const Pairs& in_cPairs, Launch& out_cLaunch) const
{
    if (!resolve(out_cLaunch.program, out_cLaunch.folder))
        return false;
    out_cLaunch.environment = Command::environment(in_cPairs);
    // The arguments are worked out from the command's own variables, before the base environment
    // is merged in.
    out_cLaunch.arguments = optionArguments(in_cPairs, out_cLaunch.environment);
    out_cLaunch.environment = mergeEnvironment(out_cLaunch.environment, baseEnvironment());
    // A fixed order lets startsDifferently() compare two environments as plain lists.
    out_cLaunch.environment.sort(Qt::CaseInsensitive);
    if (out_cLaunch.folder.isEmpty())
        out_cLaunch.folder = QFileInfo(out_cLaunch.program).absolutePath();
    for (QString& argument : out_cLaunch.arguments) {
        // "C:/kits/a" has ":/" at positions 1 and 2 and gets native separators. "C:/" is too short
        // with its 3 characters, and "-o=C:/x" keeps its slashes because the drive does not come
        // first.
        if (argument.size() > 3 && argument.midRef(1, 2) == QLatin1String(":/"))
            argument = QDir::toNativeSeparators(argument);
    }
    return true;
}

bool CommandProcess::start(const Pairs& in_cPairs)
{
    stop();
    Launch cLaunch;
    if (!launch(in_cPairs, cLaunch)) {
        writeMessage(tr("ERROR: Command %1 could not be found within the PVK.")
                         .arg(QString::fromStdString(commandUri())));
        return false;
    }
    if (!QFileInfo::exists(cLaunch.program)) {
        writeMessage(tr("ERROR: File '%1' could not be found.").arg(cLaunch.program));
        return false;
    }
    m_pProcess->setEnvironment(cLaunch.environment);
    logEnvironment(cLaunch.environment);

    m_pProcess->setWorkingDirectory(cLaunch.folder);
    m_pProcess->start(cLaunch.program, cLaunch.arguments, QIODevice::ReadWrite);
    m_pProcess->waitForStarted(kStartTimeout);
    // This blocks the caller. The lower bound of 0 keeps a negative pause from becoming a huge
    // unsigned wait.
    QThread::msleep(ulong(std::max(m_nStartPause, 0)));
    m_cCommandLine = tr("%1 %2").arg(QDir::toNativeSeparators(cLaunch.program), cLaunch.arguments.join(QLatin1Char(' ')));
    m_cStarted = cLaunch;
    return true;
}

bool CommandProcess::startsDifferently(const Pairs& in_cPairs) const
{
    Launch cNow;
    // A command that can no longer be resolved while its program still runs counts as different.
    return isRunning() && !(launch(in_cPairs, cNow) && cNow == m_cStarted);
}

QByteArray CommandProcess::readAll(bool in_bStdError)
{
    return in_bStdError ? m_pProcess->readAllStandardError() : m_pProcess->readAllStandardOutput();
}

qint64 CommandProcess::write(const QByteArray& in_cData)
{
    return m_pProcess->write(in_cData);
}

bool CommandProcess::isRunning() const
{
    // A process that is still starting does not count as running.
    return m_pProcess->state() == QProcess::Running;
}

QString CommandProcess::commandLine() const
{
    return m_cCommandLine;
}

void CommandProcess::setStartPause(int in_nMilliseconds)
{
    m_nStartPause = in_nMilliseconds;
}

void CommandProcess::onFinished(int in_nExitCode)
{
    emit finished(in_nExitCode);
}

void CommandProcess::onReadyReadStandardError()
{
    emit readReady(true);
}

void CommandProcess::onReadyReadStandardOutput()
{
    emit readReady(false);
}

void CommandProcess::logEnvironment(const QStringList& in_cEnvironment) const
{
    Helper::IdCheck* check = Helper::IdCheck::instance();
    if (!check || !check->isLogSwitchOn())
        return;
    const QString separator = QStringLiteral("\n    ");
    // Values are masked before the texts are joined, so the debug log and the messages pane both
    // get the masked form.
    QStringList shown;
    for (const QString& text : in_cEnvironment)
        shown << maskedText(text);
    const QString text = tr("Using Environment:%1%2").arg(separator, shown.join(separator));
    if (Helper::debugLogEnabled)
        qDebug().noquote() << text;
    writeMessage(text);
}

// Ends the program's descendants, each before its parent, then the program, then whatever is left of its
// process group. Processes that started before the program cannot be its descendants: a listed parent id
// that matches only through a reused process id is skipped that way.
void CommandProcess::endProcessTree()
{
    const qint64 program = m_pProcess->processId();
    std::vector<Platform::ProcessTree::Entry> processes = Platform::ProcessTree::snapshot();
    const auto self = std::find_if(processes.begin(), processes.end(),
                                   [program](const auto& in_cEntry) { return in_cEntry.id == program; });
    // Without an entry for the program there is no start time to filter by, and just the process
    // group is ended.
    if (self != processes.end()) {
        const quint64 started = self->startTime;
        processes.erase(std::remove_if(processes.begin(), processes.end(),
                                       [started](const auto& in_cEntry) { return in_cEntry.startTime < started; }),
                        processes.end());
        std::vector<qint64> path;
        killProcessTree(processes, program, path);
    }
    // The walk cannot reach a process whose own parent has already ended, as the chain of parent
    // ids is broken there; if it is still in the group, it ends here.
    Platform::ProcessTree::terminateGroup(program);
}

void CommandProcess::killProcessTree(const std::vector<Platform::ProcessTree::Entry>& in_cProcesses, qint64 in_nId,
                                     std::vector<qint64>& io_cPath)
{
    // The path holds the ids from the program down to this one, so parent ids that form a circle
    // end the descent. With 10 the parent of 20 and 20 the parent of 30, the order of ending is
    // 30, 20, 10.
    io_cPath.push_back(in_nId);
    for (const auto& entry : in_cProcesses) {
        if (entry.parent == in_nId && std::find(io_cPath.begin(), io_cPath.end(), entry.id) == io_cPath.end())
            killProcessTree(in_cProcesses, entry.id, io_cPath);
    }
    io_cPath.pop_back();
    Platform::ProcessTree::terminate(in_nId);
}

// Values of variables whose names say they hold a secret are not shown.
QString CommandProcess::maskedText(const QString& in_cText)
{
    static const char* const secretWords[] = {"PASSWORD", "PASSWD", "SECRET", "TOKEN", "API_KEY", "APIKEY",
                                              "CREDENTIAL"};
    const int equals = in_cText.indexOf(QLatin1Char('='));
    if (equals < 0)
        return in_cText;
    // Only the name decides: "MY_TOKEN=abc" becomes "MY_TOKEN=***", while "PATH=token" is shown as
    // it is.
    const QString name = in_cText.left(equals);
    for (const char* word : secretWords) {
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive))
            return name + QLatin1String("=***");
    }
    return in_cText;
}

} // namespace Morvanth::Config
