#pragma once

#include "vrn/projects/AliasTable.h"
#include "vrn/projects/OrderedTable.h"

#include "common/ParallelBatch.h"
#include "utils/FileStamp.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ProjectExplorer {
class Project;
}
namespace Utils {
class FileSystemWatcher;
}
namespace tinyxml2 {
class XMLElement;
}
class QDir;
class QTimer;
namespace Morvanth::Helper {
class DelayEvent;
}
namespace Morvanth::XML {
class Document;
}

class TestWorkspaceManager;

namespace Morvanth::Vrn::Projects {

class FileLists;
class Project;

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
        bool operator==(const ProjectEntry& in_cOther) const
        {
            return path == in_cOther.path && location == in_cOther.location && changed == in_cOther.changed &&
                   opened == in_cOther.opened;
        }
    };
    // Keyed by workspace name, in the order the entries were made.
    using ProjectTable = OrderedTable<ProjectEntry>;
    using KitTable = std::map<std::string, std::string>;

    static WorkspaceManager* instance();
    ~WorkspaceManager() override;

    // The workspace path; the workspace project type sets it before a load.
    QString& fileName() { return m_cFileName; }
    QFileInfo fileInfo() const { return QFileInfo(m_cFileName); }
    QString workspaceRoot();
    bool isLoading() const { return m_bLoading; }
    // Whether the last load found a workspace in its file.
    bool hasReadWorkspace() const { return m_bWorkspaceRead; }
    bool suppressSavePrompt() const { return m_bSuppressSavePrompt; }
    void setSuppressSavePrompt(bool in_bSuppress) { m_bSuppressSavePrompt = in_bSuppress; }
    QString resolveAliases(const QString& in_cPath) { return m_cAliases.resolvePath(in_cPath); }
    QString aliasValue(const QString& in_cName) const { return m_cAliases.lookup(in_cName); }
    const AliasTable& aliases() const { return m_cAliases; }
    void setAlias(const QString& in_cName, const QString& in_cLocation) { m_cAliases.setAlias(in_cName, in_cLocation); }
    // The alias "sdk" names the folder of one kit; the identity of that kit, empty when none.
    void setSdkAlias(const QString& in_cLocation, const std::string& in_cKit);
    const std::string& sdkKit() const { return m_cSdkKit; }
    bool findWorkspaceRoot(QString& out_cRoot) { return m_cAliases.findWorkspaceRoot(out_cRoot); }
    ProjectExplorer::Project* findProject(const QString& in_cPath);

    void addProjectEntry(ProjectExplorer::Project* in_pProject, bool in_bMakeDefault, bool in_bForceSave);
    void removeProjectEntry(ProjectExplorer::Project* in_pProject);
    // The entry of a project whose file was renamed: its place, default mark and the dependencies named
    // after it stay; the project's new name and path are taken.
    void renameProjectEntry(ProjectExplorer::Project* in_pProject, const QString& in_cOldName);
    // While held, changes of dependencies do not save the workspace.
    void holdSaves(bool in_bHold) { m_bHoldingSaves = in_bHold; }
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
    // The ".original" copy of the workspace file: made again (replace) or when missing; copied back.
    // False, with why in out_pError, when the revert point could not be written.
    bool snapshot(bool in_bReplace, QString* out_pError = nullptr);
    void revert();
    // Closes the session and opens the workspace file's projects into it.
    // False when the workspace file could not be read; that was reported.
    bool load();
    // The last load read the file and reported no errors.
    bool loadedCleanly() const { return m_bLoadedCleanly; }

    // Fills the table from the project elements and settles the default project's name.
    void readProjects(const tinyxml2::XMLElement* in_pWorkspace, ProjectTable& io_cProjects, QString& io_cDefault);
    // Parses the project files on worker threads; readKitGroups and takeParsedProject use the documents.
    // Whether each file's folder is on a network volume, by folder.
    std::map<std::string, bool> parseProjects(const QStringList& in_cPaths);
    // The kit each kit group of a project file uses, added where the table has none; false when the file
    // has no configurations. The parsed file is kept for the project's own load (see takeParsedProject).
    bool readKitGroups(const QString& in_cPath, KitTable& io_cKits);
    // The project file as read for its kit groups during the running workspace load, handed over once and
    // kept until the load ends (the documents are freed together, on worker threads); null when it was not
    // read (or was taken already), or when the file changed since; out_pStamp is the stamp the file had when
    // it was read.
    const XML::Document* takeParsedProject(const QString& in_cPath, Utils::FileStamp* out_pStamp = nullptr);
    // A project file read ahead on a worker thread: the alias table its load makes, with that load's
    // messages and result, and its file lists (null when the table or the project element is missing).
    struct ReadAhead
    {
        QString opened;
        AliasTable aliases;
        QString errors;
        bool aliasesRead = false;
        std::unique_ptr<FileLists> lists;
        // The companion property file looked for, and whether it was found.
        QString companion;
        bool companionExists = false;
        // Its job in the read-ahead batch while that runs, else -1.
        int job = -1;
    };
    // The project file read ahead for a project opened from the path given; handed over once, null when
    // it was not read ahead.
    std::unique_ptr<ReadAhead> takeReadAhead(const QString& in_cPath, const QString& in_cOpenedPath);
    // False (after telling the user) when the path holds a space.
    static bool checkPath(const QString& in_cPath);
    // While a session is restored: the file is a workspace project's kit file ("sdk://") in a kit folder
    // other than the one the workspace opened it from (the session names the folder a moved kit left).
    bool isStaleKitProject(const QString& in_cFile) const;
    void followKitMovedSince(const QStringList& in_cLastSdk);
    // While a session is restored: the file is a project of the session's workspace, which is gone.
    bool isGoneWorkspaceProject(const QString& in_cFile) const;
    // The project file, asked of the user when it is missing; false when the question was cancelled.
    void warn(const QString& in_cText);
    bool locateProject(const QDir& in_cFolder, const QString& in_cPath, QString& out_cPath, bool& out_bRelocated);
    // Adds the workspace file's dependencies to the session, reporting those refused into the texts.
    void readDependencies(const tinyxml2::XMLElement* in_pWorkspace, QString io_cTexts[3]);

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
    void onSessionLoaded(const QString& in_cSessionName);
    void onStartupProjectChanged(ProjectExplorer::Project* in_pProject);
    // The session keeps its workspace and reopens as it.
    void onAboutToSaveSession();
    void onAboutToLoadSession();
    // The gone workspace back while the session has opened nothing else: the session opens it.
    void onGoneWorkspaceCheck();

private:
    friend class ::TestWorkspaceManager;

    WorkspaceManager();

    void reloadDelayExpired(const Helper::DelayEvent& in_cEvent);

    bool save(const QString& in_cPath, const QString& in_cDefaultProject);
    bool openDefaultProject(const QDir& in_cFolder, const QString& in_cDefaultName, QString io_cTexts[3],
                            Project*& out_pCandidate);
    bool locateProjects(const QDir& in_cFolder, bool& io_bRewrite);
    QList<ProjectExplorer::Project*> openProjects(Project* in_pCandidate, bool& io_bSave);
    ProjectExplorer::Project* openInKit(const QString& in_cLocation);
    ProjectEntry* entryOf(const ProjectExplorer::Project* in_pProject, QString* out_pName = nullptr);
    // The (group, kit) pairs of a project file's configurations in file order; false without configurations.
    using KitGroups = std::pair<bool, std::vector<std::pair<std::string, std::string>>>;
    static KitGroups kitGroups(const XML::Document& in_cDocument);
    // Starts reading ahead the project files to be opened from the paths given; a project's load that takes its
    // read-ahead waits for that file's only (finishReadAhead), freeing the files waits for every one.
    void readAhead(const QStringList& in_cOpenedPaths);
    void waitReadAhead();
    void runReadAhead(std::size_t in_nJob);
    void finishReadAhead(const QString& in_cPath);
    // The opened paths of the projects openProjects will open from files (not from kits).
    QStringList projectsToOpen();
    // Frees the parsed project files of the load on worker threads; waited for by the next release, at the
    // next turn of the event loop, or at the end.
    void releaseParsed();
    void waitReleaseParsed();
    // Project files parsed on worker threads from before the kits reload; parseProjects takes them when it is
    // asked for the same files.
    struct ProjectParse;
    static std::unique_ptr<ProjectParse> startParse(const QStringList& in_cPaths);
    // The entries' locations, each once, in entry order.
    static QStringList projectLocations(const ProjectTable& in_cProjects);
    void finishProject(ProjectExplorer::Project* in_pProject, QString io_cTexts[3], Project*& io_pCandidate);
    static void appendMessages(const Project* in_pProject, QString io_cTexts[3]);
    ProjectExplorer::Project* findEntryProject(const tinyxml2::XMLElement* in_pElement);
    void applyKeptDependencies(Project* in_pProject);
    void keepDependencies(const QString& in_cDependent, const tinyxml2::XMLElement* in_pDependencies);
    void keepDependency(const QString& in_cDependent, const QString& in_cDependency);
    // The table name of a project or dependency element; empty when it names no entry.
    QString entryName(const tinyxml2::XMLElement* in_pElement);
    QStringList dependencyProblems(Project* in_pDependent, Project* in_pDependency) const;
    static ProjectExplorer::Project* deferredDeployer(const QString& in_cName);
    void refuseDependency(const QString& in_cDependent, const QString& in_cDependency, QString io_cTexts[3]);
    void report(QString io_cTexts[3]);
    void watchLoaded(const QList<ProjectExplorer::Project*>& in_cProjects);
    // The kits the project's configurations name, by name and identity where the kit model knows them.
    static QString namedKits(const ProjectExplorer::Project* in_pProject);
    void clearOutputPanes();
    // Leaves the session's projects closed and says which workspace and projects are gone.
    void reportGoneWorkspace(const QString& in_cWorkspace);
    QString computeRoot() const;
    // The projects of the workspace: those of the session that are no workspace themselves.
    static bool isProject(const ProjectExplorer::Project* in_pProject);
    static void clearKitMenus();
    static QString workspaceName(const ProjectExplorer::Project* in_pProject);

    QString m_cFileName;
    ProjectTable m_cProjects;
    KitTable m_cKits;
    KitTable m_cSessionKits;
    std::map<QString, std::unique_ptr<XML::Document>> m_cParsedProjects;
    // The stamps of the parsed files, taken before each was read.
    std::map<QString, Utils::FileStamp> m_cParsedStamps;
    std::vector<std::unique_ptr<XML::Document>> m_cTakenProjects;
    // By project file read: its kit groups.
    std::map<QString, KitGroups> m_cKitGroups;
    std::unique_ptr<ProjectParse> m_pParse;
    std::map<QString, std::unique_ptr<ReadAhead>> m_cReadAhead;
    struct ReadAheadJob
    {
        QString path;
        const XML::Document* document;
        ReadAhead* read;
    };
    std::vector<ReadAheadJob> m_cReadAheadJobs;
    // Per job: pending, running or done; a job is run by whichever thread claims it first.
    std::unique_ptr<std::atomic<int>[]> m_pReadAheadStates;
    // Last of the read-ahead: waited for before the jobs go.
    std::unique_ptr<Common::ParallelBatch> m_pReadAheadBatch;
    // The parsed project files of the last load, freed on worker threads while the GUI thread goes on.
    std::vector<std::unique_ptr<XML::Document>> m_cReleasing;
    std::unique_ptr<Common::ParallelBatch> m_pReleaseBatch;
    QString m_cText;
    QString m_cDefaultProject;
    AliasTable m_cAliases;
    std::string m_cSdkKit;
    QString m_cRoot;
    Helper::DelayEvent* m_pReload;
    QList<ProjectExplorer::Project*> m_cPendingRemoval;
    // (dependent, dependency) workspace names the session refused; kept in the file.
    QList<QPair<QString, QString>> m_cRefusedDependencies;
    // (dependent, dependency) workspace names from the file where one of the two did not open; kept in the
    // file while one of them is not open.
    QList<QPair<QString, QString>> m_cKeptDependencies;
    // Watches the workspace file.
    Utils::FileSystemWatcher* m_pWatcher;
    // The project files of the workspace (their documents watch them).
    QStringList m_cWatchedProjects;
    // The session's workspace that was gone when the session loaded, and the project files it left closed.
    QString m_cGoneWorkspace;
    QStringList m_cLeftOut;
    QTimer* m_pGoneCheck;
    bool m_bCancelled = false;
    bool m_bLoading = false;
    bool m_bLoadedCleanly = false;
    bool m_bReopening = false;
    bool m_bWorkspaceRead = false;
    bool m_bHoldingSaves = false;
    bool m_bDependenciesByPath = false;
    bool m_bAliasPaths = false;
    bool m_bClosingApplication = false;
    bool m_bInactive = true;
    bool m_bSuppressSavePrompt = false;
};

} // namespace Morvanth::Vrn::Projects
