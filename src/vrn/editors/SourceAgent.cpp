#include "vrn/editors/SourceAgent.h"

#include "coreplugin/Command.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/DocumentModel.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IDocument.h"
#include "debugger/engine/Breakpoint.h"
#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/CoreState.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "debugger/engine/SymbolManager.h"
#include "texteditor/BaseTextEditor.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorWidget.h"
#include "texteditor/TextMark.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/DebugManager.h"

#include <QAction>
#include <QFileInfo>

namespace Morvanth::Vrn::Editors {

using Morvanth::Debugger::Breakpoint;
using Morvanth::Debugger::CoreServices;
using Vrn::Debugger::CoreLocation;

namespace {

void enableAction(const char* in_pId, bool in_bEnabled)
{
    if (Core::Command* pCommand = Core::ActionManager::command(in_pId))
        pCommand->action()->setEnabled(in_bEnabled);
}

bool sameFile(const QString& in_cOne, const QString& in_cOther)
{
    return !in_cOne.isEmpty() && !in_cOther.isEmpty() && QFileInfo(in_cOne) == QFileInfo(in_cOther);
}

QString documentPath(const Core::IDocument* in_pDocument)
{
    return in_pDocument ? in_pDocument->filePath().toString() : QString();
}

TextEditor::BaseTextEditor* currentTextEditor()
{
    return qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::currentEditor());
}

// A code address's source file and line through the symbol manager.
bool sourceLine(CoreServices* in_pServices, const std::string& in_cCore, quint64 in_nAddress, QString* out_pFile,
                int* out_pLine)
{
    Morvanth::Debugger::SymbolManager* pSymbols = in_pServices ? in_pServices->symbolManager() : nullptr;
    const void* pAddress = pSymbols ? in_pServices->createProgramAddress(in_cCore, in_nAddress) : nullptr;
    if (!pAddress)
        return false;
    std::string cFile;
    uint32_t nLine = uint32_t(-1);
    const bool bFound = pSymbols->sourceLocation(in_cCore, pAddress, cFile, nLine);
    in_pServices->freeAddress(in_cCore, &pAddress);
    if (!bFound)
        return false;
    *out_pFile = QString::fromStdString(cFile);
    *out_pLine = int(nLine);
    return true;
}

} // namespace

SourceAgent::SourceAgent(Vrn::Debugger::DebugManager* in_pManager) : m_pManager(in_pManager)
{
    Core::EditorManager* pEditors = Core::EditorManager::instance();
    connect(pEditors, &Core::EditorManager::editorOpened, this, &SourceAgent::onEditorOpened);
    connect(pEditors, &Core::EditorManager::editorsClosed, this, &SourceAgent::onEditorsClosed);
    connect(pEditors, &Core::EditorManager::currentEditorChanged, this, &SourceAgent::onSourceCursorPositionChanged);
    if (Core::Command* pLocate = Core::ActionManager::command("Debugger.Source.Locate"))
        connect(pLocate->action(), &QAction::triggered, this, &SourceAgent::onShowLocation);
}

void SourceAgent::onShowLocation()
{
    if (CoreServices* pServices = m_pManager ? m_pManager->services() : nullptr)
        pServices->showLocation(m_pManager->currentCoreName().toStdString(), true);
}

SourceAgent::~SourceAgent()
{
    removeLocationMark();
    removeBreakpointMarks(nullptr);
}

bool SourceAgent::setLocation(const CoreLocation& in_cLocation, CoreLocation& out_cLocation)
{
    CoreLocation cLocation = in_cLocation;
    if (!m_pManager)
        return false;
    if (cLocation.file.isEmpty()) {
        if (!sourceLine(m_pManager->services(), cLocation.core, cLocation.address, &cLocation.file, &cLocation.line)) {
            removeLocationMark();
            return false;
        }
        out_cLocation = cLocation;
    }
    Core::IEditor* pEditor = Core::EditorManager::currentEditor();
    if (!pEditor || !sameFile(documentPath(pEditor->document()), cLocation.file)) {
        const QList<Core::IEditor*> cEditors = Core::DocumentModel::editorsForFilePath(cLocation.file);
        if (!cEditors.isEmpty())
            pEditor = cEditors.first();
    }
    if (cLocation.frame == -1) {
        if (!pEditor)
            Core::EditorManager::openEditorAt(cLocation.file, cLocation.line, 0);
    } else {
        m_cLocation = cLocation;
    }
    if (pEditor) {
        updateLocationMark(pEditor);
        if (cLocation.frame == -1)
            pEditor->gotoLine(cLocation.line, 0, true);
    }
    return true;
}

bool SourceAgent::showFile(const CoreLocation& in_cLocation)
{
    Core::IEditor* pEditor = Core::EditorManager::openEditorAt(in_cLocation.file, in_cLocation.line, 0);
    if (pEditor)
        updateLocationMark(pEditor);
    return pEditor != nullptr;
}

// The top frame's icon follows the core's state; other frames show whether call sites are shown.
int SourceAgent::locationIcon() const
{
    CoreServices* pServices = m_pManager->services();
    if (m_cLocation.frame != 0)
        return m_cLocation.callSite ? 50 : 51;
    return pServices && pServices->coreState(m_cLocation.core) == Morvanth::Debugger::Unavailable ? 47 : 46;
}

void SourceAgent::updateLocationMark(Core::IEditor* in_pEditor)
{
    auto* pEditor = qobject_cast<TextEditor::BaseTextEditor*>(in_pEditor);
    if (!pEditor || !pEditor->editorWidget() || !m_pManager)
        return;
    pEditor->editorWidget()->setRequestMarkEnabled(true);
    TextEditor::TextDocument* pDocument = pEditor->textDocument();
    const bool bSameFile = sameFile(documentPath(pDocument), m_cLocation.file);
    if (pDocument != m_pLocationDocument && bSameFile)
        removeLocationMark();
    const int nIcon = locationIcon();
    if (m_pLocationMark) {
        m_pLocationMark->move(m_cLocation.line);
    } else {
        CoreServices* pServices = m_pManager->services();
        const bool bStopped = pServices && pServices->isCoreActive(m_cLocation.core)
                              && !pServices->isCoreRunning(m_cLocation.core);
        if (!bStopped || m_cLocation.frame == -1 || !bSameFile)
            return;
        m_pLocationMark = new TextEditor::TextMark(QString(), m_cLocation.line, Core::Id(locationMarkId));
        m_pLocationMark->setPriority(TextEditor::TextMark::HighPriority);
        m_pLocationMark->setLineHighlighted(true);
        pDocument->addMark(m_pLocationMark);
        m_pLocationDocument = pDocument;
    }
    if (bSameFile) {
        m_pLocationMark->setIcon(m_pManager->icon(nIcon));
        pEditor->gotoLine(m_cLocation.line, 0, true);
    }
}

void SourceAgent::removeLocationMark()
{
    if (m_pLocationMark && m_pLocationDocument)
        m_pLocationDocument->removeMark(m_pLocationMark);
    delete m_pLocationMark;
    m_pLocationMark = nullptr;
    m_pLocationDocument = nullptr;
}

// Null takes out every breakpoint mark.
void SourceAgent::removeBreakpointMarks(TextEditor::TextDocument* in_pDocument)
{
    for (auto it = m_cBreakpointMarks.begin(); it != m_cBreakpointMarks.end();) {
        if (in_pDocument && it->document != in_pDocument) {
            ++it;
            continue;
        }
        it->document->removeMark(it->mark);
        delete it->mark;
        it = m_cBreakpointMarks.erase(it);
    }
}

QList<TextEditor::TextMark*> SourceAgent::breakpointMarks() const
{
    QList<TextEditor::TextMark*> cMarks;
    for (const BreakpointMarkEntry& cEntry : m_cBreakpointMarks)
        cMarks.append(cEntry.mark);
    return cMarks;
}

void SourceAgent::updateBreakpointMarks()
{
    removeBreakpointMarks(nullptr);
    if (!m_pManager)
        return;
    Vrn::Debugger::BreakpointHandler* pList = m_pManager->breakpointHandler();
    CoreServices* pServices = m_pManager->services();
    const QList<Core::IDocument*> cDocuments = Core::DocumentModel::openedDocuments();
    for (int i = 0; pList && i < pList->size(); ++i) {
        Breakpoint* pBreakpoint = pList->at(i);
        QString cFile;
        int nLine = -1;
        QIcon cIcon;
        if (auto* pSource = dynamic_cast<Morvanth::Debugger::SourceBreakpoint*>(pBreakpoint)) {
            cFile = QString::fromStdString(pSource->fileName());
            nLine = pSource->lineNumber(false);
            cIcon = pSource->stateIcon();
        } else if (auto* pAddress = dynamic_cast<Morvanth::Debugger::AddressBreakpoint*>(pBreakpoint)) {
            if (pAddress->state() != Breakpoint::State::Enabled
                || !sourceLine(pServices, pAddress->coreName(), pAddress->address(), &cFile, &nLine))
                continue;
            const int nCategory = pAddress->resourceType();
            cIcon = m_pManager->icon(nCategory == 2 ? 12 : nCategory == 3 ? 13 : 1);
        }
        if (cFile.isEmpty())
            continue;
        for (Core::IDocument* pOpen : cDocuments) {
            auto* pDocument = qobject_cast<TextEditor::TextDocument*>(pOpen);
            if (!pDocument || documentPath(pDocument) != cFile)
                continue;
            auto* pMark = new TextEditor::TextMark(QString(), nLine, Core::Id(breakpointMarkId));
            pMark->setToolTip(pBreakpoint->stateText());
            pMark->setIcon(cIcon);
            m_cBreakpointMarks.append({pDocument, pMark, pBreakpoint});
            pDocument->addMark(pMark);
            break;
        }
    }
}

Breakpoint* SourceAgent::findBreakpointAt(const QString& in_cFile, int in_nLine, int in_nKind, int in_nCategory) const
{
    const QString cFile = QFileInfo(in_cFile).absoluteFilePath();
    for (const BreakpointMarkEntry& cEntry : m_cBreakpointMarks) {
        if (sameFile(documentPath(cEntry.document), cFile) && cEntry.mark->lineNumber() == in_nLine
            && cEntry.breakpoint->kind() == in_nKind && cEntry.breakpoint->resourceType() == in_nCategory)
            return cEntry.breakpoint;
    }
    return nullptr;
}

Morvanth::Debugger::VariableList SourceAgent::variablesAtPosition(QPlainTextEdit*, int, bool*) const
{
    return {};
}

void SourceAgent::onEditorOpened(Core::IEditor* in_pEditor)
{
    auto* pEditor = qobject_cast<TextEditor::BaseTextEditor*>(in_pEditor);
    if (!pEditor || !pEditor->editorWidget() || !m_pManager)
        return;
    connect(pEditor->editorWidget(), &QPlainTextEdit::cursorPositionChanged, this,
            &SourceAgent::onSourceCursorPositionChanged, Qt::UniqueConnection);
    updateLocationMark(pEditor);
    updateBreakpointMarks();
}

// The marks of a document go before the last editor that shows it.
void SourceAgent::onEditorsClosed(const QList<Core::IEditor*>& in_cEditors)
{
    for (Core::IEditor* pEditor : in_cEditors) {
        auto* pDocument = qobject_cast<TextEditor::TextDocument*>(pEditor->document());
        if (!pDocument || Core::DocumentModel::editorsForDocument(pDocument).size() > 0)
            continue;
        removeBreakpointMarks(pDocument);
        if (pDocument == m_pLocationDocument)
            removeLocationMark();
    }
}

// The break address of the current editor's line, through the current core's library.
bool SourceAgent::breakAddressAtCursor(quint64* out_pValue) const
{
    TextEditor::BaseTextEditor* pEditor = currentTextEditor();
    if (!m_pManager)
        return false;
    CoreServices* pServices = m_pManager->services();
    const std::string cCore = m_pManager->currentCoreName().toStdString();
    const QString cFile = pEditor ? documentPath(pEditor->document()) : QString();
    Morvanth::Debugger::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (cFile.isEmpty() || !QFileInfo::exists(cFile) || !pServices || !pServices->getCoreDebug(cCore, &pApi, &pHandle)
        || !pApi || !pHandle)
        return false;
    const void* pAddress = nullptr;
    if (pApi->cd_get_single_break_address_from_source_location(pHandle, cFile.toUtf8().constData(),
                                                               pEditor->currentLine(), &pAddress)
        != 0)
        return false;
    uint32_t nSpace = 0;
    uint64_t nValue = 0;
    const bool bRead = pApi->cd_get_logical_address_value(pAddress, 0, &nValue, &nSpace) == 0;
    pApi->cd_free_logical_address(pAddress);
    *out_pValue = nValue;
    return bRead;
}

// The locate actions follow the cursor: they need a break address at its line.
void SourceAgent::onSourceCursorPositionChanged()
{
    quint64 nValue = 0;
    enableAction("Debugger.Source.Locate", breakAddressAtCursor(&nValue));
    // Disassembler views do not exist yet.
    enableAction("Debugger.Source.Disassembler.New", false);
    enableAction("Debugger.Source.Disassembler", false);
    enableAction("Debugger.Disassembler.Source", false);
}

} // namespace Morvanth::Vrn::Editors
