#pragma once

#include "vrn/projects/AliasTable.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <string>

namespace ProjectExplorer {
class Project;
}
namespace Utils {
class FileSystemWatcher;
}
namespace Morvanth::Helper {
class DelayEvent;
}

class TestWorkspaceManager;

namespace Morvanth::Vrn::Projects {

// The workspace of the IDE session: the workspace file, its projects and aliases, the kit chosen per kit
// group, the default project and the workspace root. Follows the host's session, keeps the workspace file
// in step with it, watches the file and offers a reload when it changes on disk. Created on first use and
// never deleted; GUI thread only.
class WorkspaceManager : public QObject
{
    Q_OBJECT

public:
    struct ProjectEntry
    {
        QString path;
        QString location;
        bool changed = false;
        bool opened = false;
    };
    using KitTable = std::map<std::string, std::string>;

    static WorkspaceManager* instance();
    ~WorkspaceManager() override;

    // The workspace path; the workspace project type sets it before a load.
    QString& fileName() { return m_cFileName; }
    QFileInfo fileInfo() const { return QFileInfo(m_cFileName); }
    QString workspaceRoot();
    bool isLoading() const { return m_bLoading; }
    bool suppressSavePrompt() const { return m_bSuppressSavePrompt; }
    void setSuppressSavePrompt(bool in_bSuppress) { m_bSuppressSavePrompt = in_bSuppress; }
    QString resolveAliases(const QString& in_cPath) { return m_cAliases.resolvePath(in_cPath); }
    QString aliasValue(const QString& in_cName) const { return m_cAliases.lookup(in_cName); }
    const AliasTable& aliases() const { return m_cAliases; }
    void setAlias(const QString& in_cName, const QString& in_cLocation) { m_cAliases.setAlias(in_cName, in_cLocation); }
    bool findWorkspaceRoot(QString& out_cRoot) { return m_cAliases.findWorkspaceRoot(out_cRoot); }
    ProjectExplorer::Project* findProject(const QString& in_cPath);

    void addProjectEntry(ProjectExplorer::Project* in_pProject, bool in_bMakeDefault, bool in_bForceSave);
    void removeProjectEntry(ProjectExplorer::Project* in_pProject);
    void watchProjectFile(ProjectExplorer::Project* in_pProject);
    void unwatchProjects(bool in_bRemoveFromSession);
    void closeAll();
    void clearText() { m_cText.clear(); }

    // The kit of the group for a project file, asking the user when the group has none installed. False
    // when the choice was cancelled (now or earlier in the same load).
    bool chooseKit(const QString& in_cFileName, std::string in_cGroup, std::string& io_cKit, bool& out_bSaveInProject);
    // Forgets a cancelled kit choice: a new load may ask again.
    void resetKitChoice() { m_bCancelled = false; }
    QStringList sessionKits() const;
    void setSessionKits(const QStringList& in_cKits);

    // Writes the workspace file unless no start-up project exists or a load runs.
    bool saveWorkspace();
    // Loads the workspace file again.
    void load();
    // The ".original" copy of the workspace file: made (replaced when asked), or copied back and reloaded.
    bool snapshot(bool in_bReplace);
    bool revert();

private slots:
    void onAboutToCloseAllProjects();
    void onAboutToCloseApp();
    void onAboutToRemoveProject(ProjectExplorer::Project* in_pProject);
    void onAboutToSaveSettings();
    void onDelayEventReload();
    void onDependencyChanged();
    void onFileChanged(const QString& in_cFilename);
    void onProjectAdded(ProjectExplorer::Project* in_pProject);
    void onProjectRemoved(ProjectExplorer::Project* in_pProject);
    void onSavedSettings();
    void onSessionUnloaded(const QString& in_cSessionName);
    void onStartupProjectChanged(ProjectExplorer::Project* in_pProject);

private:
    friend class ::TestWorkspaceManager;

    WorkspaceManager();

    void reloadDelayExpired(const Helper::DelayEvent& in_cEvent);

    bool save(const QString& in_cPath, const QString& in_cDefaultProject);
    void clearOutputPanes();
    QString computeRoot() const;
    // The projects of the workspace: those of the session that are no workspace themselves.
    static bool isProject(const ProjectExplorer::Project* in_pProject);
    static QString workspaceName(const ProjectExplorer::Project* in_pProject);

    QString m_cFileName;
    QHash<QString, ProjectEntry> m_cProjects;
    KitTable m_cKits;
    KitTable m_cSessionKits;
    QString m_cText;
    QString m_cDefaultProject;
    AliasTable m_cAliases;
    QString m_cRoot;
    Helper::DelayEvent* m_pReload;
    QList<ProjectExplorer::Project*> m_cPendingRemoval;
    Utils::FileSystemWatcher* m_pWatcher;
    QStringList m_cWatchedProjects;
    bool m_bCancelled = false;
    bool m_bLoading = false;
    bool m_bDependenciesByPath = false;
    bool m_bAliasPaths = false;
    bool m_bClosingApplication = false;
    bool m_bInactive = true;
    bool m_bSuppressSavePrompt = false;
};

} // namespace Morvanth::Vrn::Projects
