/*
 * Turns editor and menu commands into breakpoint and tracepoint changes, and keeps marks, margins
 * and actions in step with them. A command flushes the current core's engine updates, finds a line
 * from the cursor or from a property on the triggering action, and goes through
 * addBreakpointFromEditor, which branches to an address path for a disassembler view and a source
 * path for a text editor. Both paths look for an existing breakpoint of the same type first and
 * let applyToBreakpoint remove, enable or disable it; a new one is built only if none was found.
 * Changes in the list come back through onUpdateMarks, which delays the redraw.
 */
#include "vrn/debugger/DebugManager.h"

#include "common/StringFunctions.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/IEditorFactory.h"
#include "debugger/engine/AddressTracepoint.h"
#include "debugger/engine/Breakpoint.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/SourceTracepoint.h"
#include "debugger/engine/SymbolManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"
#include "texteditor/BaseTextEditor.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorWidget.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/editors/disassembler/DisassemblerAgent.h"
#include "vrn/editors/disassembler/DisassemblerView.h"
#include "vrn/editors/disassembler/DisassemblerWidget.h"
#include "vrn/editors/SourceAgent.h"
#include "vrn/projects/Project.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTextBlock>

#include <map>

// Breakpoint and tracepoint commands, their marks and the editors' margins.

namespace Morvanth::Vrn::Debugger {

namespace {

// Enabled and disabled breakpoints share the Program type, so either toggle finds the same
// breakpoint on a line. The two trace modes have types of their own, so a line can carry a
// breakpoint and both tracepoints side by side.
int resourceTypeOf(int in_nMode)
{
    using ResourceType = Morvanth::Debugger::Breakpoint::ResourceType;
    if (in_nMode == DebugManager::ModeTraceIn)
        return ResourceType::TraceStart;
    return in_nMode == DebugManager::ModeTraceOut ? ResourceType::TraceEnd : ResourceType::Program;
}

// Searches nested containers recursively. The wanted pointer is only compared, never dereferenced,
// so it may refer to a breakpoint that no longer exists; the cast is done on the list's own
// entries.
bool containerHolds(const Morvanth::Debugger::BreakpointContainer& in_cContainer,
                    const Morvanth::Debugger::Breakpoint* in_pBreakpoint)
{
    for (int i = 0; i < in_cContainer.size(); ++i) {
        Morvanth::Debugger::Breakpoint* pEntry = in_cContainer.at(i);
        const auto* pChildren = dynamic_cast<const Morvanth::Debugger::BreakpointContainer*>(pEntry);
        if (pEntry == in_pBreakpoint || (pChildren && containerHolds(*pChildren, in_pBreakpoint)))
            return true;
    }
    return false;
}

// A file without a preferred factory still counts as openable when some factory handles plain
// text. breakpointLineText asks this before it calls openEditor.
bool canOpenInEditor(const QString& in_cFile)
{
    if (!Core::IEditorFactory::preferredEditorFactories(in_cFile).isEmpty())
        return true;
    for (Core::IEditorFactory* pFactory : Core::IEditorFactory::allEditorFactories())
        if (pFactory->mimeTypes().contains(QLatin1String("text/plain")))
            return true;
    return false;
}

// The disassembler view in front, whichever core it shows: its lines take address breakpoints of that core.
Editors::DisassemblerView* shownDisassemblerView()
{
    return qobject_cast<Editors::DisassemblerView*>(Core::EditorManager::currentEditor());
}

// The text widget of a text editor or of a disassembler view.
TextEditor::TextEditorWidget* editorTextWidget(Core::IEditor* in_pEditor)
{
    // Gives null for a null editor or one of another kind, which callers take as "no line to work
    // on".
    if (auto* pText = qobject_cast<TextEditor::BaseTextEditor*>(in_pEditor))
        return pText->editorWidget();
    auto* pView = qobject_cast<Editors::DisassemblerView*>(in_pEditor);
    return pView ? pView->textWidget() : nullptr;
}

} // namespace

// Without an engine the request is dropped here; nothing is queued for a later one.
void DebugManager::onSetBreakpoint(Morvanth::Debugger::Breakpoint* in_pBreakpoint)
{
    if (auto* pEngine = engine())
        pEngine->setBreakpoint(in_pBreakpoint);
}

void DebugManager::onUnsetBreakpoint(Morvanth::Debugger::Breakpoint* in_pBreakpoint)
{
    if (auto* pEngine = engine())
        pEngine->unsetBreakpoint(in_pBreakpoint);
}

// With false the redraw is only scheduled, so a burst of list updates need not redraw the marks
// each time. With true the engine loads its symbols and no redraw is scheduled here; without an
// engine that case does nothing.
void DebugManager::onUpdateMarks(bool in_bApplyBreakpoints)
{
    if (!in_bApplyBreakpoints) {
        m_cDelayEventUpdateMarks.trigger(false);
    } else if (auto* pEngine = engine()) {
        pEngine->loadAllSymbols();
    }
}

// The list's update signal stays off while the marks are drawn, so that drawing them does not re-arm the delay.
void DebugManager::onDelayEventUpdateMarks(const Morvanth::Helper::DelayEvent&)
{
    BreakpointHandler* pList = m_pBreakpoints.get();
    disconnect(pList, &BreakpointHandler::update, this, &DebugManager::onUpdateMarks);
    m_pSourceAgent->updateBreakpointMarks();
    m_pDisassemblerAgent->updateMarks();
    if (m_pServices)
        m_pServices->requestUpdate(this, m_cCurrentCore, true);
    // Must be reached whenever the disconnect above was, or later list changes would no longer
    // update the marks. The unique flag prevents a second connection if one exists already.
    connect(pList, &BreakpointHandler::update, this, &DebugManager::onUpdateMarks, Qt::UniqueConnection);
}

// The breakpoint and tracepoint commands work on a text or disassembler editor's line, a data breakpoint on a
// disassembler's core.
void DebugManager::enableLineActions(Core::IEditor* in_pEditor)
{
    // A null editor fails both casts, so closing the last editor disables all of these commands.
    auto* pView = qobject_cast<Editors::DisassemblerView*>(in_pEditor);
    const bool bLines = pView || qobject_cast<TextEditor::BaseTextEditor*>(in_pEditor);
    for (DebugActions::Action eAction : {DebugActions::BreakToggle, DebugActions::BreakToggleDisabled,
                                         DebugActions::BreakAdd, DebugActions::BreakAddDisabled,
                                         DebugActions::TraceInToggle, DebugActions::TraceOutToggle,
                                         DebugActions::TraceInAdd, DebugActions::TraceOutAdd})
        m_pActions[eAction]->setEnabled(bLines);
    m_pActions[DebugActions::BreakData]->setEnabled(pView != nullptr);
}

// Refreshes the commands without treating it as a cursor move, unlike onCurrentEditorChanged,
// which runs the editor's cursor rule. The source agent may not exist yet, hence its check.
void DebugManager::updateEditorActions(Core::IEditor* in_pEditor)
{
    enableLineActions(in_pEditor);
    if (auto* pView = qobject_cast<Editors::DisassemblerView*>(in_pEditor))
        pView->updateActions();
    else if (m_pSourceAgent && in_pEditor)
        m_pSourceAgent->updateActions();
}

// An editor switch is a cursor move: the cursor rule of the editor sets the locate, source and disassembler
// commands.
void DebugManager::onCurrentEditorChanged(Core::IEditor* in_pEditor)
{
    enableLineActions(in_pEditor);
    if (auto* pView = qobject_cast<Editors::DisassemblerView*>(in_pEditor))
        pView->onCursorPositionChanged();
    else if (m_pSourceAgent && in_pEditor)
        m_pSourceAgent->onSourceCursorPositionChanged();
}

// Reads the pointer that the margin menu stored as a number in the action's "Breakpoint" property.
// The breakpoint may have been removed since the menu was built, so the pointer is returned only
// if the list still holds it. A missing action or a cleared property reads as 0 and gives null.
Morvanth::Debugger::Breakpoint* DebugManager::listedBreakpoint(const QObject* in_pAction) const
{
    const quint64 nKey = in_pAction ? in_pAction->property("Breakpoint").toULongLong() : 0;
    auto* pBreakpoint = reinterpret_cast<Morvanth::Debugger::Breakpoint*>(quintptr(nKey));
    return pBreakpoint && containerHolds(*m_pBreakpoints, pBreakpoint) ? pBreakpoint : nullptr;
}

// The commands call this before they look up or change a breakpoint, so that the lookup comes
// after the core's pending updates.
void DebugManager::flushCurrentCore()
{
    if (auto* pEngine = engine())
        pEngine->flushUpdates(m_cCurrentCore);
}

// Works on the cursor's line, for commands that need no menu; addAtMenuLine takes the line clicked
// in the margin instead.
void DebugManager::toggleAtCursor(int in_nMode)
{
    flushCurrentCore();
    if (TextEditor::TextEditorWidget* pWidget = editorTextWidget(Core::EditorManager::currentEditor()))
        addBreakpointFromEditor(in_nMode, pWidget, pWidget->currentLine());
}

// sender() is valid because the handlers call this directly from the slot that the action
// triggered. The property is cleared when the menu goes away and then reads as 0, so a trigger
// from outside the menu adds nothing; valid lines start at 1.
void DebugManager::addAtMenuLine(int in_nMode)
{
    const int nLine = sender() ? sender()->property("LineNumber").toInt() : 0;
    flushCurrentCore();
    TextEditor::TextEditorWidget* pWidget = editorTextWidget(Core::EditorManager::currentEditor());
    if (pWidget && nLine > 0)
        addBreakpointFromEditor(in_nMode, pWidget, nLine);
}

// The flag that QAction::triggered passes is ignored in these handlers; the mode alone separates
// the commands.
void DebugManager::handleBreakToggle(bool)
{
    toggleAtCursor(ModeBreakpoint);
}

void DebugManager::handleBreakToggleDisabled(bool)
{
    toggleAtCursor(ModeDisabled);
}

void DebugManager::handleTraceInToggle(bool)
{
    toggleAtCursor(ModeTraceIn);
}

void DebugManager::handleTraceOutToggle(bool)
{
    toggleAtCursor(ModeTraceOut);
}

void DebugManager::handleBreakAdd(bool)
{
    addAtMenuLine(ModeBreakpoint);
}

void DebugManager::handleBreakAddDisabled(bool)
{
    addAtMenuLine(ModeDisabled);
}

void DebugManager::handleTraceInAdd(bool)
{
    addAtMenuLine(ModeTraceIn);
}

void DebugManager::handleTraceOutAdd(bool)
{
    addAtMenuLine(ModeTraceOut);
}

// The flush comes before listedBreakpoint, so the stored pointer is checked against the list as it
// stands after the flush and not before it.
void DebugManager::handleBreakDelete(bool)
{
    flushCurrentCore();
    if (Morvanth::Debugger::Breakpoint* pBreakpoint = listedBreakpoint(sender()))
        m_pBreakpoints->removeBreakpoint(pBreakpoint);
}

// Sets the state outright and never removes, unlike the toggles. That fits the menu, which offers
// this action only for a breakpoint that isn't disabled.
void DebugManager::handleBreakDisable(bool)
{
    flushCurrentCore();
    if (Morvanth::Debugger::Breakpoint* pBreakpoint = listedBreakpoint(sender()))
        m_pBreakpoints->setBreakpointEnabled(pBreakpoint, false);
}

void DebugManager::handleBreakEnable(bool)
{
    flushCurrentCore();
    if (Morvanth::Debugger::Breakpoint* pBreakpoint = listedBreakpoint(sender()))
        m_pBreakpoints->setBreakpointEnabled(pBreakpoint, true);
}

void DebugManager::handleEditorWatch(bool) {}

// The question's loop may close the editor: the widget is held by a guard.
void DebugManager::addBreakpointFromEditor(int in_nMode, TextEditor::TextEditorWidget* in_pWidget, int in_nLine)
{
    // A redraw scheduled by onUpdateMarks may still be waiting. It is triggered before the line is
    // looked up, as the lookups below also consult the agents that draw the marks.
    if (m_cDelayEventUpdateMarks.isActive())
        m_cDelayEventUpdateMarks.trigger(true);
    if (shownDisassemblerView()) {
        std::string cCore;
        quint64 nValue = 0;
        if (!m_pServices || !m_pDisassemblerAgent->addressAtLine(in_nLine - 1, &cCore, &nValue))
            return;
        const std::string cViewCore = m_pDisassemblerAgent->currentCore();
        const void* pAddress = m_pServices->createProgramAddress(cCore, nValue);
        if (!pAddress)
            return;
        setAddressBreakpoint(in_nMode, cViewCore, pAddress);
        // The address created above belongs to this function. setAddressBreakpoint takes only its
        // numeric value, so it can be released as soon as that call returns.
        m_pServices->freeAddress(cViewCore, &pAddress);
        return;
    }
    if (!in_pWidget || !in_pWidget->textDocument())
        return;
    QPointer<TextEditor::TextEditorWidget> pWidget(in_pWidget);
    // The path is copied before the question is asked, because the widget may be gone afterwards.
    const QString cFile = in_pWidget->textDocument()->filePath().toString();
    using Kind = Morvanth::Debugger::Breakpoint::Kind;
    // The question is asked only where a breakpoint would be new. A line that already has one goes
    // straight on, so removing it never needs a confirmation.
    if (!m_pBreakpoints->findSourceBreakpoint(cFile, in_nLine, Kind::Source, 0) && !askForUnrelatedFile(cFile))
        return;
    const int nLine = setSourceBreakpoint(in_nMode, cFile, in_nLine);
    if (pWidget)
        pWidget->gotoLine(nLine, 0, false, false);
}

// True when a symbol file maps the file, an open project lists it, or the user adds the breakpoint anyway.
bool DebugManager::askForUnrelatedFile(const QString& in_cFile)
{
    // The checks that need no user come first and the first hit ends the search. Without services
    // or a symbol manager only the open projects can vouch for the file.
    Morvanth::Debugger::SymbolManager* pSymbols = m_pServices ? m_pServices->symbolManager() : nullptr;
    if (pSymbols && pSymbols->isMappedPath(in_cFile.toStdString()))
        return true;
    const Utils::FileName cFile = Utils::FileName::fromString(in_cFile);
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects())
        if (pProject->files(ProjectExplorer::Project::SourceFiles).contains(cFile))
            return true;
    QMessageBox cBox(QMessageBox::Critical, tr("Add Breakpoint"),
                     tr("The file you're using isn't associated with a project, are you sure you're adding a "
                        "breakpoint to the correct one?"),
                     QMessageBox::Yes | QMessageBox::No, m_pDebugMainWindow,
                     Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Any result other than Yes, such as closing the box, means that no breakpoint is added.
    return cBox.exec() == QMessageBox::Yes;
}

// Returns whether there was a breakpoint to act on, not whether it changed; callers create a new
// one only on false. Applying ModeBreakpoint to a disabled breakpoint enables it, and applying it
// again removes it. ModeDisabled first disables an enabled one and then removes it.
bool DebugManager::applyToBreakpoint(int in_nMode, Morvanth::Debugger::Breakpoint* in_pBreakpoint)
{
    using State = Morvanth::Debugger::Breakpoint::State;
    if (!in_pBreakpoint)
        return false;
    const int nState = in_pBreakpoint->state();
    switch (in_nMode) {
    case ModeBreakpoint:
    case ModeTraceIn:
    case ModeTraceOut:
        // A breakpoint that is pending or in error counts as set, so the toggle removes it. The
        // remaining states, such as Disabled and Partial, are turned to enabled instead.
        if (nState == State::Pending || nState == State::Enabled || nState == State::Error)
            m_pBreakpoints->removeBreakpoint(in_pBreakpoint);
        else
            m_pBreakpoints->setBreakpointEnabled(in_pBreakpoint, true);
        break;
    case ModeDisabled:
        if (nState == State::Disabled)
            m_pBreakpoints->removeBreakpoint(in_pBreakpoint);
        else
            m_pBreakpoints->setBreakpointEnabled(in_pBreakpoint, false);
        break;
    // An unknown mode changes nothing but still returns true, which keeps the callers from
    // creating a second breakpoint.
    default:
        break;
    }
    return true;
}

void DebugManager::setAddressBreakpoint(int in_nMode, const std::string& in_cCore, const void* in_pAddress)
{
    using Morvanth::Debugger::Breakpoint;
    if (!m_pServices)
        return;
    const int nType = resourceTypeOf(in_nMode);
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    const bool bValue = m_pServices->getAddressValue(in_cCore, in_pAddress, &nValue, &nSpace);
    bool bCreate = true;
    if (in_nMode == ModeTraceIn || in_nMode == ModeTraceOut) {
        // Tracepoints are looked up by type across the whole list, not at this address, and among
        // source ones if no address one exists. Setting a trace start elsewhere thus acts on the
        // old one first.
        Breakpoint* pExisting = m_pBreakpoints->findByKind(Breakpoint::Kind::Address, nType);
        if (!pExisting)
            pExisting = m_pBreakpoints->findByKind(Breakpoint::Kind::Source, nType);
        // Toggling a tracepoint at its own address must not create it again. With an enabled one
        // at 0x100, a toggle at 0x100 removes it and ends, while a toggle at 0x200 removes it and
        // makes a new one at 0x200. The comparison has to come before applyToBreakpoint, which may
        // remove the object.
        if (auto* pAddress = qobject_cast<Morvanth::Debugger::AddressBreakpoint*>(pExisting);
            pAddress && bValue && pAddress->address() == nValue)
            bCreate = false;
        applyToBreakpoint(in_nMode, pExisting);
    }
    Breakpoint* pFound = bValue ? m_pBreakpoints->findAddressBreakpoint(in_cCore, nValue, Breakpoint::Kind::Address, nType)
                                : nullptr;
    if (!pFound) {
        // The disassembler can show a breakpoint that the list lookup doesn't find at this
        // address. Such a one is only switched: enabled when disabled, pending or partial, and
        // disabled otherwise. It is neither removed nor doubled by a new one.
        if (Breakpoint* pShown = m_pDisassemblerAgent->findBreakpoint(in_cCore, nValue, Breakpoint::Kind::Address, nType)) {
            const int nState = pShown->state();
            m_pBreakpoints->setBreakpointEnabled(pShown, nState == Breakpoint::State::Disabled
                                                             || nState == Breakpoint::State::Pending
                                                             || nState == Breakpoint::State::Partial);
            return;
        }
    }
    // The order matters: when bCreate is false the tracepoint has been handled above, and the
    // short circuit keeps it from being toggled a second time.
    if (!bCreate || applyToBreakpoint(in_nMode, pFound))
        return;
    std::unique_ptr<Morvanth::Debugger::AddressBreakpoint> pNew;
    if (in_nMode == ModeTraceIn || in_nMode == ModeTraceOut)
        pNew = std::make_unique<Morvanth::Debugger::AddressTracepoint>(in_nMode == ModeTraceIn, in_cCore, &m_cIcons);
    else
        pNew = std::make_unique<Morvanth::Debugger::AddressBreakpoint>(in_cCore, &m_cIcons);
    pNew->setAddressPadding(m_pServices->addressPadding(in_cCore, true));
    if (bValue)
        pNew->setAddress(nValue);
    // Set before the breakpoint is added, so that the list receives it disabled and it is not
    // active for a moment.
    if (in_nMode == ModeDisabled)
        pNew->setState(Breakpoint::State::Disabled);
    m_pBreakpoints->addBreakpoint(pNew.get(), true);
}

// Returns the line the symbols map the request to, or the requested line if no core maps it,
// whether a breakpoint was created, changed or removed. The caller moves the cursor there.
int DebugManager::setSourceBreakpoint(int in_nMode, const QString& in_cFile, int in_nLine)
{
    using Morvanth::Debugger::Breakpoint;
    const std::string cFile = in_cFile.toStdString();
    auto* pEngine = engine();
    int nResult = pEngine ? pEngine->findSourceLine(m_cCurrentCore, cFile, in_nLine) : -1;
    if (nResult == -1) {
        nResult = in_nLine;
        for (const QString& cCore : qAsConst(m_cCoreList)) {
            const std::string cName = cCore.toStdString();
            // The current core has already been asked above, so it is skipped; without an engine
            // each core counts as having no answer.
            const int nLine = cName == m_cCurrentCore || !pEngine ? -1 : pEngine->findSourceLine(cName, cFile, in_nLine);
            if (nLine != -1) {
                nResult = nLine;
                break;
            }
        }
    }
    const int nType = resourceTypeOf(in_nMode);
    bool bCreate = true;
    if (in_nMode == ModeTraceIn || in_nMode == ModeTraceOut) {
        // Same rule as for addresses with the search order turned round: source tracepoints first,
        // then address ones.
        Breakpoint* pExisting = m_pBreakpoints->findByKind(Breakpoint::Kind::Source, nType);
        if (!pExisting)
            pExisting = m_pBreakpoints->findByKind(Breakpoint::Kind::Address, nType);
        // Line and file must both match to count as the same place. The file is compared through
        // fileIdentity on both sides and not by the path text.
        if (auto* pSource = qobject_cast<Morvanth::Debugger::SourceBreakpoint*>(pExisting);
            pSource && pSource->lineNumber(false) == nResult
            && pSource->fileIdentity() == Morvanth::Debugger::SourceBreakpoint::fileIdentity(cFile))
            bCreate = false;
        applyToBreakpoint(in_nMode, pExisting);
    }
    if (!bCreate)
        return nResult;
    Breakpoint* pFound = m_pBreakpoints->findSourceBreakpoint(in_cFile, nResult, Breakpoint::Kind::Source, nType);
    // The list is searched by the mapped line, the source agent by the line that was clicked, so a
    // mark still standing on the clicked line is found as well.
    if (!pFound)
        pFound = m_pSourceAgent->findBreakpointAt(in_cFile, in_nLine, Breakpoint::Kind::Source, nType);
    if (applyToBreakpoint(in_nMode, pFound))
        return nResult;
    std::unique_ptr<Morvanth::Debugger::SourceBreakpoint> pNew;
    if (in_nMode == ModeTraceIn || in_nMode == ModeTraceOut)
        pNew = std::make_unique<Morvanth::Debugger::SourceTracepoint>(in_nMode == ModeTraceIn, &m_cIcons,
                                                                      &managerLineText);
    else
        pNew = std::make_unique<Morvanth::Debugger::SourceBreakpoint>(&m_cIcons, &managerLineText);
    pNew->setLocation(cFile, in_nLine);
    if (in_nMode == ModeDisabled)
        pNew->setState(Breakpoint::State::Disabled);
    m_pBreakpoints->addBreakpoint(pNew.get(), true);
    return nResult;
}

// Gives the trimmed text of the breakpoint's line, or an empty string when the file doesn't exist
// or the line lies past its end. Reading through an editor picks up unsaved changes, which the
// disk text would miss.
std::string DebugManager::breakpointLineText(Morvanth::Debugger::SourceBreakpoint* in_pBreakpoint, bool in_bGotoLine)
{
    const QString cFile = QString::fromStdString(in_pBreakpoint->fileName());
    if (!QFileInfo(cFile).isFile())
        return std::string();
    // Without an editor for the file the text comes from the disk: opening one would only report an error.
    if (!canOpenInEditor(cFile))
        return BreakpointHandler::sourceLineText(in_pBreakpoint);
    auto* pEditor = qobject_cast<TextEditor::BaseTextEditor*>(
        Core::EditorManager::openEditor(cFile, Core::Id(), Core::EditorManager::DoNotMakeVisible));
    if (!pEditor || !pEditor->textDocument())
        return std::string();
    const int nLine = in_pBreakpoint->lineNumber(false);
    // The cursor is moved only in an editor still at its first line, so a position the user has
    // chosen is left alone. A disabled breakpoint never moves it.
    if (in_bGotoLine && in_pBreakpoint->state() != Morvanth::Debugger::Breakpoint::State::Disabled
        && pEditor->currentLine() <= 1)
        pEditor->gotoLine(nLine);
    const QTextBlock cBlock = pEditor->textDocument()->document()->findBlockByNumber(nLine - 1);
    return cBlock.isValid() ? cBlock.text().trimmed().toStdString() : std::string();
}

// Connects in two steps: margin clicks and menus for text editors and disassembler views, then
// tooltips, help and document changes for text editors alone. The unique flags keep a widget seen
// twice from delivering a click twice, which would set a breakpoint and remove it again.
void DebugManager::onEditorOpened(Core::IEditor* in_pEditor)
{
    TextEditor::TextEditorWidget* pWidget = editorTextWidget(in_pEditor);
    if (!pWidget)
        return;
    using TextEditor::TextEditorWidget;
    connect(pWidget, &TextEditorWidget::markRequested, this, &DebugManager::onRequestMark, Qt::UniqueConnection);
    connect(pWidget, &TextEditorWidget::markContextMenuRequested, this, &DebugManager::onRequestContextMenu,
            Qt::UniqueConnection);
    pWidget->setRequestMarkEnabled(true);
    auto* pEditor = qobject_cast<TextEditor::BaseTextEditor*>(in_pEditor);
    if (!pEditor)
        return;
    connect(pWidget, &TextEditorWidget::tooltipOverrideRequested, this, &DebugManager::onTooltipOverrideRequested,
            Qt::UniqueConnection);
    connect(pWidget, &TextEditorWidget::tooltipRequested, this, &DebugManager::onTooltipRequested,
            Qt::UniqueConnection);
    connect(pEditor, &TextEditor::BaseTextEditor::contextHelpIdRequested, this, &DebugManager::onContextHelpIdRequested,
            Qt::UniqueConnection);
    Core::IDocument* pDocument = pEditor->document();
    // The document is captured because the slot needs to know which one changed. The connection
    // ends with the document, so the captured pointer is not used after it.
    connect(pDocument, &Core::IDocument::changed, this, [this, pDocument] { onDocumentChanged(pDocument); });
    m_cCheckedFiles.removeOne(pDocument->filePath().toString());
}

// A margin click behaves like the toggle command on the clicked line; requests for other kinds of
// mark are left to others.
void DebugManager::onRequestMark(TextEditor::TextEditorWidget* in_pWidget, int in_nLineNumber,
                                 TextEditor::TextMarkRequestKind in_eKind)
{
    if (in_eKind == TextEditor::BreakpointRequest)
        addBreakpointFromEditor(ModeBreakpoint, in_pWidget, in_nLineNumber);
}

// The menu's actions are the manager's own: what they carry is cleared once the menu is gone, so that a
// later trigger (a shortcut) finds no breakpoint.
void DebugManager::addMarginAction(QMenu* in_pMenu, DebugActions::Action in_eAction, const char* in_pProperty,
                                   const QVariant& in_cValue)
{
    QAction* pAction = action(in_eAction);
    if (!pAction)
        return;
    pAction->setProperty(in_pProperty, in_cValue);
    in_pMenu->addAction(pAction);
    const QPointer<QAction> pGuard(pAction);
    // The property name is captured as a bare pointer and must outlive the menu, so callers pass
    // string literals. The guard covers an action destroyed before the menu.
    connect(in_pMenu, &QObject::destroyed, pAction, [pGuard, in_pProperty] {
        if (pGuard)
            pGuard->setProperty(in_pProperty, QVariant());
    });
}

// Finds what the clicked line holds and offers the matching commands: enable or disable and delete
// where a breakpoint exists, the add commands where none does, and the same choice for each
// tracepoint type. Each action carries either the breakpoint or the line number, which its handler
// reads back from sender().
void DebugManager::onRequestContextMenu(TextEditor::TextEditorWidget* in_pWidget, int in_nLineNumber, QMenu* in_pMenu)
{
    using Morvanth::Debugger::Breakpoint;
    // Indexed in parallel with cTypes: 0 is the breakpoint, 1 the trace start and 2 the trace end.
    // The code below relies on this order.
    Breakpoint* cFound[3] = {nullptr, nullptr, nullptr};
    const int cTypes[3] = {Breakpoint::ResourceType::Program, Breakpoint::ResourceType::TraceStart,
                           Breakpoint::ResourceType::TraceEnd};
    if (shownDisassemblerView()) {
        std::string cCore;
        quint64 nValue = 0;
        if (m_pDisassemblerAgent->addressAtLine(in_nLineNumber - 1, &cCore, &nValue))
            for (int i = 0; i < 3; ++i)
                cFound[i] = m_pBreakpoints->findAddressBreakpoint(cCore, nValue, Breakpoint::Kind::Address, cTypes[i]);
    } else if (in_pWidget && in_pWidget->textDocument()) {
        const QString cFile = in_pWidget->textDocument()->filePath().toString();
        for (int i = 0; i < 3; ++i)
            cFound[i] = m_pBreakpoints->findSourceBreakpoint(cFile, in_nLineNumber, Breakpoint::Kind::Source, cTypes[i]);
    }
    const auto key = [](Breakpoint* in_pBreakpoint) { return QVariant(qulonglong(quintptr(in_pBreakpoint))); };
    if (Breakpoint* pBreakpoint = cFound[0]) {
        const bool bDisabled = pBreakpoint->state() == Breakpoint::State::Disabled;
        addMarginAction(in_pMenu, bDisabled ? DebugActions::BreakEnable : DebugActions::BreakDisable, "Breakpoint",
                        key(pBreakpoint));
        addMarginAction(in_pMenu, DebugActions::BreakDelete, "Breakpoint", key(pBreakpoint));
        // The action is shared between menus, so its text is set anew each time. The part after
        // the tab is shown as the shortcut and follows applyToBreakpoint, where a different toggle
        // removes a disabled breakpoint than an enabled one.
        if (QAction* pDelete = action(DebugActions::BreakDelete))
            pDelete->setText(QCoreApplication::translate("QObject", DebugActions::deleteBreakpointText())
                             + QLatin1Char('\t') + (bDisabled ? tr("Ctrl+F9") : tr("F9")));
    } else {
        addMarginAction(in_pMenu, DebugActions::BreakAdd, "LineNumber", in_nLineNumber);
        addMarginAction(in_pMenu, DebugActions::BreakAddDisabled, "LineNumber", in_nLineNumber);
    }
    if (cFound[1])
        addMarginAction(in_pMenu, DebugActions::TraceInDelete, "Breakpoint", key(cFound[1]));
    else
        addMarginAction(in_pMenu, DebugActions::TraceInAdd, "LineNumber", in_nLineNumber);
    if (cFound[2])
        addMarginAction(in_pMenu, DebugActions::TraceOutDelete, "Breakpoint", key(cFound[2]));
    else
        addMarginAction(in_pMenu, DebugActions::TraceOutAdd, "LineNumber", in_nLineNumber);
}

void DebugManager::handleBreakData(bool)
{
    flushCurrentCore();
    if (m_pDisassemblerAgent)
        m_pDisassemblerAgent->addDataBreakpoint(0);
}

// A plain function, so that source breakpoints can hold it as a callback without a manager
// pointer. With no manager alive the text comes from the file on disk. It passes false, so asking
// for a text never moves a cursor.
std::string DebugManager::managerLineText(Morvanth::Debugger::SourceBreakpoint* in_pBreakpoint)
{
    DebugManager* pManager = DebugManager::instance();
    return pManager ? pManager->breakpointLineText(in_pBreakpoint, false)
                    : BreakpointHandler::sourceLineText(in_pBreakpoint);
}

} // namespace Morvanth::Vrn::Debugger
