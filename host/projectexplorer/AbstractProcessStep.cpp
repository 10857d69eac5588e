/*
 * Runs one external process as a build step and turns its raw output into decoded lines. doRun()
 * starts the process, whose ready-read signals feed onReadyRead(); that cuts the bytes into lines,
 * and deliver() passes them to stdOutput() or stdError(), which show them to the parser and emit
 * addOutput(). A run ends through onFinished() or, when the process could not start, through
 * processStartupFailed(). Both lead to finish(), where m_bRunning and m_bCanceled decide whether
 * and with what result finished() is emitted.
 */
#include "projectexplorer/AbstractProcessStep.h"

#include "projectexplorer/IOutputParser.h"

#include <QDir>
#include <QTextCodec>
#include <QTextDecoder>

#include <cstring>

namespace ProjectExplorer {

// One output channel: the bytes of a line not yet ended, and the decoder that keeps split characters.
struct AbstractProcessStep::Channel
{
    QProcess::ProcessChannel channel;
    bool error;
    QByteArray pending;
    std::unique_ptr<QTextDecoder> decoder{QTextCodec::codecForName("UTF-8")->makeDecoder()};
};

AbstractProcessStep::AbstractProcessStep(BuildStepList* in_pStepList, Core::Id in_cId) : BuildStep(in_pStepList, in_cId) {}

// Disconnects before killing, so that the dying process cannot call back into a step that is being
// destroyed. The wait is bounded to one second.
AbstractProcessStep::~AbstractProcessStep()
{
    if (m_pProcess) {
        m_pProcess->disconnect(this);
        m_pProcess->kill();
        m_pProcess->waitForFinished(1000);
    }
}

void AbstractProcessStep::setOutputParser(IOutputParser* in_pParser)
{
    // Deletes the previous parser, and its connections go with it; null just leaves the step
    // without a parser.
    m_pParser.reset(in_pParser);
    if (!in_pParser)
        return;
    connect(in_pParser, &IOutputParser::addOutput, this,
            [this](const QString& in_cText, OutputFormat in_nFormat) { emit addOutput(in_cText, in_nFormat); });
    connect(in_pParser, &IOutputParser::addTask, this, &BuildStep::addTask);
}

void AbstractProcessStep::appendOutputParser(IOutputParser* in_pParser)
{
    if (m_pParser)
        m_pParser->appendOutputParser(in_pParser);
    else
        setOutputParser(in_pParser);
}

bool AbstractProcessStep::init()
{
    return true;
}

void AbstractProcessStep::doRun()
{
    m_bCanceled = false;
    // Set before the first possible failure, because finish() ignores calls while no run is marked
    // as running.
    m_bRunning = true;
    const QString cProgram = m_cParameters.effectiveCommand();
    if (cProgram.isEmpty()) {
        processStartupFailed();
        return;
    }
    // Fresh channels for each run, so neither unfinished bytes nor decoder state carry over from
    // the previous one.
    m_pOut.reset(new Channel{QProcess::StandardOutput, false, {}});
    m_pErr.reset(new Channel{QProcess::StandardError, true, {}});
    auto* pProcess = new QProcess(this);
    m_pProcess = pProcess;
    pProcess->setWorkingDirectory(m_cParameters.workingDirectory());
    pProcess->setProcessEnvironment(m_cParameters.environment());
    // All connections are made before start(), since a failure to start may be reported from
    // inside that call.
    connect(pProcess, &QProcess::readyReadStandardOutput, this, [this] { onReadyRead(*m_pOut, false); });
    connect(pProcess, &QProcess::readyReadStandardError, this, [this] { onReadyRead(*m_pErr, false); });
    connect(pProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &AbstractProcessStep::onFinished);
    connect(pProcess, &QProcess::errorOccurred, this, &AbstractProcessStep::onError);
    connect(pProcess, &QProcess::started, this, &AbstractProcessStep::processStarted);
    pProcess->start(cProgram, m_cParameters.arguments(), QIODevice::ReadOnly);
}

// Only marks and kills; the step still ends through onFinished() once the process is gone, and
// finish() then reports failure.
void AbstractProcessStep::doCancel()
{
    m_bCanceled = true;
    if (m_pProcess)
        m_pProcess->kill();
}

void AbstractProcessStep::processStarted()
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the path is not taken
    // for a placeholder.
    emit addOutput(tr("Starting: \"%1\" %2").arg(QDir::toNativeSeparators(m_cParameters.effectiveCommand()),
                                                 m_cParameters.prettyArguments()),
                   OutputFormat::NormalMessage);
}

// Flushes the parser first, so that processSucceeded(), called next by onFinished(), also sees
// errors found in the last lines. An ignored non-zero code is still reported as an error message
// here.
void AbstractProcessStep::processFinished(int in_nExitCode, QProcess::ExitStatus in_nStatus)
{
    if (m_pParser)
        m_pParser->flush();
    const QString cCommand = QDir::toNativeSeparators(m_cParameters.effectiveCommand());
    if (in_nStatus == QProcess::NormalExit && in_nExitCode == 0)
        emit addOutput(tr("The process \"%1\" exited normally.").arg(cCommand), OutputFormat::NormalMessage);
    else if (in_nStatus == QProcess::NormalExit)
        emit addOutput(tr("The process \"%1\" exited with code %2.").arg(cCommand).arg(in_nExitCode),
                       OutputFormat::ErrorMessage);
    else
        emit addOutput(tr("The process \"%1\" crashed.").arg(cCommand), OutputFormat::ErrorMessage);
}

// Names command() because effectiveCommand() is empty when doRun() comes here. An override has to
// end the run itself, or finished() is not emitted.
void AbstractProcessStep::processStartupFailed()
{
    emit addOutput(tr("Could not start process \"%1\" %2")
                       .arg(QDir::toNativeSeparators(m_cParameters.command()), m_cParameters.prettyArguments()),
                   OutputFormat::ErrorMessage);
    finish(false);
}

// A fatal parser error outweighs exit code 0 and an ignored return value. Code 2 succeeds only
// with m_bIgnoreReturnValue set; a crash fails either way.
bool AbstractProcessStep::processSucceeded(int in_nExitCode, QProcess::ExitStatus in_nStatus)
{
    if (m_pParser && m_pParser->hasFatalErrors())
        return false;
    return in_nStatus == QProcess::NormalExit && (in_nExitCode == 0 || m_bIgnoreReturnValue);
}

void AbstractProcessStep::stdOutput(const QString& in_cLine)
{
    if (m_pParser)
        m_pParser->stdOutput(in_cLine);
    emit addOutput(in_cLine, OutputFormat::Stdout, DontAppendNewline);
}

void AbstractProcessStep::stdError(const QString& in_cLine)
{
    if (m_pParser)
        m_pParser->stdError(in_cLine);
    emit addOutput(in_cLine, OutputFormat::Stderr, DontAppendNewline);
}

// The first call of a run wins and later ones do nothing. The flag falls before the signal, so a
// listener already finds the step idle.
void AbstractProcessStep::finish(bool in_bSucceeded)
{
    if (!m_bRunning)
        return;
    m_bRunning = false;
    emit finished(in_bSucceeded && !m_bCanceled);
}

// Hands on every complete line, each decoded on its own (a line end is never part of a split character); with
// flush also the rest, as a line of its own.
void AbstractProcessStep::onReadyRead(Channel& io_cChannel, bool in_bFlush)
{
    if (!m_pProcess)
        return;
    // readAll() reads the currently selected channel only, so the choice has to come first.
    m_pProcess->setReadChannel(io_cChannel.channel);
    const QByteArray cChunk = m_pProcess->readAll();
    const char* pStart = cChunk.constData();
    const char* const pEnd = pStart + cChunk.size();
    // With "x" pending and the chunk "ab\ncd", this delivers "xab\n" and leaves "cd" pending for
    // the next call.
    for (const void* pFound; (pFound = std::memchr(pStart, '\n', std::size_t(pEnd - pStart)));) {
        const char* pNext = static_cast<const char*>(pFound) + 1;
        QString cLine;
        if (io_cChannel.pending.isEmpty()) {
            cLine = io_cChannel.decoder->toUnicode(pStart, int(pNext - pStart));
        } else {
            io_cChannel.pending.append(pStart, int(pNext - pStart));
            cLine = io_cChannel.decoder->toUnicode(io_cChannel.pending);
            // Emptied before delivery, so the same bytes cannot be handed on twice.
            io_cChannel.pending.clear();
        }
        pStart = pNext;
        deliver(cLine, io_cChannel.error);
        if (!m_pProcess)
            return;
    }
    io_cChannel.pending.append(pStart, int(pEnd - pStart));
    if (in_bFlush && !io_cChannel.pending.isEmpty()) {
        const QString cRest = io_cChannel.decoder->toUnicode(io_cChannel.pending);
        io_cChannel.pending.clear();
        // If the rest is only the beginning of a split character, the decoder returns no text and
        // nothing is delivered.
        if (!cRest.isEmpty())
            deliver(cRest, io_cChannel.error);
    }
}

void AbstractProcessStep::deliver(const QString& in_cLine, bool in_bError)
{
    if (in_bError)
        stdError(in_cLine);
    else
        stdOutput(in_cLine);
}

void AbstractProcessStep::onFinished(int in_nExitCode, QProcess::ExitStatus in_nStatus)
{
    // Line handlers are foreign code that may delete the step, so the guard is checked before
    // members are used again.
    QPointer<AbstractProcessStep> pThis(this);
    onReadyRead(*m_pOut, true);
    if (pThis)
        onReadyRead(*m_pErr, true);
    if (!pThis)
        return;
    // The process is still emitting its signal here, so it may only be deleted later, from the
    // event loop.
    if (m_pProcess)
        m_pProcess->deleteLater();
    // Cleared by hand because deleteLater() leaves the pointer set for now; from here on
    // doCancel() has nothing to kill.
    m_pProcess.clear();
    processFinished(in_nExitCode, in_nStatus);
    finish(processSucceeded(in_nExitCode, in_nStatus));
}

// QProcess sends no finished() after a failed start, so that case ends here. Other errors are left
// alone: a crash also arrives in onFinished().
void AbstractProcessStep::onError(QProcess::ProcessError in_nError)
{
    if (in_nError != QProcess::FailedToStart || !m_pProcess)
        return;
    m_pProcess->deleteLater();
    m_pProcess.clear();
    processStartupFailed();
}

} // namespace ProjectExplorer
