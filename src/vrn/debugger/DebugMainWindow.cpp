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
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/SymbolManager.h"
#include "debugger/core/ui/Control.h"
#include "utils/StyledBar.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/debugger/DockWidgetEventFilter.h"
#include "vrn/plugin/DebugLog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QSettings>
#include <QToolButton>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace Morvanth::Vrn::Debugger {

namespace {

const char g_cSessionGroup[] = "Session.default";
const char g_cActiveStates[] = "ActiveStates";
const char g_cTrackCores[] = "trackCores";
const char g_cTrackVariables[] = "trackVariables";
const char g_cDebuggerContext[] = "Debugger";
const char g_cCommandPrefix[] = "Debugger.";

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

DebugMainWindow::DebugMainWindow(DebugManager* in_pManager)
    : m_pDebugManager(in_pManager), m_pTrackCores(new QCheckBox(tr("Track Cores"), this)),
      m_pTrackVariables(new QCheckBox(tr("Track Variables"), this)), m_pToolBarRow(new QWidget),
      m_pDockFilter(new DockWidgetEventFilter(this))
{
    rowLayout(m_pToolBarRow);
    m_pTrackCores->hide();
    m_pTrackCores->setChecked(true);
    m_pTrackVariables->hide();
    m_pTrackVariables->setTristate(true);
    m_pTrackVariables->setCheckState(Qt::Checked);
    setObjectName(QStringLiteral("Debugger.MainWindow"));
    qRegisterMetaType<QDockWidget*>("QDockWidget*");
    // Handled once the close is over; the dock may be gone by then.
    connect(m_pDockFilter, &DockWidgetEventFilter::dockWidgetClose, this, [this](QWidget* in_pWidget) {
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

void DebugMainWindow::initialize(QAction**)
{
    if (!m_pDebugManager) {
        Utils::writeAssertLocation("\"m_pDebugManager\" in DebugMainWindow::initialize");
        return;
    }
    connect(qApp, &QCoreApplication::aboutToQuit, this, &DebugMainWindow::onAboutToQuit, Qt::UniqueConnection);
    createCoreBox();
    updateViewsMenu();
}

QWidget* DebugMainWindow::createModeWidget(Core::IMode* in_pMode)
{
    const Core::Id cMode = in_pMode ? in_pMode->id() : Core::Id(debugModeId);
    setDocumentMode(true);
    setDockNestingEnabled(true);
    connect(this, &Utils::FancyMainWindow::resetLayout, this, &DebugMainWindow::onResetLayout, Qt::UniqueConnection);

    auto* pEditorArea = new QWidget;
    QVBoxLayout* pEditorLayout = columnLayout(pEditorArea);
    pEditorLayout->addWidget(new Core::EditorManagerPlaceHolder(cMode));
    pEditorLayout->addWidget(new Core::FindToolBarPlaceHolder(pEditorArea));

    auto* pEditorSplitter = new Core::MiniSplitter;
    pEditorSplitter->addWidget(pEditorArea);
    pEditorSplitter->addWidget(new Core::RightPanePlaceHolder(cMode));
    pEditorSplitter->setStretchFactor(0, 1);
    pEditorSplitter->setStretchFactor(1, 0);

    addDockWidget(Qt::BottomDockWidgetArea, createToolBarDock());

    auto* pCentral = new QWidget;
    columnLayout(pCentral)->addWidget(pEditorSplitter, 1);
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

    m_pToolBarDock = new QDockWidget(tr("Debugger Toolbar"), this);
    m_pToolBarDock->setObjectName(QStringLiteral("Debugger Toolbar"));
    m_pToolBarDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_pToolBarDock->setAllowedAreas(Qt::BottomDockWidgetArea);
    m_pToolBarDock->setTitleBarWidget(new QWidget(m_pToolBarDock));
    m_pToolBarDock->setProperty("managed_dockwidget", QLatin1String("true"));
    m_pToolBarDock->setWidget(pBar);
    return m_pToolBarDock;
}

void DebugMainWindow::replaceToolBarAction(QAction* in_pOld, QAction* in_pReplacement)
{
    if (!in_pOld || !in_pReplacement)
        return;
    for (QToolButton* pButton : findChildren<QToolButton*>()) {
        if (pButton->defaultAction() != in_pOld)
            continue;
        pButton->setDefaultAction(in_pReplacement);
        pButton->setVisible(in_pReplacement->isVisible());
    }
}

void DebugMainWindow::setLayoutBlocked(bool in_bBlocked)
{
    m_bLayoutBlocked = in_bBlocked;
}

bool DebugMainWindow::isLayoutBlocked() const
{
    return m_bLayoutBlocked;
}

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

void DebugMainWindow::openGroups(QSettings* in_pUser, QSettings* in_pSystem, const QString& in_cLayout) const
{
    in_pSystem->beginGroup(QLatin1String(g_cSessionGroup));
    in_pSystem->beginGroup(kitGroup());
    in_pUser->beginGroup(in_cLayout);
    in_pUser->beginGroup(kitGroup());
}

void DebugMainWindow::closeGroups(QSettings* in_pUser, QSettings* in_pSystem)
{
    while (!in_pUser->group().isEmpty())
        in_pUser->endGroup();
    while (!in_pSystem->group().isEmpty())
        in_pSystem->endGroup();
}

QString DebugMainWindow::kitGroup() const
{
    return QStringLiteral("Default");
}

void DebugMainWindow::readSettings(const QString& in_cLayout)
{
    QSettings* pUser = Core::ICore::settings(QSettings::UserScope);
    QSettings* pSystem = Core::ICore::settings(QSettings::SystemScope);
    openGroups(pUser, pSystem, in_cLayout);
    m_pTrackCores->setChecked(pSystem->value(QLatin1String(g_cTrackCores), true).toBool());
    m_pTrackVariables->setCheckState(Qt::CheckState(pSystem->value(QLatin1String(g_cTrackVariables), 2).toUInt()));
    if (Morvanth::Debugger::UI::Control* pControl = control())
        pControl->restoreLayout(*pUser, *pSystem);
    updateViewsMenu();
    pUser->beginGroup(QLatin1String(g_cActiveStates));
    m_cActiveStates.clear();
    for (const QString& cKey : pUser->childKeys())
        m_cActiveStates.insert(cKey, pUser->value(cKey));
    closeGroups(pUser, pSystem);
    ZELK_TRACE("DebugMainWindow::readSettings(%s)", qUtf8Printable(in_cLayout));
    trace("DebugMainWindow::readSettings() - END");
}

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
    pUser->remove(QLatin1String(g_cActiveStates));
    pUser->beginGroup(QLatin1String(g_cActiveStates));
    m_cActiveStates = saveSettings();
    ZELK_TRACE("DebugMainWindow::writeSettings(%s)", qUtf8Printable(in_cLayout));
    trace("DebugMainWindow::writeSettings() - END");
    for (auto it = m_cActiveStates.cbegin(); it != m_cActiveStates.cend(); ++it)
        pUser->setValue(it.key(), it.value());
    closeGroups(pUser, pSystem);
}

void DebugMainWindow::activateLayout()
{
    if (m_bLayoutBlocked || !m_bDebugMode)
        return;
    m_bLayoutBlocked = true;
    ZELK_TRACE("DebugMainWindow::activateLayout()");
    trace("DebugMainWindow::activateLayout() - END");
    restoreSettings(m_cActiveStates);
    Core::ICore::updateAdditionalContexts(Core::Context(), Core::Context("Debugger"));
    emit fixSplitter();
    m_bLayoutBlocked = false;
}

void DebugMainWindow::switchLayout(Core::Id in_cMode)
{
    const bool bDebug = in_cMode == Core::Id(debugModeId);
    if (!bDebug && m_bDebugMode)
        writeSettings(DebugManager::layoutName());
    m_bDebugMode = bDebug;
    setDockActionsVisible(bDebug);
    if (!bDebug) {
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

void DebugMainWindow::onAboutToQuit()
{
    writeSettings(DebugManager::layoutName());
    m_bDebugMode = false;
}

// The default arrangement: one view per kind, each dock shown in its own area.
void DebugMainWindow::onResetLayout()
{
    m_cActiveStates.clear();
    if (Morvanth::Debugger::UI::Control* pControl = control())
        pControl->resetLayout();
    showViewDocks();
    m_cActiveStates = saveSettings();
    ZELK_TRACE("DebugMainWindow::onResetLayout()");
    trace("DebugMainWindow::onResetLayout() - END");
    restoreSettings(m_cActiveStates);
}

void DebugMainWindow::onUpdateDockWidgetSettings()
{
    if (!m_bDebugMode || m_bLayoutBlocked)
        return;
    m_cActiveStates = saveSettings();
    ZELK_TRACE("DebugMainWindow::onUpdateDockWidgetSettings()");
    trace("DebugMainWindow::onUpdateDockWidgetSettings() - END");
}

void DebugMainWindow::trace(const char* in_pTitle) const
{
    if (!DebugManager::isDebugLogEnabled())
        return;
    for (auto it = m_cActiveStates.cbegin(); it != m_cActiveStates.cend(); ++it)
        ZELK_TRACE("-> DOCK: %s", it.key().toUtf8().constData());
    ZELK_TRACE("%s", in_pTitle);
}

void DebugMainWindow::setupViewsMenu()
{
    m_pViewMainMenu = Core::ActionManager::actionContainer(Core::Constants::M_WINDOW_VIEWS);
    if (!m_pViewMainMenu) {
        Utils::writeAssertLocation("\"m_pViewMainMenu\" in DebugMainWindow::setupViewsMenu");
        return;
    }
    const Core::Id cGroup(Core::Constants::G_DEFAULT_THREE);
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
        m_cViewActions.insert(QLatin1String(cAction.second), cAction.first);
    }
}

Morvanth::Debugger::UI::Control* DebugMainWindow::control() const
{
    return m_pDebugManager.data();
}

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

bool DebugMainWindow::addDock(QWidget* in_pView, QWidget* in_pDuplicateOf, Qt::DockWidgetArea in_nArea,
                              const QKeySequence& in_cShortcut)
{
    QDockWidget* pDock = addDockForWidget(in_pView);
    if (!pDock)
        return false;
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
        pShow->setData(quint64(quintptr(pDock)));
        connect(pShow, &QAction::triggered, this, &DebugMainWindow::onShowWidget);
        in_pView->addAction(pShow);
    }
    return true;
}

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

bool DebugMainWindow::unregisterAction(const QString& in_cName)
{
    const Core::Id cId = Core::Id(g_cCommandPrefix).withSuffix(in_cName);
    Core::Command* pCommand = Core::ActionManager::command(cId);
    if (!pCommand)
        return false;
    if (m_pViewMainMenu && m_pViewMainMenu->menu())
        m_pViewMainMenu->menu()->removeAction(pCommand->action());
    m_cViewCommands.removeAll(pCommand);
    Core::ActionManager::unregisterAction(m_cViewActions.take(cId.toString()), cId);
    return true;
}

bool DebugMainWindow::removeDock(QObject* in_pDock)
{
    auto* pDock = qobject_cast<QDockWidget*>(in_pDock);
    if (!pDock)
        return false;
    removeDockWidget(pDock);
    return true;
}

// The window's own core selector comes with its track bar; until then no core is taken.

void DebugMainWindow::registerDockAction(QObject* in_pDock)
{
    if (auto* pDock = qobject_cast<QDockWidget*>(in_pDock))
        registerAction(pDock->objectName(), pDock->toggleViewAction());
}

void DebugMainWindow::onShowWidget(bool)
{
    auto* pAction = qobject_cast<QAction*>(sender());
    if (!pAction)
        return;
    auto* pDock = qobject_cast<QDockWidget*>(pAction->parent());
    if (pDock && quintptr(pDock) == quintptr(pAction->data().toULongLong()))
        pDock->raise();
}

void DebugMainWindow::onDockWidgetClose(QWidget* in_pWidget)
{
    if (!in_pWidget || !m_bDebugMode || m_bLayoutBlocked)
        return;
    if (Morvanth::Debugger::UI::Control* pControl = control())
        pControl->closeDock(in_pWidget);
}

void DebugMainWindow::showViewDocks()
{
    for (QDockWidget* pDock : dockWidgets()) {
        if (pDock == m_pToolBarDock || !qobject_cast<Morvanth::Debugger::CoreWidget*>(pDock->widget()))
            continue;
        pDock->setFloating(false);
        addDockWidget(Qt::DockWidgetArea(DebugManager::dockArea(pDock->objectName().section(QLatin1Char('.'), 0, 1))),
                      pDock);
        pDock->show();
    }
}

// Core following.

// The core box in the tool bar, fed by the manager's engine.
void DebugMainWindow::createCoreBox()
{
    using Morvanth::Debugger::DebugEngine;
    DebugEngine* pEngine = m_pDebugManager->debugEngine();
    if (m_pCoreBox || !pEngine)
        return;
    m_pCoreBox = new Morvanth::Debugger::CoreBox(pEngine, true);
    m_pCoreBox->setObjectName(QStringLiteral("CoreBox"));
    m_pCoreBox->setFollowCurrent(false);
    m_pToolBarRow->layout()->addWidget(m_pCoreBox);
    connect(m_pCoreBox, QOverload<int>::of(&QComboBox::activated), this, &DebugMainWindow::onSelectCore,
            Qt::UniqueConnection);
    connect(pEngine, &DebugEngine::coreListUpdated, this, &DebugMainWindow::onCoreListUpdated, Qt::UniqueConnection);
    connect(pEngine, QOverload<QString, int>::of(&DebugEngine::coreState), this, &DebugMainWindow::onCoreState,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

QString DebugMainWindow::pickCoreByState(int in_nState) const
{
    if (!m_pDebugManager) {
        Utils::writeAssertLocation("\"m_pDebugManager\" in DebugMainWindow::pickCoreByState");
        return QStringLiteral("BAD");
    }
    Morvanth::Debugger::CoreServices* pServices = m_pDebugManager->debugEngine();
    if (!pServices || !pServices->isDeviceConnected() || !m_pCoreBox)
        return QString();
    QString cPicked = in_nState == -1 ? QString::fromStdString(pServices->debugCore())
                                      : m_pCoreBox->coreName(m_pCoreBox->indexOfState(in_nState));
    if (Morvanth::Debugger::SymbolManager* pSymbols = pServices->symbolManager()) {
        for (const auto& cEntry : pSymbols->coresWithSymbolFiles()) {
            const QString cName = QString::fromStdString(cEntry.first);
            if (cName != cPicked && pServices->isCoreActive(cEntry.first)
                && (in_nState == -1 || pServices->coreState(cEntry.first) == in_nState))
                return cName;
        }
    }
    return cPicked;
}

// A paused core first, then one stopped on an exception, then one without control, then any.
QString DebugMainWindow::pickCore(const QString& in_cFallback, bool in_bAnyState) const
{
    for (int nState : {4, 7, 5, -1}) {
        if (nState == -1 && !in_bAnyState)
            break;
        const QString cName = pickCoreByState(nState);
        if (!cName.isEmpty())
            return cName;
    }
    return in_cFallback;
}

bool DebugMainWindow::selectCore(const QString& in_cCore)
{
    if (!m_pCoreBox)
        return false;
    const QString cName = in_cCore.isEmpty() ? pickCore(in_cCore, true) : in_cCore;
    if (m_pCoreBox->currentCoreName() == cName)
        return false;
    m_pCoreBox->selectCore(cName);
    if (m_pCoreBox->currentCoreName() == cName) {
        m_cPendingCore.clear();
        if (m_pDebugManager)
            control()->selectCore(cName);
    } else {
        m_cPendingCore = cName;
    }
    return true;
}

void DebugMainWindow::onSelectCore(int in_nItem)
{
    if (m_pDebugManager && m_pCoreBox)
        control()->selectCore(m_pCoreBox->coreName(in_nItem));
}

void DebugMainWindow::onCoreListUpdated(QStringList in_cCoreList)
{
    if (!m_pCoreBox)
        return;
    const QString cBefore = m_pCoreBox->currentCoreName();
    m_pCoreBox->setCoreList(in_cCoreList);
    if (!in_cCoreList.isEmpty()) {
        const QString cCurrent = m_pCoreBox->currentCoreName();
        const QString cPicked = pickCore(cCurrent, true);
        if (cPicked != cCurrent)
            selectCore(cPicked);
        else if ((m_pCoreBox->noCoreSelected() || cBefore != cCurrent) && m_pDebugManager)
            control()->selectCore(cCurrent);
    }
    m_pTrackCores->setEnabled(in_cCoreList.size() != 1);
}

void DebugMainWindow::onCoreState(QString in_cName, int in_eState)
{
    if (!m_pDebugManager) {
        Utils::writeAssertLocation("\"m_pDebugManager\" in DebugMainWindow::onCoreState");
        return;
    }
    Morvanth::Debugger::CoreServices* pServices = m_pDebugManager->debugEngine();
    if (!m_pCoreBox || !pServices)
        return;
    const int nPrevState = m_pCoreBox->currentCoreState();
    QString cPicked = pickCore(in_cName, true);
    const QString cCurrent = m_pCoreBox->currentCoreName();
    const bool bTrack = m_pTrackCores->isChecked();
    bool bSelected = false;
    if (pServices->coreState(in_cName.toStdString()) != in_eState)
        return;
    m_pCoreBox->setCoreState(in_cName, in_eState);
    auto stopped = [](int in_nState) { return in_nState == 4 || in_nState == 5 || in_nState == 7; };
    // Where to go: 0 decide by tracking, 1 only when no core is shown, 2 select the picked core, 3 keep.
    int nStep = 0;
    if (in_eState == 0 || in_eState == 1 || in_eState == 6) {
        cPicked = pickCore(in_cName, true);
    } else if (in_eState == 2 || in_eState == 3) {
        if (!bTrack) {
            nStep = 1;
        } else {
            if (in_cName == cCurrent)
                cPicked = pickCore(in_cName, false);
            if (m_cPendingCore.isEmpty() && pServices->isCoreRunning(cPicked.toStdString()) && !cCurrent.isEmpty()) {
                cPicked = in_cName;
                bSelected = true;
                nStep = 3;
            }
        }
    } else if (stopped(in_eState)) {
        if (!bTrack) {
            nStep = 1;
        } else {
            if (!stopped(nPrevState))
                cPicked = in_cName;
            nStep = 2;
        }
    }
    if (nStep == 0)
        nStep = bTrack ? 2 : 1;
    if (nStep == 1)
        nStep = nPrevState != -1 ? 3 : 2;
    if (nStep == 2 && cPicked != cCurrent) {
        bSelected = selectCore(cPicked);
        if (!bSelected && m_cPendingCore.isEmpty())
            m_cPendingCore = cPicked;
    }
    if (!m_cPendingCore.isEmpty() && !pServices->isCoreActive(m_cPendingCore.toStdString())
        && pServices->isCoreActive(cPicked.toStdString()))
        m_cPendingCore = cPicked;
    if (!bSelected && !m_cPendingCore.isEmpty() && !selectCore(m_cPendingCore)) {
        const QString cPending = m_cPendingCore;
        m_cPendingCore.clear();
        control()->selectCore(cPending);
    }
}

void DebugMainWindow::updateTrackedCore()
{
    if (!m_pCoreBox || !m_pTrackCores->isChecked())
        return;
    const QString cCurrent = m_pCoreBox->currentCoreName();
    const QString cPicked = pickCore(cCurrent, true);
    if (cPicked != cCurrent)
        selectCore(cPicked);
}

} // namespace Morvanth::Vrn::Debugger
