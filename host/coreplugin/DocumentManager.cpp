/*
 * Tracks the open documents, saves them and reacts when their files change on disk. For watched
 * documents it keeps the last known stamp of each path; a report from the watcher is queued,
 * compared with that stamp and leads to a reload only if the two differ. Saving refreshes the
 * stamp, so the program's own writes are not taken for outside changes. Message boxes run nested
 * event loops in which documents can be closed, so pointers are guarded or looked up again after
 * them. The rest supplies the start folder for file dialogs, partly from the settings.
 */
#include "coreplugin/DocumentManager.h"

#include "coreplugin/EditorManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/IDocument.h"

#include "utils/FileSystemWatcher.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace Core {

namespace {

DocumentManager* g_pInstance = nullptr;
const char g_cProjectsDirectory[] = "Directories/Projects";
const char g_cUseProjectsDirectory[] = "Directories/UseProjectsDirectory";
// Held in memory only, unlike the two settings above it.
QString g_cCurrentProjectDirectory;
// Name of the dynamic property that carries a document's pending save question.
const char g_cSaveQuestion[] = "Core.SaveQuestion";

QString path(const IDocument* in_pDocument)
{
    return in_pDocument->filePath().toString();
}

// Drops the documents that were deleted since the guarded list was made and keeps the order of the
// others.
QList<IDocument*> remaining(const QList<QPointer<IDocument>>& in_cDocuments)
{
    QList<IDocument*> cDocuments;
    for (const QPointer<IDocument>& pDocument : in_cDocuments)
        if (pDocument)
            cDocuments.append(pDocument);
    return cDocuments;
}

} // namespace

DocumentManager::DocumentManager() : m_pWatcher(new Utils::FileSystemWatcher(this))
{
    connect(m_pWatcher, &Utils::FileSystemWatcher::fileChanged, this, &DocumentManager::onFileChanged);
}

DocumentManager::~DocumentManager() = default;

DocumentManager* DocumentManager::instance()
{
    if (!g_pInstance)
        g_pInstance = new DocumentManager;
    return g_pInstance;
}

void DocumentManager::addDocument(IDocument* in_pDocument, bool in_bAddWatcher)
{
    DocumentManager* pManager = instance();
    // A document already in the list is left as it is, so a second call does not change whether it
    // is watched.
    if (!in_pDocument || pManager->m_cDocuments.contains(in_pDocument))
        return;
    pManager->m_cDocuments.append(in_pDocument);
    // The pointer serves only as a key here. When destroyed is emitted the IDocument part is
    // already gone, so its path can no longer be asked for.
    connect(in_pDocument, &QObject::destroyed, pManager, [pManager, in_pDocument] {
        pManager->m_cDocuments.removeAll(in_pDocument);
        pManager->m_cWatched.remove(in_pDocument);
    });
    connect(in_pDocument, &IDocument::filePathChanged, pManager,
            [pManager, in_pDocument](const Utils::FileName& in_cOld) { pManager->rewatch(in_pDocument, in_cOld.toString()); });
    if (in_bAddWatcher)
        pManager->watch(in_pDocument);
}

void DocumentManager::addDocuments(const QList<IDocument*>& in_cDocuments, bool in_bAddWatcher)
{
    for (IDocument* pDocument : in_cDocuments)
        addDocument(pDocument, in_bAddWatcher);
}

bool DocumentManager::removeDocument(IDocument* in_pDocument)
{
    DocumentManager* pManager = instance();
    if (!pManager->m_cDocuments.removeAll(in_pDocument))
        return false;
    // Drops both connections made in addDocument; a later rename or deletion of the document no
    // longer reaches the manager.
    disconnect(in_pDocument, nullptr, pManager, nullptr);
    // Read before unwatch, which clears it. The result tells whether the document was watched, so
    // false stands for an unwatched document as well as for an unknown one.
    const bool bWatched = pManager->m_cWatched.contains(in_pDocument);
    pManager->unwatch(in_pDocument);
    return bWatched;
}

void DocumentManager::setFileStamp(IDocument* in_pDocument, const Utils::FileStamp& in_cStamp)
{
    DocumentManager* pManager = instance();
    const QString cPath = path(in_pDocument);
    // Only a watched document whose path has a recorded stamp is concerned; otherwise there is
    // nothing to compare later.
    if (!pManager->m_cWatched.contains(in_pDocument) || !pManager->m_cKnownStates.contains(cPath))
        return;
    pManager->m_cKnownStates.insert(cPath, in_cStamp);
    // If the file has moved on from the given stamp, a check is queued by hand, because the
    // watcher may have reported that change already. The check then finds the difference and
    // reloads.
    if (Utils::FileStamp::of(cPath) != in_cStamp)
        pManager->onFileChanged(cPath);
}

QList<IDocument*> DocumentManager::modifiedDocuments()
{
    QList<IDocument*> cResult;
    for (IDocument* pDocument : qAsConst(instance()->m_cDocuments)) {
        if (pDocument->isModified())
            cResult.append(pDocument);
    }
    return cResult;
}

void DocumentManager::watch(IDocument* in_pDocument)
{
    const QString cPath = path(in_pDocument);
    // Entered even without a path, so that a new document starts being watched through rewatch
    // once it gets its first file name.
    m_cWatched.insert(in_pDocument);
    if (cPath.isEmpty())
        return;
    // A path new to the watcher was just looked at by it.
    const bool bNew = !m_pWatcher->watchesFile(cPath);
    // Must come after the test above, since from here on the watcher knows the path in either
    // case.
    m_pWatcher->addFile(cPath, Utils::FileSystemWatcher::WatchAllChanges);
    // For a new path the watcher's own stamp is taken, so that what it compares with and what is
    // recorded here agree. For a path watched earlier that stamp may be old, and the file is
    // looked at again.
    m_cKnownStates.insert(cPath, bNew ? m_pWatcher->stamp(cPath) : Utils::FileStamp::of(cPath));
}

void DocumentManager::unwatch(IDocument* in_pDocument)
{
    // The document leaves the set first, so the loop below meets only other documents.
    if (!m_cWatched.remove(in_pDocument))
        return;
    const QString cPath = path(in_pDocument);
    for (const IDocument* pOther : qAsConst(m_cWatched)) {
        // Another watched document shows the same file; the watch and the stamp belong to the path
        // and must stay for it.
        if (path(pOther) == cPath)
            return;
    }
    m_pWatcher->removeFile(cPath);
    m_cKnownStates.remove(cPath);
}

// The old path is passed in because the document already reports the new one, which watch() reads
// from it.
void DocumentManager::rewatch(IDocument* in_pDocument, const QString& in_cOldPath)
{
    // A document that was not watched does not become watched by being renamed.
    if (!m_cWatched.remove(in_pDocument))
        return;
    bool bOldUsed = false;
    for (const IDocument* pOther : qAsConst(m_cWatched))
        bOldUsed = bOldUsed || path(pOther) == in_cOldPath;
    // As in unwatch, the old path is given up only when no other watched document still uses it.
    if (!bOldUsed) {
        m_pWatcher->removeFile(in_cOldPath);
        m_cKnownStates.remove(in_cOldPath);
    }
    watch(in_pDocument);
}

// Changes come in bursts (write, then attributes): they are looked at once the burst is over.
void DocumentManager::onFileChanged(const QString& in_cPath)
{
    // The timer is started only for the first path of a burst, so this test has to come before the
    // insert. Three reports for one file before the event loop returns lead to one check of one
    // path.
    if (m_cChangedFiles.isEmpty())
        QTimer::singleShot(0, this, &DocumentManager::checkChangedFiles);
    m_cChangedFiles.insert(in_cPath);
}

void DocumentManager::checkChangedFiles()
{
    const QSet<QString> cChanged = m_cChangedFiles;
    // Cleared before the work starts: a reload question runs an event loop, and changes reported
    // during it must find the set empty to start a check of their own.
    m_cChangedFiles.clear();
    for (const QString& cPath : cChanged) {
        const Utils::FileStamp cState = Utils::FileStamp::of(cPath);
        auto it = m_cKnownStates.find(cPath);
        // The path was given up between the report and this check.
        if (it == m_cKnownStates.end())
            continue;
        // Nothing new compared with the recorded state, as after saveDocument, which has stored
        // the new stamp itself.
        if (*it == cState)
            continue;
        *it = cState;
        // Iterates over a copy, because documents can be added or removed while a reload question
        // is open.
        const QList<IDocument*> cDocuments = m_cDocuments;
        for (IDocument* pDocument : cDocuments) {
            // The set is asked first: a document deleted during an earlier question has left it,
            // so path() is not called on a dead pointer.
            if (m_cWatched.contains(pDocument) && path(pDocument) == cPath)
                reloadDocument(pDocument, !cState.bExists);
        }
    }
}

// A removed file leaves its document as it is, so that nothing is lost; it is reloaded if the file comes back.
void DocumentManager::reloadDocument(IDocument* in_pDocument, bool in_bRemoved)
{
    if (in_bRemoved)
        return;
    IDocument::ReloadFlag nFlag = IDocument::FlagReload;
    // Without BehaviorAsk the document is reloaded with no question.
    if (in_pDocument->reloadBehavior(IDocument::TriggerExternal, IDocument::TypeContents) == IDocument::BehaviorAsk) {
        const QString cFile = in_pDocument->filePath().toUserOutput();
        const QString cQuestion =
            in_pDocument->isModified()
                ? tr("The file %1 has been changed on disk, and its editor has unsaved changes. Do you want to reload "
                     "it?\n\nYes discards your unsaved changes and shows the file as it is on disk; No keeps your "
                     "changes in the editor.")
                      .arg(cFile)
                : tr("The file %1 has been changed on disk. Do you want to reload it?").arg(cFile);
        QMessageBox cBox(QMessageBox::Question, tr("File Changed"), cQuestion, QMessageBox::Yes | QMessageBox::No,
                         ICore::mainWindow());
        // Plain text keeps a file name that looks like markup from being rendered as such.
        cBox.setTextFormat(Qt::PlainText);
        cBox.setDefaultButton(QMessageBox::Yes);
        // The question's loop may have closed the document.
        const QPointer<IDocument> pDocument(in_pDocument);
        // No does not skip the call to reload() below; it passes FlagIgnore, so the document
        // learns of the change and of the decision.
        nFlag = cBox.exec() == QMessageBox::Yes ? IDocument::FlagReload : IDocument::FlagIgnore;
        if (!pDocument)
            return;
    }
    QString cError;
    if (!in_pDocument->reload(&cError, nFlag, IDocument::TypeContents))
        QMessageBox::critical(ICore::mainWindow(), tr("File Error"), cError);
}

bool DocumentManager::saveDocument(IDocument* in_pDocument, const QString& in_cFileName)
{
    return saveDocument(in_pDocument, in_cFileName, nullptr);
}

bool DocumentManager::saveDocument(IDocument* in_pDocument, const QString& in_cFileName, bool* out_pDeclined)
{
    const QString cPath = in_cFileName.isEmpty() ? path(in_pDocument) : in_cFileName;
    // The question concerns the document's own file only; saving under another name skips it. An
    // empty file name means the own path.
    if (cPath == path(in_pDocument) && !confirmReplace(in_pDocument)) {
        // Set only when declined and never reset, so the caller has to start with false.
        if (out_pDeclined)
            *out_pDeclined = true;
        return false;
    }
    QString cError;
    const bool bSaved = in_pDocument->save(&cError, in_cFileName, false);
    if (bSaved)
        setSaveQuestion(in_pDocument, QString());
    DocumentManager* pManager = instance();
    // Done after a failed save too, since the file may have been touched. Only paths with a
    // recorded stamp are updated, so a save under a new name does not create an entry for an
    // unwatched file.
    if (pManager->m_cKnownStates.contains(cPath))
        pManager->m_cKnownStates.insert(cPath, Utils::FileStamp::of(cPath));
    if (!bSaved && !cError.isEmpty())
        QMessageBox::critical(ICore::mainWindow(), tr("File Error"), cError);
    return bSaved;
}

void DocumentManager::setSaveQuestion(IDocument* in_pDocument, const QString& in_cQuestion)
{
    // Setting an invalid QVariant removes a dynamic property, so an empty question leaves no trace
    // on the document.
    in_pDocument->setProperty(g_cSaveQuestion, in_cQuestion.isEmpty() ? QVariant() : QVariant(in_cQuestion));
}

QString DocumentManager::saveQuestion(const IDocument* in_pDocument)
{
    return in_pDocument->property(g_cSaveQuestion).toString();
}

// The question runs a nested loop: the document is looked up again after it.
bool DocumentManager::confirmReplace(IDocument* in_pDocument)
{
    const QString cQuestion = saveQuestion(in_pDocument);
    if (cQuestion.isEmpty())
        return true;
    const QPointer<IDocument> pDocument(in_pDocument);
    QMessageBox cBox(QMessageBox::Question, tr("Replace File"), cQuestion,
                     QMessageBox::Save | QMessageBox::Cancel, ICore::mainWindow());
    cBox.setTextFormat(Qt::PlainText);
    // Cancel is the default, so pressing Enter does not replace the file.
    cBox.setDefaultButton(QMessageBox::Cancel);
    // A document closed while the box was open counts as declined, which keeps saveDocument from
    // going on with a dead pointer.
    return cBox.exec() == QMessageBox::Save && pDocument;
}

bool DocumentManager::saveModifiedDocumentsSilently(const QList<IDocument*>& in_cDocuments, bool* out_pCanceled,
                                                    QList<IDocument*>* out_pFailedToSave)
{
    if (out_pCanceled)
        *out_pCanceled = false;
    // A save question runs a nested loop, which may close any document.
    QList<QPointer<IDocument>> cDocuments;
    for (IDocument* pDocument : in_cDocuments)
        cDocuments.append(pDocument);
    bool bAllSaved = true;
    for (const QPointer<IDocument>& pDocument : qAsConst(cDocuments)) {
        // Tested when its turn comes, as a question for an earlier document may have led to this
        // one being saved or closed.
        if (!pDocument || !pDocument->isModified())
            continue;
        bool bDeclined = false;
        if (saveDocument(pDocument, QString(), &bDeclined))
            continue;
        // The loop goes on after a failure or a declined question, so the remaining documents
        // still get their chance to be saved.
        bAllSaved = false;
        // A declined save question is the user's Cancel.
        if (bDeclined && out_pCanceled)
            *out_pCanceled = true;
        // Only real failures are listed, not declined questions. The list is appended to, so
        // earlier entries of the caller remain.
        if (!bDeclined && pDocument && out_pFailedToSave)
            out_pFailedToSave->append(pDocument);
    }
    return bAllSaved;
}

bool DocumentManager::saveAllModifiedDocumentsSilently(bool* out_pCanceled, QList<IDocument*>* out_pFailedToSave)
{
    return saveModifiedDocumentsSilently(modifiedDocuments(), out_pCanceled, out_pFailedToSave);
}

// The result tells whether the caller may go on: true when nothing was modified, when the user
// chose not to save, or when everything was saved. False means cancelled or not fully saved, and
// out_pCanceled tells the two apart.
bool DocumentManager::saveModifiedDocuments(const QList<IDocument*>& in_cDocuments, const QString& in_cMessage,
                                            bool* out_pCanceled, const QString& in_cAlwaysSaveMessage,
                                            bool* io_pAlwaysSave, QList<IDocument*>* out_pFailedToSave)
{
    if (out_pCanceled)
        *out_pCanceled = false;
    // The question runs a nested loop: the documents are guarded across it.
    QList<QPointer<IDocument>> cModified;
    QStringList cNames;
    for (IDocument* pDocument : in_cDocuments) {
        if (pDocument->isModified()) {
            cModified.append(pDocument);
            // A document that has no file yet is listed by its display name.
            cNames.append(pDocument->filePath().isEmpty() ? pDocument->displayName() : pDocument->filePath().toUserOutput());
        }
    }
    if (cModified.isEmpty())
        return true;
    // The user agreed earlier to save without being asked, so the box is skipped.
    if (io_pAlwaysSave && *io_pAlwaysSave)
        return saveModifiedDocumentsSilently(remaining(cModified), out_pCanceled, out_pFailedToSave);

    QMessageBox cBox(QMessageBox::Question, tr("Save Changes"),
                     in_cMessage.isEmpty() ? tr("The following files have unsaved changes:") : in_cMessage,
                     QMessageBox::NoButton, ICore::mainWindow());
    cBox.setInformativeText(cNames.join(QLatin1Char('\n')));
    QPushButton* pSave = cBox.addButton(tr("Save All"), QMessageBox::AcceptRole);
    QPushButton* pDiscard = cBox.addButton(tr("Do Not Save"), QMessageBox::DestructiveRole);
    // The Cancel button is also what Escape and closing the window stand for.
    cBox.addButton(QMessageBox::Cancel);
    cBox.setDefaultButton(pSave);
    if (!in_cAlwaysSaveMessage.isEmpty())
        cBox.setCheckBox(new QCheckBox(in_cAlwaysSaveMessage));
    cBox.exec();
    // The box exists only if a message for it was given; its state is stored whichever button was
    // pressed.
    if (cBox.checkBox() && io_pAlwaysSave)
        *io_pAlwaysSave = cBox.checkBox()->isChecked();
    if (cBox.clickedButton() == pDiscard)
        return true;
    // Anything but the two handled buttons counts as cancelling.
    if (cBox.clickedButton() != pSave) {
        if (out_pCanceled)
            *out_pCanceled = true;
        return false;
    }
    return saveModifiedDocumentsSilently(remaining(cModified), out_pCanceled, out_pFailedToSave);
}

bool DocumentManager::saveAllModifiedDocuments(const QString& in_cMessage, bool* out_pCanceled,
                                               const QString& in_cAlwaysSaveMessage, bool* io_pAlwaysSave,
                                               QList<IDocument*>* out_pFailedToSave)
{
    return saveModifiedDocuments(modifiedDocuments(), in_cMessage, out_pCanceled, in_cAlwaysSaveMessage,
                                 io_pAlwaysSave, out_pFailedToSave);
}

Utils::FileName DocumentManager::projectsDirectory()
{
    return Utils::FileName::fromString(ICore::settings()->value(QLatin1String(g_cProjectsDirectory)).toString());
}

void DocumentManager::setProjectsDirectory(const Utils::FileName& in_cFolder)
{
    ICore::settings()->setValue(QLatin1String(g_cProjectsDirectory), in_cFolder.toString());
}

bool DocumentManager::useProjectsDirectory()
{
    // Counts as switched on as long as nothing is stored.
    return ICore::settings()->value(QLatin1String(g_cUseProjectsDirectory), true).toBool();
}

void DocumentManager::setUseProjectsDirectory(bool in_bUse)
{
    ICore::settings()->setValue(QLatin1String(g_cUseProjectsDirectory), in_bUse);
}

QString DocumentManager::fileDialogInitialDirectory()
{
    // The current project goes first, then the folder of the current editor's file, then the
    // projects directory. With no project and /src/a.cpp open the result is /src; if none of them
    // is set it is empty.
    if (!g_cCurrentProjectDirectory.isEmpty())
        return g_cCurrentProjectDirectory;
    const IEditor* pEditor = EditorManager::currentEditor();
    if (pEditor && pEditor->document() && !pEditor->document()->filePath().isEmpty())
        return pEditor->document()->filePath().parentDir().toString();
    return projectsDirectory().toString();
}

void DocumentManager::setCurrentProjectDirectory(const QString& in_cFolder)
{
    // An empty folder clears the value, and fileDialogInitialDirectory falls back to the editor's
    // file.
    g_cCurrentProjectDirectory = in_cFolder;
}

} // namespace Core
