/*
 * Ties the open text editors to the debugged cores. It draws the marks of the current stack frame
 * and of the breakpoints, and it turns the text at the cursor into variables and code addresses
 * for the debugger's views and engine. On a cursor move the text is cut into expressions, these
 * are looked up in the variable manager, and the outcome is kept for enabling the source actions.
 * m_cLocation holds the last frame's place, which the location mark follows. The marks are owned
 * here, while the documents are held weakly and may go first.
 */
#include "vrn/editors/SourceAgent.h"

#include "common/FileFunctions.h"
#include "common/StringFunctions.h"
#include "coreplugin/DocumentModel.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/InfoBar.h"
#include "cpptools/CppModelManager.h"
#include "debugger/core/CoreManager.h"
#include "debugger/core/CoreWidget.h"
#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/Breakpoint.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/CoreState.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "debugger/engine/SymbolManager.h"
#include "debugger/engine/VariableManager.h"
#include "debugger/engine/WatchExpression.h"
#include "texteditor/BaseTextEditor.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorSettings.h"
#include "texteditor/TextEditorWidget.h"
#include "texteditor/TextMark.h"
#include "utils/QtcAssert.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/DebugActions.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/editors/PostfixExpression.h"

#include <QAction>
#include <QDockWidget>
#include <QFileInfo>
#include <QHash>
#include <QMainWindow>
#include <QMap>
#include <QMessageBox>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace Morvanth::Vrn::Editors {

using Morvanth::Debugger::Breakpoint;
using Morvanth::Debugger::CoreServices;
using Morvanth::Debugger::VariableId;
using Morvanth::Debugger::VariableList;
using Vrn::Debugger::CoreLocation;
using Vrn::Debugger::DebugActions;

namespace {

// These characters stop the backward scan for an expression's start. The piece ends below are
// built from them, so this definition must stay first.
const QString g_cStartBoundaries = QStringLiteral(" \t\n()[]!>*&");
const QString g_cPieceEnds = g_cStartBoundaries + QStringLiteral(";,=[+-*/)");

bool sameFile(const QString& in_cOne, const QString& in_cOther)
{
    // Two empty paths are no match, or a document without a file would match a location without
    // one.
    return !in_cOne.isEmpty() && !in_cOther.isEmpty() && QFileInfo(in_cOne) == QFileInfo(in_cOther);
}

QString documentPath(const Core::IDocument* in_pDocument)
{
    return in_pDocument ? in_pDocument->filePath().toString() : QString();
}

QString fileIdentity(const QString& in_cPath)
{
    // Documents get their key from the same function as breakpoints do, so placeBreakpointMarks()
    // can match the two by string.
    return QString::fromStdString(Morvanth::Debugger::SourceBreakpoint::fileIdentity(in_cPath.toStdString()));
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
    // The address is released before the result is tested, so that a failed lookup frees it too.
    // The outputs are written on success alone.
    in_pServices->freeAddress(in_cCore, &pAddress);
    if (!bFound)
        return false;
    *out_pFile = QString::fromStdString(cFile);
    *out_pLine = int(nLine);
    return true;
}

// Where the expression under the position starts; the flag tells whether an '&' ends right before it.
int expressionStart(const QString& in_cText, int in_nPosition, bool* out_pAddressOf)
{
    // In "x = p->y;" position 7 stands on "y": the '>' at 6 belongs to an arrow and is passed
    // over, and the blank at 3 ends the scan, so the start is 4. Without a boundary the start is 0
    // and the flag keeps the value the caller gave it.
    for (int i = in_nPosition - 1; i >= 0; --i) {
        const QChar c = in_cText.at(i);
        if (!g_cStartBoundaries.contains(c))
            continue;
        // The '>' of "->" and a boundary right after a '.', as the '[' in "a.[2]", belong to the
        // expression.
        if ((c == QLatin1Char('>') && i > 0 && in_cText.at(i - 1) == QLatin1Char('-'))
            || (i > 0 && in_cText.at(i - 1) == QLatin1Char('.')))
            continue;
        *out_pAddressOf = in_cText.midRef(i > 0 ? i - 1 : 0, 2).contains(QLatin1Char('&'));
        return i + 1;
    }
    return 0;
}

// As expressionStart for a position within the text; -1 for one outside it (the flag then left as it was).
int expressionStartWithin(const QString& in_cText, int in_nPosition, bool* out_pAddressOf)
{
    if (in_cText.isEmpty() || in_nPosition < 0 || in_nPosition > in_cText.size())
        return -1;
    // expressionStart() writes its flag through the pointer without a test, so a local stands in
    // front of the caller's pointer, which may be null.
    bool bAddressOf = false;
    const int nStart = expressionStart(in_cText, in_nPosition, &bAddressOf);
    if (out_pAddressOf)
        *out_pAddressOf = bAddressOf;
    return nStart;
}

// The text itself as the source of macro expansions.
std::function<QString(int, int)> textSource(const QString& in_cText)
{
    // The text is captured by reference: the function must not outlive the string it was made
    // from.
    return [&in_cText](int in_nFrom, int in_nLength) { return in_cText.mid(in_nFrom, in_nLength); };
}

// The pieces from the start up to the line end, by start offset; a piece still open at the line end is left out.
QMap<int, QString> expressionPieces(const QString& in_cText, int in_nStart, int in_nPosition)
{
    // "a + b;" from start 0 and position 0 gives "a" at 0 and "b" at 4: the blank at 1 closes the
    // first piece, the run " + " is skipped, and the ';' at 5 closes the second. The offsets are
    // kept as keys because the macro lookup needs to know where a piece began.
    QMap<int, QString> cPieces;
    int nLineEnd = in_cText.indexOf(QLatin1Char('\n'), in_nPosition);
    if (nLineEnd < 0)
        nLineEnd = in_cText.size();
    int nPiece = in_nStart;
    for (int i = in_nPosition + 1; i < nLineEnd; ++i) {
        const QChar c = in_cText.at(i);
        // An arrow holds two piece ends, '-' and '>'. The first test passes over the '-', the
        // second over the '>', so "p->x" stays one piece.
        if (!g_cPieceEnds.contains(c) || in_cText.midRef(i, 2) == QLatin1String("->")
            || in_cText.midRef(i - 1, 2) == QLatin1String("->"))
            continue;
        cPieces.insert(nPiece, in_cText.mid(nPiece, i - nPiece));
        // Operators written without blanks ("a=b+c") start no piece.
        nPiece = i;
        while (nPiece < in_cText.size() && g_cPieceEnds.contains(in_cText.at(nPiece))
               && in_cText.midRef(nPiece, 2) != QLatin1String("->"))
            ++nPiece;
        // The skipped separators must not close pieces of their own. The loop's own step then goes
        // on at the new piece's first character.
        i = qMax(i, nPiece - 1);
    }
    return cPieces;
}

// Every part of the piece that names the macro becomes the macro's text with the call's arguments filled in.
QString expandMacro(const CPlusPlus::MacroUse& in_cUse, const std::function<QString(int, int)>& in_fSource,
                    const QString& in_cPiece)
{
    // The name must fill a whole part between dots, so a macro "REG" leaves "REGS.a" as it is.
    const QString cName = in_cUse.macro().nameToQString();
    QStringList cParts = in_cPiece.split(QLatin1Char('.'));
    if (!cParts.contains(cName))
        return in_cPiece;
    QString cText = QString::fromUtf8(in_cUse.macro().definitionText());
    const QVector<QByteArray> cFormals = in_cUse.macro().formals();
    const QVector<CPlusPlus::MacroArgument> cArguments = in_cUse.arguments();
    // With the definition "regs.r##n", the formal "n" and the argument "3" the text becomes
    // "regs.r##3", and "regs.r3" once the "##" is taken out below. When the use has fewer
    // arguments than formals, the remaining formals stay as written.
    for (int i = 0; i < qMin(cFormals.size(), cArguments.size()); ++i) {
        const CPlusPlus::MacroArgument& cArgument = cArguments.at(i);
        cText.replace(QString::fromUtf8(cFormals.at(i)),
                      in_fSource(cArgument.utf16charsBegin, cArgument.utf16charsEnd - cArgument.utf16charsBegin));
    }
    // "(void *)" goes before the blanks, or it would never match.
    for (const char* pRemoved : {"##", "(void *)", " ", "(void)", "(", ")"})
        cText.remove(QLatin1String(pRemoved));
    for (QString& cPart : cParts)
        if (cPart == cName)
            cPart = cText;
    return cParts.join(QLatin1Char('.'));
}

// The document's text from one position to another as its plain text has it (line ends as '\n').
QString plainText(QTextDocument* in_pText, int in_nFrom, int in_nTo)
{
    QTextCursor cCursor(in_pText);
    // A document ends with a separator the cursor cannot pass, so the last valid position is
    // characterCount() - 1. Positions outside are clamped to the range.
    cCursor.setPosition(qBound(0, in_nFrom, in_pText->characterCount() - 1));
    cCursor.setPosition(qBound(0, in_nTo, in_pText->characterCount() - 1), QTextCursor::KeepAnchor);
    QString cText = cCursor.selectedText();
    for (QChar& c : cText) {
        // Each replacement is one character for one, so an index in the result plus the start
        // position is still a document position. The expression offsets and the macro lookup
        // depend on that.
        switch (c.unicode()) {
        case 0xfdd0:
        case 0xfdd1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = QLatin1Char('\n');
            break;
        case QChar::Nbsp:
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    return cText;
}

// The document's text as the source of macro expansions.
std::function<QString(int, int)> documentSource(QTextDocument* in_pText)
{
    // A macro's arguments are given by document positions and may lie outside the window that was
    // read, so they are fetched from the document itself. It must live as long as the function is
    // used.
    return [in_pText](int in_nFrom, int in_nLength) { return plainText(in_pText, in_nFrom, in_nFrom + in_nLength); };
}

} // namespace

SourceAgent::SourceAgent(Vrn::Debugger::DebugManager* in_pManager) : m_pManager(in_pManager)
{
    Core::EditorManager* pEditors = Core::EditorManager::instance();
    connect(pEditors, &Core::EditorManager::editorOpened, this, &SourceAgent::onEditorOpened);
    connect(pEditors, &Core::EditorManager::editorAboutToClose, this, &SourceAgent::onEditorAboutToClose);
    connect(pEditors, &Core::EditorManager::currentEditorChanged, this, &SourceAgent::onSourceCursorPositionChanged);
    if (TextEditor::TextEditorSettings* pSettings = TextEditor::TextEditorSettings::instance())
        connect(pSettings, &TextEditor::TextEditorSettings::displaySettingsChanged, this,
                &SourceAgent::onDisplaySettingsChanged);
    connectActions();
}

// An action the manager does not have at this moment is skipped and not connected later, so the
// actions must exist before the agent is made. A second call would connect the slots twice.
void SourceAgent::connectActions()
{
    if (!m_pManager)
        return;
    const struct
    {
        DebugActions::Action action;
        void (SourceAgent::*slot)();
    } cRows[] = {{DebugActions::SourceDisassemblerNew, &SourceAgent::onSourceDisassemblerNew},
                 {DebugActions::SourceDisassembler, &SourceAgent::onSourceDisassembler},
                 {DebugActions::SourceLocate, &SourceAgent::onShowLocation},
                 {DebugActions::SourceSetPC, &SourceAgent::onSourceSetPC},
                 {DebugActions::SourceRunTo, &SourceAgent::onSourceRunTo},
                 {DebugActions::SourceVariable, &SourceAgent::onSourceVariable},
                 {DebugActions::SourceWatch, &SourceAgent::onSourceWatch}};
    for (const auto& cRow : cRows)
        if (QAction* pAction = m_pManager->action(cRow.action))
            connect(pAction, &QAction::triggered, this, cRow.slot);
}

// Documents can outlive the agent, so its marks are taken out of them and deleted here.
SourceAgent::~SourceAgent()
{
    removeLocationMark();
    removeBreakpointMarks(nullptr);
}

void SourceAgent::onDisplaySettingsChanged(const TextEditor::DisplaySettings&) {}

// The editor whose widget sent the signal being handled, else the current one.
TextEditor::BaseTextEditor* SourceAgent::currentEditor() const
{
    // A signal may come from a widget that is visible but not current, as in a split. Senders that
    // are no editor widget, such as an action or the editor manager, lead to the current editor.
    if (QObject* pSender = sender()) {
        for (Core::IEditor* pEditor : Core::EditorManager::visibleEditors())
            if (pEditor->widget() == pSender)
                return qobject_cast<TextEditor::BaseTextEditor*>(pEditor);
    }
    return qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::currentEditor());
}

void SourceAgent::onShowLocation()
{
    if (CoreServices* pServices = m_pManager ? m_pManager->services() : nullptr)
        pServices->showLocation(m_pManager->currentCoreName().toStdString(), true);
}

// out_cLocation is written just when the file had to be found from the address; with a file given
// it is left untouched. Frame -1 means a place to show and not a stack frame, so m_cLocation then
// keeps the last frame.
bool SourceAgent::setLocation(const CoreLocation& in_cLocation, CoreLocation& out_cLocation)
{
    CoreLocation cLocation = in_cLocation;
    if (!m_pManager)
        return false;
    if (cLocation.file.isEmpty()) {
        if (!sourceLine(m_pManager->services(), cLocation.core, cLocation.address,
                        &cLocation.file, &cLocation.line)) {
            // Without a source line there is nothing to point at, and the old mark would show a
            // place the core has left.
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
        // Stored before updateLocationMark() runs, as that method takes file, line and frame from
        // this member.
        m_cLocation = cLocation;
    }
    if (pEditor) {
        updateLocationMark(pEditor);
        if (cLocation.frame == -1)
            pEditor->gotoLine(cLocation.line, 0, true);
    }
    return true;
}

// m_cLocation is not changed, so the location mark still stands for the last frame and not for the
// place opened here.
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
    // The manager is used without a test, so a caller must have made sure of it, as
    // updateLocationMark() does. Missing services count as an available core.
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
    // There is one location mark, and it belongs to one document. When the location's file is
    // shown by another document, the old mark goes first and a new one is made there below.
    if (pDocument != m_pLocationDocument && bSameFile)
        removeLocationMark();
    const int nIcon = locationIcon();
    CoreServices* pServices = m_pManager->services();
    if (m_pLocationMark) {
        m_pLocationMark->move(m_cLocation.line);
    } else {
        // A new mark needs a core that is active and halted, a real stack frame and an editor of
        // the location's file. A mark that exists already is moved without these tests.
        const bool bStopped = pServices && pServices->isCoreActive(m_cLocation.core)
                              && !pServices->isCoreRunning(m_cLocation.core);
        if (!bStopped || m_cLocation.frame == -1 || !bSameFile)
            return;
        m_pLocationMark = new TextEditor::TextMark(QString(), m_cLocation.line, Core::Id(locationMarkId));
        m_pLocationMark->setPriority(TextEditor::TextMark::HighPriority);
        m_pLocationMark->setLineHighlighted(true);
        pDocument->addMark(m_pLocationMark);
        // The document is remembered with the mark because removal has to work later without an
        // editor at hand.
        m_pLocationDocument = pDocument;
    }
    if (!bSameFile)
        return;
    m_pLocationMark->setIcon(m_pManager->icon(nIcon));
    pEditor->gotoLine(m_cLocation.line, 0, true);
    if (!pServices || !(pServices->trackVariablesFully() || pServices->trackVariablesPartially()))
        return;
    // The lists of this stop, not those of the last.
    if (Morvanth::Debugger::VariableManager* pVariables = pServices->variableManager())
        pVariables->flushUpdate(QString::fromStdString(m_cLocation.core));
    // Comes after gotoLine(), so the names are taken from the location's line and not from where
    // the cursor stood before.
    selectLineVariables(pEditor);
}

// The variables of the cursor's line from the cursor on (the selection's when text is selected).
void SourceAgent::selectLineVariables(TextEditor::BaseTextEditor* in_pEditor) const
{
    // The widget is used without a test; callers check it first. The selection is not forced here,
    // so selectVariables() decides that by which views are shown.
    TextEditor::TextEditorWidget* pWidget = in_pEditor->editorWidget();
    const QTextCursor cCursor = pWidget->textCursor();
    const VariableList cVariables = cCursor.hasSelection() ? variablesFromText(cCursor.selectedText())
                                                           : variablesToLineEnd(pWidget, cCursor.position());
    if (!cVariables.isEmpty())
        selectVariables(cVariables, false);
}

// The mark leaves the document before it is deleted, or the document would keep a dangling
// pointer. If the document is already gone, the mark is simply deleted.
void SourceAgent::removeMark(const QPointer<TextEditor::TextDocument>& in_pDocument, TextEditor::TextMark* in_pMark)
{
    if (in_pDocument)
        in_pDocument->removeMark(in_pMark);
    delete in_pMark;
}

void SourceAgent::removeLocationMark()
{
    if (m_pLocationMark)
        removeMark(m_pLocationDocument, m_pLocationMark);
    // Cleared so that the next updateLocationMark() makes a new mark and does not move a deleted
    // one.
    m_pLocationMark = nullptr;
    m_pLocationDocument = nullptr;
}

// Null takes out every breakpoint mark.
void SourceAgent::removeBreakpointMarks(TextEditor::TextDocument* in_pDocument)
{
    // erase() gives the next entry, so the iterator is advanced by hand just for the entries that
    // are kept.
    for (auto it = m_cBreakpointMarks.begin(); it != m_cBreakpointMarks.end();) {
        if (in_pDocument && it->document != in_pDocument) {
            ++it;
            continue;
        }
        removeMark(it->document, it->mark);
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

// The documents hear of their marks once, when all are in place: a widget redraws its highlights for each
// change it hears of.
void SourceAgent::updateBreakpointMarks()
{
    // Two groups are needed: documents that hold marks now, which lose them, and open documents,
    // which may gain some. Weak pointers are used as the list is walked again after the marks have
    // changed.
    QList<QPointer<TextEditor::TextDocument>> cQuiet;
    for (const BreakpointMarkEntry& cEntry : qAsConst(m_cBreakpointMarks))
        if (cEntry.document && !cQuiet.contains(cEntry.document))
            cQuiet.append(cEntry.document);
    for (Core::IDocument* pOpen : Core::DocumentModel::openedDocuments())
        if (auto* pDocument = qobject_cast<TextEditor::TextDocument*>(pOpen))
            if (!cQuiet.contains(pDocument))
                cQuiet.append(pDocument);
    QList<QPointer<TextEditor::TextDocument>> cBlocked;
    // blockSignals() returns the earlier state. A document that someone else had already silenced
    // is not put on the list, so it stays silent afterwards.
    for (const QPointer<TextEditor::TextDocument>& pDocument : qAsConst(cQuiet))
        if (!pDocument->blockSignals(true))
            cBlocked.append(pDocument);
    placeBreakpointMarks();
    for (const QPointer<TextEditor::TextDocument>& pDocument : qAsConst(cBlocked)) {
        // Slots run by marksChanged() of an earlier document may have closed this one, which turns
        // its pointer null.
        if (!pDocument)
            continue;
        pDocument->blockSignals(false);
        emit pDocument->marksChanged();
    }
}

void SourceAgent::placeBreakpointMarks()
{
    // Comes before the manager is tested, so that the old marks go even when no manager is left.
    // The marks are then built afresh from the breakpoint list.
    removeBreakpointMarks(nullptr);
    if (!m_pManager)
        return;
    Vrn::Debugger::BreakpointHandler* pList = m_pManager->breakpointHandler();
    CoreServices* pServices = m_pManager->services();
    // Open text documents by file identity: a breakpoint's file matches however either path reaches it.
    QHash<QString, TextEditor::TextDocument*> cDocuments;
    for (Core::IDocument* pOpen : Core::DocumentModel::openedDocuments()) {
        auto* pDocument = qobject_cast<TextEditor::TextDocument*>(pOpen);
        const QString cPath = documentPath(pDocument);
        const QString cIdentity = cPath.isEmpty() ? QString() : fileIdentity(cPath);
        // When several documents share an identity, the first one gets the marks.
        if (pDocument && !cIdentity.isEmpty() && !cDocuments.contains(cIdentity))
            cDocuments.insert(cIdentity, pDocument);
    }
    // The manager draws an icon each time it is asked for one.
    QHash<int, QIcon> cIcons;
    const auto icon = [&](int in_nIndex) {
        auto it = cIcons.find(in_nIndex);
        if (it == cIcons.end())
            it = cIcons.insert(in_nIndex, m_pManager->icon(in_nIndex));
        return it.value();
    };
    for (int i = 0; pList && i < pList->size(); ++i) {
        Breakpoint* pBreakpoint = pList->at(i);
        // A breakpoint of a kind handled by neither branch keeps an empty file and so gets no
        // mark.
        QString cFile;
        int nLine = -1;
        QIcon cIcon;
        if (auto* pSource = dynamic_cast<Morvanth::Debugger::SourceBreakpoint*>(pBreakpoint)) {
            cFile = QString::fromStdString(pSource->fileIdentity());
            nLine = pSource->lineNumber(false);
            cIcon = pSource->stateIcon();
        } else if (auto* pAddress = dynamic_cast<Morvanth::Debugger::AddressBreakpoint*>(pBreakpoint)) {
            // An address breakpoint has no file of its own: its line comes from the symbols, and
            // without one it cannot be marked. One that is not enabled gets no mark either.
            if (pAddress->state() != Breakpoint::State::Enabled
                || !sourceLine(pServices, pAddress->coreName(), pAddress->address(), &cFile, &nLine))
                continue;
            const int nCategory = pAddress->resourceType();
            cIcon = icon(nCategory == 2 ? 12 : nCategory == 3 ? 13 : 1);
            // The symbols give a path as they have it; the lookup below needs the identity that
            // keys the table.
            cFile = fileIdentity(cFile);
        }
        TextEditor::TextDocument* pDocument = cFile.isEmpty() ? nullptr : cDocuments.value(cFile);
        if (!pDocument)
            continue;
        auto* pMark = new TextEditor::TextMark(QString(), nLine, Core::Id(breakpointMarkId));
        pMark->setToolTip(pBreakpoint->stateText());
        pMark->setIcon(cIcon);
        pDocument->addMark(pMark);
        // The line is read back from the mark and not taken from nLine, so that onTextChanged()
        // starts out with a difference of zero.
        m_cBreakpointMarks.append({pDocument, pMark, pBreakpoint, pMark->lineNumber()});
    }
}

// A marked breakpoint may have left the list since its mark was drawn: the marks are drawn again later.
QSet<const Breakpoint*> SourceAgent::listedBreakpoints() const
{
    // The set is for comparing pointers: a marked breakpoint is looked up in it before any use of
    // the object.
    QSet<const Breakpoint*> cListed;
    Vrn::Debugger::BreakpointHandler* pList = m_pManager ? m_pManager->breakpointHandler() : nullptr;
    for (int i = 0; pList && i < pList->size(); ++i)
        cListed.insert(pList->at(i));
    return cListed;
}

// Searches the marks and not the breakpoint list, so a breakpoint whose file is not open is not
// found. The line compared is the mark's present one, which follows edits in the document.
Breakpoint* SourceAgent::findBreakpointAt(const QString& in_cFile, int in_nLine, int in_nKind, int in_nCategory) const
{
    const QString cFile = QFileInfo(in_cFile).absoluteFilePath();
    const QSet<const Breakpoint*> cListed = listedBreakpoints();
    for (const BreakpointMarkEntry& cEntry : m_cBreakpointMarks) {
        if (cEntry.document && cEntry.breakpoint && cListed.contains(cEntry.breakpoint)
            && sameFile(documentPath(cEntry.document), cFile)
            && cEntry.mark->lineNumber() == in_nLine && cEntry.breakpoint->kind() == in_nKind
            && cEntry.breakpoint->resourceType() == in_nCategory)
            return cEntry.breakpoint;
    }
    return nullptr;
}

void SourceAgent::warnOfNetworkFile(TextEditor::BaseTextEditor* in_pEditor) const
{
    TextEditor::TextDocument* pDocument = in_pEditor ? in_pEditor->textDocument() : nullptr;
    if (!pDocument || !Common::File::isRemotePath(documentPath(pDocument).toStdString()) || !pDocument->infoBar())
        return;
    pDocument->infoBar()->addInfo(
        Core::InfoBarEntry(Core::Id(networkWarningId),
                           tr("<b>Warning:</b> This file is stored on a network.  Performance will improve "
                              "significantly if stored locally."),
                           Core::InfoBarEntry::GlobalSuppressionDisabled));
}

void SourceAgent::onEditorOpened(Core::IEditor* in_pEditor)
{
    auto* pWidget = in_pEditor ? qobject_cast<QPlainTextEdit*>(in_pEditor->widget()) : nullptr;
    // Editors without a text widget of their own (disassembly, memory) have their own agents.
    if (!pWidget)
        return;
    warnOfNetworkFile(qobject_cast<TextEditor::BaseTextEditor*>(in_pEditor));
    // A widget or document can be met here again, for one when a second editor opens on the same
    // document. Unique connections keep a signal from running its slot twice, which would also
    // count one reload as two.
    connect(pWidget, &QPlainTextEdit::cursorPositionChanged, this, &SourceAgent::onSourceCursorPositionChanged,
            Qt::UniqueConnection);
    connect(pWidget, &QPlainTextEdit::textChanged, this, &SourceAgent::onTextChanged, Qt::UniqueConnection);
    if (Core::IDocument* pDocument = in_pEditor->document()) {
        connect(pDocument, &Core::IDocument::aboutToReload, this, &SourceAgent::onDocumentAboutToReload,
                Qt::UniqueConnection);
        connect(pDocument, &Core::IDocument::reloadFinished, this, &SourceAgent::onDocumentReloaded,
                Qt::UniqueConnection);
    }
    updateLocationMark(in_pEditor);
    updateBreakpointMarks();
}

// The marks of a document go with the last editor that shows it.
void SourceAgent::onEditorAboutToClose(Core::IEditor* in_pEditor)
{
    QTC_ASSERT(in_pEditor, return);
    Core::IDocument* pDocument = in_pEditor->document();
    QTC_ASSERT(pDocument, return);
    auto* pText = qobject_cast<TextEditor::TextDocument*>(pDocument);
    // The closing editor is still in the model's list at this point, so a list with just this
    // editor means that no other one shows the document.
    const QList<Core::IEditor*> cEditors = Core::DocumentModel::editorsForDocument(pDocument);
    if (!pText || cEditors.size() != 1 || cEditors.first() != in_pEditor)
        return;
    removeBreakpointMarks(pText);
    if (pText == m_pLocationDocument)
        removeLocationMark();
}

void SourceAgent::onDocumentAboutToReload()
{
    // A count and not a flag, since several documents may be reloading at once. onTextChanged()
    // does nothing while it is above zero, as the text replaced by a reload is no edit that should
    // shift breakpoints.
    ++m_nReloading;
}

void SourceAgent::onDocumentReloaded()
{
    // Kept from going below zero in case an end arrives without its start. The marks are then
    // placed anew from the lines the breakpoints hold.
    m_nReloading = qMax(0, m_nReloading - 1);
    updateBreakpointMarks();
}

// Source breakpoints follow their marks when the user inserts or removes lines above them.
void SourceAgent::onTextChanged()
{
    TextEditor::BaseTextEditor* pEditor = currentEditor();
    if (!pEditor || m_nReloading > 0)
        return;
    const int nLine = pEditor->currentLine();
    // Typing within one line ends here, so the marks are not compared for every key pressed.
    if (nLine == m_nLastLine)
        return;
    m_nLastLine = nLine;
    bool bChanged = false;
    const QSet<const Breakpoint*> cListed = listedBreakpoints();
    for (BreakpointMarkEntry& cEntry : m_cBreakpointMarks) {
        if (!cEntry.document || !cEntry.breakpoint || !cListed.contains(cEntry.breakpoint))
            continue;
        auto* pSource = dynamic_cast<Morvanth::Debugger::SourceBreakpoint*>(cEntry.breakpoint.data());
        if (!pSource)
            continue;
        const int nMarkLine = cEntry.mark->lineNumber();
        const int nMoved = nMarkLine - cEntry.line;
        if (nMoved == 0)
            continue;
        cEntry.line = nMarkLine;
        // The breakpoint is moved by the difference and not set to the mark's line, so a gap
        // between the two numbers is kept.
        pSource->setLineNumber(pSource->lineNumber(true) + nMoved);
        bChanged = true;
    }
    if (bChanged && m_pManager) {
        // Told once after the loop, so that the views see the breakpoints with all shifts applied.
        m_pManager->onListsChanged();
        m_pManager->refreshViews();
    }
}

// The caller owns the address returned and must release it, through freeCursorAddress() or the
// core's own interface. Null stands for a missing file, a core without debug interface or a line
// for which the core gives no address.
const void* SourceAgent::breakAddressAtCursor() const
{
    TextEditor::BaseTextEditor* pEditor = currentEditor();
    QTC_ASSERT(pEditor, return nullptr);
    CoreServices* pServices = m_pManager ? m_pManager->services() : nullptr;
    const QString cFile = documentPath(pEditor->document());
    Morvanth::Debugger::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (cFile.isEmpty() || !QFileInfo::exists(cFile) || !pServices
        || !pServices->getCoreDebug(m_pManager->currentCoreName().toStdString(), &pApi, &pHandle) || !pApi
        || !pHandle)
        return nullptr;
    const void* pAddress = nullptr;
    // Zero means success here, as it does for the value read in cursorAddressValue().
    if (pApi->cd_get_single_break_address_from_source_location(pHandle, cFile.toUtf8().constData(),
                                                               pEditor->currentLine(), &pAddress)
        != 0)
        return nullptr;
    return pAddress;
}

// Null is accepted. The interface is looked up again for the core that is current now, so an
// address should be released before anything switches the core.
void SourceAgent::freeCursorAddress(const void* in_pAddress) const
{
    Morvanth::Debugger::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    CoreServices* pServices = m_pManager ? m_pManager->services() : nullptr;
    if (in_pAddress && pServices && pServices->getCoreDebug(m_pManager->currentCoreName().toStdString(), &pApi, &pHandle)
        && pApi)
        pApi->cd_free_logical_address(in_pAddress);
}

bool SourceAgent::cursorAddressValue(quint64* out_pValue) const
{
    const void* pAddress = breakAddressAtCursor();
    if (!pAddress)
        return false;
    Morvanth::Debugger::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    // The result needs no test: breakAddressAtCursor() has just returned an address, for which the
    // same call had to succeed with the same core.
    m_pManager->services()->getCoreDebug(m_pManager->currentCoreName().toStdString(), &pApi, &pHandle);
    uint32_t nSpace = 0;
    uint64_t nValue = 0;
    const bool bRead = pApi->cd_get_logical_address_value(pAddress, 0, &nValue, &nSpace) == 0;
    // Released whether the value could be read or not. The output is written in both cases, so a
    // caller must go by the return value; without an address the output is left untouched.
    pApi->cd_free_logical_address(pAddress);
    *out_pValue = nValue;
    return bRead;
}

VariableList SourceAgent::variablesAtCursor(TextEditor::BaseTextEditor* in_pEditor) const
{
    TextEditor::TextEditorWidget* pWidget = in_pEditor->editorWidget();
    if (!pWidget)
        return {};
    const QTextCursor cCursor = pWidget->textCursor();
    // Selected text is taken as the expression just as it stands; otherwise the expression is
    // worked out from the cursor position.
    if (cCursor.hasSelection())
        return variablesFromText(cCursor.selectedText());
    return variablesAtPosition(pWidget, cCursor.position(), nullptr);
}

void SourceAgent::onSourceCursorPositionChanged()
{
    CoreServices* pServices = m_pManager ? m_pManager->services() : nullptr;
    const QString cCore = m_pManager ? m_pManager->currentCoreName() : QString();
    Morvanth::Debugger::VariableManager* pVariables = pServices ? pServices->variableManager() : nullptr;
    // Flushed before the lookups below, which would otherwise go by lists that are out of date.
    if (pVariables)
        pVariables->flushUpdate(cCore);
    TextEditor::BaseTextEditor* pEditor = currentEditor();
    if (!pEditor)
        return;
    const VariableList cVariables = variablesAtCursor(pEditor);
    const bool bStopped = pServices && pServices->isCoreActive(cCore.toStdString())
                          && !pServices->isCoreRunning(cCore.toStdString());
    // Tracking fully follows the names from the cursor to the line's end.
    if (bStopped && pServices->trackVariablesFully() && pEditor->editorWidget())
        selectLineVariables(pEditor);
    // Both results are kept as members because updateActions() reads them and does not search the
    // text again. They must be set before it is called.
    m_bCursorOnVariable = !cVariables.isEmpty();
    m_bCursorVariableKnown = m_bCursorOnVariable && pVariables && pVariables->ensureVariable(cVariables.first());
    updateActions();
    if (m_pManager && pEditor->editorWidget())
        m_pManager->onContextHelpIdRequested(pEditor, pEditor->editorWidget()->textCursor().position());
}

// The variables at the cursor are those its last move found.
void SourceAgent::updateActions()
{
    if (!currentEditor() || !m_pManager)
        return;
    CoreServices* pServices = m_pManager->services();
    const QString cCore = m_pManager->currentCoreName();
    const bool bActive = pServices && pServices->isCoreActive(cCore.toStdString());
    const bool bStopped = bActive && !pServices->isCoreRunning(cCore.toStdString());
    quint64 nValue = 0;
    // The address is asked for once and shared by the rows below, as the request goes through the
    // core's debug interface.
    const bool bHasAddress = cursorAddressValue(&nValue);
    // Watching needs just a variable at the cursor while the core is inactive, but a known one
    // once it is active. Setting the program counter and running to the line need a halted core
    // and an address for the line.
    const std::pair<DebugActions::Action, bool> aStates[] = {
        {DebugActions::SourceDisassemblerNew, bHasAddress},
        {DebugActions::SourceDisassembler, bHasAddress},
        {DebugActions::DisassemblerSource, false},
        {DebugActions::SourceWatch, m_bCursorOnVariable && (!bActive || m_bCursorVariableKnown)},
        {DebugActions::SourceVariable, bActive && m_bCursorVariableKnown},
        {DebugActions::SourceLocate, bHasAddress},
        {DebugActions::SourceSetPC, bStopped && bHasAddress},
        {DebugActions::SourceRunTo, bStopped && bHasAddress}};
    for (const auto& cState : aStates)
        m_pManager->setActionEnabled(cState.first, cState.second);
}

void SourceAgent::showDisassembler(bool in_bNewWindow)
{
    CoreServices* pServices = m_pManager ? m_pManager->services() : nullptr;
    if (!pServices)
        return;
    const void* pAddress = breakAddressAtCursor();
    pServices->requestDisassembler(m_pManager->currentCoreName().toStdString(), pAddress, in_bNewWindow);
    // Released as soon as the request returns, so the address is valid during that call and not
    // after it. A null address is passed on as well, which leaves the answer to the services.
    freeCursorAddress(pAddress);
}

void SourceAgent::onSourceDisassembler()
{
    showDisassembler(false);
}

void SourceAgent::onSourceDisassemblerNew()
{
    showDisassembler(true);
}

void SourceAgent::onSourceSetPC()
{
    quint64 nValue = 0;
    Morvanth::Debugger::DebugEngine* pEngine = m_pManager ? m_pManager->debugEngine() : nullptr;
    if (pEngine && cursorAddressValue(&nValue))
        pEngine->setProgramLocation(m_pManager->currentCoreName().toStdString(), nValue);
}

void SourceAgent::onSourceRunTo()
{
    Morvanth::Debugger::DebugEngine* pEngine = m_pManager ? m_pManager->debugEngine() : nullptr;
    if (!pEngine)
        return;
    const std::string cCore = m_pManager->currentCoreName().toStdString();
    // Symbols are loaded before the address is looked up, because the step from source line to
    // address depends on them.
    pEngine->loadSymbols(cCore);
    quint64 nValue = 0;
    if (cursorAddressValue(&nValue)) {
        pEngine->runToAddress(cCore, nValue);
        return;
    }
    const QMessageBox::StandardButton nAnswer = QMessageBox::question(
        Core::ICore::mainWindow(), tr("Run To Line"),
        tr("This operation was not possible.  It may be as symbols have not been loaded for this particular source "
           "file or that a different core is currently active.  You can review your symbols and source in the "
           "Symbols tab, as well as add new symbol files. The active core can be changed within the debug "
           "toolbar.\n\nWould you like to see the Symbols tab? (in the Debug mode area)"),
        QMessageBox::Yes | QMessageBox::No);
    // The question ran an event loop: the manager and its views are looked up again.
    Morvanth::Debugger::CoreManager* pViews = m_pManager ? m_pManager->coreManager() : nullptr;
    if (nAnswer != QMessageBox::Yes || !pViews)
        return;
    for (Morvanth::Debugger::CoreWidget* pView : pViews->findViews(QStringLiteral("Docks.SymbolFiles"))) {
        // A docked view is brought forward through its parent: raising the view itself would just
        // reorder it inside its dock.
        QWidget* pShown = pView->parentWidget() ? pView->parentWidget() : pView;
        pShown->raise();
    }
}

void SourceAgent::onSourceVariable()
{
    if (TextEditor::BaseTextEditor* pEditor = currentEditor())
        selectVariables(variablesAtCursor(pEditor), true);
}

void SourceAgent::onSourceWatch()
{
    TextEditor::BaseTextEditor* pEditor = currentEditor();
    CoreServices* pServices = m_pManager ? m_pManager->services() : nullptr;
    Morvanth::Debugger::VariableManager* pVariables = pServices ? pServices->variableManager() : nullptr;
    if (!pEditor || !pVariables)
        return;
    const VariableList cVariables = variablesAtCursor(pEditor);
    if (cVariables.isEmpty())
        return;
    // A name found under several roots gives several variables, in the order of the roots, and the
    // last one is watched. The root's prefix is then cut off, so the watch is named without it.
    const QString cPath = cVariables.last().path;
    pVariables->addWatch(
        Helper::variablePathToName(cPath, Morvanth::Debugger::VariableManager::rootPrefixLength(cPath)), true);
}

// A view shows the core while visible; one docked in a hidden tab is not.
bool SourceAgent::isCoreViewShown(const QString& in_cPrefix, const QString& in_cCore) const
{
    Morvanth::Debugger::CoreManager* pViews = m_pManager ? m_pManager->coreManager() : nullptr;
    if (!pViews)
        return false;
    for (Morvanth::Debugger::CoreWidget* pView : pViews->findViews(in_cPrefix)) {
        auto* pDock = qobject_cast<QDockWidget*>(pView->parentWidget());
        // A floating dock is left out of the region test and goes by isVisible() alone, as does a
        // view whose parent is no dock.
        const bool bHidden = pDock && !pDock->isFloating() && pView->visibleRegion().isEmpty();
        if (pView->isVisible() && !bHidden && pView->selectedCore() == in_cCore)
            return true;
    }
    return false;
}

void SourceAgent::selectVariables(const VariableList& in_cVariables, bool in_bForce) const
{
    CoreServices* pServices = m_pManager ? m_pManager->services() : nullptr;
    if (!pServices)
        return;
    const QString cCore = m_pManager->currentCoreName();
    // The selection is forced when the caller asks for it or when neither the variables view nor
    // the globals view shows the current core. One of them on screen is enough for an unforced
    // request.
    const bool bForce = in_bForce
                        || (!isCoreViewShown(QStringLiteral("Docks.Variables"), cCore)
                            && !isCoreViewShown(QStringLiteral("Docks.Globals"), cCore));
    for (const VariableId& cVariable : in_cVariables)
        pServices->requestSelectByName(cVariable.coreName.toStdString(), cVariable.path.toStdString(), bForce);
}

VariableList SourceAgent::variablesFromText(const QString& in_cText) const
{
    CoreServices* pServices = m_pManager ? m_pManager->services() : nullptr;
    Morvanth::Debugger::VariableManager* pVariables = pServices ? pServices->variableManager() : nullptr;
    if (in_cText.isEmpty() || !pVariables)
        return {};
    // Written as C ("p->x", "*p", "a.[2]" as the pieces give an element), named as the views name the row.
    const QString cName = Morvanth::Debugger::WatchExpression::toName(in_cText);
    if (cName.isEmpty())
        return {};
    const QString cPath = Helper::nameToVariablePath(cName);
    VariableList cFound;
    // Each root is tried, so one name can give several variables. The steps go from a plain lookup
    // over reading in array elements to the closest match, and a root where none of them leads to
    // a known variable is skipped.
    for (const QString& cRoot : Morvanth::Debugger::VariableManager::variableRoots()) {
        VariableId cId(m_pManager->currentCoreName(), cRoot + cPath);
        if (!pVariables->ensureVariable(cId))
            resolveElements(cId);
        if (!pVariables->ensureVariable(cId)) {
            const VariableId cClosest = pVariables->lookupVariable(cId);
            // The closest match is not trusted as it is: its core and path are taken over and have
            // to pass the same check below.
            cId.coreName = cClosest.coreName;
            cId.path = cClosest.path;
        }
        if (!pVariables->ensureVariable(cId))
            continue;
        pVariables->refreshValue(cId);
        cFound.append(cId);
    }
    return cFound;
}

// The elements the path steps through ("/[1]") are read in, an array's elements being read on demand.
void SourceAgent::resolveElements(const VariableId& in_cId) const
{
    CoreServices* pServices = m_pManager ? m_pManager->services() : nullptr;
    Morvanth::Debugger::VariableManager* pVariables = pServices ? pServices->variableManager() : nullptr;
    // For "G/a/[2]/[3]" the first step is at 3: element 2 of "G/a" is read in. The next is at 7
    // and reads element 3 of "G/a/[2]". The order from left to right is needed because the inner
    // array is known only after the outer element has been read.
    for (int nStep = in_cId.path.indexOf(QLatin1String("/[")); pVariables && nStep > 0;
         nStep = in_cId.path.indexOf(QLatin1String("/["), nStep + 2)) {
        const VariableId cArray(in_cId.coreName, in_cId.path.left(nStep));
        const int nClose = in_cId.path.indexOf(QLatin1Char(']'), nStep);
        bool bNumber = false;
        const uint nIndex = in_cId.path.mid(nStep + 2, nClose - nStep - 2).toUInt(&bNumber);
        // Ends at the first step that is no plain number or whose parent is not a known array,
        // since the deeper steps depend on it.
        if (nClose < 0 || !bNumber || !pVariables->ensureVariable(cArray) || !pVariables->isArray(cArray))
            return;
        pVariables->resolveArrayRange(cArray, nIndex, 1);
    }
}

CPlusPlus::Document::Ptr SourceAgent::codeModelDocument(QPlainTextEdit* in_pWidget) const
{
    auto* pModel = CppTools::CppModelManager::instance();
    QTC_ASSERT(pModel, return {});
    TextEditor::BaseTextEditor* pEditor = nullptr;
    // The widget's own editor is preferred to the current one, as the two differ when the widget
    // stands in another split.
    for (Core::IEditor* pOpen : Core::EditorManager::visibleEditors())
        if (pOpen->widget() == in_pWidget)
            pEditor = qobject_cast<TextEditor::BaseTextEditor*>(pOpen);
    if (!pEditor)
        pEditor = currentEditor();
    QTC_ASSERT(pEditor, return {});
    QTC_ASSERT(pEditor->document(), return {});
    return pModel->snapshot().document(documentPath(pEditor->document()));
}

QStringList SourceAgent::expressionsAt(const QString& in_cText, int in_nPosition,
                                       const CPlusPlus::Document* in_pDocument, bool* out_pAddressOf)
{
    // The whole text is passed, so offsets in it are document positions already and the offset is
    // 0.
    const int nStart = expressionStartWithin(in_cText, in_nPosition, out_pAddressOf);
    return nStart < 0 ? QStringList() : expressionsFrom(in_cText, 0, nStart, in_nPosition, in_pDocument, textSource(in_cText));
}

QStringList SourceAgent::expressionsFrom(const QString& in_cText, int in_nOffset, int in_nStart, int in_nPosition,
                                         const CPlusPlus::Document* in_pDocument,
                                         const std::function<QString(int, int)>& in_fSource)
{
    QStringList cExpressions;
    const QMap<int, QString> cPieces = expressionPieces(in_cText, in_nStart, in_nPosition);
    for (auto it = cPieces.constBegin(); it != cPieces.constEnd(); ++it) {
        if (it.value().isEmpty())
            continue;
        // Piece offsets count from the start of the window, while the code model counts from the
        // start of the document; the window's offset turns one into the other. Without a code
        // model document the pieces stay unexpanded.
        const CPlusPlus::MacroUse* pUse = in_pDocument ? in_pDocument->findMacroUseAt(it.key() + in_nOffset) : nullptr;
        QString cPiece = pUse ? expandMacro(*pUse, in_fSource, it.value()) : it.value();
        // An element is written as a member step: a macro text "regs[2]" is handed on as
        // "regs.[2]", the form variablesFromText() takes.
        cExpressions.append(cPiece.replace(QLatin1Char('['), QLatin1String(".[")));
    }
    return cExpressions;
}

QString SourceAgent::expressionAt(const QString& in_cText, int in_nPosition, const CPlusPlus::Document* in_pDocument,
                                  bool* out_pAddressOf)
{
    if (in_cText.isEmpty() || in_nPosition < 0 || in_nPosition > in_cText.size())
        return {};
    const PostfixExpression::Found cFound = PostfixExpression::find(in_cText, in_nPosition);
    // Written for a position within the text even when no expression is found; for one outside it
    // the flag is left as it was.
    if (out_pAddressOf)
        *out_pAddressOf = cFound.addressOf;
    return expressionUnder(in_cText, 0, cFound, in_pDocument, textSource(in_cText));
}

QString SourceAgent::expressionUnder(const QString& in_cText, int in_nOffset, const PostfixExpression::Found& in_cFound,
                                     const CPlusPlus::Document* in_pDocument,
                                     const std::function<QString(int, int)>& in_fSource)
{
    if (in_cFound.start < 0)
        return {};
    const QString cPiece = in_cText.mid(in_cFound.start, in_cFound.end - in_cFound.start);
    const CPlusPlus::MacroUse* pUse =
        in_pDocument ? in_pDocument->findMacroUseAt(in_cFound.start + in_nOffset) : nullptr;
    QString cExpression;
    // Blanks may stand around operators in the source, but the lookup takes a name without them:
    // "p -> a[i]" becomes "p->a[i]" and then "p->a.[i]".
    for (const QChar c : pUse ? expandMacro(*pUse, in_fSource, cPiece) : cPiece)
        if (!c.isSpace())
            cExpression += c;
    return cExpression.replace(QLatin1Char('['), QLatin1String(".["));
}

// Only the lines the reader needs are read: from the position's line back while it needs text before the
// window's start (the text's start ends that), and on to the position's line end.
QString SourceAgent::documentWindow(QTextDocument* in_pText, int in_nPosition,
                                    const std::function<bool(const QString&, int)>& in_fNeedsMore, int* out_pOffset)
{
    const QTextBlock cLine = in_pText->findBlock(in_nPosition);
    if (!cLine.isValid())
        return {};
    // A block's length counts its separator, so this is the position of the line's end and the
    // separator is left out of the window.
    const int nEnd = cLine.position() + cLine.length() - 1;
    int nLines = 1;
    for (;;) {
        // The number of lines doubles with each try: for a position in block 10 the window starts
        // at block 10, then 9, then 7. The text read again stays small against the final window
        // that way.
        const QTextBlock cFirst = in_pText->findBlockByNumber(qMax(0, cLine.blockNumber() + 1 - nLines));
        // The line end before the first line is part of the window: what stands before a boundary is looked at.
        const int nOffset = qMax(0, cFirst.position() - 1);
        QString cText = plainText(in_pText, nOffset, nEnd);
        // The offset ends the search at the document's start, even if the reader would still like
        // more text.
        if (in_fNeedsMore(cText, in_nPosition - nOffset) && nOffset > 0) {
            nLines *= 2;
            continue;
        }
        *out_pOffset = nOffset;
        return cText;
    }
}

QStringList SourceAgent::expressionsInDocument(QTextDocument* in_pText, int in_nPosition,
                                               const CPlusPlus::Document* in_pDocument, bool* out_pAddressOf)
{
    int nOffset = 0;
    int nStart = 0;
    bool bAddressOf = false;
    const QString cText = documentWindow(
        in_pText, in_nPosition,
        [&](const QString& in_cWindow, int in_nAt) {
            // Run once for each window tried and reset each time, so that after the last run the
            // start and the flag belong to the window that is returned.
            bAddressOf = false;
            nStart = expressionStart(in_cWindow, in_nAt, &bAddressOf);
            // A start of 0 means no boundary was found. A start of 1 means the boundary is the
            // window's first character, and the '&' test needs the character before it. Both call
            // for a larger window.
            return nStart <= 1;
        },
        &nOffset);
    if (cText.isNull())
        return {};
    if (out_pAddressOf)
        *out_pAddressOf = bAddressOf;
    return expressionsFrom(cText, nOffset, nStart, in_nPosition - nOffset, in_pDocument, documentSource(in_pText));
}

QString SourceAgent::expressionInDocument(QTextDocument* in_pText, int in_nPosition,
                                          const CPlusPlus::Document* in_pDocument, bool* out_pAddressOf)
{
    int nOffset = 0;
    PostfixExpression::Found cFound;
    const QString cText = documentWindow(
        in_pText, in_nPosition,
        [&](const QString& in_cWindow, int in_nAt) {
            // The result is replaced with each window, so its offsets fit the last one, which is
            // the text returned.
            cFound = PostfixExpression::find(in_cWindow, in_nAt);
            return cFound.reachedTextStart;
        },
        &nOffset);
    if (cText.isNull())
        return {};
    if (out_pAddressOf)
        *out_pAddressOf = cFound.addressOf;
    return expressionUnder(cText, nOffset, cFound, in_pDocument, documentSource(in_pText));
}

VariableList SourceAgent::variablesOf(const QStringList& in_cExpressions) const
{
    VariableList cFound;
    // The order of the text is kept, and so are repeats: a name used twice on the line is looked
    // up and listed twice.
    for (const QString& cExpression : in_cExpressions)
        cFound += variablesFromText(cExpression);
    return cFound;
}

VariableList SourceAgent::variablesAtPosition(QPlainTextEdit* in_pWidget, int in_nPosition, bool* out_pAddressOf) const
{
    QTC_ASSERT(in_pWidget, return {});
    QTextDocument* pText = in_pWidget->document();
    if (pText->isEmpty() || in_nPosition < 0 || in_nPosition >= pText->characterCount())
        return {};
    QTC_ASSERT(CppTools::CppModelManager::instance(), return {});
    // The local pointer keeps the code model's document alive while the raw pointer taken from it
    // is in use below.
    const CPlusPlus::Document::Ptr pDocument = codeModelDocument(in_pWidget);
    return variablesFromText(expressionInDocument(pText, in_nPosition, pDocument.data(), out_pAddressOf));
}

VariableList SourceAgent::variablesToLineEnd(QPlainTextEdit* in_pWidget, int in_nPosition) const
{
    QTC_ASSERT(in_pWidget, return {});
    QTextDocument* pText = in_pWidget->document();
    if (pText->isEmpty() || in_nPosition < 0 || in_nPosition >= pText->characterCount())
        return {};
    QTC_ASSERT(CppTools::CppModelManager::instance(), return {});
    const CPlusPlus::Document::Ptr pDocument = codeModelDocument(in_pWidget);
    // Takes the pieces up to the line's end, where variablesAtPosition() takes the one expression
    // that ends at the cursor's name.
    return variablesOf(expressionsInDocument(pText, in_nPosition, pDocument.data(), nullptr));
}

} // namespace Morvanth::Vrn::Editors
