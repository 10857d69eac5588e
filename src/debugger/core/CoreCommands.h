#pragma once

#include "common/DelayEvent.h"
#include "debugger/core/ConsoleState.h"
#include "debugger/core/CoreWidget.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <map>
#include <string>

class QListWidgetItem;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;

namespace Morvanth::Config {
class CommandProcess;
}

namespace Morvanth::Widgets {
class LineEdit;
}

namespace Morvanth::Debugger {

namespace Ui {
class CoreCommands;
}

// The console of one command-line tool of the kit: the tool runs as a child process, its output (without the
// interpreter's prompts) fills a read-only trace, lines typed into the input line go to its standard input.
// Completion asks the tool's interpreter; the raw output can be copied into a log file.
class CoreCommands : public CoreWidget
{
    Q_OBJECT

public:
    explicit CoreCommands(CoreServices* in_pServices);
    ~CoreCommands() override;

    // Binds the console to a kit tab ("kit://plugins/tabs/..."); only the first call counts.
    void setCommand(const std::string& in_cCommand);
    const std::string& command() const { return m_cCommand; }
    // False while unbound.
    bool setLogFilename(const QString& in_cFileName);
    // The console's log settings, logging and history, for the console that replaces it; its log is closed.
    ConsoleState takeState();
    // Goes on from the console this one replaces: its settings and history, and logging on in the same file.
    void continueFrom(const ConsoleState& in_cState);

    // Where the token to complete begins in the text.
    static int completionTokenStart(const QString& in_cText);
    // The name with the number before its complete suffix raised by one (Commands.log: Commands1.log).
    static QString nextLogFilename(const QString& in_cName);

    void restoreState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings) override;
    void setConnected(bool in_bConnected) override;
    void kitChanged(const std::string& in_cKit) override;
    QVBoxLayout* createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf) override;
    bool updateData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh) override;
    void saveState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings) override;

signals:
    void showFileLocation(QString in_cFilename);

public slots:
    void onLogClearClicked();
    void onCompleterClicked(QListWidgetItem* in_pItem);
    void onCompleterTimedOut();
    void onDelayEventProcessPendingCompleterText(const Helper::DelayEvent& in_cEvent);
    void onDelayEventShowPendingErrorText(const Helper::DelayEvent& in_cEvent);
    void onDelayEventUpdate(const Helper::DelayEvent& in_cEvent);
    void onDelayShowTooltip(const Helper::DelayEvent& in_cEvent);
    void onKeyPressed(int in_nKey, int in_nModifiers, int in_nPosition);
    void onLogOpenClicked();
    void onReadReady(bool in_bStdError);
    void onSessionRestartClicked();
    void onLogSettingsClicked();
    void onSessionStartStopClicked();
    void onLogStartStopClicked();
    void onSymbolsChange(QString in_cCoreName, bool in_bShowSymbols);
    void onTextEditMovePosition(int in_nModeType);
    void onTraceSelectionChanged();
    void onProcessFinished(int in_nExitCode);

private:
    QToolButton* addToolButton(const char* in_pIcon, const QString& in_cToolTip, void (CoreCommands::*in_pSlot)());
    QTextEdit* trace() const;
    void refreshSession(bool in_bRestart);
    void refreshVariables(bool in_bRestart);
    void startProcess();
    void stopProcess();
    // Ends a running tool; the session counts as not meant to run from then on.
    void endProcess();
    // A failure text, when given, says why the session is not running.
    void showSessionState(const QString& in_cFailure = QString());
    QString startFailure() const;
    bool sendCommand(const QString& in_cText, bool in_bFromInput);
    void addToHistory(const QString& in_cLine);
    bool writeToTool(const QByteArray& in_cData);
    void scrollTraceToEnd();
    void appendToTrace(const QString& in_cText);
    void updateAfterAnswer();
    void appendPlainBlock(const QString& in_cText);
    void initCompleter();
    void requestCompletion();
    void showMatches(QString in_cInner);
    void openLog(bool in_bOpen);
    // Opens the log to append, without a session header: logging goes on.
    void reopenLog();
    void writeLog(const QByteArray& in_cData);
    void logInputLine();
    void showLogButton();
    void updateLogToolTips();
    static int sessionPolicy(int in_nValue);

    Config::CommandProcess* m_pProcess = nullptr;
    Ui::CoreCommands* m_pUi;
    QTimer* m_pCompleterTimer;
    QToolBar* m_pToolBar = nullptr;
    QToolButton* m_pSessionButton = nullptr;
    QToolButton* m_pRestartButton = nullptr;
    QToolButton* m_pLogButton = nullptr;
    QToolButton* m_pLogFolderButton = nullptr;
    QToolButton* m_pClearLogButton = nullptr;
    QToolButton* m_pSettingsButton = nullptr;
    Widgets::LineEdit* m_pInputLine = nullptr;
    std::string m_cKitUri;
    std::string m_cCommand;
    QString m_cPrompt;
    QString m_cPendingCompleterText;
    QString m_cPendingErrorText;
    QStringList m_cHistory;
    quint64 m_nLogSize = 0;
    int m_nHistoryIndex = 0;
    Helper::DelayEvent m_cDelayEventCompleterText;
    Helper::DelayEvent m_cDelayEventErrorText;
    Helper::DelayEvent m_cDelayEventUpdate;
    Helper::DelayEvent m_cDelayEventTooltip;
    QFile m_cLogFile;
    int m_nLogOverflow = 0;
    int m_nLogSession = 0;
    // How much of the gathered completion text went to the log at time-outs.
    int m_nPendingLogged = 0;
    bool m_bTabComplete = false;
    bool m_bCompleterBusy = false;
    bool m_bCompleterAgain = false;
    bool m_bRunning = false;
    // The trace shows a note (no kit, a locked device) rather than the session's output.
    bool m_bNoteShown = true;
    bool m_bUseKitDefault = true;
    bool m_bRefreshing = false;
    bool m_bLineAnswerPending = false;
    bool m_bRestartRequested = false;
    // The variables the tool got at the last refresh.
    std::map<std::string, std::string> m_cToolVariables;
};

} // namespace Morvanth::Debugger
