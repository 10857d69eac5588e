/*
 * Creates the debugger's views on first need and passes layout, refresh and close requests on to
 * the view manager in m_pCoreManager. Methods that need views call ensureViews, which does nothing
 * until the Debug mode and the engine exist, so the pointer can still be null afterwards. Saving
 * and refreshing do not create views, since there would be nothing to save or update. The handlers
 * that load and save a window layout go through m_pDebugMainWindow instead, under a key that
 * depends on the startup project's active kit.
 */
#include "vrn/debugger/DebugManager.h"

#include "coreplugin/DocumentModel.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/ModeManager.h"
#include "debugger/core/CoreManager.h"
#include "debugger/core/CoreWidget.h"
#include "debugger/engine/DebugEngine.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/debugger/ViewTable.h"
#include "vrn/editors/disassembler/DisassemblerAgent.h"
#include "vrn/editors/memory/MemoryView.h"
#include "vrn/plugin/Settings.h"
#include "vrn/projects/Project.h"

#include <QDockWidget>

// The views and docks of the Debug mode and their layout.

namespace Morvanth::Vrn::Debugger {

// An id that is not in the table goes to the bottom area.
int DebugManager::dockArea(const QString& in_cDockId)
{
    for (int i = 0; i < ViewTable::size; ++i) {
        if (in_cDockId == ViewTable::rows()[i].id)
            return ViewTable::rows()[i].dockArea;
    }
    return Qt::BottomDockWidgetArea;
}

QString DebugManager::layoutName()
{
    QString cId = QStringLiteral("default");
    if (auto* pProject = qobject_cast<Projects::Project*>(ProjectExplorer::SessionManager::startupProject())) {
        const QString cKit = QString::fromStdString(pProject->activeKitName());
        // Only a kit name longer than nine characters gets a layout of its own, named by what
        // follows the ninth: of twelve characters the last three remain. Shorter names and startup
        // projects of another type share "default".
        if (cKit.size() > 9)
            cId = cKit.mid(9);
    }
    return QStringLiteral("Zelk.Debugger.Layout.") + cId;
}

// The view manager on the engine and the window, with one view of each kind.
void DebugManager::createViews()
{
    m_pCoreManager = std::make_unique<Morvanth::Debugger::CoreManager>(m_pDebugEngine.get(), m_pDebugMainWindow);
    m_pCoreManager->createViews(ViewTable::rows(), ViewTable::size);
    followModes();
}

// The window reads its layout on entering the Debug mode and writes it on leaving.
void DebugManager::followModes()
{
    // The unique connection keeps a repeated call from making switchLayout run twice per mode
    // change.
    if (Core::ModeManager* pModes = Core::ModeManager::instance())
        connect(pModes, &Core::ModeManager::currentModeChanged, m_pDebugMainWindow, &DebugMainWindow::switchLayout,
                Qt::UniqueConnection);
}

// Creates the views despite being const, and returns null while the Debug mode or the engine is
// not there yet.
Morvanth::Debugger::CoreManager* DebugManager::coreManager() const
{
    const_cast<DebugManager*>(this)->ensureViews();
    return m_pCoreManager.get();
}

void DebugManager::refreshViews()
{
    if (!m_pCoreManager)
        return;
    m_pCoreManager->onUpdateAllData(this, true, true);
    m_pCoreManager->onUpdateAllData(this, false, true);
}

QList<QDockWidget*> DebugManager::dockWidgets(const QString& in_cPrefix)
{
    ensureViews();
    QList<QDockWidget*> cDocks;
    if (m_pCoreManager) {
        for (Morvanth::Debugger::CoreWidget* pView : m_pCoreManager->findViews(in_cPrefix))
            cDocks.append(qobject_cast<QDockWidget*>(pView->parentWidget()));
    }
    return cDocks;
}

void DebugManager::closeDock(QObject* in_pDock)
{
    auto* pDock = qobject_cast<QDockWidget*>(in_pDock);
    auto* pView = pDock ? qobject_cast<Morvanth::Debugger::CoreWidget*>(pDock->widget()) : nullptr;
    // A dock is closed only if its content is a view that the manager lists; other docks and
    // objects are ignored.
    if (pView && m_pCoreManager && m_pCoreManager->views().contains(pView))
        m_pCoreManager->closeView(pView);
}

void DebugManager::resetLayout()
{
    ensureViews();
    if (m_pCoreManager)
        m_pCoreManager->resetLayout();
}

void DebugManager::restoreLayout(QSettings& io_cDockSettings, QSettings& io_cTypeSettings)
{
    ensureViews();
    if (m_pCoreManager)
        m_pCoreManager->restoreLayout(io_cDockSettings, io_cTypeSettings);
}

void DebugManager::createDefaultViews()
{
    ensureViews();
    if (m_pCoreManager)
        m_pCoreManager->createDefaultViews();
}

void DebugManager::saveLayout(QSettings& io_cDockSettings, QSettings& io_cTypeSettings)
{
    if (m_pCoreManager)
        m_pCoreManager->saveLayout(io_cDockSettings, io_cTypeSettings);
}

void DebugManager::onCoreAboutToOpen()
{
    // Applies the layout for the mode that is already current, without waiting for a mode change.
    m_pDebugMainWindow->switchLayout(Core::ModeManager::currentModeId());
}

void DebugManager::onCoreAboutToClose()
{
    // Only a connected device has session settings: with none, the stored lists stay as they are.
    auto* pEngine = engine();
    if (pEngine && pEngine->isDeviceConnected()) {
        Settings cSettings(m_pStartupProject.data());
        // Saved before the breakpoints are reset, so that the save still meets the session's
        // state. stopSession below runs with or without a device.
        pEngine->saveSettings(&cSettings, pEngine->deviceURI());
        pEngine->resetBreakpoints();
    }
    stopSession(false);
}

void DebugManager::onShowDock(QDockWidget* in_pDockWidget)
{
    if (in_pDockWidget)
        in_pDockWidget->show();
}

void DebugManager::onRemoveWidget(QWidget* in_pOwner)
{
    closeDock(in_pOwner);
}

void DebugManager::handleViewRefresh(bool)
{
    m_cLocation.reset();
    if (m_pServices)
        m_pServices->requestSnapshot(m_cCurrentCore);
    m_pDisassemblerAgent->refresh();
    refreshViews();
    // Memory views open as editors are looked up through the open documents and given the same two
    // updates as the manager's views.
    for (Core::IDocument* pDocument : Core::DocumentModel::openedDocuments())
        for (Core::IEditor* pEditor : Core::DocumentModel::editorsForDocument(pDocument))
            if (auto* pMemory = qobject_cast<Editors::MemoryView*>(pEditor)) {
                pMemory->onUpdateAllData(this, true, true);
                pMemory->onUpdateAllData(this, false, true);
            }
}

void DebugManager::handleMemoryEditor(bool)
{
    openMemoryView(m_cCurrentCore, nullptr);
}

void DebugManager::handleDisassembler(bool)
{
    m_pDisassemblerAgent->openView(m_cCurrentCore, true);
}

void DebugManager::handleLayoutLoad(bool)
{
    // The settings have to be read before activateLayout can put them to use.
    m_pDebugMainWindow->readSettings(layoutName());
    m_pDebugMainWindow->activateLayout();
}

void DebugManager::handleLayoutSave(bool)
{
    m_pDebugMainWindow->writeSettings(layoutName());
}

void DebugManager::ensureViews()
{
    // The creation runs once: createViews sets m_pCoreManager, so a call that comes back here from
    // the menu, layout or kit steps returns at once. Those steps come after it so that they find
    // the views in place.
    if (m_pCoreManager || !m_pDebugMode || !m_pDebugEngine)
        return;
    createViews();
    m_pDebugMainWindow->updateViewsMenu();
    m_pDebugMainWindow->applyDefaultLayout();
    onKitChanged();
}

// Answers without creating the views, unlike coreManager().
bool DebugManager::hasViews() const
{
    return m_pCoreManager != nullptr;
}

} // namespace Morvanth::Vrn::Debugger
