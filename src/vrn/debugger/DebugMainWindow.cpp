/*
 * Hosts the debug mode's docks around the editor area, keeps their arrangement per layout name and
 * kit, and decides which core is shown. initialize() connects the engine's signals and fills the
 * tool-bar row, and createModeWidget() puts that row in a fixed dock and wraps the window in the
 * mode's splitters. Entering the mode reads the stored dock states into m_cActiveStates, falls
 * back to the default arrangement when there are none, and applies them; leaving writes them back.
 * Core list and core state signals feed the pick functions, which end in the control's
 * selectCore() or leave the name in m_cPendingCore until the core box can show it.
 */
#include "vrn/debugger/DebugMainWindow.h"

#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/CoreConstants.h"
#include "coreplugin/EditorManagerPlaceHolder.h"
#include "coreplugin/FindToolBarPlaceHolder.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IMode.h"
#include "coreplugin/MiniSplitter.h"
#include "coreplugin/NavigationWidgetPlaceHolder.h"
#include "coreplugin/OutputPanePlaceHolder.h"
#include "coreplugin/RightPanePlaceHolder.h"
#include "utils/QtcAssert.h"
#include "debugger/core/CoreBox.h"
#include "debugger/core/CoreWidget.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/SymbolManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/RunConfiguration.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "vrn/toolchain/ToolChain.h"
#include "debugger/core/ui/Control.h"
#include "utils/StyledBar.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/debugger/DockWidgetEventFilter.h"
#include "vrn/plugin/DebugLog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace Morvanth::Vrn::Debugger {

namespace {

// The system settings hold the tracking options under Session.default/<kit>; the user settings
// hold the dock states under <layout>/<kit>/ActiveStates.
const char g_cSessionGroup[] = "Session.default";
const char g_cActiveStates[] = "ActiveStates";
const char g_cTrackCores[] = "trackCores";
const char g_cTrackVariables[] = "trackVariables";
const char g_cDebuggerContext[] = "Debugger";
// Put before a dock's object name to form its command id: a dock named Docks.X gets the command
// Debugger.Docks.X. registerAction() and unregisterAction() must build the id the same way to find
// each other's command.
const char g_cCommandPrefix[] = "Debugger.";
const char g_cContextMenu[] = "Debugger.Context";
// The object name QMainWindow gives the separator widgets between its docks. It is internal to Qt,
// so onFixSplitter() finds nothing if a Qt version names them otherwise.
const char g_cSplitterName[] = "qt_qmainwindow_extended_splitter";

// The default places of the views: split docks open a group, the others are tabbed with their group's last.
struct DefaultDock
{
    bool split;
    // Ties tabbed rows to the split rows of the same number; it has no meaning as a position on
    // the screen.
    int group;
    const char* prefix;
};

// The row order matters: applyDefaultLayout() tabs a dock onto the last split dock already placed
// in its group, so a group's split row must come before its tabbed rows. Docks.Globals, in group
// 1, lands on the last dock of Docks.Variables.
const DefaultDock g_cDefaultDockLayout[] = {
    {true, 0, "Docks.Register"},  {true, 1, "Docks.Variables"}, {true, 2, "Docks.Break"},
    {true, 3, "Docks.Stack"},     {false, 1, "Docks.Globals"},  {false, 1, "Docks.Watch"},
    {false, 1, "Docks.Cores"},    {false, 2, "Docks.Memory"},   {false, 3, "Docks.SymbolFiles"},
    {false, 3, "Docks.Commands"},
};

const char g_cConsolePrefix[] = "Docks.Commands";
const int g_nDefaultWidth = 400;
const int g_nDefaultHeight = 200;

// Docks in a side area are stacked, those elsewhere stand next to each other. The split direction,
// and whether the default width or the default height applies, follow from this.
bool isSideArea(int in_nArea)
{
    return in_nArea == Qt::LeftDockWidgetArea || in_nArea == Qt::RightDockWidgetArea;
}

// Together with isRunning() this leaves the states 0, 1 and 6, and the -1 used for a core without
// an item, as neither stopped nor running. onCoreState() relies on that to tell a core that just
// stopped from one that was first seen stopped.
bool isStopped(int in_nState)
{
    return in_nState == 4 || in_nState == 5 || in_nState == 7;
}

bool isRunning(int in_nState)
{
    return in_nState == 2 || in_nState == 3;
}

// A parentless tool button showing the action, its tool tip without '&'.
QToolButton* createActionButton(QAction* in_pAction)
{
    auto* pButton = new QToolButton;
    pButton->setDefaultAction(in_pAction);
    // Must follow setDefaultAction(), which sets the button's tool tip from the action and would
    // bring the '&' back.
    pButton->setToolTip(in_pAction->toolTip().remove(QLatin1Char('&')));
    return pButton;
}

// Takes the target as an argument instead of reading m_pTarget, so that onActiveTargetChanged()
// can compare the new target's group with the current one before switching. Without a tool chain
// the layout is kept under "Default".
QString kitGroupOfTarget(const ProjectExplorer::Target* in_pTarget)
{
    const Vrn::ToolChain* pToolChain = Vrn::ToolChain::ofKit(in_pTarget ? in_pTarget->kit() : nullptr);
    return pToolChain ? DebugMainWindow::kitGroupOf(pToolChain->kitUri()) : QStringLiteral("Default");
}

QHBoxLayout* rowLayout(QWidget* in_pWidget)
{
    auto* pLayout = new QHBoxLayout(in_pWidget);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    return pLayout;
}

QVBoxLayout* columnLayout(QWidget* in_pWidget)
{
    auto* pLayout = new QVBoxLayout(in_pWidget);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    return pLayout;
}

} // namespace

// The check boxes exist, hidden, from the start, because readSettings() and isTrackCoresChecked()
// use them whether or not the track bar has been built. The tool-bar row has no parent yet; it
// gets one when createToolBarDock() adds it to the bar.
DebugMainWindow::DebugMainWindow(DebugManager* in_pManager)
    : m_pDebugManager(in_pManager), m_pTrackCores(new QCheckBox(this)), m_pTrackVariables(new QCheckBox(this)),
      m_pToolBarRow(new QWidget),
      m_pDockFilter(new DockWidgetEventFilter(this))
{
    rowLayout(m_pToolBarRow);
    m_pTrackCores->hide();
    m_pTrackCores->setChecked(true);
    m_pTrackVariables->hide();
    // The three states are the engine's tracking modes: 0 is off, 1 by location, 2 by cursor.
    // Checked matches the default of 2 that readSettings() uses when nothing is stored.
    m_pTrackVariables->setTristate(true);
    m_pTrackVariables->setCheckState(Qt::Checked);
    setObjectName(QStringLiteral("Debugger.MainWindow"));
    qRegisterMetaType<QDockWidget*>("QDockWidget*");
    // Handled once the close is over; the dock may be gone by then.
    connect(m_pDockFilter, &DockWidgetEventFilter::dockWidgetClose, this, [this](QWidget* in_pWidget) {
        // The QPointer turns null if the widget is deleted before the queued call runs, and
        // onDockWidgetClose() returns on null.
        QMetaObject::invokeMethod(
            this, [this, pWidget = QPointer<QWidget>(in_pWidget)] { onDockWidgetClose(pWidget); }, Qt::QueuedConnection);
    });
    connect(m_pDockFilter, &DockWidgetEventFilter::updateDockWidgetSettings, this,
            &DebugMainWindow::onUpdateDockWidgetSettings);
    setupViewsMenu();
}

// The tool-bar row belongs to the tool-bar dock once the mode widget exists.
DebugMainWindow::~DebugMainWindow()
{
    // The view commands go with the window.
    for (auto it = m_cViewActions.cbegin(); it != m_cViewActions.cend(); ++it)
        Core::ActionManager::unregisterAction(it.value(), Core::Id::fromString(it.key()));
    if (!m_pToolBarRow->parent())
        delete m_pToolBarRow;
}

// in_pActions is an array indexed by DebugActions::Action. It may be null; the track bar then has
// no buttons for those actions. Without a manager nothing is connected and no bar is built.
void DebugMainWindow::initialize(QAction** in_pActions)
{
    if (!m_pDebugManager) {
        Utils::writeAssertLocation("\"m_pDebugManager\" in DebugMainWindow::initialize");
        return;
    }
    using Morvanth::Debugger::DebugEngine;
    connect(qApp, &QCoreApplication::aboutToQuit, this, &DebugMainWindow::onAboutToQuit, Qt::UniqueConnection);
    if (DebugEngine* pEngine = m_pDebugManager->debugEngine()) {
        connect(pEngine, &DebugEngine::coreListUpdated, this, &DebugMainWindow::onCoreListUpdated, Qt::UniqueConnection);
        // Queued, so onCoreState() runs after the engine's emitting code has returned. The core
        // may have moved on by then, which is why the handler compares the reported state with the
        // current one.
        connect(pEngine, QOverload<QString, int>::of(&DebugEngine::coreState), this, &DebugMainWindow::onCoreState,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        connect(pEngine, &DebugEngine::setDeviceURI, this, &DebugMainWindow::onSetDeviceURI, Qt::UniqueConnection);
    }
    // Queued, so that the separators are searched once control is back in the event loop and not
    // in the middle of the layout change that emitted the signal.
    connect(this, &DebugMainWindow::fixSplitter, this, &DebugMainWindow::onFixSplitter,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    updateViewsMenu();
    createTrackBar(in_pActions);
}

// Returns a parentless splitter that the caller has to place. From the outside in: the navigation
// pane beside a vertical splitter, which holds this window above the output pane; the window's
// central widget in turn holds the editors beside the right pane. This window thus becomes a child
// of the widget returned.
QWidget* DebugMainWindow::createModeWidget(Core::IMode* in_pMode)
{
    // The place holders are bound to a mode id, so a null mode falls back to the debug mode's own
    // id.
    const Core::Id cMode = in_pMode ? in_pMode->id() : Core::Id(debugModeId);
    if (ProjectExplorer::SessionManager* pSession = ProjectExplorer::SessionManager::instance())
        connect(pSession, &ProjectExplorer::SessionManager::startupProjectChanged, this,
                &DebugMainWindow::onStartupProjectChanged, Qt::UniqueConnection);
    setDocumentMode(true);
    // Needed because the default layout splits the bottom area both ways: the views lie under the
    // tool-bar dock and next to each other.
    setDockNestingEnabled(true);
    connect(this, &Utils::FancyMainWindow::resetLayout, this, &DebugMainWindow::onResetLayout, Qt::UniqueConnection);

    auto* pEditorArea = new QWidget;
    QVBoxLayout* pEditorLayout = columnLayout(pEditorArea);
    pEditorLayout->addWidget(new Core::EditorManagerPlaceHolder(cMode));
    pEditorLayout->addWidget(new Core::FindToolBarPlaceHolder(pEditorArea));

    auto* pEditorSplitter = new Core::MiniSplitter;
    pEditorSplitter->addWidget(pEditorArea);
    pEditorSplitter->addWidget(new Core::RightPanePlaceHolder(cMode));
    // With stretch 1 against 0 the editors take the width gained when the window grows, and the
    // right pane keeps its own. The factors 10 and 0 below do the same for the height of the
    // window and the output pane.
    pEditorSplitter->setStretchFactor(0, 1);
    pEditorSplitter->setStretchFactor(1, 0);

    // The bottom area gets the tool-bar dock before any view, and applyDefaultLayout() later
    // places the first bottom view beneath it.
    addDockWidget(Qt::BottomDockWidgetArea, createToolBarDock());

    auto* pCentral = new QWidget;
    columnLayout(pCentral)->addWidget(pEditorSplitter, 1);
    // An editor wider or taller than the space left beside the docks is cut, not given the docks' space: the
    // window would shrink them for good, and the layout kept for the next session would keep them shrunk.
    pCentral->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setCentralWidget(pCentral);

    auto* pOutputSplitter = new Core::MiniSplitter(Qt::Vertical);
    pOutputSplitter->addWidget(this);
    auto* pOutput = new Core::OutputPanePlaceHolder(cMode);
    pOutput->setObjectName(QStringLiteral("DebuggerOutputPanePlaceHolder"));
    pOutputSplitter->addWidget(pOutput);
    pOutputSplitter->setStretchFactor(0, 10);
    pOutputSplitter->setStretchFactor(1, 0);

    auto* pModeWidget = new Core::MiniSplitter;
    pModeWidget->addWidget(new Core::NavigationWidgetPlaceHolder(cMode));
    pModeWidget->addWidget(pOutputSplitter);
    pModeWidget->setStretchFactor(0, 0);
    pModeWidget->setStretchFactor(1, 1);
    // QSplitter treats these as proportions when they don't add up to its real width: navigation
    // starts with 280 of 1280 parts, a little over a fifth.
    pModeWidget->setSizes({280, 1000});
    pModeWidget->setObjectName(QStringLiteral("DebugModeWidget"));
    return pModeWidget;
}

// The styled bar with the tool-bar row and the Views button, in a fixed dock without a title.
QDockWidget* DebugMainWindow::createToolBarDock()
{
    m_pViewsButton = new QToolButton;
    m_pViewsButton->setText(QCoreApplication::translate("Core::Internal::MainWindow", "&Views").remove(QLatin1Char('&')));
    auto* pBar = new Utils::StyledBar;
    pBar->setProperty("topBorder", true);
    QHBoxLayout* pLayout = rowLayout(pBar);
    pLayout->addWidget(m_pToolBarRow);
    pLayout->addWidget(new Utils::StyledSeparator);
    pLayout->addWidget(m_pViewsButton);
    connect(m_pViewsButton, &QToolButton::clicked, this, &DebugMainWindow::onShowViewsMenu, Qt::UniqueConnection);

    m_pToolBarDock = new QDockWidget(tr("Debugger Toolbar"), this);
    // QMainWindow's saved state refers to docks by object name, so this name has to stay the same
    // from one session to the next.
    m_pToolBarDock->setObjectName(QStringLiteral("Debugger Toolbar"));
    m_pToolBarDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_pToolBarDock->setAllowedAreas(Qt::BottomDockWidgetArea);
    // QDockWidget draws its own title bar unless it is given a widget to use instead; an empty one
    // takes up no room.
    m_pToolBarDock->setTitleBarWidget(new QWidget(m_pToolBarDock));
    m_pToolBarDock->setProperty("managed_dockwidget", QLatin1String("true"));
    m_pToolBarDock->setWidget(pBar);
    return m_pToolBarDock;
}

// Looks through the buttons of every widget in the row and gives those showing the old action the
// new one. It does nothing if either action is null, and it doesn't delete the old action.
void DebugMainWindow::replaceToolBarAction(QAction* in_pOld, QAction* in_pReplacement)
{
    if (!in_pOld || !in_pReplacement)
        return;
    for (QWidget* pWidget : qAsConst(m_cToolBarWidgets)) {
        // The two filler widgets of the row have no layout, hence the null check in the loop
        // condition.
        QLayout* pLayout = pWidget->layout();
        for (int i = 0; pLayout && i < pLayout->count(); ++i) {
            auto* pButton = qobject_cast<QToolButton*>(pLayout->itemAt(i)->widget());
            if (!pButton || pButton->defaultAction() != in_pOld)
                continue;
            // setDefaultAction() adds the new action but leaves the former one in the button's
            // action list, so that one is taken out first.
            pButton->removeAction(in_pOld);
            pButton->setDefaultAction(in_pReplacement);
            pButton->setVisible(in_pReplacement->isVisible());
        }
    }
}

// While blocked, activateLayout() returns at once, dock changes and closes are ignored, and a
// change of target doesn't switch to another kit's layout. activateLayout() sets the flag for its
// own run and clears it at the end.
void DebugMainWindow::setLayoutBlocked(bool in_bBlocked)
{
    m_bLayoutBlocked = in_bBlocked;
}

bool DebugMainWindow::isLayoutBlocked() const
{
    return m_bLayoutBlocked;
}

// Goes by the order of the child objects, not by position on the screen, and leaves out the
// tool-bar dock. The result is null when the area has no view or the tool-bar dock doesn't exist
// yet.
QDockWidget* DebugMainWindow::firstDockInArea(Qt::DockWidgetArea in_nArea) const
{
    if (!m_pToolBarDock)
        return nullptr;
    for (QDockWidget* pDock : findChildren<QDockWidget*>()) {
        if (pDock != m_pToolBarDock && dockWidgetArea(pDock) == in_nArea)
            return pDock;
    }
    return nullptr;
}

// Leaves both settings objects inside nested groups. They are the application's shared objects, so
// each call needs a closeGroups() after it, or later users would read and write under the wrong
// path.
void DebugMainWindow::openGroups(QSettings* in_pUser, QSettings* in_pSystem, const QString& in_cLayout) const
{
    in_pSystem->beginGroup(QLatin1String(g_cSessionGroup));
    in_pSystem->beginGroup(kitGroup());
    in_pUser->beginGroup(in_cLayout);
    in_pUser->beginGroup(kitGroup());
}

// Closes every open group, including the ActiveStates group that readSettings() and
// writeSettings() open on top. For the same reason neither object may be inside a caller's group
// when openGroups() is called.
void DebugMainWindow::closeGroups(QSettings* in_pUser, QSettings* in_pSystem)
{
    while (!in_pUser->group().isEmpty())
        in_pUser->endGroup();
    while (!in_pSystem->group().isEmpty())
        in_pSystem->endGroup();
}

QString DebugMainWindow::kitGroup() const
{
    return kitGroupOfTarget(m_pTarget);
}

QString DebugMainWindow::kitGroupOf(const QString& in_cKitUri)
{
    QString cGroup = in_cKitUri;
    cGroup.replace(QStringLiteral("kitres://{"), QStringLiteral("."), Qt::CaseInsensitive);
    return cGroup.remove(QLatin1Char('}'));
}

// Loads the tracking options, the control's views and the dock states of the current kit, but
// doesn't move any dock. The caller checks m_cActiveStates afterwards: empty means nothing is
// stored and the default layout is due, otherwise activateLayout() applies the states.
void DebugMainWindow::readSettings(const QString& in_cLayout)
{
    QSettings* pUser = Core::ICore::settings(QSettings::UserScope);
    QSettings* pSystem = Core::ICore::settings(QSettings::SystemScope);
    openGroups(pUser, pSystem, in_cLayout);
    m_pTrackCores->setChecked(pSystem->value(QLatin1String(g_cTrackCores), true).toBool());
    // setChecked() doesn't emit clicked(), so the handler is called directly to pass the value on
    // to the engine. The same goes for the variables box below.
    onTrackCoresClicked(m_pTrackCores->isChecked());
    m_pTrackVariables->setCheckState(Qt::CheckState(pSystem->value(QLatin1String(g_cTrackVariables), 2).toUInt()));
    onTrackVariablesClicked(m_pTrackVariables->checkState() != Qt::Unchecked);
    // The control reads from both objects while they stand in the groups of this layout and kit,
    // so this has to come before closeGroups().
    if (Morvanth::Debugger::UI::Control* pControl = control())
        pControl->restoreLayout(*pUser, *pSystem);
    updateViewsMenu();
    pUser->beginGroup(QLatin1String(g_cActiveStates));
    // Cleared first so that no state of the previous kit or layout is left among those read here.
    m_cActiveStates.clear();
    for (const QString& cKey : pUser->childKeys())
        m_cActiveStates.insert(cKey, pUser->value(cKey));
    // A stored layout keeps its own sizes.
    if (!m_cActiveStates.isEmpty())
        m_eDefaultSizes = DefaultSizes::None;
    closeGroups(pUser, pSystem);
    ZELK_TRACE("DebugMainWindow::readSettings(%s)", qUtf8Printable(in_cLayout));
    trace("DebugMainWindow::readSettings() - END");
}

// Outside the debug mode, or with no states held, nothing is written, so a stored layout is not
// replaced by an empty one.
void DebugMainWindow::writeSettings(const QString& in_cLayout)
{
    if (!m_bDebugMode || m_cActiveStates.isEmpty())
        return;
    QSettings* pUser = Core::ICore::settings(QSettings::UserScope);
    QSettings* pSystem = Core::ICore::settings(QSettings::SystemScope);
    openGroups(pUser, pSystem, in_cLayout);
    pSystem->setValue(QLatin1String(g_cTrackCores), m_pTrackCores->isChecked());
    pSystem->setValue(QLatin1String(g_cTrackVariables), int(m_pTrackVariables->checkState()));
    if (Morvanth::Debugger::UI::Control* pControl = control())
        pControl->saveLayout(*pUser, *pSystem);
    // Removing the whole group first drops the keys of docks that no longer exist; setValue()
    // alone would leave them in the stored layout.
    pUser->remove(QLatin1String(g_cActiveStates));
    pUser->beginGroup(QLatin1String(g_cActiveStates));
    // The states are captured from the window at this moment; the ones held until now only served
    // as the check above.
    m_cActiveStates = saveSettings();
    ZELK_TRACE("DebugMainWindow::writeSettings(%s)", qUtf8Printable(in_cLayout));
    trace("DebugMainWindow::writeSettings() - END");
    for (auto it = m_cActiveStates.cbegin(); it != m_cActiveStates.cend(); ++it)
        pUser->setValue(it.key(), it.value());
    closeGroups(pUser, pSystem);
}

// Applies m_cActiveStates to the docks. It returns outside the debug mode and when the layout is
// blocked, which also stops a nested call.
void DebugMainWindow::activateLayout()
{
    if (m_bLayoutBlocked || !m_bDebugMode)
        return;
    // Restoring shows, hides and moves docks, and their signals lead to
    // onUpdateDockWidgetSettings(). Without the block that would replace m_cActiveStates with a
    // half-restored arrangement.
    m_bLayoutBlocked = true;
    ZELK_TRACE("DebugMainWindow::activateLayout()");
    trace("DebugMainWindow::activateLayout() - END");
    restoreSettings(m_cActiveStates);
    restoreSplitterCursor();
    // The first argument lists contexts to remove, none here, and the second those to add. The
    // view commands are registered for the Debugger context and are active only while it is.
    Core::ICore::updateAdditionalContexts(Core::Context(), Core::Context("Debugger"));
    emit fixSplitter();
    m_bLayoutBlocked = false;
}

// Called with the id of the mode being entered. The steps depend on their order: the views are
// created before their states are read, and the old layout is written while m_bDebugMode still
// says that the window was in use.
void DebugMainWindow::switchLayout(Core::Id in_cMode)
{
    const bool bDebug = in_cMode == Core::Id(debugModeId);
    if (bDebug && m_pDebugManager)
        m_pDebugManager->ensureViews();
    // Must run before m_bDebugMode is cleared below, since writeSettings() does nothing outside
    // the debug mode.
    if (!bDebug && m_bDebugMode)
        writeSettings(DebugManager::layoutName());
    m_bDebugMode = bDebug;
    setDockActionsVisible(bDebug);
    if (!bDebug) {
        // Floating docks are windows of their own and would stay on the screen when the mode's
        // widget is hidden. Docked ones vanish with it.
        for (QDockWidget* pDock : dockWidgets()) {
            if (pDock->isFloating())
                pDock->hide();
        }
        return;
    }
    readSettings(DebugManager::layoutName());
    if (m_cActiveStates.isEmpty())
        onResetLayout();
    activateLayout();
}

bool DebugMainWindow::isDebugMode() const
{
    return m_bDebugMode;
}

QHash<QString, QVariant> DebugMainWindow::activeStates() const
{
    return m_cActiveStates;
}

QCheckBox* DebugMainWindow::trackCores() const
{
    return m_pTrackCores;
}

QCheckBox* DebugMainWindow::trackVariables() const
{
    return m_pTrackVariables;
}

// Clearing the mode flag after the write keeps the docks' hiding and closing during shutdown from
// being recorded, and keeps a later writeSettings() from storing it.
void DebugMainWindow::onAboutToQuit()
{
    writeSettings(DebugManager::layoutName());
    m_bDebugMode = false;
}

// The default arrangement with one view per kind.
void DebugMainWindow::onResetLayout()
{
    restoreSplitterCursor();
    m_cActiveStates.clear();
    // Runs before the docks are arranged, because applyDefaultLayout() asks the control which
    // docks it has for each prefix.
    if (Morvanth::Debugger::UI::Control* pControl = control())
        pControl->resetLayout();
    applyDefaultLayout();
    // The dock signals may have stored states halfway through the rearrangement; this capture
    // replaces them with the finished one.
    m_cActiveStates = saveSettings();
    ZELK_TRACE("DebugMainWindow::onResetLayout()");
    trace("DebugMainWindow::onResetLayout() - END");
    restoreSplitterCursor();
    restoreSettings(m_cActiveStates);
}

// Runs whenever a dock is toggled through its action, floated, docked or moved, so the held states
// follow the user's changes. While a layout is being restored the block keeps it out.
void DebugMainWindow::onUpdateDockWidgetSettings()
{
    if (!m_bDebugMode || m_bLayoutBlocked)
        return;
    m_cActiveStates = saveSettings();
    ZELK_TRACE("DebugMainWindow::onUpdateDockWidgetSettings()");
    trace("DebugMainWindow::onUpdateDockWidgetSettings() - END");
}

// Logs the dock names first and the title last, which is why callers pass a line ending in END.
void DebugMainWindow::trace(const char* in_pTitle) const
{
    if (!DebugManager::isDebugLogEnabled())
        return;
    for (auto it = m_cActiveStates.cbegin(); it != m_cActiveStates.cend(); ++it)
        ZELK_TRACE("-> DOCK: %s", it.key().toUtf8().constData());
    ZELK_TRACE("%s", in_pTitle);
}

// Needs the host's Views menu to exist when the window is constructed. If it doesn't, the window
// goes on without it, and the later uses of m_pViewMainMenu check for null.
void DebugMainWindow::setupViewsMenu()
{
    m_pViewMainMenu = Core::ActionManager::actionContainer(Core::Constants::M_WINDOW_VIEWS);
    if (!m_pViewMainMenu) {
        Utils::writeAssertLocation("\"m_pViewMainMenu\" in DebugMainWindow::setupViewsMenu");
        return;
    }
    const Core::Id cGroup(Core::Constants::G_DEFAULT_THREE);
    // Commands that aren't registered at this point are passed over, and no later step adds them.
    for (const char* pId : {"Debugger.Memory.Editor", "Debugger.Disassembler.Editor"}) {
        if (Core::Command* pCommand = Core::ActionManager::command(pId))
            m_pViewMainMenu->addAction(pCommand, cGroup);
    }
    const Core::Context cContext(g_cDebuggerContext);
    const std::pair<QAction*, const char*> cHostActions[] = {{menuSeparator1(), "Debugger.Views.Separator"},
                                                            {resetLayoutAction(), "Debugger.Views.ResetSimple"}};
    for (const auto& cAction : cHostActions) {
        Core::Command* pCommand = Core::ActionManager::registerAction(cAction.first, cAction.second, cContext);
        pCommand->setAttribute(Core::Command::CA_Hide);
        m_pViewMainMenu->addAction(pCommand, cGroup);
        // Recorded so that the destructor unregisters these two together with the views' own
        // commands.
        m_cViewActions.insert(QLatin1String(cAction.second), cAction.first);
    }
}

// The manager seen through its Control interface. The result is null without a manager, so each
// caller has to test it.
Morvanth::Debugger::UI::Control* DebugMainWindow::control() const
{
    return m_pDebugManager.data();
}

// Returns false and leaves the existing command alone when the id is taken. A new command is only
// queued in m_cViewCommands here and reaches the menu with the next updateViewsMenu().
bool DebugMainWindow::registerAction(const QString& in_cName, QAction* in_pAction)
{
    const Core::Id cId = Core::Id(g_cCommandPrefix).withSuffix(in_cName);
    if (Core::ActionManager::command(cId))
        return false;
    Core::Command* pCommand = Core::ActionManager::registerAction(in_pAction, cId, Core::Context(g_cDebuggerContext));
    pCommand->setAttribute(Core::Command::CA_Hide);
    m_cViewCommands.append(pCommand);
    m_cViewActions.insert(cId.toString(), in_pAction);
    return true;
}

// Wraps a view in a dock, connects its changes to the layout capture and registers its menu
// command. A view that duplicates another joins the original: it floats if the original's dock
// floats, otherwise it becomes a tab of it. False means no dock could be made.
bool DebugMainWindow::addDock(QWidget* in_pView, QWidget* in_pDuplicateOf, Qt::DockWidgetArea in_nArea,
                              const QKeySequence& in_cShortcut)
{
    QDockWidget* pDock = addDockForWidget(in_pView);
    if (!pDock)
        return false;
    // Has to be set before registerDockAction(), which builds the command id from it; the default
    // layout also derives a dock's area from this name.
    pDock->setObjectName(in_pView->objectName());
    addDockWidget(in_nArea, pDock);
    pDock->installEventFilter(m_pDockFilter);
    connect(pDock->toggleViewAction(), &QAction::triggered, this, &DebugMainWindow::onUpdateDockWidgetSettings,
            Qt::UniqueConnection);
    connect(pDock, &QDockWidget::topLevelChanged, this, &DebugMainWindow::onUpdateDockWidgetSettings,
            Qt::UniqueConnection);
    connect(pDock, &QDockWidget::dockLocationChanged, this, &DebugMainWindow::onUpdateDockWidgetSettings,
            Qt::UniqueConnection);
    if (auto* pSource = in_pDuplicateOf ? qobject_cast<QDockWidget*>(in_pDuplicateOf->parentWidget()) : nullptr) {
        if (pSource->isFloating())
            pDock->setFloating(true);
        else
            tabifyDockWidget(pSource, pDock);
    }
    registerDockAction(pDock);
    if (qobject_cast<Morvanth::Debugger::CoreWidget*>(in_pView) && pDock->toggleViewAction()) {
        // Goes with the dock.
        auto* pShow = new QAction(pDock);
        pShow->setShortcut(in_cShortcut);
        // Kept so that onShowWidget() can check that the action still belongs to the dock it was
        // made for.
        pShow->setData(quint64(quintptr(pDock)));
        connect(pShow, &QAction::triggered, this, &DebugMainWindow::onShowWidget);
        // An action's shortcut works only once the action has been added to a widget.
        in_pView->addAction(pShow);
    }
    return true;
}

// Sorts just the commands queued since the last call and appends them to the menu; entries already
// there keep their places. The queue is emptied so that no command is added twice.
void DebugMainWindow::updateViewsMenu()
{
    std::stable_sort(m_cViewCommands.begin(), m_cViewCommands.end(),
                     [](const Core::Command* a, const Core::Command* b) { return a->id().name() < b->id().name(); });
    if (m_pViewMainMenu) {
        for (Core::Command* pCommand : qAsConst(m_cViewCommands))
            m_pViewMainMenu->addAction(pCommand);
    }
    m_cViewCommands.clear();
}

// The reverse of registerAction(). The command leaves the menu and the queue before it is
// unregistered, because both hold plain pointers to it or its action.
bool DebugMainWindow::unregisterAction(const QString& in_cName)
{
    const Core::Id cId = Core::Id(g_cCommandPrefix).withSuffix(in_cName);
    Core::Command* pCommand = Core::ActionManager::command(cId);
    if (!pCommand)
        return false;
    if (m_pViewMainMenu && m_pViewMainMenu->menu())
        m_pViewMainMenu->menu()->removeAction(pCommand->action());
    m_cViewCommands.removeAll(pCommand);
    // take() also removes the entry from the map, so the destructor won't unregister the same
    // action again.
    Core::ActionManager::unregisterAction(m_cViewActions.take(cId.toString()), cId);
    return true;
}

// removeDockWidget() takes the dock out of the layout and hides it but doesn't delete it. Its
// command stays registered until unregisterAction() is called.
bool DebugMainWindow::removeDock(QObject* in_pDock)
{
    auto* pDock = qobject_cast<QDockWidget*>(in_pDock);
    if (!pDock)
        return false;
    removeDockWidget(pDock);
    return true;
}


// The command's action is the dock's own toggle action, so the check mark in the menu follows the
// dock's visibility.
void DebugMainWindow::registerDockAction(QObject* in_pDock)
{
    if (auto* pDock = qobject_cast<QDockWidget*>(in_pDock))
        registerAction(pDock->objectName(), pDock->toggleViewAction());
}

// Connected to the action that addDock() creates with the dock as its parent, so the dock is found
// through sender(). raise() brings the dock's tab to the front.
void DebugMainWindow::onShowWidget(bool)
{
    auto* pAction = qobject_cast<QAction*>(sender());
    if (!pAction)
        return;
    auto* pDock = qobject_cast<QDockWidget*>(pAction->parent());
    if (pDock && quintptr(pDock) == quintptr(pAction->data().toULongLong()))
        pDock->raise();
}

// Closes during a layout restore or outside the debug mode are not the user closing a view, so the
// control is not told about them.
void DebugMainWindow::onDockWidgetClose(QWidget* in_pWidget)
{
    if (!in_pWidget || !m_bDebugMode || m_bLayoutBlocked)
        return;
    if (Morvanth::Debugger::UI::Control* pControl = control())
        pControl->closeDock(in_pWidget);
}


Morvanth::Debugger::CoreServices* DebugMainWindow::services() const
{
    return m_pDebugManager ? m_pDebugManager->coreServices() : nullptr;
}

// Fills the tool-bar row made in the constructor. Buttons are created only for actions and
// commands that exist, and the three widgets added at the end are remembered so that
// replaceToolBarAction() can find those buttons later.
void DebugMainWindow::createTrackBar(QAction** in_pActions)
{
    if (!m_pDebugManager) {
        Utils::writeAssertLocation("\"m_pDebugManager\" in DebugMainWindow::createTrackBar");
        return;
    }
    auto* pBar = new QWidget;
    auto* pLayout = new QHBoxLayout(pBar);
    pLayout->setContentsMargins(4, 2, 4, 0);
    pLayout->setSpacing(0);

    m_pDeviceLabel = new QLabel(tr("Disconnected"));
    m_pDeviceLabel->setTextFormat(Qt::RichText);
    pLayout->addWidget(m_pDeviceLabel);
    m_pCoreBox = new Morvanth::Debugger::CoreBox(services(), true);
    m_pCoreBox->setFollowCurrent(false);
    connect(m_pCoreBox, QOverload<int>::of(&QComboBox::activated), this, &DebugMainWindow::onSelectCore,
            Qt::UniqueConnection);
    pLayout->addWidget(m_pCoreBox);
    pLayout->addWidget(new QLabel(tr(" Track: ")));

    const QString cCoresTip =
        tr("<b><u>Track Cores</u></b><br/>Flip to next paused core when current core changes to a running state.");
    m_pTrackCores->setToolTip(cCoresTip);
    // clicked() comes from the user only, so setChecked() calls in the code must call the handler
    // themselves when the engine has to know.
    connect(m_pTrackCores, &QCheckBox::clicked, this, &DebugMainWindow::onTrackCoresClicked, Qt::UniqueConnection);
    pLayout->addWidget(m_pTrackCores);
    // Serves as the check box's label and toggles it when clicked.
    auto* pCores = new QToolButton(this);
    pCores->setText(QStringLiteral("&Cores"));
    pCores->setToolTip(cCoresTip);
    connect(pCores, &QToolButton::clicked, this, &DebugMainWindow::onTrackCoresButtonClicked, Qt::UniqueConnection);
    pLayout->addWidget(pCores);

    const QString cVariablesTip = tr("<b><u>Track Variables</u></b><br/><b>On</b>:\tby cursor<br/><b>Off</b>:\tno "
                                     "tracking<br/><b>Partial</b>:\tby location");
    m_pTrackVariables->setToolTip(cVariablesTip);
    connect(m_pTrackVariables, &QCheckBox::clicked, this, &DebugMainWindow::onTrackVariablesClicked,
            Qt::UniqueConnection);
    pLayout->addWidget(m_pTrackVariables);
    auto* pVariables = new QToolButton(this);
    pVariables->setText(QStringLiteral("&Variables"));
    pVariables->setToolTip(cVariablesTip);
    connect(pVariables, &QToolButton::clicked, this, &DebugMainWindow::onTrackVariablesButtonClicked,
            Qt::UniqueConnection);
    pLayout->addWidget(pVariables);
    // The constructor hid the two boxes because they had no place in a layout then.
    m_pTrackCores->show();
    m_pTrackVariables->show();

    // Adds a button for each action that isn't null, then a separator, which comes even when the
    // whole group was empty.
    const auto addButtons = [pLayout](std::initializer_list<QAction*> in_cActions) {
        for (QAction* pAction : in_cActions) {
            if (pAction)
                pLayout->addWidget(createActionButton(pAction));
        }
        pLayout->addWidget(new Utils::StyledSeparator);
    };
    const auto action = [in_pActions](DebugActions::Action in_eAction) {
        return in_pActions ? in_pActions[in_eAction] : nullptr;
    };
    // Looks a command up by its id; null, and therefore no button, when it isn't registered.
    const auto command = [](const char* in_pId) {
        Core::Command* pCommand = Core::ActionManager::command(in_pId);
        return pCommand ? pCommand->action() : nullptr;
    };
    pLayout->addWidget(new Utils::StyledSeparator);
    if (action(DebugActions::ShowLocation))
        pLayout->addWidget(createActionButton(action(DebugActions::ShowLocation)));
    addButtons({command("Debugger.Source.Disassembler"), command("Debugger.Disassembler.Source"),
                command("Debugger.Source.Variable")});
    addButtons({action(DebugActions::StartCurrent), action(DebugActions::Pause), action(DebugActions::StepOver),
                action(DebugActions::StepIn), action(DebugActions::StepOut)});

    auto* pEmpty = new QWidget;
    auto* pExpanding = new QWidget;
    // Takes the width left over in the row, which keeps the track bar at the left.
    pExpanding->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (QWidget* pWidget : {pBar, pEmpty, pExpanding}) {
        m_pToolBarRow->layout()->addWidget(pWidget);
        m_cToolBarWidgets.append(pWidget);
    }
}

void DebugMainWindow::onSetDeviceURI(QString in_cDeviceURI)
{
    if (!m_pDeviceLabel)
        return;
    int nCut = -1;
    for (int i = 0; i < 6; ++i) {
        nCut = in_cDeviceURI.indexOf(QLatin1Char('/'), nCut + 1);
        if (nCut < 0)
            break;
    }
    const QString cText = nCut < 0 ? in_cDeviceURI : in_cDeviceURI.left(nCut);
    const int nScheme = cText.indexOf(QStringLiteral("//"));
    if (nScheme < 0) {
        m_pDeviceLabel->setText(cText.toHtmlEscaped());
        return;
    }
    // The label shows rich text, so each part is escaped on its own and only the bold tags added
    // here act as markup.
    m_pDeviceLabel->setText(QStringLiteral("<b>") + cText.left(nScheme + 2).toHtmlEscaped() + QStringLiteral("</b>")
                            + cText.mid(nScheme + 2).toHtmlEscaped());
}

// Passes the flag to the engine; the box itself is not changed here, so callers set it first.
// Without an engine the call has no effect beyond the trace.
void DebugMainWindow::onTrackCoresClicked(bool in_bChecked)
{
    if (!m_pDebugManager) {
        Utils::writeAssertLocation("\"m_pDebugManager\" in DebugMainWindow::onTrackCoresClicked");
        return;
    }
    ZELK_TRACE("DebugMainWindow::onTrackCoresClicked");
    if (Morvanth::Debugger::DebugEngine* pEngine = m_pDebugManager->debugEngine())
        pEngine->setTrackCores(in_bChecked);
}

void DebugMainWindow::onTrackCoresButtonClicked(bool)
{
    m_pTrackCores->setChecked(!m_pTrackCores->isChecked());
    onTrackCoresClicked(m_pTrackCores->isChecked());
}

// The argument is ignored because a bool can't tell partially checked from checked; the state is
// read from the box instead.
void DebugMainWindow::onTrackVariablesClicked(bool)
{
    if (!m_pDebugManager) {
        Utils::writeAssertLocation("\"m_pDebugManager\" in DebugMainWindow::onTrackVariablesClicked");
        return;
    }
    ZELK_TRACE("DebugMainWindow::onTrackVariablesClicked");
    if (Morvanth::Debugger::DebugEngine* pEngine = m_pDebugManager->debugEngine())
        pEngine->setTrackVariables(int(m_pTrackVariables->checkState()));
}

// Unchecked, partially checked, checked, unchecked again.
void DebugMainWindow::onTrackVariablesButtonClicked(bool)
{
    // The check states have the values 0, 1 and 2, so from checked the step is (2 + 1) % 3 = 0,
    // unchecked.
    m_pTrackVariables->setCheckState(Qt::CheckState((int(m_pTrackVariables->checkState()) + 1) % 3));
    onTrackVariablesClicked(m_pTrackVariables->checkState() != Qt::Unchecked);
}

bool DebugMainWindow::isTrackCoresChecked() const
{
    return m_pTrackCores->isChecked();
}

// Finds a core in the given state, -1 standing for any state. The session's own core comes first,
// then an active core with symbol files, then the first match in the core box. The result is empty
// when nothing fits or no device is connected, and "BAD" when there is no manager.
QString DebugMainWindow::pickCoreByState(int in_nState) const
{
    if (!m_pDebugManager) {
        Utils::writeAssertLocation("\"m_pDebugManager\" in DebugMainWindow::pickCoreByState");
        return QStringLiteral("BAD");
    }
    Morvanth::Debugger::CoreServices* pServices = services();
    if (!pServices || !pServices->isDeviceConnected() || !m_pCoreBox)
        return QString();
    // The session's own core first: it is what the session was started to show.
    const std::string cDebugCore = pServices->debugCore();
    // The own core counts only once the services know a URI for it. With -1 it is then returned
    // even if it faulted at the start; for a given state it also has to be followable.
    const bool bOwnCore = !cDebugCore.empty() && !pServices->coreURI(cDebugCore).empty();
    if (bOwnCore && (in_nState == -1 || (isFollowable(cDebugCore) && pServices->coreState(cDebugCore) == in_nState)))
        return QString::fromStdString(cDebugCore);
    // The box's match is only a candidate that an active core with symbol files may still replace.
    // With -1 the loop doesn't run, so a core without symbol files is never returned for any state
    // unless it is the session's own.
    QString cCandidate;
    for (int i = 0; in_nState != -1 && i < m_pCoreBox->count() && cCandidate.isEmpty(); ++i)
        if (m_pCoreBox->itemData(i).toInt() == in_nState && isFollowable(m_pCoreBox->coreName(i).toStdString()))
            cCandidate = m_pCoreBox->coreName(i);
    Morvanth::Debugger::SymbolManager* pSymbols = pServices->symbolManager();
    if (!pSymbols)
        return cCandidate;
    for (const auto& cCore : pSymbols->coresWithSymbolFiles()) {
        const QString cName = QString::fromStdString(cCore.first);
        if (cName != cCandidate && pServices->isCoreActive(cCore.first) && isFollowable(cCore.first)
            && (in_nState == -1 || pServices->coreState(cCore.first) == in_nState))
            return cName;
    }
    return cCandidate;
}

// A core the session's start ran into a fault is shown when asked for, not picked.
bool DebugMainWindow::isFollowable(const std::string& in_cCore) const
{
    const Morvanth::Debugger::DebugEngine* pEngine = m_pDebugManager ? m_pDebugManager->debugEngine() : nullptr;
    // Without an engine no fault at the start can be known, so every core may be followed.
    return !pEngine || !pEngine->faultedAtStart(in_cCore);
}

// Asks for the states in the order 4, 7, 5, and a better state beats a better core: if the
// session's own core is in 7 and another followable core in the box is in 4, the other one is
// returned. Only when no core is stopped does in_bAnyState matter, and in_cFallback is returned
// last.
QString DebugMainWindow::pickCore(const QString& in_cFallback, bool in_bAnyState) const
{
    for (int nState : {4, 7, 5}) {
        const QString cCore = pickCoreByState(nState);
        if (!cCore.isEmpty())
            return cCore;
    }
    const QString cAny = in_bAnyState ? pickCoreByState(-1) : QString();
    return cAny.isEmpty() ? in_cFallback : cAny;
}

// For a core that was asked for, while trackCore() is for the window's own picks. The difference
// matters when the core has no item yet: with tracking off, onCoreState() drops a pending pick but
// keeps a pending request.
bool DebugMainWindow::selectCore(const QString& in_cCore)
{
    return showCore(in_cCore, false);
}

bool DebugMainWindow::trackCore(const QString& in_cCore)
{
    return showCore(in_cCore, true);
}

// Returns false when there is no box or the box already shows the core; the control is not told in
// that case, so callers that need it told do so themselves. True means the core was selected or is
// now pending. An empty name lets pickCore() choose.
bool DebugMainWindow::showCore(const QString& in_cCore, bool in_bPicked)
{
    if (!m_pCoreBox)
        return false;
    const QString cName = in_cCore.isEmpty() ? pickCore(in_cCore, true) : in_cCore;
    if (m_pCoreBox->currentCoreName() == cName)
        return false;
    // The box can only switch to a name it has an item for. Whether that worked is seen by reading
    // the name back; if not, the core is kept as pending and onCoreState() tries again.
    m_pCoreBox->setCurrentText(cName);
    if (m_pCoreBox->currentCoreName() == cName) {
        m_cPendingCore.clear();
        if (Morvanth::Debugger::UI::Control* pControl = control())
            pControl->selectCore(cName);
    } else {
        m_cPendingCore = cName;
        m_bPendingPicked = in_bPicked;
    }
    return true;
}

// Connected to activated(), which comes from the user only. A choice by hand ends the wait for the
// session's own core, which would otherwise replace it on the next update.
void DebugMainWindow::onSelectCore(int in_nItem)
{
    m_bAwaitingSessionCore = false;
    if (Morvanth::Debugger::UI::Control* pControl = control())
        pControl->selectCore(m_pCoreBox->coreName(in_nItem));
}

// Replaces the box's items and then settles which core is shown: the session's own core first,
// otherwise a pick.
void DebugMainWindow::onCoreListUpdated(QStringList in_cCoreList)
{
    if (!m_pCoreBox)
        return;
    // Read before the items are replaced, as the box may end up on another core; the comparison
    // further down depends on the old name.
    const QString cBefore = m_pCoreBox->currentCoreName();
    m_pCoreBox->setCoreList(in_cCoreList);
    // The wait for the session's own core begins when a list arrives while the box shows no core,
    // lasts over later updates, and ends with an empty list.
    m_bAwaitingSessionCore = !in_cCoreList.isEmpty() && (m_bAwaitingSessionCore || cBefore.isEmpty());
    if (showSessionCore()) {
        // With a single core there is no other to flip to, so the option is disabled.
        m_pTrackCores->setEnabled(in_cCoreList.size() != 1);
        return;
    }
    if (!in_cCoreList.isEmpty()) {
        const QString cCurrent = m_pCoreBox->currentCoreName();
        QString cPicked = pickCore(cCurrent, true);
        // Without tracking the window picks only among the cores the box shows.
        if (!m_pTrackCores->isChecked() && m_pCoreBox->findText(cPicked) < 0)
            cPicked = cCurrent;
        // When the pick is the core already shown, showCore() would return without telling the
        // control. The control is therefore called directly if nothing was selected before or the
        // new list changed the current core.
        if (cPicked != cCurrent)
            trackCore(cPicked);
        else if ((m_pCoreBox->noCoreSelected() || cBefore != cCurrent) && control())
            control()->selectCore(cCurrent);
    }
    m_pTrackCores->setEnabled(in_cCoreList.size() != 1);
}

// A session starts on its own core, tracking or not: while that core has no item, no other is made current.
// False when there is nothing to wait for.
bool DebugMainWindow::showSessionCore()
{
    Morvanth::Debugger::CoreServices* pServices = services();
    const std::string cCore = pServices ? pServices->debugCore() : std::string();
    // The wait also ends when the session has no core of its own or the services know no URI for
    // it; the callers then go on with their usual pick.
    if (!m_bAwaitingSessionCore || cCore.empty() || pServices->coreURI(cCore).empty()) {
        m_bAwaitingSessionCore = false;
        return false;
    }
    const QString cName = QString::fromStdString(cCore);
    // The flag stays set here, so the next core list or state change tries again. Callers treat
    // true as settled and pick nothing else.
    if (m_pCoreBox->findText(cName) < 0)
        return true;
    m_bAwaitingSessionCore = false;
    m_cPendingCore.clear();
    // showCore() returns false when the box already shows this core, but the control may not have
    // been told about it yet.
    if (!showCore(cName, false) && control())
        control()->selectCore(cName);
    return true;
}

// Handles one core's change of state in three steps: note what was shown before, choose a core
// according to the new state, then select it, retry the pending core, or leave the display as it
// is.
void DebugMainWindow::onCoreState(QString in_cName, int in_eState)
{
    if (!m_pDebugManager) {
        Utils::writeAssertLocation("\"m_pDebugManager\" in DebugMainWindow::onCoreState");
        return;
    }
    Morvanth::Debugger::CoreServices* pServices = services();
    if (!pServices || !m_pCoreBox)
        return;
    // Read before setCoreState() below, which would overwrite it when the changed core is the one
    // shown.
    const int nPrevState = m_pCoreBox->currentCoreState();
    QString cPicked = pickCore(in_cName, true);
    const QString cCurrent = m_pCoreBox->noCoreSelected() ? QString() : m_pCoreBox->currentCoreName();
    const bool bTrack = m_pTrackCores->isChecked();
    bool bSelected = false;
    // The signal is queued, so a state the core has already left is dropped.
    if (pServices->coreState(in_cName.toStdString()) != in_eState)
        return;
    const int nItem = m_pCoreBox->findText(in_cName);
    // The changed core's own former state, or -1 if the box had no item for it. It tells a core
    // that was being debugged from one that has just appeared.
    const int nOwnPrevState = nItem < 0 ? -1 : m_pCoreBox->itemData(nItem).toInt();
    m_pCoreBox->setCoreState(in_cName, in_eState);
    if (showSessionCore())
        return;

    // What to do next: pick among the stopped cores, keep what is shown, or only retry the pending core.
    enum { Select, KeepShown, Pending } eNext = bTrack ? Select : KeepShown;
    switch (in_eState) {
    case 0:
    case 1:
    case 6:
        // Picked again because the first pick was made before setCoreState() and still saw the
        // core's old state in the box.
        cPicked = pickCore(in_cName, true);
        break;
    case 2:
    case 3:
        // Without tracking, a core that starts to run changes nothing in what is shown.
        if (!bTrack)
            break;
        // The window wanted this core while it was stopped; it runs now.
        if (in_cName == m_cPendingCore && m_bPendingPicked)
            m_cPendingCore.clear();
        // The shown core runs again, so a stopped one is wanted. With false the fallback is the
        // core itself and not any other core: if A is shown and runs while B is in state 4, B is
        // picked; if none is stopped, A stays.
        if (in_cName == cCurrent)
            cPicked = pickCore(in_cName, false);
        // The pick is running too, so a switch would gain nothing. Marking it as selected and
        // going to Pending skips both the selection and the retry below, and the display stays on
        // the current core.
        if (m_cPendingCore.isEmpty() && pServices->isCoreRunning(cPicked.toStdString()) && !cCurrent.isEmpty()) {
            cPicked = in_cName;
            bSelected = true;
            eNext = Pending;
        }
        break;
    // With tracking, the core that just stopped is taken if the shown core was not stopped itself.
    // If the shown core is in 2 and another goes from 2 to 4, the other is taken; if the shown
    // core was already in 4, the earlier pick stands.
    case 4:
    case 5:
    case 7:
        // A core found stopped when it became debuggable (at a connect) did not just stop: it is only a
        // candidate of the pick.
        if (bTrack && !isStopped(nPrevState) && (isRunning(nOwnPrevState) || isStopped(nOwnPrevState))
            && isFollowable(in_cName.toStdString()))
            cPicked = in_cName;
        break;
    default:
        break;
    }
    // Without tracking the shown core keeps its place, and only a pending core is retried. If the
    // previous state was -1 a core is still selected, tracking or not.
    if (eNext == KeepShown)
        eNext = nPrevState != -1 ? Pending : Select;
    if (eNext == Select && cPicked != cCurrent) {
        bSelected = trackCore(cPicked);
        // trackCore() returns false without a pending core when the box already has this name but
        // counts as having no core selected. With tracking on, the name then goes through the
        // pending branch at the end, which tells the control directly.
        if (!bSelected && m_cPendingCore.isEmpty()) {
            m_cPendingCore = cPicked;
            m_bPendingPicked = true;
        }
    }
    // A pending core that is no longer active would never be shown, so the current pick takes its
    // place if that one is active.
    if (!m_cPendingCore.isEmpty() && !pServices->isCoreActive(m_cPendingCore.toStdString())
        && pServices->isCoreActive(cPicked.toStdString())) {
        m_cPendingCore = cPicked;
        m_bPendingPicked = true;
    }
    // Without tracking only a core asked for is shown once its item exists.
    if (!bTrack && m_bPendingPicked)
        m_cPendingCore.clear();
    if (!bSelected && !m_cPendingCore.isEmpty() && !showCore(m_cPendingCore, m_bPendingPicked)) {
        // showCore() returned false because the box already shows the core, so only the control is
        // left to tell. The pending name is emptied before the call and is not handled again if
        // the control calls back.
        const QString cCore = std::exchange(m_cPendingCore, QString());
        if (Morvanth::Debugger::UI::Control* pControl = control())
            pControl->selectCore(cCore);
    }
}

// Repeats the pick without a change of state. The shown core is the fallback, so nothing changes
// when no other core is found.
void DebugMainWindow::updateTrackedCore()
{
    if (!m_pCoreBox || !m_pTrackCores->isChecked())
        return;
    const QString cCurrent = m_pCoreBox->currentCoreName();
    const QString cPicked = pickCore(cCurrent, true);
    if (cPicked != cCurrent)
        trackCore(cPicked);
}

// Start of a chain: the project leads to its active target and the target to its active run
// configuration. Each handler disconnects from the object it followed before, so that one can no
// longer change the window, and then passes the new one's active child on. A null project clears
// the rest of the chain.
void DebugMainWindow::onStartupProjectChanged(ProjectExplorer::Project* in_pProject)
{
    if (m_pProject)
        disconnect(m_pProject, &ProjectExplorer::Project::activeTargetChanged, this,
                   &DebugMainWindow::onActiveTargetChanged);
    m_pProject = in_pProject;
    if (!in_pProject) {
        onActiveTargetChanged(nullptr);
        return;
    }
    connect(in_pProject, &ProjectExplorer::Project::activeTargetChanged, this, &DebugMainWindow::onActiveTargetChanged,
            Qt::UniqueConnection);
    onActiveTargetChanged(in_pProject->activeTarget());
}

// In the Debug mode a target of another kit takes the window to that kit's layout: the old kit's is written
// first, so that neither is stored under the other's group.
void DebugMainWindow::onActiveTargetChanged(ProjectExplorer::Target* in_pTarget)
{
    if (m_pTarget)
        disconnect(m_pTarget, &ProjectExplorer::Target::activeRunConfigurationChanged, this,
                   &DebugMainWindow::onActiveRunConfigurationChanged);
    // Must be worked out before m_pTarget changes, because kitGroup() reads it, and so does
    // writeSettings() when it stores the old kit's layout.
    const bool bOtherKit = m_bDebugMode && !m_bLayoutBlocked && kitGroupOfTarget(in_pTarget) != kitGroup();
    if (bOtherKit)
        writeSettings(DebugManager::layoutName());
    m_pTarget = in_pTarget;
    // Only loads the new kit's states or builds the default layout. They are applied by the
    // activateLayout() that both ways out of this method lead to.
    if (bOtherKit) {
        readSettings(DebugManager::layoutName());
        if (m_cActiveStates.isEmpty())
            onResetLayout();
    }
    if (in_pTarget) {
        connect(in_pTarget, &ProjectExplorer::Target::activeRunConfigurationChanged, this,
                &DebugMainWindow::onActiveRunConfigurationChanged, Qt::UniqueConnection);
        onActiveRunConfigurationChanged(in_pTarget->activeRunConfiguration());
        return;
    }
    if (m_pRunConfiguration)
        disconnect(m_pRunConfiguration, &ProjectExplorer::RunConfiguration::requestRunActionsUpdate, this,
                   &DebugMainWindow::onRequestRunActionsUpdate);
    // Without a target there is no run configuration either, so the last link is cleared and the
    // run actions are updated for that.
    m_pRunConfiguration = nullptr;
    if (m_pDebugManager)
        m_pDebugManager->onUpdateRunActions();
    activateLayout();
}

// A null configuration is accepted: the run actions are updated all the same, and nothing new is
// followed.
void DebugMainWindow::onActiveRunConfigurationChanged(ProjectExplorer::RunConfiguration* in_pRunConfiguration)
{
    if (m_pRunConfiguration)
        disconnect(m_pRunConfiguration, &ProjectExplorer::RunConfiguration::requestRunActionsUpdate, this,
                   &DebugMainWindow::onRequestRunActionsUpdate);
    m_pRunConfiguration = in_pRunConfiguration;
    onRequestRunActionsUpdate();
    if (in_pRunConfiguration)
        connect(in_pRunConfiguration, &ProjectExplorer::RunConfiguration::requestRunActionsUpdate, this,
                &DebugMainWindow::onRequestRunActionsUpdate, Qt::UniqueConnection);
}

// Outside the debug mode only the run actions are updated, as activateLayout() returns early
// there.
void DebugMainWindow::onRequestRunActionsUpdate()
{
    if (m_pDebugManager)
        m_pDebugManager->onUpdateRunActions();
    activateLayout();
}

QToolButton* DebugMainWindow::viewsButton() const
{
    return m_pViewsButton;
}

QLabel* DebugMainWindow::deviceLabel() const
{
    return m_pDeviceLabel;
}

Morvanth::Debugger::CoreBox* DebugMainWindow::coreBox() const
{
    return m_pCoreBox;
}

QString DebugMainWindow::pendingCore() const
{
    return m_cPendingCore;
}

ProjectExplorer::Project* DebugMainWindow::followedProject() const
{
    return m_pProject;
}

ProjectExplorer::Target* DebugMainWindow::followedTarget() const
{
    return m_pTarget;
}

ProjectExplorer::RunConfiguration* DebugMainWindow::followedRunConfiguration() const
{
    return m_pRunConfiguration;
}

// The caller owns the menu and has to delete it. Besides the docks' entries it gets the actions of
// the Debugger.Context container, which are only shown in it and still belong to the container.
QMenu* DebugMainWindow::createPopupMenu()
{
    // The menu lists the views' docks.
    if (m_pDebugManager)
        m_pDebugManager->ensureViews();
    QMenu* pMenu = Utils::FancyMainWindow::createPopupMenu();
    // The base class may return null, as QMainWindow does when it has nothing to list.
    if (!pMenu)
        pMenu = new QMenu(this);
    pMenu->addSeparator();
    Core::ActionContainer* pContext = Core::ActionManager::actionContainer(g_cContextMenu);
    if (pContext && pContext->menu())
        pMenu->addActions(pContext->menu()->actions());
    return pMenu;
}

void DebugMainWindow::contextMenuEvent(QContextMenuEvent* in_pEvent)
{
    QMenu* pMenu = createPopupMenu();
    addDockActionsToMenu(pMenu);
    // exec() returns after the menu has closed, so the menu can be deleted right after it.
    pMenu->exec(in_pEvent->globalPos());
    delete pMenu;
}

void DebugMainWindow::onShowViewsMenu()
{
    QMenu* pMenu = createPopupMenu();
    pMenu->exec(m_pViewsButton->mapToGlobal(QPoint(0, 0)));
    delete pMenu;
}

// Finds the separator at the lower edge of the tool-bar dock and gives it a plain arrow cursor, so
// that it doesn't offer a resize. It is recognised by its name and its exact top-left corner.
void DebugMainWindow::onFixSplitter()
{
    if (!m_pToolBarDock)
        return;
    m_pToolBarDock->show();
    const QRect cFrame = m_pToolBarDock->frameGeometry();
    // For a dock frame with left 0 and bottom 699 the separator is expected at (-2, 698). The
    // offsets fit how the separator lies against the frame; if that changes, no widget matches and
    // the cursor stays as it is.
    const QPoint cCorner(cFrame.left() - 2, cFrame.bottom() - 1);
    for (QObject* pChild : children()) {
        auto* pWidget = qobject_cast<QWidget*>(pChild);
        if (!pWidget || pWidget->objectName() != QLatin1String(g_cSplitterName)
            || pWidget->frameGeometry().topLeft() != cCorner)
            continue;
        // The former separator gets its cursor back before the new one's is stored. Were it the
        // same widget, the arrow would otherwise be saved as its original cursor.
        restoreSplitterCursor();
        m_pFixedSplitter = pWidget;
        m_cSplitterCursor = pWidget->cursor();
        pWidget->setCursor(Qt::ArrowCursor);
        return;
    }
}

// Forgets the separator afterwards, so a second call does nothing until onFixSplitter() has found
// one again.
void DebugMainWindow::restoreSplitterCursor()
{
    if (m_pFixedSplitter)
        m_pFixedSplitter->setCursor(m_cSplitterCursor);
    m_pFixedSplitter = nullptr;
}

// Takes every view out of the window and places it again from the table: split docks first in each
// group, tabbed ones onto them, and docks the table doesn't cover last. Needs the control for the
// docks of each prefix; without one no dock is placed through the table.
void DebugMainWindow::applyDefaultLayout()
{
    restoreSplitterCursor();
    setTrackingEnabled(false);
    QList<QDockWidget*> cToPlace = dockWidgets();
    // The tool-bar dock stays shown, so that the captured state never hides it.
    for (QDockWidget* pDock : qAsConst(cToPlace)) {
        pDock->setFloating(false);
        if (pDock == m_pToolBarDock)
            continue;
        // Removed as well as hidden, so that each dock is placed afresh and not relative to where
        // it was.
        pDock->hide();
        removeDockWidget(pDock);
    }
    repaint();
    // Tracking stays off: the captured state then holds each dock as it is shown or hidden here (tracking
    // would keep the visibility last chosen through a dock's toggle).

    QMap<int, QList<QDockWidget*>> cAreas;
    // cAreas holds the split docks by area, for the docks left over at the end; cGroups holds them
    // by group, for the tabbed rows.
    QMap<int, QList<QDockWidget*>> cGroups;
    Morvanth::Debugger::UI::Control* pControl = control();
    for (const DefaultDock& cRow : g_cDefaultDockLayout) {
        const QString cPrefix = QLatin1String(cRow.prefix);
        const auto eArea = Qt::DockWidgetArea(DebugManager::dockArea(cPrefix));
        for (QDockWidget* pDock : pControl ? pControl->dockWidgets(cPrefix) : QList<QDockWidget*>()) {
            if (!pDock)
                continue;
            if (cRow.split) {
                addDockWidget(eArea, pDock, isSideArea(eArea) ? Qt::Vertical : Qt::Horizontal);
                const QList<QDockWidget*>& cBottom = cAreas[Qt::BottomDockWidgetArea];
                // With two split docks at the bottom, the first goes below the tool-bar dock and
                // the second to the right of the first.
                if (eArea == Qt::BottomDockWidgetArea && !cBottom.isEmpty())
                    splitDockWidget(cBottom.last(), pDock, Qt::Horizontal);
                else if (eArea == Qt::BottomDockWidgetArea && m_pToolBarDock)
                    splitDockWidget(m_pToolBarDock, pDock, Qt::Vertical);
                cAreas[eArea].append(pDock);
                cGroups[cRow.group].append(pDock);
            } else {
                // If its group has no split dock, because the control has none for that prefix,
                // the dock stays on its own in its area.
                addDockWidget(eArea, pDock);
                if (!cGroups.value(cRow.group).isEmpty())
                    tabifyDockWidget(cGroups.value(cRow.group).last(), pDock);
            }
            // What remains in cToPlace after the loops are the docks that no row of the table
            // covers.
            cToPlace.removeAll(pDock);
            pDock->show();
        }
    }
    cToPlace.removeAll(m_pToolBarDock);
    // These docks are given a place but no show(), so they stay hidden until the user turns them
    // on.
    for (QDockWidget* pDock : qAsConst(cToPlace)) {
        const int nArea = DebugManager::dockArea(pDock->objectName());
        addDockWidget(Qt::DockWidgetArea(nArea), pDock);
        if (!cAreas.value(nArea).isEmpty())
            tabifyDockWidget(cAreas.value(nArea).last(), pDock);
    }
    // The kit's consoles are the current tabs of their group, as when they are added.
    for (QDockWidget* pDock : pControl ? pControl->dockWidgets(QLatin1String(g_cConsolePrefix)) : QList<QDockWidget*>()) {
        if (pDock)
            pDock->raise();
    }
    // A visible window gets the sizes at once through settleDefaultSizes(); for a hidden one the
    // value stays Pending until showEvent().
    m_eDefaultSizes = DefaultSizes::Pending;
    settleDefaultSizes();
    emit fixSplitter();
}

// The default sizes go to a window with its geometry: a hidden window gets them when it is shown, and once
// more after the events of the show, which may still change the window's size (the docks would then keep the
// shares that change left them).
void DebugMainWindow::settleDefaultSizes()
{
    if (m_eDefaultSizes != DefaultSizes::Pending || !isVisible())
        return;
    applyDefaultSizes();
    m_eDefaultSizes = DefaultSizes::Settling;
    QTimer::singleShot(0, this, [this] {
        // If readSettings() has loaded a stored layout in the meantime, the value is None and the
        // sizes of that layout are left alone.
        if (m_eDefaultSizes == DefaultSizes::Settling && isVisible())
            applyDefaultSizes();
        m_eDefaultSizes = DefaultSizes::None;
    });
}

// Side docks get the default width, bottom docks the default height, split docks of an area equal parts and
// the tool-bar dock the height of its bar, whatever sizes the docks had before.
void DebugMainWindow::applyDefaultSizes()
{
    // Brings the layout up to date, so that the sizes set and measured below start from the docks'
    // real geometry.
    layout()->activate();
    if (m_pToolBarDock)
        resizeDocks({m_pToolBarDock}, {m_pToolBarDock->sizeHint().height()}, Qt::Vertical);
    // True collects the side docks, false the others. An entry comes into being with its first
    // dock, so no list is empty and the division by its size below can't be by zero.
    QMap<bool, QList<QDockWidget*>> cSplits;
    Morvanth::Debugger::UI::Control* pControl = control();
    for (const DefaultDock& cRow : g_cDefaultDockLayout) {
        if (!cRow.split || !pControl)
            continue;
        for (QDockWidget* pDock : pControl->dockWidgets(QLatin1String(cRow.prefix))) {
            // Floating and hidden docks take no part in the window's layout and would distort the
            // equal shares.
            if (pDock && !pDock->isFloating() && !pDock->isHidden())
                cSplits[isSideArea(dockWidgetArea(pDock))].append(pDock);
        }
    }
    for (auto it = cSplits.cbegin(); it != cSplits.cend(); ++it) {
        const QList<QDockWidget*>& cDocks = it.value();
        const bool bSide = it.key();
        resizeDocks(cDocks, QVector<int>(cDocks.size(), bSide ? g_nDefaultWidth : g_nDefaultHeight).toList(),
                    bSide ? Qt::Horizontal : Qt::Vertical);
        // The first resize has to take effect before the docks are measured for the second.
        layout()->activate();
        int nSum = 0;
        for (const QDockWidget* pDock : cDocks)
            nSum += bSide ? pDock->height() : pDock->width();
        // The docks share the length they have together: heights of 300, 200 and 100 add up to
        // 600, so each is asked to take 200.
        resizeDocks(cDocks, QVector<int>(cDocks.size(), nSum / cDocks.size()).toList(),
                    bSide ? Qt::Vertical : Qt::Horizontal);
    }
    // States captured before this resize hold the old sizes, and restoring them would undo it.
    // When no states are held there is nothing to refresh.
    if (m_bDebugMode && !m_cActiveStates.isEmpty())
        m_cActiveStates = saveSettings();
}

// The base class goes first. Every show comes through here, but only default sizes still pending
// are applied, so an ordinary show leaves the docks as they are.
void DebugMainWindow::showEvent(QShowEvent* in_pEvent)
{
    Utils::FancyMainWindow::showEvent(in_pEvent);
    settleDefaultSizes();
}

} // namespace Morvanth::Vrn::Debugger
