#include "cpptools/CppModelManager.h"

#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"

#include <QFileInfo>
#include <QThreadPool>

namespace CppTools {

namespace {

CppModelManager* g_pInstance = nullptr;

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
    cUpdate.reportStarted();
    QFuture<void> cFuture = cUpdate.future();
    if (!in_cInfo.isValid()) {
        cUpdate.reportFinished();
        return cFuture;
    }
    m_cInfos.insert(in_cInfo.project(), in_cInfo);
    m_cRunning.erase(std::remove_if(m_cRunning.begin(), m_cRunning.end(), [](const QFuture<void>& f) { return f.isFinished(); }),
                     m_cRunning.end());
    m_cRunning.append(cFuture);
    emit projectPartsUpdated(in_cInfo.project());
    const QStringList cFiles = in_cInfo.sourceFiles();
    QFutureInterface<void> cCaller = io_cFutureInterface;
    cUpdate.setProgressRange(0, cFiles.size());
    QThreadPool::globalInstance()->start([this, cUpdate, cCaller, cFiles]() mutable {
        for (int i = 0; i < cFiles.size() && !cUpdate.isCanceled() && !cCaller.isCanceled(); ++i) {
            if (QFileInfo(cFiles[i]).isFile()) {
                QMutexLocker cLock(&m_cIndexLock);
                m_cIndexed.insert(cFiles[i]);
            }
            cUpdate.setProgressValue(i + 1);
        }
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
    QMutexLocker cLock(&m_cIndexLock);
    return m_cIndexed;
}

void CppModelManager::onAboutToRemoveProject(ProjectExplorer::Project* in_pProject)
{
    m_cInfos.remove(in_pProject);
}

QThreadPool* CppModelManager::sharedThreadPool()
{
    static QThreadPool s_cPool;
    return &s_cPool;
}

} // namespace CppTools
