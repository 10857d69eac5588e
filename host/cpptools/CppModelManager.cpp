/*
 * Keeps the project infos with an index of their existing source files, and builds snapshots of
 * the open text documents. updateProjectInfo stores the info at once and leaves the file checks to
 * a task in the global thread pool; the index is shared with that task and guarded by
 * m_cIndexLock. Snapshots do not use this data: they are scanned from the editors' texts, with
 * macros collected through the includes.
 */
#include "cpptools/CppModelManager.h"

#include "coreplugin/DocumentModel.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"

#include "texteditor/TextDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace CppTools {

namespace {

CppModelManager* g_pInstance = nullptr;

// Include chains deeper than this are not followed.
const int g_nMaxIncludeDepth = 16;

// Scans the open text documents, each with the macros that its includes define. The texts are
// collected on construction, so that unsaved changes take precedence over the files on disk.
class SnapshotBuilder
{
public:
    SnapshotBuilder()
    {
        for (Core::IDocument* pDocument : Core::DocumentModel::openedDocuments())
            if (auto* pText = qobject_cast<TextEditor::TextDocument*>(pDocument))
                m_cOpenTexts.insert(QDir::cleanPath(pText->filePath().toString()), pText->plainText());
    }

    CPlusPlus::Snapshot build()
    {
        CPlusPlus::Snapshot cSnapshot;
        for (auto it = m_cOpenTexts.constBegin(); it != m_cOpenTexts.constEnd(); ++it) {
            CPlusPlus::Document::Ptr pDocument = CPlusPlus::Document::create(it.key());
            // Starting with the document itself keeps its own macros out when an include leads
            // back to it. Each document gets a fresh set.
            QSet<QString> cVisited{it.key()};
            pDocument->scan(it.value(), includedMacros(it.key(), it.value(), cVisited, 0));
            cSnapshot.insert(pDocument);
        }
        return cSnapshot;
    }

private:
    QString text(const QString& in_cPath) const
    {
        const auto it = m_cOpenTexts.constFind(in_cPath);
        if (it != m_cOpenTexts.constEnd())
            return it.value();
        QFile cFile(in_cPath);
        // A file that cannot be opened counts as empty text.
        return cFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(cFile.readAll()) : QString();
    }

    // The macros the quoted includes of a text define, in include order.
    QList<CPlusPlus::Macro> includedMacros(const QString& in_cPath, const QString& in_cText,
                                           QSet<QString>& io_cVisited, int in_nDepth) const
    {
        QList<CPlusPlus::Macro> cMacros;
        // The open document has depth 0, so a chain of 16 nested includes is followed and a 17th
        // is not.
        if (in_nDepth >= g_nMaxIncludeDepth)
            return cMacros;
        CPlusPlus::Document::Ptr pOwn = CPlusPlus::Document::create(in_cPath);
        // This scan gets no macros and only serves to find the includes.
        pOwn->scan(in_cText, {});
        const QDir cFolder = QFileInfo(in_cPath).dir();
        for (const QString& cInclude : pOwn->includedFiles()) {
            const QString cPath = QDir::cleanPath(cFolder.absoluteFilePath(cInclude));
            // A file counts once per open document, which also ends include cycles. Names that
            // lead to no file from the including file's folder are skipped.
            if (io_cVisited.contains(cPath) || !QFileInfo(cPath).isFile())
                continue;
            io_cVisited.insert(cPath);
            const QString cText = text(cPath);
            // Nested includes come first: if a.h includes b.h, the macros of b.h are added, then
            // a.h is scanned with them and its own follow.
            cMacros += includedMacros(cPath, cText, io_cVisited, in_nDepth + 1);
            CPlusPlus::Document::Ptr pIncluded = CPlusPlus::Document::create(cPath);
            pIncluded->scan(cText, cMacros);
            cMacros += pIncluded->definedMacros();
        }
        return cMacros;
    }

    QHash<QString, QString> m_cOpenTexts;
};

} // namespace

CppModelManager::CppModelManager()
{
    g_pInstance = this;
    if (auto* pSession = ProjectExplorer::SessionManager::instance())
        connect(pSession, &ProjectExplorer::SessionManager::aboutToRemoveProject, this,
                &CppModelManager::onAboutToRemoveProject);
}

// Updates still running are stopped and waited for: they use the manager.
CppModelManager::~CppModelManager()
{
    for (QFuture<void>& cFuture : m_cRunning) {
        // Cancelling makes the task leave its loop before the next file. It still calls
        // reportFinished, which ends the wait.
        cFuture.cancel();
        cFuture.waitForFinished();
    }
    g_pInstance = nullptr;
}

CppModelManager* CppModelManager::instance()
{
    return g_pInstance;
}

QFuture<void> CppModelManager::updateProjectInfo(QFutureInterface<void>& io_cFutureInterface, const ProjectInfo& in_cInfo)
{
    QFutureInterface<void> cUpdate;
    // Reported as started before the task is queued, so that waiting for the future also covers
    // the time it spends in the queue.
    cUpdate.reportStarted();
    QFuture<void> cFuture = cUpdate.future();
    // An invalid info is not stored; the caller gets a future that is already finished.
    if (!in_cInfo.isValid()) {
        cUpdate.reportFinished();
        return cFuture;
    }
    m_cInfos.insert(in_cInfo.project(), in_cInfo);
    // Finished updates are dropped here, so that the list does not grow with each call.
    m_cRunning.erase(std::remove_if(m_cRunning.begin(), m_cRunning.end(), [](const QFuture<void>& f) { return f.isFinished(); }),
                     m_cRunning.end());
    m_cRunning.append(cFuture);
    // The info is stored by now, so receivers can query it; the indexing has not started yet.
    emit projectPartsUpdated(in_cInfo.project());
    const QStringList cFiles = in_cInfo.sourceFiles();
    // Copies of a QFutureInterface share their state, so the task notices when either the caller's
    // operation or this update is cancelled.
    QFutureInterface<void> cCaller = io_cFutureInterface;
    cUpdate.setProgressRange(0, cFiles.size());
    QThreadPool::globalInstance()->start([this, cUpdate, cCaller, cFiles]() mutable {
        for (int i = 0; i < cFiles.size() && !cUpdate.isCanceled() && !cCaller.isCanceled(); ++i) {
            if (QFileInfo(cFiles[i]).isFile()) {
                QMutexLocker cLock(&m_cIndexLock);
                m_cIndexed.insert(cFiles[i]);
            }
            // Files that do not exist count as progress too, so an update that is not cancelled
            // reaches the full range.
            cUpdate.setProgressValue(i + 1);
        }
        // The task must not use the manager after this call, since the destructor waits no longer
        // than that.
        cUpdate.reportFinished();
    });
    return cFuture;
}

ProjectInfo CppModelManager::projectInfo(ProjectExplorer::Project* in_pProject) const
{
    return m_cInfos.value(in_pProject);
}

QList<ProjectInfo> CppModelManager::projectInfos() const
{
    return m_cInfos.values();
}

QSet<QString> CppModelManager::indexedFiles() const
{
    // The copy is made under the lock because a running update may be inserting from a pool
    // thread.
    QMutexLocker cLock(&m_cIndexLock);
    return m_cIndexed;
}

void CppModelManager::onAboutToRemoveProject(ProjectExplorer::Project* in_pProject)
{
    m_cInfos.remove(in_pProject);
}

QThreadPool* CppModelManager::sharedThreadPool()
{
    // Created on the first call. updateProjectInfo does not use this pool but the global one.
    static QThreadPool s_cPool;
    return &s_cPool;
}

CPlusPlus::Snapshot CppModelManager::snapshot() const
{
    // Built anew on each call, so later edits do not show in a snapshot already returned.
    return SnapshotBuilder().build();
}

} // namespace CppTools
