/*
 * Opens, shows, saves and closes editors, and tracks which one is current. Opening picks a
 * factory, loads the document, then lists the editor in m_cEditors, gives it a tab and usually
 * activates it. Tab clicks, focus changes and history steps lead to the same m_pCurrent, whose
 * changes are announced by currentEditorChanged. Closing asks about unsaved changes, takes the
 * editor out of the shared state and deletes it last. The tab widget has to be handed over through
 * setEditorArea before editors are added, since earlier ones get no tab.
 */
#include "coreplugin/EditorManager.h"

#include "coreplugin/DocumentManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/IEditorFactory.h"
#include "coreplugin/ModeManager.h"
#include "coreplugin/internal/ModePlaceHolder.h"

#include "utils/MimeDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>

namespace Core {

namespace {

EditorManager* g_pInstance = nullptr;

const char g_cEditModeId[] = "Edit";

// Tries three choices in order: the factory with the requested id, the first one preferred for the
// file name, then the first that handles text/plain. An id that matches no factory is therefore no
// error but falls through to the file name. Null when all three fail.
IEditorFactory* factoryFor(const QString& in_cFileName, Id in_cEditorId)
{
    for (IEditorFactory* pFactory : IEditorFactory::allEditorFactories()) {
        if (in_cEditorId.isValid() && pFactory->id() == in_cEditorId)
            return pFactory;
    }
    const QList<IEditorFactory*> cFactories = IEditorFactory::preferredEditorFactories(in_cFileName);
    if (!cFactories.isEmpty())
        return cFactories.first();
    for (IEditorFactory* pFactory : IEditorFactory::allEditorFactories()) {
        if (pFactory->mimeTypes().contains(QLatin1String("text/plain")))
            return pFactory;
    }
    return nullptr;
}

} // namespace

EditorManager::EditorManager()
{
    // Qt needs the list type registered to carry it as a signal argument through a queued
    // connection.
    qRegisterMetaType<QList<Core::IEditor*>>();
    // Without a QApplication, for example under a plain QCoreApplication, there are no widgets to
    // get the focus and the cast gives null.
    if (auto* pApplication = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(pApplication, &QApplication::focusChanged, this, &EditorManager::onFocusChanged);
}

EditorManager::~EditorManager() = default;

EditorManager* EditorManager::instance()
{
    if (!g_pInstance)
        g_pInstance = new EditorManager;
    return g_pInstance;
}

QWidget* EditorManager::editorArea()
{
    return instance()->m_pArea;
}

void EditorManager::setEditorArea(QTabWidget* in_pArea)
{
    EditorManager* pManager = instance();
    pManager->m_pArea = in_pArea;
    in_pArea->setTabsClosable(true);
    connect(in_pArea, &QTabWidget::currentChanged, pManager, &EditorManager::onCurrentTabChanged);
    connect(in_pArea, &QTabWidget::tabCloseRequested, pManager, &EditorManager::onTabCloseRequested);
}

// Compares strings exactly, so callers pass a cleaned absolute path. With several editors on the
// same file, the first in the list is returned.
IEditor* EditorManager::findEditor(const QString& in_cFileName) const
{
    for (IEditor* pEditor : m_cEditors) {
        if (pEditor->document()->filePath().toString() == in_cFileName)
            return pEditor;
    }
    return nullptr;
}

IEditor* EditorManager::openEditor(const QString& in_cFileName, Id in_cEditorId)
{
    return openEditor(in_cFileName, in_cEditorId, NoFlags);
}

// A file that is already open is not loaded again: its editor is returned, and in_cEditorId plays
// no part. Null is returned after an error box when no factory fits or reading fails.
IEditor* EditorManager::openEditor(const QString& in_cFileName, Id in_cEditorId, int in_nFlags)
{
    EditorManager* pManager = instance();
    const bool bVisible = !(in_nFlags & DoNotMakeVisible);
    // Brings different spellings of a path to one form, so that findEditor recognises an open
    // file: "x/../a.txt" opened from "/home" becomes "/home/a.txt".
    const QString cFileName = QDir::cleanPath(QFileInfo(in_cFileName).absoluteFilePath());
    if (IEditor* pOpen = pManager->findEditor(cFileName)) {
        if (bVisible)
            pManager->activate(pOpen);
        return pOpen;
    }
    IEditorFactory* pFactory = factoryFor(cFileName, in_cEditorId);
    IEditor* pEditor = pFactory ? pFactory->createEditor() : nullptr;
    QString cError;
    // The editor is not listed yet, so a failed load can simply delete it, with no tab to remove
    // and no closing signals to send. cError stays empty when there was no editor to try, which
    // selects the generic message below.
    if (pEditor && pEditor->document()->open(&cError, cFileName, cFileName) != IDocument::Success) {
        delete pEditor;
        pEditor = nullptr;
    }
    if (!pEditor) {
        QMessageBox::critical(ICore::mainWindow(), tr("File Error"),
                              cError.isEmpty() ? tr("Could not open \"%1\": no editor can open it.")
                                                     .arg(QDir::toNativeSeparators(cFileName))
                                               : cError);
        return nullptr;
    }
    pEditor->document()->setMimeType(Utils::mimeTypeForFile(cFileName).name());
    // Reading the file left the cursor behind its text: a file opens at its start.
    pEditor->gotoLine(1, 0, false);
    // The document is registered before addEditor emits its signals, so their receivers find it
    // known to DocumentManager.
    DocumentManager::addDocument(pEditor->document());
    pManager->addEditor(pEditor, bVisible);
    return pEditor;
}

// Lists the new editor, gives it a tab and makes it current.
void EditorManager::addEditor(IEditor* in_pEditor)
{
    addEditor(in_pEditor, true);
}

// Listing comes first because addTab can change the current tab at once, and onCurrentTabChanged
// looks the editor up in m_cEditors. Without an editor area or a widget, the editor is still
// listed and can become current, but has no tab.
void EditorManager::addEditor(IEditor* in_pEditor, bool in_bActivate)
{
    m_cEditors.append(in_pEditor);
    if (m_pArea && in_pEditor->widget()) {
        // A tab added in the background leaves the current tab, and so the current editor, as it is.
        const QSignalBlocker cBlocker(in_bActivate ? nullptr : m_pArea.data());
        m_pArea->addTab(in_pEditor->widget(), tabText(in_pEditor));
    }
    // One connection is kept per editor, not per document: when two editors share a document, each
    // refreshes its own tab, and closing one can cut its connection alone. The lambda holds a
    // plain pointer, so removeEditor disconnects it before deleting the editor.
    m_cDocumentConnections.insert(in_pEditor, connect(in_pEditor->document(), &IDocument::changed, this,
                                                      [this, in_pEditor] { onDocumentChanged(in_pEditor); }));
    emit editorOpened(in_pEditor);
    if (in_bActivate)
        activate(in_pEditor);
}

// Unlike openEditor, this needs a factory with exactly the given id and returns null without a
// message when there is none. The title is set before addEditor because the tab text is taken from
// it there.
IEditor* EditorManager::openEditorWithContents(Id in_cEditorId, const QString& in_cTitle)
{
    IEditorFactory* pFactory = nullptr;
    for (IEditorFactory* pCandidate : IEditorFactory::allEditorFactories())
        if (pCandidate->id() == in_cEditorId)
            pFactory = pCandidate;
    IEditor* pEditor = pFactory ? pFactory->createEditor() : nullptr;
    if (!pEditor)
        return nullptr;
    pEditor->document()->setPreferredDisplayName(in_cTitle);
    instance()->addEditor(pEditor);
    return pEditor;
}

IEditor* EditorManager::openEditorAt(const QString& in_cFileName, int in_nLine, int in_nColumn, Id in_cEditorId,
                                    int)
{
    IEditor* pEditor = openEditor(in_cFileName, in_cEditorId);
    if (pEditor)
        pEditor->gotoLine(in_nLine, in_nColumn, true);
    return pEditor;
}

void EditorManager::activateEditor(IEditor* in_pEditor, int in_nFlags)
{
    EditorManager* pManager = instance();
    // An editor that is null or no longer listed is ignored. The lookup compares pointers without
    // following them.
    if (in_pEditor && pManager->m_cEditors.contains(in_pEditor))
        pManager->activate(in_pEditor, !(in_nFlags & DoNotSwitchToEditMode));
}

// The current mode has a place for the editor area, which holds it now.
bool EditorManager::modeShowsEditorArea() const
{
    // The area's parent tells which mode holds it. With no area, or a parent that is not a
    // ModePlaceHolder, pPlace is null and the answer is false.
    auto* pPlace = m_pArea ? qobject_cast<Internal::ModePlaceHolder*>(m_pArea->parentWidget()) : nullptr;
    return pPlace && pPlace->mode() == ModeManager::currentModeId();
}

// May run nested. With A current, activating B calls setCurrentWidget, which emits currentChanged;
// onCurrentTabChanged then calls activate for B again. That inner call sets m_pCurrent and emits
// the signal. Back in the outer call m_pCurrent is already B, so the check below returns and the
// change is announced once.
void EditorManager::activate(IEditor* in_pEditor, bool in_bSwitchMode)
{
    if (m_pArea && in_pEditor->widget()) {
        m_pArea->setCurrentWidget(in_pEditor->widget());
        if (in_bSwitchMode && !modeShowsEditorArea())
            ModeManager::activateMode(g_cEditModeId);
    }
    if (m_pCurrent == in_pEditor)
        return;
    // Set before the signal goes out, so that receivers calling currentEditor() get the new
    // editor.
    m_pCurrent = in_pEditor;
    rememberInNavigationHistory(in_pEditor);
    emit currentEditorChanged(in_pEditor);
}

// Runs for clicks on a tab and also for changes made by the code, such as addTab, removeTab and
// setCurrentWidget. The comparison with m_pCurrent skips an editor that is current already.
void EditorManager::onCurrentTabChanged(int in_nIndex)
{
    QWidget* pWidget = m_pArea ? m_pArea->widget(in_nIndex) : nullptr;
    for (IEditor* pEditor : qAsConst(m_cEditors)) {
        if (pEditor->widget() == pWidget && pEditor != m_pCurrent)
            activate(pEditor);
    }
}

// Editors are found by widget, as a tab's index need not equal the position in m_cEditors.
void EditorManager::onTabCloseRequested(int in_nIndex)
{
    QWidget* pWidget = m_pArea ? m_pArea->widget(in_nIndex) : nullptr;
    for (IEditor* pEditor : qAsConst(m_cEditors)) {
        if (pEditor->widget() == pWidget) {
            closeEditor(pEditor);
            // closeEditor can change m_cEditors, so the loop must not go on after it.
            return;
        }
    }
}

// editorStateChanged is emitted even when the editor has no tab to refresh.
void EditorManager::onDocumentChanged(IEditor* in_pEditor)
{
    if (m_pArea && in_pEditor->widget()) {
        const int nIndex = m_pArea->indexOf(in_pEditor->widget());
        if (nIndex >= 0) {
            m_pArea->setTabText(nIndex, tabText(in_pEditor));
            m_pArea->setTabToolTip(nIndex, in_pEditor->document()->filePath().isEmpty()
                                               ? in_pEditor->document()->uniqueDisplayName()
                                               : in_pEditor->document()->filePath().toUserOutput());
        }
    }
    emit editorStateChanged(in_pEditor);
}

// A modified document gets a star: "main.cpp" becomes "main.cpp*".
QString EditorManager::tabText(const IEditor* in_pEditor)
{
    const IDocument* pDocument = in_pEditor->document();
    return pDocument->isModified() ? pDocument->displayName() + QLatin1Char('*') : pDocument->displayName();
}

// Null stands for the current editor. False means that there was nothing to close or that
// saveModifiedDocuments returned false, in which case the editor stays open. The question is asked
// only for the last editor of a document, since the changes live on in the document while another
// editor shows it.
bool EditorManager::closeEditor(IEditor* in_pEditor, bool in_bAskAboutModifiedEditors)
{
    EditorManager* pManager = instance();
    IEditor* pEditor = in_pEditor ? in_pEditor : pManager->m_pCurrent;
    if (!pEditor || !pManager->m_cEditors.contains(pEditor))
        return false;
    // Turns null if the editor is deleted while the message box is open; the plain pointer would
    // not show that.
    QPointer<IEditor> pGuard(pEditor);
    if (in_bAskAboutModifiedEditors && pManager->isLastEditorOfDocument(pEditor)
        && !DocumentManager::saveModifiedDocuments({pEditor->document()}))
        return false;
    // The question ran an event loop: the editor may have gone meanwhile.
    if (!pGuard || !pManager->m_cEditors.contains(pEditor))
        return true;
    pManager->removeEditor(pEditor);
    return true;
}

// The order matters: editorAboutToClose goes out while the editor is still listed, then the lists
// and the tab are cleaned up, then a new current editor is chosen, and editorsClosed is sent
// before the delete so receivers can still use the pointer.
void EditorManager::removeEditor(IEditor* in_pEditor)
{
    emit editorAboutToClose(in_pEditor);
    const bool bLast = isLastEditorOfDocument(in_pEditor);
    // Must come before removeTab: that emits currentChanged, and onCurrentTabChanged must not find
    // the closing editor.
    m_cEditors.removeOne(in_pEditor);
    disconnect(m_cDocumentConnections.take(in_pEditor));
    if (bLast) {
        // DocumentManager drops the document only with its last editor; until then the other
        // editors still need it registered.
        DocumentManager::removeDocument(in_pEditor->document());
        disconnect(in_pEditor->document(), nullptr, this, nullptr);
    }
    m_cUniqueIds.remove(in_pEditor);
    if (m_pArea && in_pEditor->widget()) {
        const int nIndex = m_pArea->indexOf(in_pEditor->widget());
        // removeTab takes the page out of the tab widget but does not delete it.
        if (nIndex >= 0)
            m_pArea->removeTab(nIndex);
    }
    // Removing the current tab has made the next tab's editor current already.
    if (m_pCurrent == in_pEditor) {
        // Reached when no tab change picked a successor, for example without an editor area. The
        // last editor in the list then takes over, or null is announced when none is left.
        m_pCurrent = nullptr;
        if (m_cEditors.isEmpty())
            emit currentEditorChanged(nullptr);
        else
            activate(m_cEditors.last());
    }
    emit editorsClosed({in_pEditor});
    delete in_pEditor;
}

// Null stands for the current editor. A document without a file path has nowhere to be written, so
// the user is asked for a name.
bool EditorManager::saveDocument(IEditor* in_pEditor)
{
    IEditor* pEditor = in_pEditor ? in_pEditor : currentEditor();
    if (!pEditor)
        return false;
    if (pEditor->document()->filePath().isEmpty())
        return saveDocumentAs(pEditor);
    return DocumentManager::saveDocument(pEditor->document());
}

bool EditorManager::saveDocumentAs(IEditor* in_pEditor)
{
    // The file dialog runs an event loop in which the editor may be closed, hence the guarded
    // pointer and the second check after the dialog.
    QPointer<IEditor> pEditor = in_pEditor ? in_pEditor : currentEditor();
    if (!pEditor || !pEditor->document()->isSaveAsAllowed())
        return false;
    const QString cFileName = QFileDialog::getSaveFileName(ICore::mainWindow(), tr("Save File As"),
                                                           pEditor->document()->filePath().toString(), QString(),
                                                           nullptr, QFileDialog::DontUseNativeDialog);
    if (cFileName.isEmpty() || !pEditor || !instance()->m_cEditors.contains(pEditor))
        return false;
    const QString cClean = QDir::cleanPath(QFileInfo(cFileName).absoluteFilePath());
    // Refuses a path that findEditor gives to another editor. Choosing the document's own path
    // passes when this editor is the one found.
    IEditor* pOther = instance()->findEditor(cClean);
    if (pOther && pOther != pEditor) {
        QMessageBox::warning(ICore::mainWindow(), tr("Save File As"),
                             tr("\"%1\" is open in another editor. Close that editor first.")
                                 .arg(QDir::toNativeSeparators(cClean)));
        return false;
    }
    return DocumentManager::saveDocument(pEditor->document(), cClean);
}

bool EditorManager::saveAllDocuments()
{
    return DocumentManager::saveAllModifiedDocumentsSilently();
}

IEditor* EditorManager::currentEditor()
{
    return instance()->m_pCurrent;
}

// Returns all listed editors, including those whose tabs are in the background.
QList<IEditor*> EditorManager::visibleEditors()
{
    return instance()->m_cEditors;
}

// Asks once for all documents together; when that returns false, nothing is closed. With no
// editors open it returns true and emits no signals.
bool EditorManager::closeAllEditors(bool in_bAskAboutModifiedEditors)
{
    EditorManager* pManager = instance();
    const QList<IEditor*> cEditors = pManager->m_cEditors;
    if (cEditors.isEmpty())
        return true;
    if (in_bAskAboutModifiedEditors) {
        // Each document is collected once, even if several editors show it.
        QList<IDocument*> cDocuments;
        for (IEditor* pEditor : cEditors)
            if (!cDocuments.contains(pEditor->document()))
                cDocuments.append(pEditor->document());
        if (!DocumentManager::saveModifiedDocuments(cDocuments))
            return false;
    }
    // All editors are announced while the list is still complete. The shared state is then emptied
    // before anything is deleted, so tab changes during the deletion find no editor to activate.
    // The pointers sent with editorsClosed stay valid until qDeleteAll.
    for (IEditor* pEditor : cEditors)
        emit pManager->editorAboutToClose(pEditor);
    pManager->m_cEditors.clear();
    pManager->m_cDocumentConnections.clear();
    pManager->m_cUniqueIds.clear();
    pManager->m_pCurrent = nullptr;
    for (IEditor* pEditor : cEditors)
        DocumentManager::removeDocument(pEditor->document());
    emit pManager->currentEditorChanged(nullptr);
    emit pManager->editorsClosed(cEditors);
    qDeleteAll(cEditors);
    return true;
}

IEditor* EditorManager::duplicateEditor(IEditor* in_pEditor)
{
    EditorManager* pManager = instance();
    // Null, an unlisted editor and one that does not support duplication all give null. A
    // successful duplicate becomes the current editor through addEditor.
    if (!in_pEditor || !pManager->m_cEditors.contains(in_pEditor) || !in_pEditor->duplicateSupported())
        return nullptr;
    IEditor* pDuplicate = in_pEditor->duplicate();
    if (pDuplicate)
        pManager->addEditor(pDuplicate);
    return pDuplicate;
}

// Leaves in_pEditor itself out of the search, so the answer is the same whether or not it is still
// listed. With A and B on one document neither is the last; once A is removed, B is.
bool EditorManager::isLastEditorOfDocument(IEditor* in_pEditor) const
{
    return std::none_of(m_cEditors.cbegin(), m_cEditors.cend(), [in_pEditor](const IEditor* in_pOther) {
        return in_pOther != in_pEditor && in_pOther->document() == in_pEditor->document();
    });
}

// Climbs from the focused widget through its parents until one is an editor's widget, so focus in
// a child of an editor counts too. When the focus goes to no widget or outside the editors, the
// current editor stays. m_pCurrent is set here without activate, so the navigation history gets no
// entry.
void EditorManager::onFocusChanged(QWidget*, QWidget* in_pNow)
{
    for (QWidget* pWidget = in_pNow; pWidget; pWidget = pWidget->parentWidget()) {
        for (IEditor* pEditor : qAsConst(m_cEditors)) {
            if (pEditor->widget() == pWidget) {
                // Shown already: the tab and the mode stay as they are.
                if (pEditor != m_pCurrent) {
                    m_pCurrent = pEditor;
                    emit currentEditorChanged(pEditor);
                }
                return;
            }
        }
    }
}

// ---- contents with a unique id, documents and the navigation history

IEditor* EditorManager::openEditorWithContents(Id in_cEditorId, const QString& in_cTitle,
                                               const QByteArray& in_cContents, const QString& in_cUniqueId,
                                               int in_nFlags)
{
    EditorManager* pManager = instance();
    // An open editor with the same id is reused, and the title and contents of this call are then
    // ignored. The hash maps editors to ids, so key() searches by value and gives null when the id
    // is not in use. An empty id turns the reuse off.
    if (!in_cUniqueId.isEmpty()) {
        if (IEditor* pOpen = pManager->m_cUniqueIds.key(in_cUniqueId)) {
            if (!(in_nFlags & DoNotMakeVisible))
                activateEditor(pOpen);
            return pOpen;
        }
    }
    IEditor* pEditor = openEditorWithContents(in_cEditorId, in_cTitle);
    if (!pEditor)
        return nullptr;
    if (!in_cContents.isEmpty())
        pEditor->document()->setContents(in_cContents);
    if (!in_cUniqueId.isEmpty())
        pManager->m_cUniqueIds.insert(pEditor, in_cUniqueId);
    return pEditor;
}

bool EditorManager::activateEditorForDocument(IDocument* in_pDocument, int in_nFlags)
{
    // With several editors on the document, the first in the list is activated.
    for (IEditor* pEditor : qAsConst(instance()->m_cEditors)) {
        if (pEditor->document() == in_pDocument) {
            activateEditor(pEditor, in_nFlags);
            return true;
        }
    }
    return false;
}

// Works like a browser history. With A, B, C and the index on B after one step back, activating D
// drops C and gives A, B, D with the index at 2. Activating the entry at the index again adds
// nothing.
void EditorManager::rememberInNavigationHistory(IEditor* in_pEditor)
{
    if (m_bNavigating || !in_pEditor)
        return;
    if (m_nHistoryIndex >= 0 && m_nHistoryIndex < m_cHistory.size() && m_cHistory.at(m_nHistoryIndex) == in_pEditor)
        return;
    cutForwardNavigationHistory();
    m_cHistory.append(in_pEditor);
    m_nHistoryIndex = m_cHistory.size() - 1;
}

// Moves by in_nStep, which must not be zero, past entries that are null or whose editor is no
// longer listed. With A, a closed B and C at index 2, a step back skips 1 and lands on 0. When
// nothing is found, the index stays where it was.
bool EditorManager::stepInNavigationHistory(int in_nStep)
{
    for (int n = m_nHistoryIndex + in_nStep; n >= 0 && n < m_cHistory.size(); n += in_nStep) {
        IEditor* pEditor = m_cHistory.at(n);
        if (!pEditor || !m_cEditors.contains(pEditor))
            continue;
        m_nHistoryIndex = n;
        // Keeps activate from recording this move as a new visit, which would cut off the entries
        // ahead.
        m_bNavigating = true;
        activate(pEditor);
        m_bNavigating = false;
        return true;
    }
    return false;
}

bool EditorManager::goBackInNavigationHistory()
{
    return instance()->stepInNavigationHistory(-1);
}

bool EditorManager::goForwardInNavigationHistory()
{
    return instance()->stepInNavigationHistory(1);
}

bool EditorManager::canGoForwardInNavigationHistory()
{
    // Applies the same test as stepInNavigationHistory without moving, so closed editors ahead do
    // not count.
    const EditorManager* pManager = instance();
    for (int n = pManager->m_nHistoryIndex + 1; n < pManager->m_cHistory.size(); ++n)
        if (pManager->m_cHistory.at(n) && pManager->m_cEditors.contains(pManager->m_cHistory.at(n)))
            return true;
    return false;
}

void EditorManager::cutForwardNavigationHistory()
{
    EditorManager* pManager = instance();
    // Keeps the entries up to and including the index: with four entries and the index at 1, two
    // remain.
    while (pManager->m_cHistory.size() > pManager->m_nHistoryIndex + 1)
        pManager->m_cHistory.removeLast();
}

} // namespace Core
