#pragma once

#include "utils/FileName.h"
#include "utils/PersistentSettings.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

namespace ProjectExplorer {

class BuildConfiguration;
class DeployConfiguration;
class Project;
class Target;

// Cascade also makes the namesakes of the other projects active (for the same kit).
enum class SetActive : int { Cascade = 0, NoCascade = 1 };

// The open projects of the session in the order they were added, the start-up project and the
// dependencies between projects, and the named sessions that keep them in the configuration folder
// ("<name>.qws"). Created by the project explorer plug-in; used on the GUI thread.
class SessionManager : public QObject
{
    Q_OBJECT

public:
    static SessionManager* instance();

    static QList<Project*> projects();
    static bool hasProjects();
    static bool hasProject(Project* in_pProject);
    static Project* startupProject();
    static void setStartupProject(Project* in_pProject);
    // Takes the project; the first one becomes the start-up project.
    static void addProject(Project* in_pProject);
    // Announces the project, removes it, then deletes it.
    static void removeProject(Project* in_pProject);
    // Announces every project, then removes them one by one, then deletes them.
    static void removeProjects(const QList<Project*>& in_cProjects);
    // The session then lists no project, not even those its restore could not open.
    static void closeAllProjects();
    static Project* projectForFile(const Utils::FileName& in_cFile);

    // The project's dependencies (recursively) before it; for null, all projects, dependencies first and
    // otherwise in the session's order.
    static QList<Project*> projectOrder(const Project* in_pProject = nullptr);
    static QList<Project*> dependencies(const Project* in_pProject);
    static bool hasDependency(const Project* in_pProject, const Project* in_pDependency);
    static bool canAddDependency(const Project* in_pProject, const Project* in_pDependency);
    // False, and nothing changes, when the dependency would close a cycle.
    static bool addDependency(Project* in_pProject, Project* in_pDependency);
    static void removeDependency(Project* in_pProject, Project* in_pDependency);

    static void setActiveTarget(Project* in_pProject, Target* in_pTarget, SetActive in_nCascade);
    static void setActiveBuildConfiguration(Target* in_pTarget, BuildConfiguration* in_pConfiguration, SetActive in_nCascade);
    static void setActiveDeployConfiguration(Target* in_pTarget, DeployConfiguration* in_pConfiguration, SetActive in_nCascade);
    // When off, Cascade acts as NoCascade.
    static void setProjectConfigurationCascading(bool in_bCascading);
    static bool projectConfigurationCascading();

    static QString activeSession();
    // The session the IDE had last, restored at start.
    static QString lastSession();
    static QStringList sessions();
    // False, and nothing changes, for a name that is not a valid new session name (see createSession).
    static bool createSession(const QString& in_cName);
    static bool isDefaultSession(const QString& in_cName);
    // The default session is active and holds no project.
    static bool isDefaultVirgin();
    // The project files of the session: for the active session once loaded, the open ones and those its
    // restore could not open; the stored ones otherwise.
    static QStringList projectsForSessionName(const QString& in_cName);
    // A new session with the projects of the original one.
    static bool cloneSession(const QString& in_cOriginal, const QString& in_cClone);
    // The default session keeps its name; the active session goes on under the new name.
    static bool renameSession(const QString& in_cOriginal, const QString& in_cNewName);
    // Neither the default nor the active session can be deleted. With in_bAsk the user confirms first.
    static bool deleteSession(const QString& in_cName, bool in_bAsk);
    // Asks about unsaved changes, saves the current session, closes its editors and projects and opens those
    // of the named one. False, with nothing closed, when the user cancelled (*out_pCanceled set) or a
    // document could not be saved.
    static bool loadSession(const QString& in_cName, bool* out_pCanceled = nullptr);
    static bool loadingSession();
    static bool save();
    static QString sessionNameToFileName(const QString& in_cName);

    // Values plug-ins keep with the active session; saved with it and read back before aboutToLoadSession.
    static void setValue(const QString& in_cKey, const QVariant& in_cValue);
    static QVariant value(const QString& in_cKey);

signals:
    void projectAdded(ProjectExplorer::Project* in_pProject);
    void aboutToRemoveProject(ProjectExplorer::Project* in_pProject);
    void projectRemoved(ProjectExplorer::Project* in_pProject);
    void projectDisplayNameChanged(ProjectExplorer::Project* in_pProject);
    void projectFinishedParsing(ProjectExplorer::Project* in_pProject);
    void startupProjectChanged(ProjectExplorer::Project* in_pProject);
    void dependencyChanged(ProjectExplorer::Project* in_pProject, ProjectExplorer::Project* in_pDependency);
    void aboutToUnloadSession(const QString& in_cName);
    void sessionUnloaded(const QString& in_cName);
    void aboutToLoadSession(const QString& in_cName);
    void sessionLoaded(const QString& in_cName);
    // A session was created (old name empty), cloned, renamed or deleted (new name empty).
    void sessionsChanged(const QString& in_cOldName, const QString& in_cNewName);
    // Sent before sessionsChanged for a rename; the session's file has its new name.
    void sessionRenamed(const QString& in_cOldName, const QString& in_cNewName);
    // Sent before a clone of the active session is made: what is kept with the session is to be written now.
    void aboutToCloneSession(const QString& in_cOriginal);
    // Sent before sessionsChanged for a clone; the clone's file holds the original's projects.
    void sessionCloned(const QString& in_cOriginal, const QString& in_cClone);
    void aboutToSaveSession();

private:
    friend class ProjectExplorerPlugin;

    SessionManager();
    ~SessionManager() override;

    static QString pathOf(const Project* in_pProject);
    static bool isValidNewName(const QString& in_cName);
    static void announceSessionsChanged(const QString& in_cOldName, const QString& in_cNewName);
    bool dependsOn(const QString& in_cProject, const QString& in_cDependency) const;
    void appendWithDependencies(const QString& in_cProject, QStringList& io_cOrder) const;
    void restoreSession(const QVariantMap& in_cData);
    QStringList openSessionProjects(const QStringList& in_cFiles);
    QStringList projectFiles() const;
    void restoreDependencies(const QVariantMap& in_cDependencies);
    static QVariantMap openEditors();
    static void restoreEditors(const QVariantMap& in_cData);
    template <class Configuration>
    static void setActiveConfiguration(Target* in_pTarget, Configuration* in_pConfiguration, SetActive in_nCascade,
                                       QList<Configuration*> (Target::*in_pList)() const,
                                       void (Target::*in_pSetActive)(Configuration*));

    QList<Project*> m_cProjects;
    Project* m_pStartupProject = nullptr;
    QHash<QString, QStringList> m_cDependencies; // project file -> the project files it depends on
    QString m_cActiveSession;
    bool m_bLoading = false;
    bool m_bCascading = true;
    Utils::PersistentSettings::Saved m_cSaved; // the session as last saved, to skip saving it unchanged
    QVariantMap m_cValues;
    QVariantMap m_cEditorsAtClose;
    bool m_bWindowClosed = false;
    // The session's project files that could not be opened at its restore: they stay in the session.
    QStringList m_cUnopened;
    // The stored start-up project among them, kept until another one is chosen.
    QString m_cUnopenedStartup;
};

} // namespace ProjectExplorer
