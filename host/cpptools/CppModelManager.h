#pragma once

#include "cpptools/ProjectInfo.h"
#include "cpptools/Snapshot.h"

#include <QFuture>
#include <QFutureInterface>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>

class QThreadPool;

namespace CppTools {

// The code model: the last project information of each open project, and the update that reads the files
// of new information on a worker thread. Exists while the CppTools module is loaded.
class CppModelManager : public QObject
{
    Q_OBJECT

public:
    static CppModelManager* instance();

    // Keeps the information and starts reading its files. The returned future completes when they were
    // read; it stops early when it, or the caller's future, is cancelled.
    QFuture<void> updateProjectInfo(QFutureInterface<void>& io_cFutureInterface, const ProjectInfo& in_cInfo);
    ProjectInfo projectInfo(ProjectExplorer::Project* in_pProject) const;
    QList<ProjectInfo> projectInfos() const;
    // The files the last updates read (those that exist).
    QSet<QString> indexedFiles() const;
    // The pool for background work of the code model and its users (searches); lives as long as the process.
    static QThreadPool* sharedThreadPool();

    // The open text documents as the code model reads them now: their macros, those of the files they
    // include in quotes (the open text when open, else the file), and their macro uses.
    CPlusPlus::Snapshot snapshot() const;

signals:
    void projectPartsUpdated(ProjectExplorer::Project* in_pProject);

private:
    friend class CppToolsPlugin;

    CppModelManager();
    ~CppModelManager() override;

    void onAboutToRemoveProject(ProjectExplorer::Project* in_pProject);

    QHash<ProjectExplorer::Project*, ProjectInfo> m_cInfos;
    mutable QMutex m_cIndexLock;
    QSet<QString> m_cIndexed;
    QList<QFuture<void>> m_cRunning;
};

} // namespace CppTools
