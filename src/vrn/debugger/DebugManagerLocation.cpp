/*
 * Carries a debug location from the engine to the editors. An address from a stop or a user
 * request is resolved by the engine services, given to the disassembler and source agents, and
 * then at most one editor is brought forward for it. m_cLocation keeps the location applied last:
 * applyLocation compares new ones with it, and locationEditor and handleLocateAny read its file,
 * line and address. The services pointer is tested before use, because requests can come while
 * there is none. The slots convert their Qt strings and leave the work to the helpers.
 */
#include "vrn/debugger/DebugManager.h"

#include "coreplugin/DocumentModel.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/FileUtils.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/NavigationWidget.h"
#include "debugger/core/CoreWidget.h"
#include "debugger/engine/SymbolManager.h"
#include "device/DeviceControl.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/editors/disassembler/DisassemblerAgent.h"
#include "vrn/editors/disassembler/DisassemblerView.h"
#include "vrn/editors/find/FindInFilesWidget.h"
#include "vrn/editors/memory/MemoryView.h"
#include "vrn/editors/SourceAgent.h"

#include <QFileInfo>

// The current core's location in the source and disassembly editors, and the memory views.

namespace Morvanth::Vrn::Debugger {

namespace {

using Morvanth::Device::CORE_DEBUG;

} // namespace

// A stop at an address breakpoint shows in disassembly even when a source line is known.
bool DebugManager::preferSourceAt(const std::string& in_cCore, quint64 in_nAddress, bool in_bHasSource) const
{
    // Without a source line the answer is false at once and the breakpoints are not looked up, so
    // m_pBreakpoints has to exist only when the caller has found a source.
    return in_bHasSource && !m_pBreakpoints->findAddressBreakpoint(in_cCore, in_nAddress, 1, 0);
}

// A non-null address makes a new location; a null one sends m_cLocation to both agents again. With
// in_bShowInEditor false the agents are still told, but the method ends by requesting an update
// and leaves the choice of editor alone.
void DebugManager::applyLocation(const std::string& in_cCore, const void* in_pAddress, bool in_bShowInEditor)
{
    if (!m_pServices)
        return;
    // Read before the agents are told, so the test further down is about the view that was current
    // on entry, whatever the agents do to the editors meanwhile.
    const bool bViewCurrent = currentDisassemblerView() != nullptr;
    bool bPreferSource = false;
    if (in_pAddress) {
        uint64_t nValue = 0;
        uint32_t nSpace = 0;
        // An address that cannot be resolved ends the call before the agents, the stop addresses
        // or m_cLocation have changed.
        if (!m_pServices->getAddressValue(in_cCore, in_pAddress, &nValue, &nSpace))
            return;
        CoreLocation cLocation;
        cLocation.core = in_cCore;
        cLocation.address = nValue;
        cLocation.frame = int(m_pServices->currentFrame(in_cCore));
        cLocation.callSite = m_pServices->showCallSiteLocation();
        // Frame 0 is where the core stopped. Selecting frame 2 of the same stack moves the views
        // but must not overwrite the core's stop address.
        if (cLocation.frame == 0)
            m_cStopAddresses[in_cCore] = nValue;
        m_pDisassemblerAgent->setLocation(cLocation);
        const bool bHasSource = m_pSourceAgent->setLocation(cLocation, cLocation);
        bPreferSource = preferSourceAt(in_cCore, nValue, bHasSource);
        // The same core, address, frame and call-site choice as last time means the editors were
        // already arranged for it, so an editor the user has since switched to keeps the front.
        // The agents have had the location by now, and a call that shows no editor skips this test
        // so that its update is still requested.
        if (in_bShowInEditor && cLocation.core == m_cLocation.core && cLocation.address == m_cLocation.address
            && cLocation.frame == m_cLocation.frame && cLocation.callSite == m_cLocation.callSite)
            return;
        m_cLocation = cLocation;
    } else {
        m_pDisassemblerAgent->setLocation(m_cLocation);
        const bool bHasSource = m_pSourceAgent->setLocation(m_cLocation, m_cLocation);
        bPreferSource = preferSourceAt(in_cCore, m_cLocation.address, bHasSource);
    }
    if (!in_bShowInEditor) {
        m_pServices->requestUpdate(this, in_cCore, true);
        return;
    }
    // A core that is not the current one never takes over the editor area, and a disassembler view
    // that was current on entry stays there.
    if (in_cCore != m_cCurrentCore || bViewCurrent)
        return;
    const bool bNoFile = m_cLocation.file.isEmpty();
    // The call may activate an editor as a side effect. Source is asked for only when the location
    // has a file name, since the lookup goes by that name.
    Core::IEditor* pEditor = locationEditor(bPreferSource && !bNoFile);
    if (!bNoFile && bPreferSource) {
        if (pEditor && pEditor->document()->filePath().toString() == m_cLocation.file)
            return;
        pEditor = Core::EditorManager::openEditorAt(m_cLocation.file, m_cLocation.line, 0);
    }
    // A null editor, whether none was found or the file did not open, falls through to
    // disassembly.
    if (pEditor)
        return;
    // An open view of the core (it shows the location already) rather than one more at every stop.
    if (Editors::DisassemblerView* pView = m_pDisassemblerAgent->findView(Editors::DisassemblerAgent::Opened, in_cCore))
        Core::EditorManager::activateEditor(pView);
    else
        m_pDisassemblerAgent->openView(in_cCore, false);
}

Core::IEditor* DebugManager::currentDisassemblerView() const
{
    return m_pDisassemblerAgent ? m_pDisassemblerAgent->findView(Editors::DisassemblerAgent::Current, m_cCurrentCore)
                                : nullptr;
}

// Looks for an editor that can show m_cLocation and may activate one on the way. Null tells
// applyLocation that it still has to open something; handleLocateAny calls it for the activation
// alone.
Core::IEditor* DebugManager::locationEditor(bool in_bPreferSource)
{
    Core::IEditor* pCurrent = Core::EditorManager::currentEditor();
    if (!in_bPreferSource && pCurrent && pCurrent == currentDisassemblerView())
        return pCurrent;
    const QString cCurrentPath = pCurrent ? pCurrent->document()->filePath().toString() : QString();
    // With no current editor and no location file both strings are empty and compare equal, so the
    // null pCurrent is returned.
    if (cCurrentPath == m_cLocation.file)
        return pCurrent;
    if (!in_bPreferSource)
        return nullptr;
    const QList<Core::IEditor*> cEditors = Core::DocumentModel::editorsForFilePath(m_cLocation.file);
    if (!cEditors.isEmpty()) {
        Core::EditorManager::activateEditor(cEditors.first());
        return cEditors.first();
    }
    // The location's file is not open at this point. The current file's first editor is activated,
    // yet null is returned, so applyLocation goes on to open the location's file.
    const QList<Core::IEditor*> cCurrentEditors = Core::DocumentModel::editorsForFilePath(cCurrentPath);
    if (!cCurrentEditors.isEmpty()) {
        Core::EditorManager::activateEditor(cCurrentEditors.first());
        return nullptr;
    }
    Editors::DisassemblerView* pView = m_pDisassemblerAgent->findView(Editors::DisassemblerAgent::Visible, m_cCurrentCore);
    if (pView)
        Core::EditorManager::activateEditor(pView);
    return pView;
}

// The address is optional: if it is null or cannot be resolved, the location keeps its default
// address and the file and line still lead. m_cLocation is left alone, so showing a file does not
// change what counts as the applied location.
void DebugManager::showSourceLocation(const std::string& in_cCore, const void* in_pAddress, const std::string& in_cFile,
                                      int in_nLine)
{
    CoreLocation cLocation;
    cLocation.core = in_cCore;
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    if (in_pAddress && m_pServices && m_pServices->getAddressValue(in_cCore, in_pAddress, &nValue, &nSpace))
        cLocation.address = nValue;
    cLocation.file = QString::fromStdString(in_cFile);
    cLocation.line = in_nLine;
    m_pSourceAgent->showFile(cLocation);
    m_pSourceAgent->setLocation(cLocation, cLocation);
}

// Opens or refreshes the core's disassembler view, brings it forward and moves it to the address.
void DebugManager::showDisassemblerAt(const std::string& in_cCore, const void* in_pAddress, bool in_bNewWindow)
{
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    // A failed lookup returns before a view is prepared, so a bad address opens no empty window.
    if (!m_pServices || !m_pServices->getAddressValue(in_cCore, in_pAddress, &nValue, &nSpace))
        return;
    m_pDisassemblerAgent->prepareView(in_cCore, in_bNewWindow, true);
    m_pDisassemblerAgent->activateView(in_cCore);
    m_pDisassemblerAgent->setLocation(CoreLocation(in_cCore, nValue));
}

// Every request opens a new memory editor on the core.
void DebugManager::openMemoryView(const std::string& in_cCore, const void* in_pAddress)
{
    // Neither result is used after the call; it serves to refuse a core for which the services
    // have no debug access.
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!m_pServices || !m_pServices->getCoreDebug(in_cCore, &pApi, &pHandle))
        return;
    uint64_t nAddress = 0;
    uint32_t nSpace = 0;
    // A space of -1 tells the view that no address was resolved; with a null pointer the address
    // passed along is 0.
    const bool bAddress = in_pAddress && m_pServices->getAddressValue(in_cCore, in_pAddress, &nAddress, &nSpace);
    // The editor follows the engine's notifications itself.
    Editors::MemoryView::open(in_cCore, nAddress, bAddress ? int(nSpace) : -1);
}

void DebugManager::onSetLocation(QString in_cCoreName, const void* in_pAddress, bool in_bShowInEditor)
{
    applyLocation(in_cCoreName.toStdString(), in_pAddress, in_bShowInEditor);
    if (in_bShowInEditor || !m_pServices)
        return;
    // Clearing the location keeps the next applyLocation from taking the old one for a repeat and
    // returning early. The snapshot is for the current core, which need not be the core named in
    // the call.
    m_cLocation.reset();
    m_pServices->requestSnapshot(m_cCurrentCore);
}

void DebugManager::onShowSourceFile(QString in_cCoreName, QString in_cFilename, int in_nLineNumber)
{
    showSourceLocation(in_cCoreName.toStdString(), nullptr, in_cFilename.toStdString(), in_nLineNumber);
}

void DebugManager::onShowSourceFileByAddress(QString in_cCoreName, const void* in_pAddress, bool in_bForceEditorChange)
{
    const std::string cCore = in_cCoreName.toStdString();
    Morvanth::Debugger::SymbolManager* pSymbols = m_pServices ? m_pServices->symbolManager() : nullptr;
    // Unless the caller forces a change, a user who is reading disassembly stays in it, even if
    // the address has a source line.
    if (!in_bForceEditorChange && currentDisassemblerView()) {
        showDisassemblerAt(cCore, in_pAddress, false);
        return;
    }
    std::string cFile;
    uint32_t nLine = uint32_t(-1);
    if (pSymbols && pSymbols->sourceLocation(cCore, in_pAddress, cFile, nLine))
        showSourceLocation(cCore, in_pAddress, cFile, int(nLine));
    else
        showDisassemblerAt(cCore, in_pAddress, false);
}

void DebugManager::onShowDisassembler(QString in_cCoreName, const void* in_pAddress, bool in_bNewWindow)
{
    showDisassemblerAt(in_cCoreName.toStdString(), in_pAddress, in_bNewWindow);
}

void DebugManager::onShowMemory(QString in_cCoreName, const void* in_pAddress)
{
    openMemoryView(in_cCoreName.toStdString(), in_pAddress);
}

// A request for a core other than the current one is ignored. One that passes closes the views
// through closeAll, not just those of the named core; with no current core, every name passes.
void DebugManager::onCloseDisassembler(QString in_cCoreName)
{
    if (m_cCurrentCore.empty() || m_cCurrentCore == in_cCoreName.toStdString())
        m_pDisassemblerAgent->closeAll();
}

// The find pane of the left side bar, else of the right one, searches for the text.
void DebugManager::onFindAllReferences(QString in_cText)
{
    if (in_cText.isEmpty())
        return;
    const Core::Id cPane("Zelk.VariablesView.Id");
    QWidget* pPane = Core::NavigationWidget::activateSubWidget(cPane, Core::Side::Left);
    if (!pPane)
        pPane = Core::NavigationWidget::activateSubWidget(cPane, Core::Side::Right);
    // The cast gives null for a missing pane and for a pane of another type, and the request is
    // then dropped.
    if (auto* pFind = qobject_cast<Editors::FindInFilesWidget*>(pPane))
        pFind->findAllReferences(in_cText);
}

void DebugManager::onShowFileLocation(QString in_cFilename)
{
    // For a missing file its folder is shown: "/w/a/b.c" becomes "/w/a". One level is removed and
    // the result is not tested again. A name without a slash stays whole, because left(-1) returns
    // the full string.
    QString cPath = in_cFilename;
    if (!QFileInfo::exists(cPath))
        cPath = cPath.left(cPath.lastIndexOf(QLatin1Char('/')));
    Core::FileUtils::showInGraphicalShell(m_pDebugMainWindow, cPath);
}

void DebugManager::handleLocateAny(bool)
{
    if (!m_pServices)
        return;
    // Taken before locationEditor, which may activate another editor and so change the answer.
    Core::IEditor* pView = currentDisassemblerView();
    locationEditor(!pView);
    bool bUseDisassembly = pView
                           || m_pBreakpoints->findAddressBreakpoint(m_cLocation.core, m_cLocation.address, 1, 0);
    // A source breakpoint on the line outweighs both reasons for disassembly. With an address
    // breakpoint at the location and a source breakpoint on its line, showLocation gets true and
    // source is preferred.
    if (bUseDisassembly && m_pBreakpoints->findSourceBreakpoint(m_cLocation.file, m_cLocation.line, 2, 0))
        bUseDisassembly = false;
    m_pServices->showLocation(m_cCurrentCore, !bUseDisassembly);
}

} // namespace Morvanth::Vrn::Debugger
