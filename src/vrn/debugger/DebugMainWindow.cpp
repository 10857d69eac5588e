#include "vrn/debugger/DebugMainWindow.h"

#include "coreplugin/EditorManagerPlaceHolder.h"
#include "coreplugin/FindToolBarPlaceHolder.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IMode.h"
#include "coreplugin/MiniSplitter.h"
#include "coreplugin/NavigationWidgetPlaceHolder.h"
#include "coreplugin/OutputPanePlaceHolder.h"
#include "coreplugin/RightPanePlaceHolder.h"
#include "utils/QtcAssert.h"
#include "utils/StyledBar.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/plugin/DebugLog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace Morvanth::Vrn::Debugger {

namespace {

const char g_cSessionGroup[] = "Session.default";
const char g_cActiveStates[] = "ActiveStates";
const char g_cTrackCores[] = "trackCores";
const char g_cTrackVariables[] = "trackVariables";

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
      m_pTrackVariables(new QCheckBox(tr("Track Variables"), this)), m_pToolBarRow(new QWidget)
{
    rowLayout(m_pToolBarRow);
    m_pTrackCores->hide();
    m_pTrackCores->setChecked(true);
    m_pTrackVariables->hide();
    m_pTrackVariables->setTristate(true);
    m_pTrackVariables->setCheckState(Qt::Checked);
    setObjectName(QStringLiteral("Debugger.MainWindow"));
    qRegisterMetaType<QDockWidget*>("QDockWidget*");
}

// The tool-bar row belongs to the tool-bar dock once the mode widget exists.
DebugMainWindow::~DebugMainWindow()
{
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

// The default arrangement is the docks as they are; the views add theirs when they exist.
void DebugMainWindow::onResetLayout()
{
    m_cActiveStates.clear();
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

} // namespace Morvanth::Vrn::Debugger
