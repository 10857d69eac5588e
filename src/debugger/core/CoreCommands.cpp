/*
 * Runs a command tool as a child process and shows its session in a trace with an input line, a
 * log file and tab completion. Changes of kit, connection or symbols go through a delayed event to
 * refreshSession() and refreshVariables(), which start, restart or stop the tool. m_bRunning says
 * whether the session is meant to run, the process says whether it does. Input goes through
 * sendCommand() to the tool; onReadReady() splits what comes back between trace, log, error text
 * and completion reply. setCommand() has to create the process and createLayout() the widgets
 * before a session can be shown.
 */
#include "debugger/core/CoreCommands.h"

#include "ui_corecommands.h"

#include "config/CommandProcess.h"
#include "config/Configurations.h"
#include "debugger/core/LogSettingsDialog.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/SymbolFile.h"
#include "debugger/engine/SymbolManager.h"
#include "widgets/KeyReporting.h"
#include "widgets/LineEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSettings>
#include <QStringListModel>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace Morvanth::Debugger {

namespace {

// Bounds the history when a line is added, when a saved state is restored and when another view's
// state is taken over.
constexpr int kHistorySize = 50;
// Milliseconds a completion request may stay unanswered before the next one is let through.
constexpr int kCompletionTimeout = 2000;
// Searched for in the tool's error output: when it turns up, the completer is defined again and
// the message is not shown.
const char* const kCompleterMissing = "NameError: name 'Norkcompleter' is not defined";
const QString kLogRule = QStringLiteral("\n------------------\n");

QIcon resourceIcon(const char* in_pName)
{
    return QIcon(QStringLiteral(":/morvanth/debugger/res/%1.png").arg(QLatin1String(in_pName)));
}

// "1234B", "12KB", "12MB" (whole units).
QString sizeText(qint64 in_nBytes)
{
    // Units are powers of ten and the division drops the remainder: 999 gives "999B", 1999 gives
    // "1KB" and 999999 still "999KB".
    if (in_nBytes <= 999)
        return QStringLiteral("%1B").arg(in_nBytes);
    if (in_nBytes < 1000000)
        return QStringLiteral("%1KB").arg(in_nBytes / 1000);
    return QStringLiteral("%1MB").arg(in_nBytes / 1000000);
}

QString withBackslashes(QString in_cText)
{
    return in_cText.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace

CoreCommands::CoreCommands(CoreServices* in_pServices)
    : CoreWidget(in_pServices),
      m_pUi(new Ui::CoreCommands),
      m_pCompleterTimer(new QTimer(this)),
      m_cDelayEventCompleterText(QStringLiteral("CoreCommands::onDelayEventProcessPendingCompleterText()"), 100, this,
                                 &CoreCommands::onDelayEventProcessPendingCompleterText),
      m_cDelayEventErrorText(QStringLiteral("CoreCommands::onDelayEventShowPendingErrorText()"), 100, this,
                             &CoreCommands::onDelayEventShowPendingErrorText),
      m_cDelayEventUpdate(QStringLiteral("CoreCommands::onDelayEventUpdate()"), 1000, this,
                          &CoreCommands::onDelayEventUpdate),
      m_cDelayEventTooltip(QStringLiteral("CoreCommands::onDelayShowTooltip()"), 500, this,
                           &CoreCommands::onDelayShowTooltip)
{
    // One deadline per request; requestCompletion() arms the timer again for the next.
    m_pCompleterTimer->setSingleShot(true);
    connect(m_pCompleterTimer, &QTimer::timeout, this, &CoreCommands::onCompleterTimedOut);
}

CoreCommands::~CoreCommands()
{
    if (m_pProcess) {
        // The signals are cut first: ending the process could still emit readReady or finished,
        // and their slots use the trace and the log of a view that is being destroyed.
        disconnect(m_pProcess, nullptr, this, nullptr);
        writeToTool("q");
        delete m_pProcess;
    }
    m_cLogFile.close();
    delete m_pUi;
}

void CoreCommands::setCommand(const std::string& in_cCommand)
{
    // The first call decides the command; later calls change nothing.
    if (m_pProcess)
        return;
    m_cCommand = in_cCommand;
    const Config::Configurations::Kit* kit = Config::Configurations::instance()->findKit(m_pServices->kitURI());
    // Completion is on for any value other than "no"; without a kit it is off.
    m_bTabComplete = kit && Config::Configurations::uriValue(kit->plugins, m_cCommand + "/tabcomplete") != "no";
    m_pProcess = new Config::CommandProcess(this, in_cCommand);
    m_pProcess->setParent(this);
    connect(m_pProcess, &Config::CommandProcess::readReady, this, &CoreCommands::onReadReady, Qt::UniqueConnection);
    connect(m_pProcess, &Config::CommandProcess::finished, this, &CoreCommands::onProcessFinished);
}

void CoreCommands::setConnected(bool in_bConnected)
{
    CoreWidget::setConnected(in_bConnected);
    // The session is not touched here: the delayed event ends in refreshSession(true), the same
    // path that changes of kit and symbols take.
    m_cDelayEventUpdate.trigger(false);
}

void CoreCommands::kitChanged(const std::string&)
{
    m_cDelayEventUpdate.trigger(false);
}

QVBoxLayout* CoreCommands::createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf)
{
    QVBoxLayout* layout = CoreWidget::createLayout(in_cRow, in_pDuplicateOf);
    auto* box = new QHBoxLayout;
    layout->addLayout(box);
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setOrientation(Qt::Vertical);
    auto* form = new QWidget(this);
    m_pUi->setupUi(form);
    box->addWidget(m_pToolBar);
    box->addWidget(form);

    m_pSessionButton = addToolButton("start_session", tr("Start Session"), &CoreCommands::onSessionStartStopClicked);
    m_pRestartButton = addToolButton("refresh", tr("Restart"), &CoreCommands::onSessionRestartClicked);
    m_pRestartButton->setEnabled(false);
    m_pLogButton = addToolButton("start_log", tr("Start Logging"), &CoreCommands::onLogStartStopClicked);
    m_pLogFolderButton =
        addToolButton("open_log", tr("Show Log Folder\n(in explorer)"), &CoreCommands::onLogOpenClicked);
    m_pClearLogButton = addToolButton("clear_log", tr("Clear Log"), &CoreCommands::onLogClearClicked);
    m_pSettingsButton = addToolButton("settings", tr("Settings"), &CoreCommands::onLogSettingsClicked);

    m_pInputLine = new Widgets::LineEdit(this, Widgets::ReportLineMoves);
    m_pInputLine->setMaximumHeight(m_pUi->lineEdit_prompt->maximumHeight());
    m_pInputLine->setPlaceholderText(m_pUi->lineEdit_prompt->placeholderText());
    // replaceWidget() hands back the layout item of the old widget, which the caller owns, hence
    // the delete. It does not delete the old widget itself, so that follows, after its height and
    // placeholder were copied. The form's pointer is then turned to the new line so that it does
    // not dangle.
    delete m_pUi->verticalLayout->replaceWidget(m_pUi->lineEdit_prompt, m_pInputLine);
    delete m_pUi->lineEdit_prompt;
    m_pUi->lineEdit_prompt = m_pInputLine;
    setContentWidget(m_pInputLine);
    connect(m_pInputLine, &Widgets::LineEdit::keyPressed, this, &CoreCommands::onKeyPressed);
    connect(m_pInputLine, &Widgets::LineEdit::movePosition, this, &CoreCommands::onTextEditMovePosition);

    if (SymbolManager* symbols = m_pServices->symbolManager())
        connect(symbols, &SymbolManager::symbolsChanged, this, &CoreCommands::onSymbolsChange);
    connect(trace(), &QTextEdit::selectionChanged, this, &CoreCommands::onTraceSelectionChanged);
    // No kit has this URI, so the first refresh sees another kit and clears the trace, even when
    // the current URI is empty.
    m_cKitUri = "<none>";
    return layout;
}

bool CoreCommands::updateData(QObject*, bool, bool)
{
    return true;
}

QToolButton* CoreCommands::addToolButton(const char* in_pIcon, const QString& in_cToolTip,
                                         void (CoreCommands::*in_pSlot)())
{
    // The toolbar has to exist by now, since the button is added to it. Buttons appear in the
    // order of the calls.
    auto* button = new QToolButton(this);
    button->setIcon(resourceIcon(in_pIcon));
    button->setToolTip(in_cToolTip);
    connect(button, &QToolButton::clicked, this, in_pSlot);
    m_pToolBar->addWidget(button);
    return button;
}

QTextEdit* CoreCommands::trace() const
{
    return m_pUi->textEdit_trace;
}

void CoreCommands::onSymbolsChange(QString, bool)
{
    // Without a connection the change can wait: setConnected() triggers a refresh of its own.
    if (m_bConnected)
        m_cDelayEventUpdate.trigger(false);
}

void CoreCommands::onDelayEventUpdate(const Helper::DelayEvent&)
{
    refreshSession(true);
}

// The kit, the device's lock, the tool's variables and the symbol files as they are now; with in_bRestart a
// changed variable restarts a session meant to run (the device variable always counts as changed).
void CoreCommands::refreshSession(bool in_bRestart)
{
    // Nothing happens before setCommand(), or when a call made from here leads back into this
    // method. With in_bRestart false, as from the session button, a running tool is left alone
    // because the click is about to stop it.
    if (!m_pProcess || m_bRefreshing || (!in_bRestart && m_pProcess->isRunning()))
        return;
    // Falls back to its old value on each way out, including the early return for a missing kit.
    const QScopedValueRollback<bool> guard(m_bRefreshing, true);
    // The session's output stays while the same kit goes on (a reconnect); a note or another kit's goes.
    const bool bClear = m_bNoteShown || m_cKitUri != m_pServices->kitURI();
    // Stored after the comparison above, which needs the URI of the last refresh.
    m_cKitUri = m_pServices->kitURI();
    const bool canLock = m_pServices->deviceProperty("canLock") == "yes";
    const bool locked = m_pServices->deviceProperty("locked") == "yes";
    // A device that does not report "canLock" as "yes" counts as unlocked, whatever its "locked"
    // property says.
    const bool usable = !m_cKitUri.empty() && !(canLock && locked);
    m_pSessionButton->setEnabled(usable);
    m_pRestartButton->setEnabled(usable);
    if (usable) {
        Config::Configurations::Kit* kit = Config::Configurations::instance()->findKit(m_cKitUri);
        m_pProcess->setKit(kit);
        if (!kit) {
            trace()->setHtml(tr("<center><h2>SDK doesn't support commands</h2><center>"));
            // Marks the trace as holding a note, so that the next refresh clears it before session
            // output appears.
            m_bNoteShown = true;
            return;
        }
        m_cPrompt = QString::fromStdString(Config::Configurations::uriValue(kit->plugins, m_cCommand + "/prompt"));
        // The kit's default is used once, and not at all when restoreState() found a saved
        // "Running", which clears the flag too. "running" makes the session start, another
        // non-empty value keeps it stopped, and an empty one leaves m_bRunning as it is.
        if (m_bUseKitDefault) {
            m_bUseKitDefault = false;
            const std::string start = Config::Configurations::uriValue(kit->plugins, m_cCommand + "/default");
            if (!start.empty())
                m_bRunning = start == "running";
        }
        // A kit without a prompt takes no typed commands; scrollTraceToEnd() then leaves the focus
        // in the trace.
        m_pInputLine->setVisible(!m_cPrompt.isEmpty());
        m_pInputLine->setPlaceholderText(m_cPrompt.isEmpty() ? QString() : tr("%1 command").arg(m_cPrompt));
    }
    if (bClear) {
        trace()->clear();
        // Forces a restart after a change of kit: the new set holds at least "device", so it
        // differs from an empty one.
        m_cToolVariables.clear();
    }
    // Worked out anew at each refresh, so the flag falls once a kit is there and the device is
    // unlocked.
    m_bNoteShown = m_cKitUri.empty() || (canLock && locked);
    if (m_cKitUri.empty())
        trace()->setHtml(tr("<center><h2>Open a project or attach to a device to use commands</h2><center>"));
    else if (canLock && locked)
        trace()->setHtml(tr("<center><h2>Current device must be unlocked before this session can be started</h2>"
                            "<center>"));
    else
        refreshVariables(in_bRestart);
}

// The tool goes on while it would be started as it was: a changed variable, command line or environment (a
// kit in another folder, other symbol files; not while a lost connection is open or reconnected), Restart or a
// session meant to run that does not (or the reverse) restarts or stops it.
void CoreCommands::refreshVariables(bool in_bRestart)
{
    std::map<std::string, std::string> variables;
    for (const std::string& name : m_pServices->devicePropertyNames()) {
        const std::string value = m_pServices->deviceProperty(name);
        // Empty values are neither passed on nor compared. A property that becomes empty therefore
        // drops out of the map, which counts as a change.
        if (!value.empty()) {
            m_pProcess->setVariable(name, value, m_pServices->devicePropertyType(name));
            variables[name] = value;
        }
    }
    std::string device = m_pServices->deviceURI();
    if (device.rfind("device://", 0) != 0)
        device.clear();
    m_pProcess->setVariable("device", device, false);
    variables["device"] = device;
    // The list is built anew from the symbol files of the moment, and before startsDifferently()
    // is asked below.
    m_pProcess->clearElfs();
    if (SymbolManager* symbols = m_pServices->symbolManager()) {
        for (size_t i = 0; i < symbols->symbolFileCount(); ++i) {
            const SymbolFile* file = symbols->symbolFile(i);
            m_pProcess->addElf(file->core, file->elfPath);
        }
    }
    const auto* pairs = m_pServices->configurationValues();
    // Taking the request resets it, so one click on Restart leads to one restart.
    const bool requested = std::exchange(m_bRestartRequested, false);
    // Compared before the new variables are moved into the member. While the link is down
    // startsDifferently() is not asked, but the other three reasons still count.
    const bool changed = requested || variables != m_cToolVariables || m_bRunning != m_pProcess->isRunning()
                         || (!m_pServices->isLinkDown()
                             && m_pProcess->startsDifferently(pairs ? *pairs : Config::Command::Pairs()));
    // Stored even when no restart is allowed: the session button starts the tool right after this
    // with these variables, and the next delayed refresh must not find them changed and restart
    // it.
    m_cToolVariables = std::move(variables);
    if (!in_bRestart || !changed)
        return;
    if (m_bRunning)
        startProcess();
    else
        stopProcess();
}

// A tool that cannot be started leaves the session stopped, with the reason in the trace.
void CoreCommands::startProcess()
{
    // Ends an earlier run and clears m_bRunning, so each failure below leaves the session marked
    // as stopped.
    endProcess();
    const auto* pairs = m_pServices->configurationValues();
    const bool found = m_pProcess->start(pairs ? *pairs : Config::Command::Pairs());
    // A tool can be found and be gone again at once, so the process is asked as well.
    if (!found || !m_pProcess->isRunning()) {
        showSessionState(startFailure());
        return;
    }
    initCompleter();
    // Set once the tool is known to run and before showSessionState(), which chooses the banner by
    // it. A finish reported during the start is ignored by onProcessFinished(), as the flag is
    // still false then.
    m_bRunning = true;
    showSessionState();
}

void CoreCommands::stopProcess()
{
    endProcess();
    showSessionState();
}

void CoreCommands::endProcess()
{
    // Cleared before the process is stopped, so that onProcessFinished() takes the end as wanted
    // and reports no exit code.
    m_bRunning = false;
    if (!m_pProcess->isRunning())
        return;
    writeToTool("q");
    m_pProcess->stop();
}

QString CoreCommands::startFailure() const
{
    QString program;
    QString folder;
    // The reason is looked for after the failure, from the general to the particular: no program
    // in the kit, a path without a file, and otherwise a program that did not stay up. The result
    // is plain text; showSessionState() escapes it.
    if (!m_pProcess->resolve(program, folder))
        return tr("The kit has no program for this command.");
    program = QDir::toNativeSeparators(program);
    if (!QFileInfo::exists(program))
        return tr("The program %1 does not exist.").arg(program);
    return tr("The program %1 did not start or ended at once.").arg(program);
}

// The tool ended by itself.
void CoreCommands::onProcessFinished(int in_nExitCode)
{
    // Ends brought about by endProcess() stop here, since that has already cleared the flag and
    // its callers show the state.
    if (!m_bRunning)
        return;
    m_bRunning = false;
    appendPlainBlock(tr("The tool ended with exit code %1.").arg(in_nExitCode));
    showSessionState();
}

void CoreCommands::showSessionState(const QString& in_cFailure)
{
    // Buttons and banner follow m_bRunning, so callers set it first. The method is also called
    // after the trace was cleared, to put the banner back.
    m_pRestartButton->setEnabled(m_bRunning);
    if (m_bRunning) {
        m_pSessionButton->setToolTip(tr("Stop Session"));
        m_pSessionButton->setIcon(resourceIcon("stop_session"));
        trace()->append(tr("<h2>Session Started</h2>Log information will appear here when available.<br/><br/>"));
        // append() may read its text as HTML, so the command line goes in as plain text, where a
        // "<" or "&" stays what it is.
        appendPlainBlock(m_pProcess->commandLine() + QStringLiteral("\n\n"));
        scrollTraceToEnd();
        return;
    }
    m_pSessionButton->setToolTip(tr("Start Session"));
    m_pSessionButton->setIcon(resourceIcon("start_session"));
    // Escaped because a program path may hold "&" or similar, and this text becomes part of the
    // HTML below.
    const QString failure = in_cFailure.isEmpty() ? QString() : in_cFailure.toHtmlEscaped() + QStringLiteral("<br/>");
    trace()->append(
        tr("<h2>Stopped Session</h2>%1Use toolbar [Play] icon on the left to start.<br/><br/>").arg(failure));
}

void CoreCommands::onSessionStartStopClicked()
{
    if (!m_pProcess)
        return;
    // Brings kit, variables and symbol files up to date before a start, without starting anything
    // itself; a tool that runs is passed over and then stopped.
    refreshSession(false);
    if (m_pProcess->isRunning())
        stopProcess();
    else
        startProcess();
}

void CoreCommands::onSessionRestartClicked()
{
    // The wish travels in the flag because the delayed event carries no reason; refreshVariables()
    // picks it up.
    m_bRestartRequested = true;
    m_cDelayEventUpdate.trigger(false);
}

void CoreCommands::onKeyPressed(int in_nKey, int, int)
{
    QCompleter* completer = m_pInputLine->completer();
    switch (in_nKey) {
    case Widgets::CopyKey:
        m_pInputLine->copy();
        break;
    case Widgets::PasteKey:
        // Pasted text goes straight to the tool, line by line, not into the input line first.
        if (const QClipboard* clipboard = QApplication::clipboard())
            sendCommand(clipboard->text(), false);
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // A shorter token can have more matches than the list at hand, so the tool is asked again.
        requestCompletion();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (completer)
            completer->popup()->hide();
        sendCommand(m_pInputLine->text(), true);
        break;
    default:
        // As long as the completer still has matches for what is typed, it narrows them by itself;
        // the tool is asked when none are left.
        if (!completer || completer->completionCount() == 0)
            requestCompletion();
    }
}

// Lines holding "quit()" or "exit()" are dropped; carriage returns are dropped. Text not from the input line
// keeps its unterminated last line in the input line.
bool CoreCommands::sendCommand(const QString& in_cText, bool in_bFromInput)
{
    // The clipboard text "a\r\nb" becomes the lines "a" and "b": "a" is sent and "b" waits in the
    // input line. Text ending in a line feed leaves an empty remainder, and text without one sends
    // nothing. An empty input line still sends a bare line feed.
    QStringList lines = QString(in_cText).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    const QString remainder = in_bFromInput ? QString() : lines.takeLast();
    // insertPlainText() writes at the trace's cursor, which a click may have left in the middle of
    // older output.
    trace()->moveCursor(QTextCursor::End);
    bool bUnsent = false;
    for (const QString& line : lines) {
        if (line.contains(QLatin1String("quit()")) || line.contains(QLatin1String("exit()")))
            continue;
        trace()->insertPlainText(line + QLatin1Char('\n'));
        // A line that got through makes the next prompt update the views. Failures are gathered
        // and reported once after the loop, not per line.
        if (!writeToTool(QStringLiteral("%1\n").arg(line).toUtf8()))
            bUnsent = true;
        else
            m_bLineAnswerPending = true;
        // Unsent lines are kept too, so they can be called back and sent again after a start.
        if (!line.isEmpty())
            addToHistory(line);
    }
    if (bUnsent)
        appendPlainBlock(tr("No session is running: the command was not sent. Start the session and send it again."));
    if (in_bFromInput) {
        m_pInputLine->clear();
    } else {
        m_pInputLine->setText(remainder);
        m_pInputLine->end(false);
    }
    return true;
}

void CoreCommands::addToHistory(const QString& in_cLine)
{
    // Compared with the newest entry alone: "a", "a" is stored once, while "a", "b", "a" stays
    // three entries.
    if (m_cHistory.isEmpty() || m_cHistory.last() != in_cLine) {
        m_cHistory.append(in_cLine);
        while (m_cHistory.size() > kHistorySize)
            m_cHistory.removeFirst();
    }
    // One past the newest entry stands for the empty line, so the next step back shows the line
    // just entered. This holds for a repeated line too.
    m_nHistoryIndex = m_cHistory.size();
}

void CoreCommands::onTextEditMovePosition(int in_nModeType)
{
    // The index runs from 0 to the size of the history. With three entries, a step back from 3
    // shows entry 2, and a step forward from there returns to 3 and empties the line. At either
    // end it stays put.
    if (in_nModeType == Widgets::MoveToNextLine) {
        if (m_nHistoryIndex < m_cHistory.size())
            ++m_nHistoryIndex;
    } else if (in_nModeType == Widgets::MoveToPreviousLine) {
        if (m_nHistoryIndex > 0)
            --m_nHistoryIndex;
    } else {
        return;
    }
    if (m_nHistoryIndex < m_cHistory.size()) {
        m_pInputLine->setText(m_cHistory.at(m_nHistoryIndex));
        m_pInputLine->end(false);
    } else {
        m_pInputLine->clear();
    }
}

// Writes only to a running tool; false when nothing was written.
bool CoreCommands::writeToTool(const QByteArray& in_cData)
{
    if (!m_pProcess || !m_pProcess->isRunning())
        return false;
    // A partial write counts as a failure, as does an error result, which matches no size.
    return m_pProcess->write(in_cData) == in_cData.size();
}

void CoreCommands::onReadReady(bool in_bStdError)
{
    const QByteArray data = m_pProcess->readAll(in_bStdError);
    // While a completion is outstanding the reply is mixed into the output, so logging waits until
    // the reply has been cut out or the timer has run out.
    if (!m_bCompleterBusy)
        writeLog(data);
    const int zero = data.indexOf('\0');
    QString text = QString::fromLatin1(zero < 0 ? data : data.left(zero));
    // Looked for before the prompts are removed below. A completion reply brings a prompt of its
    // own, which must not pass for the answer to an entered line.
    if (!in_bStdError && !m_bCompleterBusy && m_bLineAnswerPending && text.contains(QLatin1String(">>> ")))
        updateAfterAnswer();
    text.remove(QLatin1String(">>> "));
    text.remove(QLatin1String("... "));
    if (in_bStdError) {
        // Gathered because a message can arrive in several reads, and the missing completer is
        // recognised by its complete text.
        m_cPendingErrorText += text;
        if (!m_cPendingErrorText.isEmpty())
            m_cDelayEventErrorText.trigger(false);
    } else if (m_bCompleterBusy) {
        // Also gathered over several reads, until the closing bracket of the reply is there.
        m_cPendingCompleterText += text;
        if (!m_cPendingCompleterText.isEmpty())
            m_cDelayEventCompleterText.trigger(false);
    } else if (text.startsWith(QChar(0x0C))) {
        // A chunk that begins with a form feed clears the trace and brings the banner back; the
        // chunk itself is not shown.
        trace()->clear();
        showSessionState();
    } else {
        appendToTrace(text);
    }
}

// The tool is back at its prompt after lines it was sent: what they did to the target shows in the views.
void CoreCommands::updateAfterAnswer()
{
    // Further prompts ask for no update until another line has been written.
    m_bLineAnswerPending = false;
    for (const CoreServices::CoreInfo& cCore : m_pServices->cores(false))
        m_pServices->requestUpdate(this, cCore.name, true);
}

void CoreCommands::onDelayEventShowPendingErrorText(const Helper::DelayEvent&)
{
    if (m_cPendingErrorText.isEmpty())
        return;
    // The tool does not know the completer's name, so the definitions are sent again in place of
    // showing the error.
    if (m_cPendingErrorText.contains(QLatin1String(kCompleterMissing)))
        initCompleter();
    else
        appendToTrace(m_cPendingErrorText);
    m_cPendingErrorText.clear();
}

void CoreCommands::scrollTraceToEnd()
{
    QTextCursor cursor = trace()->textCursor();
    cursor.movePosition(QTextCursor::End);
    trace()->setTextCursor(cursor);
    trace()->setReadOnly(true);
    // isHidden() is true for a line hidden for want of a prompt, not for one whose window merely
    // is not on screen.
    if (trace()->hasFocus() && !m_pInputLine->isHidden())
        m_pInputLine->setFocus();
}

// A paragraph of plain text in the default format, so that the output after it is not spaced like the banner.
void CoreCommands::appendPlainBlock(const QString& in_cText)
{
    // Works through a cursor of its own on the document, so unlike appendToTrace() it neither
    // scrolls the view nor moves the focus.
    QTextCursor cursor(trace()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(in_cText);
}

void CoreCommands::appendToTrace(const QString& in_cText)
{
    // The first call puts the cursor where the text belongs, the second brings the new end into
    // view.
    scrollTraceToEnd();
    trace()->insertPlainText(in_cText);
    scrollTraceToEnd();
}

void CoreCommands::onTraceSelectionChanged()
{
    // The signal also comes when a selection is removed; without this test the tooltip would
    // announce a copy that did not happen.
    if (!trace()->textCursor().hasSelection())
        return;
    trace()->copy();
    m_cDelayEventTooltip.trigger(false);
}

void CoreCommands::onDelayShowTooltip(const Helper::DelayEvent&)
{
    QFont font = QToolTip::font();
    font.setPixelSize(20);
    QToolTip::setFont(font);
    const QString text = tr("COPIED TO CLIPBOARD");
    const QFontMetrics metrics(font);
    const QPoint centre = trace()->mapToGlobal(trace()->frameGeometry().center());
    // Shifted by half the text's size towards the middle: a text 200 wide and 24 high starts 100
    // further left and 12 higher.
    QToolTip::showText(centre - QPoint(metrics.horizontalAdvance(text) / 2, metrics.height() / 2), text, trace());
}

// Completion.

void CoreCommands::initCompleter()
{
    if (!m_bTabComplete)
        return;
    // The lines go to the tool like typed ones and define the object that requestCompletion()
    // calls. At the top level of a Python interpreter locals() is the live namespace, so names
    // defined later are found as well.
    writeToTool("import rlcompleter\n");
    writeToTool("Norkcompleter = rlcompleter.Completer(locals())\n");
    writeToTool("Norkcompleter.complete('.',0)\n");
}

int CoreCommands::completionTokenStart(const QString& in_cText)
{
    static const QRegularExpression closing(QStringLiteral("[\\]}):,]"));
    static const QRegularExpression opening(QStringLiteral("[\\[{(:,]"));
    // Comma and colon are in both sets, so "f(a,b" has its last closing and opening mark at 3 and
    // the token starts at 4. "f(x" has no closing mark and gives 2. Without marks the search ends
    // at -1 and the token is the whole line.
    const int close = in_cText.lastIndexOf(closing);
    const int open = close < 0 ? in_cText.lastIndexOf(opening) : in_cText.lastIndexOf(opening, close);
    return open + 1;
}

// One request at a time; a request asked for meanwhile follows when the outstanding one ends.
void CoreCommands::requestCompletion()
{
    if (!m_bTabComplete)
        return;
    if (m_bCompleterBusy) {
        // A flag is enough, since the text is read from the input line when the request is made:
        // several keys pressed meanwhile lead to one request for the latest text.
        m_bCompleterAgain = true;
        return;
    }
    const QString text = m_pInputLine->text();
    // The token is put between single quotes in the line sent below, so quotes in the input would
    // break that line up.
    if (text.contains(QLatin1Char('\'')) || text.contains(QLatin1Char('"')))
        return;
    const int start = completionTokenStart(text);
    const QString token = start > 0 ? text.mid(start) : text;
    // Set before the write, so that all output from here on is gathered and not shown at once.
    m_bCompleterBusy = true;
    // rlcompleter looks up attributes and plain names by different methods: "os.pa" goes to
    // attr_matches, "pri" to global_matches.
    const QString method = token.contains(QLatin1Char('.')) ? QStringLiteral("attr_matches")
                                                             : QStringLiteral("global_matches");
    writeToTool(QStringLiteral("print Norkcompleter.%1('%2')\n").arg(method, token).toUtf8());
    // Also ends a request that could not be written because no tool runs; otherwise the busy flag
    // would stay set.
    m_pCompleterTimer->start(kCompletionTimeout);
}

// The last bracket pair of the gathered text is the reply; what comes before and after it is output of the
// tool (a line entered while the request was outstanding).
void CoreCommands::onDelayEventProcessPendingCompleterText(const Helper::DelayEvent&)
{
    if (!m_bCompleterBusy)
        return;
    // A reference to the member, so everything taken from it has to be copied out before the
    // member is cleared.
    const QString& text = m_cPendingCompleterText;
    const int open = text.lastIndexOf(QLatin1Char('['));
    const int close = text.lastIndexOf(QLatin1Char(']'));
    // The reply is not complete yet: the text stays, and the next output or the timer goes on from
    // here.
    if (open < 0 || close < open)
        return;
    showMatches(text.mid(open + 1, close - open - 1));
    int rest = close + 1;
    // The line end printed after the list belongs to the reply and would otherwise show up as an
    // empty line.
    while (rest < text.size()
           && (text[rest] == QLatin1Char('\n') || text[rest] == QLatin1Char('\r') || text[rest] == QLatin1Char(' ')))
        ++rest;
    const QString before = text.left(open);
    const QString shown = before + text.mid(rest);
    // Leaves out the characters a timeout has already logged. With "ab\n['x']\ncd" gathered and 2
    // logged, the list spans 3 to 7 and the rest begins at 9: the trace gets "ab\ncd", the log
    // "\ncd".
    const QByteArray logged =
        (before.mid(m_nPendingLogged) + text.mid(std::max(rest, m_nPendingLogged))).toLatin1();
    m_cPendingCompleterText.clear();
    m_nPendingLogged = 0;
    m_bCompleterBusy = false;
    m_pCompleterTimer->stop();
    if (!shown.trimmed().isEmpty()) {
        appendToTrace(shown);
        writeLog(logged);
    }
    // Asked after the busy flag is down, as requestCompletion() would otherwise just note the wish
    // again.
    if (m_bCompleterAgain) {
        m_bCompleterAgain = false;
        requestCompletion();
    }
}

void CoreCommands::showMatches(QString in_cInner)
{
    if (in_cInner.isEmpty())
        return;
    // The list arrives as Python prints it: 'os.path', 'os.popen' becomes two bare names once
    // quotes and blanks are gone.
    in_cInner.remove(QLatin1Char('\'')).remove(QLatin1Char(' '));
    QStringList matches = in_cInner.split(QLatin1Char(','));
    matches.sort();
    matches.removeDuplicates();
    // The completer filters by the whole line: each match is the line with its token completed.
    const QString line = m_pInputLine->text();
    // For the line "f(os.pa" the token starts at 2, so the match "os.path" becomes "f(os.path".
    const QString head = line.left(completionTokenStart(line));
    for (QString& match : matches)
        match.prepend(head);
    QCompleter* completer = m_pInputLine->completer();
    if (completer) {
        // An existing completer gets the new list in its model, which leaves the completer and its
        // popup in place.
        if (auto* model = qobject_cast<QStringListModel*>(completer->model()))
            model->setStringList(matches);
    } else {
        completer = new QCompleter(matches, this);
        m_pInputLine->setCompleter(completer);
    }
    if (!completer->popup()->isVisible()) {
        completer->complete(QRect());
        // Typing has to go on in the input line while the popup is open.
        m_pInputLine->setFocus();
    }
}

// What was gathered stays for the next reply; it reaches the log now.
void CoreCommands::onCompleterTimedOut()
{
    if (!m_bCompleterBusy)
        return;
    m_bCompleterBusy = false;
    // Starts behind what an earlier timeout logged, so a second one does not write the same text
    // twice.
    writeLog(m_cPendingCompleterText.mid(m_nPendingLogged).toLatin1());
    m_nPendingLogged = m_cPendingCompleterText.size();
    if (m_bCompleterAgain) {
        m_bCompleterAgain = false;
        requestCompletion();
    }
}

void CoreCommands::onCompleterClicked(QListWidgetItem* in_pItem)
{
    m_pInputLine->setFocus();
    const QString match = in_pItem ? in_pItem->text() : QString();
    if (match.isEmpty())
        return;
    m_pInputLine->setText(match.left(completionTokenStart(match)) + match);
    m_pInputLine->end(false);
    m_pInputLine->setFocus();
}

// The log.

bool CoreCommands::setLogFilename(const QString& in_cFileName)
{
    if (!m_pProcess)
        return false;
    // Noted before closing, because a log that was running goes on under the new name while a
    // stopped one merely changes its name.
    const bool wasOpen = m_cLogFile.isOpen();
    m_cLogFile.close();
    m_cLogFile.setFileName(in_cFileName);
    openLog(wasOpen);
    if (wasOpen)
        logInputLine();
    showLogButton();
    return true;
}

QString CoreCommands::nextLogFilename(const QString& in_cName)
{
    // "run9.log" becomes "run10.log" and "run.log" becomes "run1.log", as no digits count as 0.
    // Leading zeros are lost: "run007.log" gives "run8.log". The suffix begins at the first dot of
    // the file name, so "run3.tool.log" gives "run4.tool.log".
    const QString suffix = QFileInfo(in_cName).completeSuffix();
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    QString stem = in_cName.left(in_cName.size() - extension.size());
    int digits = 0;
    while (digits < stem.size() && stem.at(stem.size() - 1 - digits).isDigit())
        ++digits;
    const quint64 number = stem.right(digits).toULongLong();
    stem.chop(digits);
    return stem + QString::number(number + 1) + extension;
}

// Outside 0 to 2 the per-session policy counts as 0.
int CoreCommands::sessionPolicy(int in_nValue)
{
    return in_nValue >= 0 && in_nValue <= 2 ? in_nValue : 0;
}

void CoreCommands::openLog(bool in_bOpen)
{
    if (!in_bOpen) {
        m_cLogFile.close();
        return;
    }
    if (m_cLogFile.isOpen())
        return;
    QString name = m_cLogFile.fileName();
    // Opening a file creates no folders, so the path is made first.
    QDir().mkpath(QFileInfo(name).absolutePath());
    bool opened = false;
    // 0 takes an unused name, 1 replaces the file, 2 appends to it. With 0, and run.log and
    // run1.log present, the log goes to run2.log, which stays the current name.
    switch (sessionPolicy(m_nLogSession)) {
    case 0:
        while (QFile::exists(name))
            name = nextLogFilename(name);
        m_cLogFile.setFileName(name);
        opened = m_cLogFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
        break;
    case 1:
        m_cLogFile.remove();
        opened = m_cLogFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
        break;
    default:
        opened = m_cLogFile.open(QIODevice::WriteOnly | QIODevice::Append) && m_cLogFile.seek(m_cLogFile.size());
    }
    if (!opened) {
        appendToTrace(tr("\nCannot open the log file %1: %2\n")
                          .arg(QDir::toNativeSeparators(m_cLogFile.fileName()), m_cLogFile.errorString()));
        // The file stays closed after a failure, so showLogButton() offers to start logging again.
        m_cLogFile.close();
        return;
    }
    // Written directly and not through writeLog(), whose size check can itself lead back to
    // openLog().
    m_cLogFile.write((kLogRule + QDateTime::currentDateTime().toString(Qt::TextDate) + kLogRule).toUtf8());
    m_cLogFile.flush();
}

void CoreCommands::reopenLog()
{
    // Used when another view's log is carried on: it appends whatever the session policy is, and
    // writes no new date header.
    QDir().mkpath(QFileInfo(m_cLogFile.fileName()).absolutePath());
    if (!m_cLogFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
        appendToTrace(tr("\nCannot open the log file %1: %2\n")
                          .arg(QDir::toNativeSeparators(m_cLogFile.fileName()), m_cLogFile.errorString()));
        m_cLogFile.close();
    }
}

// Raw output up to its first zero byte; at the size limit the log goes on in a new file or starts again.
void CoreCommands::writeLog(const QByteArray& in_cData)
{
    if (!m_cLogFile.isOpen())
        return;
    const int zero = in_cData.indexOf('\0');
    m_cLogFile.write(zero < 0 ? in_cData : in_cData.left(zero));
    // Checked after writing, so a file can pass the limit by the last chunk: at 990 of 1000 bytes,
    // a chunk of 20 is written in full and then the switch happens. A limit of 0 means none.
    if (m_nLogSize != 0 && quint64(m_cLogFile.size()) > m_nLogSize) {
        // 0 moves to the next numbered name, 1 deletes the file and starts it again, and with
        // other values it keeps growing. openLog() applies the session policy to the name it is
        // given.
        if (m_nLogOverflow == 0) {
            m_cLogFile.close();
            m_cLogFile.setFileName(nextLogFilename(m_cLogFile.fileName()));
            openLog(true);
        } else if (m_nLogOverflow == 1) {
            m_cLogFile.close();
            m_cLogFile.remove();
            openLog(true);
        }
    }
    m_cLogFile.flush();
}

void CoreCommands::logInputLine()
{
    if (!m_cLogFile.isOpen())
        return;
    m_cLogFile.write(m_pInputLine->text().toUtf8());
    m_cLogFile.flush();
}

// The log button follows whether the file is open.
void CoreCommands::showLogButton()
{
    // Asks the file and not the caller, as opening can fail. The tooltip set here has no size
    // line; updateLogToolTips() adds it and so is called afterwards.
    const bool open = m_cLogFile.isOpen();
    m_pLogButton->setToolTip(open ? tr("Stop Logging") : tr("Start Logging"));
    m_pLogButton->setIcon(resourceIcon(open ? "stop_log" : "start_log"));
}

void CoreCommands::updateLogToolTips()
{
    const QString detail =
        m_cLogFile.isOpen() ? tr("(log size: %1)").arg(sizeText(m_cLogFile.size())) : QString();
    // The folder button is left out: its tooltip has a second line of its own, which the cut to
    // the first line would remove.
    for (QToolButton* button : {m_pLogButton, m_pClearLogButton, m_pSettingsButton}) {
        // Keeping the first line makes repeated calls replace the size instead of adding another.
        QString tip = button->toolTip().section(QLatin1Char('\n'), 0, 0);
        if (!detail.isEmpty())
            tip += QLatin1Char('\n') + detail;
        button->setToolTip(tip);
    }
}

void CoreCommands::onLogStartStopClicked()
{
    if (!m_pProcess)
        return;
    const bool wasOpen = m_cLogFile.isOpen();
    openLog(!wasOpen);
    if (!wasOpen)
        logInputLine();
    showLogButton();
    updateLogToolTips();
}

void CoreCommands::onLogOpenClicked()
{
    if (!m_pProcess)
        return;
    const QString name = m_cLogFile.fileName();
    // The file may not exist before logging was started; its folder is made so that there is a
    // place to show.
    if (!QFileInfo::exists(name))
        QDir().mkpath(QFileInfo(name).absolutePath());
    emit showFileLocation(name);
}

void CoreCommands::onLogClearClicked()
{
    if (!m_pProcess)
        return;
    // The trace is cleared without asking; the question below concerns the file alone.
    trace()->clear();
    showSessionState();
    // The message box runs an event loop in which this view may be deleted, and after that no
    // member may be touched.
    const QPointer<CoreCommands> self(this);
    const QString question =
        tr("Do you wish to also delete the log file\n(%1)?").arg(withBackslashes(m_cLogFile.fileName()));
    const auto answer = QMessageBox::question(this, tr("Clear Log"), question, QMessageBox::Yes | QMessageBox::No,
                                              QMessageBox::NoButton);
    if (!self || answer != QMessageBox::Yes)
        return;
    const bool wasOpen = m_cLogFile.isOpen();
    m_cLogFile.close();
    m_cLogFile.remove();
    // A log that was running starts afresh. The name has just become free, so session policy 0 can
    // take it again.
    if (wasOpen)
        openLog(true);
    showLogButton();
    updateLogToolTips();
}

void CoreCommands::onLogSettingsClicked()
{
    const QPointer<CoreCommands> self(this);
    // The dialog is a child of this view and goes with it, so both are checked after exec().
    const QPointer<LogSettingsDialog> dialog = new LogSettingsDialog(this);
    dialog->setFileName(m_cLogFile.fileName());
    dialog->setSizeLimit(m_nLogSize);
    dialog->setSessionMode(m_nLogSession);
    dialog->setOverflowMode(m_nLogOverflow);
    const int result = dialog->exec();
    if (!self || !dialog)
        return;
    if (result == QDialog::Accepted) {
        m_nLogSize = dialog->sizeLimit();
        m_nLogSession = sessionPolicy(dialog->sessionMode());
        m_nLogOverflow = dialog->overflowMode();
        const bool wasOpen = m_cLogFile.isOpen();
        m_cLogFile.close();
        m_cLogFile.setFileName(dialog->fileName());
        // Runs under the policies just accepted. Even an unchanged name passes through them: with
        // policy 0 and an existing run.log, logging goes on in run1.log.
        openLog(wasOpen);
        if (wasOpen)
            logInputLine();
        showLogButton();
        updateLogToolTips();
    }
    delete dialog;
}

ConsoleState CoreCommands::takeState()
{
    ConsoleState state;
    state.logFileName = m_cLogFile.fileName();
    state.logSize = m_nLogSize;
    state.logSession = m_nLogSession;
    state.logOverflow = m_nLogOverflow;
    // Read before the file is closed below, or it would come out false. Closing lets the view that
    // continues from this state open the file.
    state.logging = m_cLogFile.isOpen();
    state.history = m_cHistory;
    m_cLogFile.close();
    showLogButton();
    updateLogToolTips();
    return state;
}

void CoreCommands::continueFrom(const ConsoleState& in_cState)
{
    m_cLogFile.close();
    m_cLogFile.setFileName(in_cState.logFileName);
    m_nLogSize = in_cState.logSize;
    m_nLogSession = sessionPolicy(in_cState.logSession);
    m_nLogOverflow = in_cState.logOverflow;
    // A log that was running is appended to, so its text goes on in the same file without a break.
    if (in_cState.logging)
        reopenLog();
    showLogButton();
    updateLogToolTips();
    // Keeps the newest entries: of 60, the first 10 are skipped.
    m_cHistory = in_cState.history.mid(std::max(0, in_cState.history.size() - kHistorySize));
    m_nHistoryIndex = m_cHistory.size();
}

// The saved state.

void CoreCommands::saveState(QSettings&, QSettings& io_cTypeSettings)
{
    io_cTypeSettings.setValue(QStringLiteral("Logging"), m_cLogFile.isOpen());
    // Saves whether the tool really runs, not whether it is meant to; restoreState() turns this
    // into the wish.
    io_cTypeSettings.setValue(QStringLiteral("Running"), m_pProcess && m_pProcess->isRunning());
    io_cTypeSettings.setValue(QStringLiteral("LogFilename"), m_cLogFile.fileName());
    io_cTypeSettings.setValue(QStringLiteral("LogSize"), m_nLogSize);
    io_cTypeSettings.setValue(QStringLiteral("LogSession"), m_nLogSession);
    io_cTypeSettings.setValue(QStringLiteral("LogOverflow"), m_nLogOverflow);
    io_cTypeSettings.beginGroup(QStringLiteral("MRUcommands"));
    // The count limits what is read back, so higher-numbered entries left from a longer history
    // are ignored.
    io_cTypeSettings.setValue(QStringLiteral("size"), m_cHistory.size());
    for (int i = 0; i < m_cHistory.size(); ++i)
        io_cTypeSettings.setValue(QStringLiteral("command%1").arg(i), m_cHistory.at(i));
    io_cTypeSettings.endGroup();
}

// The session starts or stops by the restored "Running" with the next refresh.
void CoreCommands::restoreState(QSettings&, QSettings& io_cTypeSettings)
{
    // An open file cannot be given another name, so the log is closed before the saved name is
    // set.
    m_cLogFile.close();
    const bool logging = io_cTypeSettings.value(QStringLiteral("Logging"), false).toBool();
    // Without a saved value the kit's default still decides.
    if (io_cTypeSettings.contains(QStringLiteral("Running"))) {
        m_bUseKitDefault = false;
        m_bRunning = io_cTypeSettings.value(QStringLiteral("Running")).toBool();
    }
    m_cLogFile.setFileName(io_cTypeSettings.value(QStringLiteral("LogFilename"), m_cLogFile.fileName()).toString());
    m_nLogSize = io_cTypeSettings.value(QStringLiteral("LogSize"), 0).toULongLong();
    m_nLogSession = sessionPolicy(io_cTypeSettings.value(QStringLiteral("LogSession"), 0).toInt());
    m_nLogOverflow = io_cTypeSettings.value(QStringLiteral("LogOverflow"), 0).toInt();
    // Comes after name and policies are restored, since openLog() depends on them.
    openLog(logging);
    if (logging)
        logInputLine();
    showLogButton();
    updateLogToolTips();

    m_cHistory.clear();
    io_cTypeSettings.beginGroup(QStringLiteral("MRUcommands"));
    const int size = io_cTypeSettings.value(QStringLiteral("size"), 0).toInt();
    // Of 60 saved lines, those numbered 10 to 59 are read, in their old order.
    for (int i = std::max(0, size - kHistorySize); i < size; ++i)
        m_cHistory.append(io_cTypeSettings.value(QStringLiteral("command%1").arg(i)).toString());
    io_cTypeSettings.endGroup();
    m_nHistoryIndex = m_cHistory.size();
}

} // namespace Morvanth::Debugger
