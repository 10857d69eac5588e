/*
 * Sets up, wires and tears down the debugger side of the plug-in within the host IDE. Construction
 * makes the manager the current instance, creates the engine, then builds icons, actions, menus,
 * the window, the mode and the status bar in that order, since later steps look up what earlier
 * ones registered. Afterwards engine, breakpoint list and host signals drive the slots, while the
 * action array and the services pointer are the state most methods here share. A normal end is
 * shutdown(), which saves and ends the session while the engine exists, followed by the
 * destructor, which copes with either state.
 */
#include "vrn/debugger/DebugManager.h"

#include "common/StringFunctions.h"
#include "config/Configurations.h"
#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/ModeManager.h"
#include "coreplugin/StatusBarManager.h"
#include "debugger/core/CoreManager.h"
#include "debugger/engine/Breakpoint.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/SymbolManager.h"
#include "debugger/engine/VariableManager.h"
#include "extensionsystem/PluginManager.h"
#include "platform/ConfigFolder.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"
#include "utils/StyledBar.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/debugger/LazyIconEngine.h"
#include "vrn/editors/disassembler/DisassemblerAgent.h"
#include "vrn/editors/memory/MemoryView.h"
#include "vrn/editors/memory/MemoryViewFactory.h"
#include "vrn/editors/SourceAgent.h"
#include "vrn/plugin/IdCheck.h"
#include "vrn/plugin/PluginManager.h"
#include "vrn/plugin/Settings.h"
#include "vrn/plugin/SharedLocations.h"
#include "vrn/plugin/Telemetrics.h"
#include "vrn/plugin/VersionText.h"
#include "vrn/projects/Project.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>

namespace Morvanth::Vrn::Debugger {

namespace {

// Set by the constructor and cleared by shutdown() or the destructor, whichever comes first. The
// callbacks handed to Settings test it instead of capturing the object, so they do nothing once it
// is null.
DebugManager* g_pInstance = nullptr;

const char g_cDebugContext[] = "Debugger.Context";

const char g_cGlobalContext[] = "Global Context";

// The host's and the manager's commands on the mode bar, with the index of their icon.
const struct
{
    const char* id;
    // An index value of the icon table, matched against each row's index field; it is not the
    // row's position in that table.
    int icon;
} g_aModeBarIcons[] = {{"ProjectExplorer.CancelBuild", 21}, {"Debugger.Start.Active", 37}, {"Debugger.Stop", 42},
                       {"Debugger.Attach.ToRunning", 19},   {"Debugger.Restart", 35},      {"Debugger.Pause", 28},
                       {"Debugger.Continue", 24},           {"ProjectExplorer.Clean", 22}, {"ProjectExplorer.Deploy", 26}};

// Searches the static icon table, so it works without a manager. An index that no row carries
// gives an empty string.
QString iconPath(int in_nIndex)
{
    for (int i = 0; i < DebugActions::iconCount; ++i) {
        if (DebugActions::icons()[i].index == in_nIndex)
            return QLatin1String(DebugActions::icons()[i].path);
    }
    return {};
}

using Morvanth::Debugger::CoreServices;

} // namespace

DebugManager::DebugMode::DebugMode(QObject* in_pParent) : Core::IMode(in_pParent) {}

DebugManager::DebugMode::~DebugMode()
{
    delete widget();
}

DebugManager::DebugModeContext::DebugModeContext()
{
    setContext(Core::Context("Core.EditorManager"));
}

DebugManager::DebugManager()
{
    // The old instance goes first: its destructor still finds itself current, so it clears the
    // pointer and its write hook before the new ones are set. A manager that was shut down has
    // already left the pointer and is not deleted here.
    delete g_pInstance;
    // Set before the engine is created and initialize() runs, so instance() already returns this
    // object to code reached from them, though it is then only partly built.
    g_pInstance = this;
    // One timeout per start; starting it again before it fires begins the interval anew, so a
    // burst of requests leads to one update.
    m_cRunActionsDelay.setSingleShot(true);
    m_cRunActionsDelay.setInterval(runActionsDelayMs);
    connect(&m_cRunActionsDelay, &QTimer::timeout, this, &DebugManager::updateRunActions);
    m_cDelayEventCheckCores = Helper::DelayEvent(QStringLiteral("DebugManager::onDelayEventCheckCores()"), 2000, this,
                                                 &DebugManager::onDelayEventCheckCores);
    m_cDelayEventUpdateMarks = Helper::DelayEvent(QStringLiteral("DebugManager::onDelayEventUpdateMarks()"), 500, this,
                                                  &DebugManager::onDelayEventUpdateMarks);
    // Made now, so that the kit menus see the help's set-up at the end of the IDE's start.
    Plugin::PluginManager::instance();
    createEngine();
    initialize();
    // The breakpoints and watches, and what a session still connected would write when it ends, are written before
    // the IDE closes, so that a file that cannot take them is asked about while the window is still there.
    Settings::saveBeforeClose([] {
        // The callback can run after shutdown() has cleared the pointer; there is then nothing
        // left to save.
        if (g_pInstance) {
            g_pInstance->saveWatchesAndBreakpoints();
            g_pInstance->saveSessionSettings();
        }
    });
    m_cListsSaveDelay.setSingleShot(true);
    m_cListsSaveDelay.setInterval(listsSaveDelayMs);
    connect(&m_cListsSaveDelay, &QTimer::timeout, this, &DebugManager::saveWatchesAndBreakpoints);
    Settings::writePendingFirst([] {
        // The flag keeps this hook from writing lists that did not change. When it is set, a
        // settings write takes the waiting change along before the delay timer would.
        if (g_pInstance && g_pInstance->m_bListsChanged)
            g_pInstance->saveWatchesAndBreakpoints();
    });
}

// The order matters. The icons must exist before createActions() passes them on, the context menu
// and the actions before placeMenus() looks them up by id, and the main window before
// createDebugMode() asks it for a widget and followHost() connects to it.
void DebugManager::initialize()
{
    for (int i = 0; i < DebugActions::iconCount; ++i) {
        const DebugIcon& cRow = DebugActions::icons()[i];
        // The row's own index chooses the slot, so rows may stand in any order, but each index
        // must be below iconCount because this array access is unchecked.
        m_cIconSources[cRow.index] = Utils::Icon(QLatin1String(cRow.path));
        m_cIcons[cRow.index] = LazyIconEngine::icon(m_cIconSources[cRow.index].fileName());
    }
    connectHostSignals();
    createContextMenu();
    createActions();
    placeMenus();
    m_pActions[DebugActions::Stop]->setEnabled(false);
    m_pActions[DebugActions::Restart]->setEnabled(false);
    // The run-action update enables the start commands the startup project allows.
    for (DebugActions::Action eAction : {DebugActions::StartActive, DebugActions::StartActiveWithoutDeploy,
                                         DebugActions::StartCurrent, DebugActions::StartCurrentWithoutDeploy})
        m_pActions[eAction]->setEnabled(false);
    reportKitErrors();
    startActivityLog();
    // Needed by createDebugMode() and followHost() further down, which use the pointer without
    // testing it.
    m_pDebugMainWindow = new DebugMainWindow(this);
    // The agents live until the application ends.
    m_pDisassemblerAgent = new Editors::DisassemblerAgent(this);
    m_pDisassemblerAgent->setParent(QCoreApplication::instance());
    m_pSourceAgent = new Editors::SourceAgent(this);
    m_pSourceAgent->setParent(QCoreApplication::instance());
    followModes();
    m_pDebugMainWindow->initialize(m_pActions.data());
    createDebugMode();
    createStatusWidget();
    addModeBarActions();
    // The start-up project is asked for only when the session manager exists; otherwise the
    // manager starts out following no project. The status widgets and actions have been created by
    // now.
    onStartupProjectChanged(ProjectExplorer::SessionManager::instance() ? ProjectExplorer::SessionManager::startupProject()
                                                                        : nullptr);
    // Nothing counts as modified yet. The host may lack the command, in which case the lookup
    // gives null and the step is skipped.
    if (QAction* pSaveAll = commandAction("QtCreator.SaveAll"))
        pSaveAll->setEnabled(false);
    resetRunActions();
    followHost();
}

// Registers the menu under its id, so that placeMenus() can find it as a container like the host's
// own menus. The groups are appended before the separators that name them.
void DebugManager::createContextMenu()
{
    Core::ActionContainer* pMenu = Core::ActionManager::createMenu(g_cDebugContext);
    pMenu->appendGroup("Debugger.Group.General");
    pMenu->appendGroup("Debugger.Group.Special");
    pMenu->addSeparator(Core::Context(g_cGlobalContext), "Debugger.Group.General");
    pMenu->addSeparator(Core::Context(g_cGlobalContext), "Debugger.Group.Special");
}

void DebugManager::createActions()
{
    Core::Context cContext(g_cGlobalContext);
    cContext.add(Core::Id("Debugger"));
    // Fills the action array, which is indexed by the action enumeration and not by table row. The
    // steps after this one dereference its entries.
    Plugin::registerActions(cContext, this, DebugActions::actions(), DebugActions::actionCount(), m_cIcons.data(),
                            m_pActions.data());
    m_pActions[DebugActions::Busy]->setEnabled(false);
    connectActionSlots();
    // Break on data waits for a current disassembler view, which enables it.
    m_pActions[DebugActions::BreakData]->setEnabled(false);
    // This entry belongs to the host, not to the manager, and is null when the host has no such
    // command. That is one reason why setActionEnabled() tests the pointer.
    m_pActions[DebugActions::CancelBuild] = commandAction("ProjectExplorer.CancelBuild");
    // Has to follow the registration: some of the listed ids are the manager's own commands and
    // cannot be found earlier.
    setModeBarIcons();
}

// An action goes to its slot once the manager has that slot; until then, and when no slot of the manager
// is meant for it, it stays disabled, so that no command does nothing.
void DebugManager::connectActionSlots()
{
    // Collects actions rather than table rows, so an action with several rows stays enabled as
    // soon as one of them found its slot.
    QList<QAction*> cConnected;
    const QMetaMethod cTriggered = QMetaMethod::fromSignal(&QAction::triggered);
    for (std::size_t i = 0; i < DebugActions::actionSlotCount(); ++i) {
        const ActionSlot& cRow = DebugActions::actionSlotTable()[i];
        // Slots are found by their text signature: a row naming handleStop is looked up as
        // handleStop(bool). A slot that is not declared with a single bool parameter gives -1 and
        // its row is passed over.
        const int nSlot = metaObject()->indexOfSlot(QByteArray(cRow.slot).append("(bool)").constData());
        if (nSlot < 0)
            continue;
        QAction* pAction = m_pActions[cRow.actionIndex];
        // The slot is known only at run time, hence the connection by meta-method. The unique flag
        // keeps a repeated row from running the same slot twice for one trigger.
        connect(pAction, cTriggered, this, metaObject()->method(nSlot), Qt::UniqueConnection);
        cConnected.append(pAction);
    }
    for (std::size_t i = 0; i < DebugActions::actionCount(); ++i) {
        QAction* pAction = m_pActions[DebugActions::actions()[i].actionIndex];
        if (!cConnected.contains(pAction))
            pAction->setEnabled(false);
    }
}

// Replaces the icons of host commands as well as the manager's own. A command that is not
// registered is passed over.
void DebugManager::setModeBarIcons()
{
    for (const auto& cRow : g_aModeBarIcons) {
        if (QAction* pAction = commandAction(cRow.id))
            pAction->setIcon(LazyIconEngine::icon(m_cIconSources[cRow.icon].fileName()));
    }
}

// Static, so it reads the paths from the icon table rather than from an instance's icon sources.
// The list has one entry per mode bar row in the same order, an empty one where the table has no
// such icon.
QStringList DebugManager::modeBarPictures()
{
    QStringList cPaths;
    for (const auto& cRow : g_aModeBarIcons)
        cPaths << iconPath(cRow.icon);
    return cPaths;
}

// Walks the placement table in order, so the rows' order is the order in which entries are added
// to a menu. A row whose container or command does not exist is left out without stopping the
// rest.
void DebugManager::placeMenus()
{
    Core::ActionContainer* pContainer = nullptr;
    const char* pPrevious = nullptr;
    for (std::size_t i = 0; i < DebugActions::menuPlacementCount(); ++i) {
        const MenuPlacement& cRow = DebugActions::menuPlacements()[i];
        // The container is looked up again only when its name changes: rows for A, A, B take two
        // lookups. Names are compared as text, because equal string literals need not share an
        // address.
        if (!pPrevious || qstrcmp(pPrevious, cRow.container) != 0)
            pContainer = Core::ActionManager::actionContainer(cRow.container);
        // Remembered before the null test below, so a container that does not exist is looked up
        // once for a run of its rows and not for each of them.
        pPrevious = cRow.container;
        const Core::Id cGroup = cRow.group ? Core::Id(cRow.group) : Core::Id();
        if (!pContainer)
            continue;
        // A row without a command stands for a separator in its group.
        if (!cRow.command) {
            pContainer->addSeparator(Core::Context(g_cGlobalContext), cGroup);
            continue;
        }
        if (Core::Command* pCommand = Core::ActionManager::command(cRow.command))
            pContainer->addAction(pCommand, cGroup);
    }
}

// Sorts kits into two lists that are not exclusive. A kit with only the duplicate flag appears in
// both, one with valid and duplicate in the second, one with only valid in neither. When both
// lists stay empty the result is an empty string, which showKitValidationReport() takes as nothing
// to show.
QString DebugManager::kitValidationReport(const QList<KitState>& in_cKits)
{
    QStringList cChecksum;
    QStringList cDuplicate;
    for (const KitState& cKit : in_cKits) {
        // These kits are left out before the other flags are read, so a missing checksum or a
        // duplicate identity of theirs is not reported.
        if (cKit.flags & (DK_FLAG_NOT_AMD64 | DK_FLAG_INCOMPATIBLE))
            continue;
        // Both values are filled in by one call, so a percent sequence inside a kit's name is not
        // mistaken for the second placeholder.
        const QString cLine = tr("   %1 - %2").arg(cKit.name, cKit.build);
        if (!(cKit.flags & DK_FLAG_VALID))
            cChecksum.append(cLine);
        if (cKit.flags & DK_FLAG_DUPLICATE)
            cDuplicate.append(cLine);
    }
    QString cReport;
    if (!cChecksum.isEmpty())
        cReport += tr("%1<pre>%2</pre>").arg(tr("These SDKs do not have a valid checksum:"), cChecksum.join('\n'));
    if (!cDuplicate.isEmpty()) {
        // Separates the two blocks; a report with one block has no line end between blocks to turn
        // into a break later.
        if (!cReport.isEmpty())
            cReport += QLatin1Char('\n');
        cReport += tr("%1<pre>%2</pre>").arg(tr("These SDKs have a UUID duplicated in another SDK:"), cDuplicate.join('\n'));
    }
    return cReport;
}

bool DebugManager::showKitValidationReport(const QString& in_cReport)
{
    if (in_cReport.isEmpty())
        return false;
    // Set before the modal box opens, because events are still handled while it is up and code run
    // by them can already ask kitErrorsPending().
    m_bKitErrorsPending = true;
    QString cPane = in_cReport;
    // The pane gets the report without its tags: the opening tag becomes a line end, so the first
    // kit starts on a line of its own, and the closing tag is dropped.
    cPane.replace(QLatin1String("<pre>"), QLatin1String("\n")).remove(QLatin1String("</pre>"));
    Core::MessageManager::write(cPane, Core::MessageManager::Flash);
    QString cBox = in_cReport;
    // The box shows rich text, so the report's line ends are turned into break tags here, on a
    // copy separate from the pane's.
    cBox.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    QMessageBox cMessage(QMessageBox::Critical, tr("Tarnwick Avt"),
                         tr("<b>Critical errors</b> were discovered validating SDKs.\n\nPlease review and update your "
                            "SDKs as some have been disabled.<br/><br/>%1")
                             .arg(cBox),
                         QMessageBox::Ok, nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Blocks until the user closes the box. When called from initialize(), the main window and the
    // agents have not been made yet, so their accessors still return null to whatever runs
    // meanwhile.
    cMessage.exec();
    return true;
}

bool DebugManager::kitErrorsPending() const
{
    return m_bKitErrorsPending;
}

// Only when the kit model verifies the kits' checksums.
void DebugManager::reportKitErrors()
{
    if (!Config::Configurations::loadVerifiesChecksums())
        return;
    Config::Configurations* pKits = Config::Configurations::instance();
    QList<KitState> cKits;
    for (const Config::Configurations::Kit* pKit : pKits->kits(true))
        cKits.append(KitState{QString::fromUtf8(pKit->info.name), QString::fromUtf8(pKit->info.build_text), pKit->info.flags});
    showKitValidationReport(kitValidationReport(cKits));
}

// Off unless a shared activity folder is configured and the machine identity matches its domain.
void DebugManager::startActivityLog()
{
    const QString cIdentity = Helper::IdCheck::instance() ? Helper::IdCheck::instance()->identityText() : QStringLiteral("NoId");
    // An empty file name means that logging is off; the telemetrics pointer then stays null.
    const QString cFile = Helper::SharedLocations::activityFile(cIdentity);
    if (cFile.isEmpty())
        return;
    const QString cPrefix = tr("%1,EXT,%2,%3,%4")
                                .arg(Helper::SharedLocations::statusWord(), cIdentity, QSysInfo::machineHostName(),
                                     Plugin::versionText());
    m_pTelemetrics = std::make_unique<Helper::Telemetrics>(cFile, cPrefix);
    const QDir cFolder(Platform::configFolder());
    const QStringList cDumps = cFolder.entryList({QStringLiteral("*.dmp")}, QDir::Files, QDir::Unsorted);
    QString cNewest;
    qint64 nNewest = 0;
    for (const QString& cDump : cDumps) {
        const QFileInfo cInfo(cFolder.filePath(cDump));
        const QDateTime cBirth = cInfo.birthTime();
        // The creation time is used where the file system records one, else the last modification,
        // both in milliseconds so that they compare directly.
        const qint64 nTime = (cBirth.isValid() ? cBirth : cInfo.lastModified()).toMSecsSinceEpoch();
        // The empty-name test lets the first dump in whatever its time is. After that only a
        // strictly later one replaces it: for times 100, 300, 300 the second is kept. The listing
        // is unsorted, so a tie goes to whichever was listed first.
        if (cNewest.isEmpty() || nTime > nNewest) {
            cNewest = cDump;
            nNewest = nTime;
        }
    }
    if (!cNewest.isEmpty()) {
        m_pTelemetrics->record(QStringLiteral("DUMP"), cNewest);
        const QString cCopy = Helper::SharedLocations::dumpCopyFile(cNewest);
        if (!cCopy.isEmpty())
            m_pTelemetrics->copyFile(cFolder.filePath(cNewest), cCopy);
    }
    // Recorded for zero dumps too. The number is what the folder holds now, so dumps left there
    // are counted again at the next start.
    m_pTelemetrics->record(QStringLiteral("CRSH"), tr("%1 crash dumps").arg(cDumps.size()));
}

void DebugManager::createDebugMode()
{
    m_pDebugMode = new DebugMode(this);
    m_pDebugMode->setObjectName(QStringLiteral("DebugMode"));
    Core::Context cContext{Core::Id(DebugMainWindow::debugModeId)};
    cContext.add(Core::Id("Core.NavigationPane"));
    m_pDebugMode->setContext(cContext);
    m_pDebugMode->setDisplayName(tr("Debug"));
    const Utils::Icon& cIcon = m_cIconSources[DebugActions::DebugModeIcon];
    m_pDebugMode->setIcon(Utils::Icon::modeIcon(cIcon, cIcon, cIcon));
    m_pDebugMode->setPriority(85);
    m_pDebugMode->setId(DebugMainWindow::debugModeId);
    // The widget is made for the mode first and then given both to the mode, whose destructor
    // deletes it, and to the context object, which adds the editor context to the same widget.
    QWidget* pWidget = m_pDebugMainWindow->createModeWidget(m_pDebugMode);
    m_pDebugMode->setWidget(pWidget);
    m_pDebugModeContext = new DebugModeContext;
    m_pDebugModeContext->setWidget(pWidget);
    Core::ICore::addContextObject(m_pDebugModeContext);
}

// The workspace label, the target and device selectors and the refresh button, all disabled until a
// project is open.
void DebugManager::createStatusWidget()
{
    auto* pWidget = new QWidget;
    auto* pLayout = new QHBoxLayout(pWidget);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(new Utils::StyledSeparator);
    m_pStatusWorkspace = new QLabel(tr("No Workspace Loaded"));
    // Keeps a workspace name that contains markup characters from being rendered as rich text.
    m_pStatusWorkspace->setTextFormat(Qt::PlainText);
    m_pStatusWorkspace->setEnabled(false);
    pLayout->addWidget(m_pStatusWorkspace);
    pLayout->addWidget(new Utils::StyledSeparator);
    m_pStatusTarget = new QComboBox;
    m_pStatusTarget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    m_pStatusTarget->setMinimumWidth(100);
    m_pStatusTarget->addItem(tr("n/a"));
    m_pStatusTarget->setEnabled(false);
    pLayout->addWidget(m_pStatusTarget);
    m_pStatusDevice = new QComboBox;
    m_pStatusDevice->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    m_pStatusDevice->setMinimumWidth(250);
    m_pStatusDevice->addItem(tr("No Project Open"));
    m_pStatusDevice->setEnabled(false);
    pLayout->addWidget(m_pStatusDevice);
    m_pStatusRefresh = new QPushButton;
    m_pStatusRefresh->setEnabled(false);
    QIcon cRefresh;
    cRefresh.addFile(QStringLiteral(":/morvanth/debugger/res/refresh.png"));
    m_pStatusRefresh->setIcon(cRefresh);
    pLayout->addWidget(m_pStatusRefresh);
    // The text-change connections are kept in a method of their own so that StatusCombosHold can
    // cut and restore them while the combos are refilled.
    connectStatusCombos();
    // This signal comes from a choice by the user and not from changes made in code, so it can
    // stay connected during a refill.
    connect(m_pStatusDevice, &QComboBox::textActivated, this, &DebugManager::onStatusDeviceActivated);
    connect(m_pStatusRefresh, &QAbstractButton::clicked, this, &DebugManager::onStatusDeviceRefresh);
    // A guarded pointer: the status bar may take the widget over and delete it, after which this
    // reads as null and the destructor leaves it alone.
    m_pStatusWidget = pWidget;
    Core::StatusBarManager::addStatusBarWidget(pWidget, Core::StatusBarManager::Third);
}

// Finds the actions by command id, so it has to run after createActions() has registered the
// debugger's own.
void DebugManager::addModeBarActions()
{
    QList<QAction*> cActions;
    for (const char* pId : {"ProjectExplorer.Clean", "ProjectExplorer.Deploy", "ProjectExplorer.Build", "Debugger.Pause",
                            "Debugger.Restart", "Debugger.Attach.ToRunning", "Debugger.Start.Active"})
        cActions.append(commandAction(pId));
    Core::ModeManager::addActions(cActions, 90);
}

// Called from both shutdown() and the destructor; setting the pointers to null makes the second
// call do nothing. The mode goes first and takes the shared widget with it.
void DebugManager::deleteDebugMode()
{
    delete m_pDebugMode;
    m_pDebugMode = nullptr;
    delete m_pDebugModeContext;
    m_pDebugModeContext = nullptr;
}

QIcon DebugManager::icon(int in_nIndex) const
{
    // A copy of the table's icon: it shares the image, read once when first needed.
    return m_cIcons.at(in_nIndex);
}

bool DebugManager::isDebugLogEnabled()
{
    Helper::IdCheck* pIdentity = Helper::IdCheck::instance();
    return pIdentity && pIdentity->isSwitchOn(QStringLiteral("Avt_DEBUG_LOG"));
}

BreakpointHandler* DebugManager::breakpointHandler()
{
    return m_pBreakpoints.get();
}

QAction* DebugManager::action(DebugActions::Action in_eAction) const
{
    // The checked access throws for an index outside the array; a valid index can still give null
    // when nothing filled that entry.
    return m_pActions.at(in_eAction);
}

void DebugManager::setActionEnabled(DebugActions::Action in_eAction, bool in_bEnabled) const
{
    if (QAction* pAction = m_pActions.at(in_eAction))
        pAction->setEnabled(in_bEnabled);
}

Core::IMode* DebugManager::debugMode() const
{
    return m_pDebugMode;
}

DebugMainWindow* DebugManager::debugMainWindow() const
{
    return m_pDebugMainWindow;
}

Editors::SourceAgent* DebugManager::sourceAgent() const
{
    return m_pSourceAgent;
}

Editors::DisassemblerAgent* DebugManager::disassemblerAgent() const
{
    return m_pDisassemblerAgent;
}

QList<QWidget*> DebugManager::statusWidgets() const
{
    return {m_pStatusWorkspace, m_pStatusTarget, m_pStatusDevice, m_pStatusRefresh};
}

DebugManager::~DebugManager()
{
    // The engine and the breakpoint list go after the delayed calls: their last reports go nowhere.
    if (m_pDebugEngine) {
        // The members are destroyed after this body has run. Without the disconnects, a signal
        // sent while the engine or its managers go down would call slots of a manager that is
        // already partly gone.
        disconnect(m_pDebugEngine.get(), nullptr, this, nullptr);
        disconnect(m_pDebugEngine->symbolManager(), nullptr, this, nullptr);
        disconnect(m_pDebugEngine->variableManager(), nullptr, this, nullptr);
    }
    if (m_pBreakpoints)
        disconnect(m_pBreakpoints.get(), nullptr, this, nullptr);
    // The listener is a static function with this object as its context, so a notice after the
    // destruction would work on a dangling pointer.
    if (Config::Configurations* pKits = Config::Configurations::instance())
        pKits->removeDeviceListener(&DebugManager::onDeviceNotice, this);
    m_pTelemetrics.reset();
    deleteDebugMode();
    // With a parent the widget is deleted by that parent; deleting it here is for the case where
    // none took it over.
    if (m_pStatusWidget && !m_pStatusWidget->parent())
        delete m_pStatusWidget;
    // After shutdown() the pointer is already null and this is skipped; the hook still registered
    // then tests the pointer and does nothing. The comparison also keeps an old manager from
    // removing the hook of a newer one.
    if (g_pInstance == this) {
        g_pInstance = nullptr;
        Settings::writePendingFirst({});
    }
}

DebugManager* DebugManager::instance()
{
    return g_pInstance;
}

void DebugManager::shutdown()
{
    // The host closes the projects after this, when the engine is gone: their removal saves nothing then.
    saveWatchesAndBreakpoints();
    deleteDebugMode();
    // The view manager goes while the engine still exists, ahead of the session and the engine
    // themselves.
    m_pCoreManager.reset();
    // Neither delayed call may fire later, when the engine is gone.
    m_cRunActionsDelay.stop();
    m_cListsSaveDelay.stop();
    // Ends the session while there is an engine to save settings from and to disconnect; the
    // argument keeps the Edit mode from being opened.
    stopSession(false);
    deleteEngine();
    // Not owned, and it may have pointed to the engine just deleted. From here on coreServices()
    // and engine() return null.
    m_pServices = nullptr;
    if (g_pInstance == this)
        g_pInstance = nullptr;
}

void DebugManager::attachEngine(Morvanth::Debugger::CoreServices* in_pServices)
{
    using Morvanth::Debugger::DebugEngine;
    // The services need not be a debug engine; the cast gives null for others and for null itself,
    // and then there are no signals to cut. Detaching before attaching also means that handing in
    // the same engine again does not double its reports.
    if (auto* pOld = dynamic_cast<DebugEngine*>(m_pServices)) {
        disconnect(pOld, &DebugEngine::systemInfo, this, &DebugManager::onReportSystemInfo);
        connectEngineNotifications(pOld, false);
    }
    m_pServices = in_pServices;
    // Does nothing for null or for services of another type, so detaching needs no branch of its
    // own.
    connectEngineNotifications(dynamic_cast<DebugEngine*>(m_pServices), true);
    Editors::MemoryViewFactory::setServices(in_pServices);
    // The engine's reports and error lines go to General Messages.
    if (auto* pEngine = dynamic_cast<DebugEngine*>(m_pServices))
        connect(pEngine, &DebugEngine::systemInfo, this, &DebugManager::onReportSystemInfo);
}

void DebugManager::onReportSystemInfo(const QString& in_cMessage)
{
    Core::MessageManager::write(in_cMessage, Core::MessageManager::Flash);
}

// Casts the services in use, so it is null both when none are attached and when they are not a
// debug engine. It can differ from the engine the manager owns.
Morvanth::Debugger::DebugEngine* DebugManager::engine() const
{
    return dynamic_cast<Morvanth::Debugger::DebugEngine*>(m_pServices);
}

void DebugManager::connectEngineNotifications(Morvanth::Debugger::DebugEngine* in_pEngine, bool in_bConnect)
{
    using Morvanth::Debugger::DebugEngine;
    if (!in_pEngine)
        return;
    if (!in_bConnect) {
        // Cuts every connection from this engine to the manager, the report connection made by
        // attachEngine() and any made elsewhere included, not just those listed below.
        disconnect(in_pEngine, nullptr, this, nullptr);
        return;
    }
    const auto eUnique = Qt::UniqueConnection;
    // The signal is overloaded, so the version with name and state is picked explicitly. Unique
    // connections let this method run twice for one engine without a slot being called twice.
    connect(in_pEngine, QOverload<QString, int>::of(&DebugEngine::coreState), this, &DebugManager::onCoreState, eUnique);
    connect(in_pEngine, &DebugEngine::coreListUpdated, this, &DebugManager::onCoreListUpdated, eUnique);
    connect(in_pEngine, &DebugEngine::kitChanged, this, &DebugManager::onKitChanged, eUnique);
    connect(in_pEngine, &DebugEngine::coreSelect, this, &DebugManager::onCoreSelect, eUnique);
    connect(in_pEngine, &DebugEngine::setLocation, this, &DebugManager::onSetLocation, eUnique);
    connect(in_pEngine, &DebugEngine::showSourceFile, this, &DebugManager::onShowSourceFile, eUnique);
    connect(in_pEngine, &DebugEngine::showSourceFileByAddress, this, &DebugManager::onShowSourceFileByAddress, eUnique);
    connect(in_pEngine, &DebugEngine::showDisassembler, this, &DebugManager::onShowDisassembler, eUnique);
    connect(in_pEngine, &DebugEngine::showMemory, this, &DebugManager::onShowMemory, eUnique);
    connect(in_pEngine, &DebugEngine::closeDisassembler, this, &DebugManager::onCloseDisassembler, eUnique);
    connect(in_pEngine, &DebugEngine::deviceDisconnected, this, &DebugManager::onDeviceDisconnected, eUnique);
    connect(in_pEngine, &DebugEngine::requestDeviceDisconnect, this, &DebugManager::onRequestDeviceDisconnect, eUnique);
    connect(in_pEngine, &DebugEngine::setCoreChecking, this, &DebugManager::onSetCoreChecking, eUnique);
    connect(in_pEngine, &DebugEngine::findAllReferences, this, &DebugManager::onFindAllReferences, eUnique);
    connect(in_pEngine, &DebugEngine::stepOut, this, &DebugManager::onStepOut, eUnique);
    connect(in_pEngine, &DebugEngine::stepOver, this, &DebugManager::onStepOver, eUnique);
}

// The host's opening and closing, and docks shown once the event loop runs again.
void DebugManager::followHost()
{
    if (Core::ICore* pCore = Core::ICore::instance()) {
        connect(pCore, &Core::ICore::coreAboutToOpen, this, &DebugManager::onCoreAboutToOpen, Qt::UniqueConnection);
        connect(pCore, &Core::ICore::coreAboutToClose, this, &DebugManager::onCoreAboutToClose, Qt::UniqueConnection);
    }
    // Combining the two flags gives an integer, which has to be cast back to the connection type.
    // A dock is thus shown after the code that asked for it has returned.
    const auto eQueued = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    connect(this, &DebugManager::showDock, this, &DebugManager::onShowDock, eQueued);
    connect(m_pDebugMainWindow, &DebugMainWindow::showDock, this, &DebugManager::onShowDock, eQueued);
}

// Needs the breakpoint list to exist already. The update signal feeds two slots: the marks are
// refreshed first, with the signal's flag, and then the lists are noted as changed, where the flag
// is dropped.
void DebugManager::connectBreakpointRequests()
{
    BreakpointHandler* pList = m_pBreakpoints.get();
    connect(pList, &BreakpointHandler::setBreakpoint, this, &DebugManager::onSetBreakpoint, Qt::UniqueConnection);
    connect(pList, &BreakpointHandler::unsetBreakpoint, this, &DebugManager::onUnsetBreakpoint, Qt::UniqueConnection);
    connect(pList, &BreakpointHandler::update, this, &DebugManager::onUpdateMarks, Qt::UniqueConnection);
    connect(pList, &BreakpointHandler::update, this, &DebugManager::onListsChanged, Qt::UniqueConnection);
}

void DebugManager::onListsChanged()
{
    m_bListsChanged = true;
    // A running timer is not restarted, so steady changes cannot put the write off. With the delay
    // of 2000 ms, changes at 0, 500 and 1900 ms are written together at 2000, and one at 2100
    // starts a new wait.
    if (!m_cListsSaveDelay.isActive())
        m_cListsSaveDelay.start();
}

QAction* DebugManager::commandAction(const char* in_pId)
{
    Core::Command* pCommand = Core::ActionManager::command(in_pId);
    return pCommand ? pCommand->action() : nullptr;
}

} // namespace Morvanth::Vrn::Debugger
