/*
 * Creates the project explorer's managers, menus, mode and settings page, opens projects, and
 * builds and starts them. initialize sets up the objects; kits and the session are restored later
 * from the event loop, and m_bRestored then allows them to be written back. Opening takes a path
 * through checks and restored settings into the session and the list of recent projects. A run
 * asks about unsaved files, queues build and deploy steps, and hands over to startRun when the
 * queue succeeds. Signals and message boxes can close projects midway, so several pointers held
 * across them are guarded.
 */
#include "projectexplorer/ProjectExplorerPlugin.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildManager.h"
#include "projectexplorer/BuildMenu.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/DeviceManager.h"
#include "projectexplorer/DeviceSettingsPage.h"
#include "projectexplorer/KitManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/ProjectExplorerSettingsPage.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/ProjectPanelFactory.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/ProjectTreeWidgetFactory.h"
#include "projectexplorer/ProjectWindow.h"
#include "projectexplorer/RunConfiguration.h"
#include "projectexplorer/RunControl.h"
#include "projectexplorer/RunMenu.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "projectexplorer/TaskHub.h"
#include "projectexplorer/TaskWindow.h"
#include "projectexplorer/ProjectFileWizardExtension.h"
#include "projectexplorer/ToolChainManager.h"

#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/CoreConstants.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IMode.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/ModeManager.h"

#include "extensionsystem/PluginManager.h"

#include "utils/MimeDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <memory>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace ProjectExplorer {

namespace {

// Set from the constructor to the end of the destructor; several methods test it before they emit
// or connect through it.
ProjectExplorerPlugin* g_pInstance = nullptr;

const char g_cRecentFilesKey[] = "ProjectExplorer/RecentProjects/FileNames";
const char g_cRecentNamesKey[] = "ProjectExplorer/RecentProjects/DisplayNames";
const char g_cCloseAllId[] = "ProjectExplorer.CloseAllProjects";
const int g_nMaxRecentProjects = 25;
const char g_cDeployBeforeRunKey[] = "ProjectExplorer/Settings/DeployBeforeRun";
const char g_cSaveBeforeBuildKey[] = "ProjectExplorer/Settings/SaveBeforeBuild";

// The settings in memory, read by initialize and changed by setProjectExplorerSettings, which also
// writes them to the stored settings.
ProjectExplorerSettings g_cSettings;

// Compares path strings exactly, so the caller passes an absolute, cleaned path: openProjects
// turns "/w/a/../b.pro" into "/w/b.pro" before asking. Null when no open project's document has
// that path.
Project* openProjectOf(const QString& in_cFilePath)
{
    const QList<Project*> cProjects = SessionManager::projects();
    for (Project* pProject : cProjects) {
        if (pProject->document()->filePath().toString() == in_cFilePath)
            return pProject;
    }
    return nullptr;
}

// The project's own documents, its listed files and the files in its folder.
bool isFileOf(const Core::IDocument* in_pDocument, const Project* in_pProject)
{
    const Utils::FileName cFile = in_pDocument->filePath();
    // A document without a path, such as a new one not yet saved, belongs to no project.
    if (cFile.isEmpty())
        return false;
    return in_pDocument == in_pProject->document() || cFile == in_pProject->projectFilePath()
           || cFile.isChildOf(in_pProject->projectDirectory()) || in_pProject->isKnownFile(cFile);
}

// Joins the modified documents the document manager reports with the projects' own modified
// documents it did not report, without duplicates, then keeps those that isFileOf matches to at
// least one of the projects.
QList<Core::IDocument*> modifiedDocumentsOf(const QList<Project*>& in_cProjects)
{
    QList<Core::IDocument*> cDocuments = Core::DocumentManager::modifiedDocuments();
    for (Project* pProject : in_cProjects)
        if (pProject->document() && pProject->document()->isModified() && !cDocuments.contains(pProject->document()))
            cDocuments.append(pProject->document());
    QList<Core::IDocument*> cOfProjects;
    for (Core::IDocument* pDocument : qAsConst(cDocuments))
        if (std::any_of(in_cProjects.cbegin(), in_cProjects.cend(),
                        [pDocument](const Project* in_pProject) { return isFileOf(pDocument, in_pProject); }))
            cOfProjects.append(pDocument);
    return cOfProjects;
}

} // namespace

ProjectExplorerPlugin::ProjectExplorerPlugin()
{
    g_pInstance = this;
    // Registration lets these pointer types travel in queued signals and be looked up by name at
    // run time.
    qRegisterMetaType<ProjectExplorer::Project*>();
    qRegisterMetaType<ProjectExplorer::Target*>();
    qRegisterMetaType<ProjectExplorer::BuildConfiguration*>();
    qRegisterMetaType<ProjectExplorer::DeployConfiguration*>();
    qRegisterMetaType<ProjectExplorer::RunConfiguration*>();
}

// Takes down the objects of initialize largely in reverse: what was made first, such as the task
// hub and the build manager, goes last and so outlives the objects made after it.
ProjectExplorerPlugin::~ProjectExplorerPlugin()
{
    // The mode's window is ours; a main window that took it may have deleted it already.
    const QPointer<QWidget> pWindow = m_pProjectsMode ? m_pProjectsMode->widget() : nullptr;
    delete m_pProjectsMode;
    delete pWindow;
    delete m_pTreeFactory;
    delete m_pFileWizardExtension;
    ProjectPanelFactory::destroyFactories();
    // The plug-in manager's object pool must not hold the window once it is deleted, so it is
    // taken out first.
    if (m_pTaskWindow)
        ExtensionSystem::PluginManager::removeObject(m_pTaskWindow);
    delete m_pTaskWindow;
    delete m_pProjectTree;
    delete m_pSession;
    delete m_pKits;
    delete m_pToolChains;
    delete m_pDeviceSettings;
    delete m_pSettingsPage;
    delete m_pDevices;
    delete m_pBuildManager;
    delete m_pTaskHub;
    g_pInstance = nullptr;
}

ProjectExplorerPlugin* ProjectExplorerPlugin::instance()
{
    return g_pInstance;
}

bool ProjectExplorerPlugin::initialize(const QStringList&, QString*)
{
    // The managers are made before the tree, the task window and the menus; the connections at the
    // end need the session and build managers to exist.
    m_pTaskHub = new TaskHub;
    m_pBuildManager = new BuildManager;
    m_pDevices = new DeviceManager;
    m_pDeviceSettings = new DeviceSettingsPage;
    m_pToolChains = new ToolChainManager;
    m_pKits = new KitManager;
    m_pSession = new SessionManager;
    m_pProjectTree = new ProjectTree;
    m_pTaskWindow = new TaskWindow;
    ExtensionSystem::PluginManager::addObject(m_pTaskWindow);
    m_pTreeFactory = new ProjectTreeWidgetFactory;
    m_pFileWizardExtension = new ProjectFileWizardExtension;
    m_pProjectsMode = new Core::IMode;
    m_pProjectsMode->setId(Constants::MODE_SESSION);
    m_pProjectsMode->setDisplayName(tr("Projects"));
    m_pProjectsMode->setPriority(85);
    m_pProjectsMode->setNavigationSideBar(true);
    m_pProjectsMode->setWidget(new ProjectWindow);
    connect(Core::ICore::instance(), &Core::ICore::aboutToSaveSettings, this, [this] {
        // Before the restore, the managers have not read what is stored, so saving them could
        // overwrite it.
        if (!m_bRestored)
            return;
        m_pToolChains->saveToolChains();
        m_pKits->saveKits();
        SessionManager::save();
    });
    createContextMenus();
    createActions();
    new BuildMenu(this);
    new RunMenu(this);
    m_pSettingsPage = new ProjectExplorerSettingsPage;
    if (QSettings* pSettings = Core::ICore::settings()) {
        // Without stored values, deploying before a run is on and saving without a question is
        // off.
        g_cSettings.deployBeforeRun = pSettings->value(QLatin1String(g_cDeployBeforeRunKey), true).toBool();
        g_cSettings.saveBeforeBuild = pSettings->value(QLatin1String(g_cSaveBeforeBuildKey), false).toBool();
    }
    // runProject refuses to start while a build is running, so the end of a queue refreshes the
    // run actions just as a new startup project does.
    connect(m_pSession, &SessionManager::startupProjectChanged, this, &ProjectExplorerPlugin::updateRunActions);
    connect(m_pBuildManager, &BuildManager::buildQueueFinished, this, &ProjectExplorerPlugin::updateRunActions);
    return true;
}

ProjectExplorerSettings ProjectExplorerPlugin::projectExplorerSettings()
{
    return g_cSettings;
}

// An equal value is dropped, so settingsChanged tells real changes only. The value in memory
// changes first, so a slot that reads projectExplorerSettings already gets the new one. Without a
// settings object, the change is kept in memory only.
void ProjectExplorerPlugin::setProjectExplorerSettings(const ProjectExplorerSettings& in_cSettings)
{
    if (in_cSettings == g_cSettings)
        return;
    g_cSettings = in_cSettings;
    if (QSettings* pSettings = Core::ICore::settings()) {
        pSettings->setValue(QLatin1String(g_cDeployBeforeRunKey), g_cSettings.deployBeforeRun);
        pSettings->setValue(QLatin1String(g_cSaveBeforeBuildKey), g_cSettings.saveBeforeBuild);
    }
    if (g_pInstance)
        emit g_pInstance->settingsChanged();
}

// Kits and the session come once the IDE is up, so that every plug-in can follow kitsLoaded.
void ProjectExplorerPlugin::extensionsInitialized()
{
    // A zero timer fires when control is back in the event loop, after this call has returned;
    // with the plug-in as its context, it is dropped if the plug-in is deleted first.
    QTimer::singleShot(0, this, &ProjectExplorerPlugin::restoreKitsAndSession);
}

// The shown main window is painted first; what the user does still waits for the kits and the session.
void ProjectExplorerPlugin::restoreKitsAndSession()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Devices, tool chains and kits come before the session, because the targets of its projects
    // belong to kits.
    m_pDevices->load();
    m_pToolChains->restoreToolChains();
    m_pKits->restoreKits();
    // Set only after the tool chains and kits are read: from here on aboutToSaveSettings and
    // aboutToShutdown write, and an earlier write could store half of them. A last session that no
    // longer exists is passed over below.
    m_bRestored = true;
    const QString cLast = SessionManager::lastSession();
    if (!cLast.isEmpty() && SessionManager::sessions().contains(cLast))
        SessionManager::loadSession(cLast);
}

// What was restored is stored again; nothing is written when the IDE stopped before it restored.
ExtensionSystem::IPlugin::ShutdownFlag ProjectExplorerPlugin::aboutToShutdown()
{
    // The session is saved while its projects are still open, before they are closed below. A
    // running build is cancelled before the projects it works on go.
    if (m_bRestored) {
        SessionManager::save();
        m_pToolChains->saveToolChains();
        m_pKits->saveKits();
    }
    BuildManager::cancel();
    SessionManager::closeAllProjects();
    return SynchronousShutdown;
}

// The project tree's context menus, by the kind of node they are shown for.
void ProjectExplorerPlugin::createContextMenus()
{
    // Both menus get the same groups in the same order, so a command can be added to either under
    // the same group id.
    for (const char* pMenu : {Constants::M_PROJECTCONTEXT, Constants::M_SUBPROJECTCONTEXT}) {
        Core::ActionContainer* pContainer = Core::ActionManager::createMenu(pMenu);
        pContainer->appendGroup(Constants::G_PROJECT_OPEN);
        pContainer->appendGroup(Constants::G_PROJECT_FILES);
        // Where the debugger puts its start commands.
        pContainer->appendGroup("Project.Group.Run");
    }
    Core::ActionManager::createMenu(Constants::M_FOLDERCONTEXT)->appendGroup(Constants::G_FOLDER_FILES);
    Core::ActionManager::createMenu(Constants::M_FILECONTEXT)->appendGroup(Constants::G_FILE_OPEN);
}

// Adds the open, recent projects and close all commands to the File menu. Without that menu
// nothing is made here, so updateRecentProjectsMenu is connected and first called only once
// m_pRecentMenu has been set.
void ProjectExplorerPlugin::createActions()
{
    Core::ActionContainer* pFile = Core::ActionManager::actionContainer(Core::Constants::M_FILE);
    if (!pFile)
        return;
    auto* pOpen = new QAction(tr("&Open File or Project..."), this);
    connect(pOpen, &QAction::triggered, this, &ProjectExplorerPlugin::onOpenFileOrProject);
    Core::Command* pCommand = Core::ActionManager::registerAction(pOpen, Constants::OPEN);
    pCommand->setDefaultKeySequence(QKeySequence::Open);
    pFile->addAction(pCommand, Core::Constants::G_FILE_OPEN);

    Core::ActionContainer* pRecent = Core::ActionManager::createMenu(Constants::M_RECENTPROJECTS);
    pRecent->menu()->setTitle(tr("Recent P&rojects"));
    m_pRecentMenu = pRecent->menu();
    connect(this, &ProjectExplorerPlugin::recentProjectsChanged, this, &ProjectExplorerPlugin::updateRecentProjectsMenu);
    pFile->addMenu(pRecent, Core::Constants::G_FILE_OPEN);
    updateRecentProjectsMenu();

    auto* pCloseAll = new QAction(tr("Close All Projects"), this);
    connect(pCloseAll, &QAction::triggered, this, &ProjectExplorerPlugin::onCloseAllProjects);
    pFile->addAction(Core::ActionManager::registerAction(pCloseAll, g_cCloseAllId), Core::Constants::G_FILE_PROJECT);
}

OpenProjectResult ProjectExplorerPlugin::openProject(const QString& in_cFileName)
{
    return openProjects({in_cFileName});
}

// The session check catches a project that was closed but whose object still exists, where the
// guard is not yet null. Duplicates go too: of one file given three times, the first is opened,
// the next two find it open, and the list of already open projects names it once.
static QList<Project*> stillOpen(const QList<QPointer<Project>>& in_cProjects)
{
    QList<Project*> cOpen;
    for (const QPointer<Project>& pProject : in_cProjects) {
        if (pProject && SessionManager::hasProject(pProject) && !cOpen.contains(pProject))
            cOpen.append(pProject);
    }
    return cOpen;
}

// A slot of projectAdded() or projectLoaded() may close any project: the lists hold guarded pointers and
// give back only the projects still open.
OpenProjectResult ProjectExplorerPlugin::openProjects(const QStringList& in_cFileNames)
{
    QList<QPointer<Project>> cOpened;
    QList<QPointer<Project>> cAlreadyOpen;
    QStringList cErrors;
    QList<QPair<QString, QString>> cRecent;
    for (const QString& cFileName : in_cFileNames) {
        const QFileInfo cInfo(cFileName);
        const QString cPath = QDir::cleanPath(cInfo.absoluteFilePath());
        if (Project* pOpen = openProjectOf(cPath)) {
            cAlreadyOpen.append(pOpen);
            continue;
        }
        const Utils::MimeType cType = Utils::mimeTypeForFile(cPath);
        // A failure adds its message and goes on with the next file, so one bad path does not stop
        // the others.
        if (!ProjectManager::canOpenProjectForMimeType(cType)) {
            cErrors.append(tr("Failed opening project \"%1\": No plugin can open project type \"%2\".").arg(QDir::toNativeSeparators(cPath), cType.name()));
            continue;
        }
        if (cInfo.isDir()) {
            cErrors.append(tr("'%1' is a folder, not a file.").arg(QDir::toNativeSeparators(cPath)));
            continue;
        }
        if (!cInfo.isFile()) {
            cErrors.append(tr("Failed opening project \"%1\": Project is not a file.").arg(QDir::toNativeSeparators(cPath)));
            continue;
        }
        Project* pProject = ProjectManager::openProject(cType, Utils::FileName::fromString(cPath));
        if (!pProject) {
            cErrors.append(tr("Failed opening project \"%1\": The project could not be created.").arg(QDir::toNativeSeparators(cPath)));
            continue;
        }
        // The project is ours until the session takes it, so a failed restore has to delete it
        // here. An abort by the user ends the same way, and an empty message is not listed.
        QString cError;
        if (pProject->restoreSettings(&cError) != Project::Ok) {
            if (!cError.isEmpty())
                cErrors.append(cError);
            delete pProject;
            continue;
        }
        // Connected before the session gets the project, so changes of the file list during that
        // step are passed on. The recent entry is noted here as well, so a project that a slot
        // closes at once is still listed.
        if (g_pInstance) {
            connect(pProject, &Project::fileListChanged, g_pInstance, &ProjectExplorerPlugin::fileListChanged);
            cRecent.append({cPath, pProject->displayName()});
        }
        const QPointer<Project> pGuard(pProject);
        SessionManager::addProject(pProject);
        // When a slot has closed the project, no error is reported, and calling projectLoaded
        // could use a deleted object.
        if (!pGuard || !SessionManager::hasProject(pGuard))
            continue;
        pProject->projectLoaded();
        cOpened.append(pGuard);
    }
    // One call for the whole batch writes the lists and rebuilds the menu once.
    if (g_pInstance && !cRecent.isEmpty())
        g_pInstance->addToRecentProjects(cRecent);
    // A project opened from the home page is shown where its tree is; a session being loaded leaves the mode.
    if (!cOpened.isEmpty() && !SessionManager::loadingSession()
        && Core::ModeManager::currentModeId() == Core::Id(Core::Constants::MODE_WELCOME))
        Core::ModeManager::activateMode(Core::Constants::MODE_EDIT);
    // Filtered last, since opening a later project or changing the mode may have closed an earlier
    // one.
    return OpenProjectResult(stillOpen(cOpened), stillOpen(cAlreadyOpen), cErrors.join(QLatin1Char('\n')));
}

// A failure without a text is taken to mean that the files were open already, so the message is
// made from the names of those projects, with its own wording for a single one.
void ProjectExplorerPlugin::showOpenProjectError(const OpenProjectResult& in_cResult)
{
    if (in_cResult)
        return;
    QString cMessage = in_cResult.errorMessage();
    if (cMessage.isEmpty()) {
        QStringList cNames;
        for (const Project* pProject : in_cResult.alreadyOpen())
            cNames.append(QDir::toNativeSeparators(pProject->projectFilePath().toString()));
        cMessage = tr("The projects %1 are open already.").arg(cNames.join(QLatin1String(", ")));
        if (cNames.size() == 1)
            cMessage = tr("The project %1 is open already.").arg(cNames.first());
    }
    QMessageBox::critical(Core::ICore::mainWindow(), tr("Failed to Open Project"), cMessage);
}

void ProjectExplorerPlugin::onOpenFileOrProject()
{
    openOpenProjectDialog();
}

void ProjectExplorerPlugin::openOpenProjectDialog()
{
    QStringList cFilters;
    // With the patterns "*.a" and "*.b" the filter text is "All Projects (*.a *.b);;All Files
    // (*)", and the dialog starts with the first filter. Without patterns only All Files is
    // offered.
    const QStringList cPatterns = ProjectManager::projectFilePatterns();
    if (!cPatterns.isEmpty())
        cFilters.append(tr("All Projects (%1)").arg(cPatterns.join(QLatin1Char(' '))));
    cFilters.append(tr("All Files (*)"));
    const QStringList cFiles = QFileDialog::getOpenFileNames(Core::ICore::mainWindow(), tr("Open File"), QString(),
                                                             cFilters.join(QLatin1String(";;")), nullptr,
                                                             QFileDialog::DontUseNativeDialog);
    QStringList cProjects;
    // The selection is split by type: projects are gathered and opened as one batch, so their
    // errors come in one message, and other files go to an editor at once. A cancelled dialog
    // gives an empty list, and nothing happens.
    for (const QString& cFile : cFiles) {
        if (ProjectManager::canOpenProjectForMimeType(Utils::mimeTypeForFile(cFile)))
            cProjects.append(cFile);
        else
            Core::EditorManager::openEditor(cFile);
    }
    if (!cProjects.isEmpty())
        showOpenProjectError(openProjects(cProjects));
}

void ProjectExplorerPlugin::onCloseAllProjects()
{
    // When the editors could not all be closed, the projects stay open as well. The signal below
    // goes out while the projects are still there for its slots to use.
    if (!Core::EditorManager::closeAllEditors())
        return;
    emit aboutToCloseAllProjects();
    SessionManager::closeAllProjects();
}

// The two stored lists are matched by index, and a missing name is replaced by the file name: with
// the files /p/a.pro and /p/b.pro but only the name "A", the second entry is named b.pro.
QList<QPair<QString, QString>> ProjectExplorerPlugin::recentProjects()
{
    QSettings* pSettings = Core::ICore::settings();
    const QStringList cFiles = pSettings->value(QLatin1String(g_cRecentFilesKey)).toStringList();
    const QStringList cNames = pSettings->value(QLatin1String(g_cRecentNamesKey)).toStringList();
    QList<QPair<QString, QString>> cResult;
    for (int i = 0; i < cFiles.size(); ++i)
        cResult.append({cFiles[i], i < cNames.size() ? cNames[i] : QFileInfo(cFiles[i]).fileName()});
    return cResult;
}

// The opened ones come first, the last opened at the top; an earlier entry of the same file goes.
void ProjectExplorerPlugin::addToRecentProjects(const QList<QPair<QString, QString>>& in_cOpened)
{
    // With a, b, a opened and c, b stored, the backward walk takes a and b and skips the first a;
    // of the stored entries c follows and b is dropped, giving a, b, c. Both loops stop at the
    // limit, so the oldest entries fall off.
    QStringList cFiles;
    QStringList cNames;
    QSet<QString> cOpened;
    for (auto it = in_cOpened.crbegin(); it != in_cOpened.crend() && cFiles.size() < g_nMaxRecentProjects; ++it) {
        if (cOpened.contains(it->first))
            continue;
        cOpened.insert(it->first);
        cFiles.append(it->first);
        cNames.append(it->second);
    }
    for (const QPair<QString, QString>& cEntry : in_cOpened)
        cOpened.insert(cEntry.first);
    if (cFiles.size() < g_nMaxRecentProjects) {
        const QList<QPair<QString, QString>> cRecent = recentProjects();
        for (int i = 0; i < cRecent.size() && cFiles.size() < g_nMaxRecentProjects; ++i) {
            if (cOpened.contains(cRecent[i].first))
                continue;
            cFiles.append(cRecent[i].first);
            cNames.append(cRecent[i].second);
        }
    }
    // Both lists are written together, as recentProjects matches them by index.
    Core::ICore::settings()->setValue(QLatin1String(g_cRecentFilesKey), cFiles);
    Core::ICore::settings()->setValue(QLatin1String(g_cRecentNamesKey), cNames);
    emit recentProjectsChanged();
}

void ProjectExplorerPlugin::updateRecentProjectsMenu()
{
    // The menu is rebuilt from the stored lists; clearing it also deletes the old actions, and
    // their connections with them.
    m_pRecentMenu->clear();
    const QList<QPair<QString, QString>> cRecent = recentProjects();
    for (const auto& cEntry : cRecent) {
        QAction* pAction = m_pRecentMenu->addAction(QDir::toNativeSeparators(cEntry.first));
        const QString cFile = cEntry.first;
        connect(pAction, &QAction::triggered, this, [cFile] { showOpenProjectError(openProject(cFile)); });
    }
    m_pRecentMenu->setEnabled(!cRecent.isEmpty());
    if (cRecent.isEmpty())
        return;
    m_pRecentMenu->addSeparator();
    QAction* pClear = m_pRecentMenu->addAction(tr("Clear Menu"));
    connect(pClear, &QAction::triggered, this, [this] {
        // Removing the group key removes both lists below it; the signal then rebuilds the menu,
        // which ends up empty and disabled.
        Core::ICore::settings()->remove(QLatin1String("ProjectExplorer/RecentProjects"));
        emit recentProjectsChanged();
    });
}

// Saves, builds and deploys the project, then runs it if that succeeds. Does nothing without a
// project or while a build is running. When the queue is still working, the method returns and a
// connection starts the run later.
void ProjectExplorerPlugin::runProject(Project* in_pProject, Core::Id in_cRunMode, bool in_bSkipDeploy,
                                       bool in_bSkipDependencies)
{
    BuildManager* pManager = BuildManager::instance();
    if (!g_pInstance || !in_pProject || !pManager || BuildManager::isBuilding())
        return;
    // Skipping the deploy skips the build as well: the run starts at once.
    if (in_bSkipDeploy) {
        g_pInstance->startRun(in_pProject, in_cRunMode);
        return;
    }
    const QList<Core::Id> cLists{Constants::BUILDSTEPS_BUILD, Constants::BUILDSTEPS_DEPLOY};
    const QPointer<Project> pAsked(in_pProject);
    if (!saveModifiedFiles(in_pProject, !in_bSkipDependencies, cLists))
        return;
    // The question's loop may have closed the project or started a build.
    if (!pAsked || !SessionManager::hasProject(pAsked) || BuildManager::isBuilding())
        return;
    // A queue that ends while it is set up (nothing to do, or a step that cannot start) reports it before
    // buildProject returns.
    bool bEnded = false;
    bool bSucceeded = false;
    const QMetaObject::Connection cEarly = connect(pManager, &BuildManager::buildQueueFinished, g_pInstance,
                                                  [&bEnded, &bSucceeded](bool in_bSuccess) {
                                                      bEnded = true;
                                                      bSucceeded = in_bSuccess;
                                                  });
    const bool bQueued = BuildManager::buildProject(in_pProject, cLists, !in_bSkipDependencies);
    // The early slot refers to local variables, so it must be cut before this method returns.
    disconnect(cEarly);
    // Three outcomes follow: a queue that has ended already is judged by its result, the run
    // starts at once when nothing was queued, and a queue still working is waited for.
    if (bEnded) {
        if (bSucceeded)
            g_pInstance->startRun(in_pProject, in_cRunMode);
        return;
    }
    if (!bQueued) {
        g_pInstance->startRun(in_pProject, in_cRunMode);
        return;
    }
    const QPointer<Project> pProject(in_pProject);
    // The slot serves one queue only, so it cuts its own connection first; otherwise each later
    // successful build would start the run again. The handle is shared because it gets its value
    // only after connect has taken the slot with its copy of the pointer.
    auto pConnection = std::make_shared<QMetaObject::Connection>();
    *pConnection = connect(pManager, &BuildManager::buildQueueFinished, g_pInstance,
                           [pConnection, pProject, in_cRunMode](bool in_bSuccess) {
                               disconnect(*pConnection);
                               if (in_bSuccess && pProject && g_pInstance)
                                   g_pInstance->startRun(pProject, in_cRunMode);
                           });
}

// True means that the caller may go on: nothing was modified, the files were saved, or the user
// chose to go on without saving. Cancelling, or a save reported as failed, gives false.
bool ProjectExplorerPlugin::saveModifiedFiles(Project* in_pProject, bool in_bDependencies,
                                              const QList<Core::Id>& in_cStepLists)
{
    // Without a project the session's whole project order is looked at; with one, either the order
    // worked out for it or the project alone.
    const QList<Project*> cProjects = !in_pProject      ? SessionManager::projectOrder()
                                      : in_bDependencies ? SessionManager::projectOrder(in_pProject)
                                                         : QList<Project*>{in_pProject};
    const QList<Core::IDocument*> cModified = modifiedDocumentsOf(cProjects);
    if (cModified.isEmpty())
        return true;
    if (g_cSettings.saveBeforeBuild)
        return Core::DocumentManager::saveModifiedDocumentsSilently(cModified);
    QList<QPointer<Core::IDocument>> cDocuments;
    QStringList cNames;
    for (Core::IDocument* pDocument : cModified) {
        cDocuments.append(pDocument);
        cNames.append(pDocument->filePath().toUserOutput());
    }
    // Giving both texts to one arg call replaces both places in a single pass, so a "%1" or "%2"
    // within a file name stays as it is.
    QMessageBox cBox(QMessageBox::Question, tr("Save Changes"),
                     tr("Save the changes before you %1?\n\nThese files have unsaved changes; without saving, they "
                        "are used as they are saved on disk:\n%2")
                         .arg(BuildManager::requestText(in_pProject, in_cStepLists), cNames.join(QLatin1Char('\n'))),
                     QMessageBox::NoButton, Core::ICore::mainWindow());
    // By default the box guesses the format, and a file name that looks like markup could be shown
    // as rich text.
    cBox.setTextFormat(Qt::PlainText);
    QPushButton* pSave = cBox.addButton(tr("Save All"), QMessageBox::AcceptRole);
    QPushButton* pAnyway = cBox.addButton(tr("%1 Anyway").arg(BuildManager::actionName(in_cStepLists)),
                                          QMessageBox::DestructiveRole);
    // Cancel also answers the Escape key and the closing of the box; neither button above is then
    // the clicked one, and the method returns false.
    cBox.addButton(QMessageBox::Cancel);
    cBox.setDefaultButton(pSave);
    cBox.setCheckBox(new QCheckBox(tr("Always save files before build")));
    cBox.exec();
    if (cBox.clickedButton() == pAnyway)
        return true;
    if (cBox.clickedButton() != pSave)
        return false;
    // The check box counts only together with Save All; ticked and then answered otherwise, it
    // changes nothing. A copy is changed, because setProjectExplorerSettings compares with
    // g_cSettings and would neither store nor emit anything if that were changed in place.
    if (cBox.checkBox()->isChecked()) {
        ProjectExplorerSettings cSettings = g_cSettings;
        cSettings.saveBeforeBuild = true;
        setProjectExplorerSettings(cSettings);
    }
    // The question ran a nested loop: a document closed meanwhile is no longer saved.
    QList<Core::IDocument*> cOpen;
    for (const QPointer<Core::IDocument>& pDocument : qAsConst(cDocuments))
        if (pDocument)
            cOpen.append(pDocument);
    return Core::DocumentManager::saveModifiedDocumentsSilently(cOpen);
}

// Gives the control that startRun made last; a second run takes the place of the first here,
// although startRun itself does not stop the first.
RunControl* ProjectExplorerPlugin::currentRunControl()
{
    return g_pInstance ? g_pInstance->m_pRunControl.data() : nullptr;
}

// Needs an active target with an active run configuration; without them a message is written and
// nothing starts.
void ProjectExplorerPlugin::startRun(Project* in_pProject, Core::Id in_cRunMode)
{
    Target* pTarget = in_pProject->activeTarget();
    RunConfiguration* pConfiguration = pTarget ? pTarget->activeRunConfiguration() : nullptr;
    if (!pConfiguration) {
        Core::MessageManager::write(tr("\"%1\" has nothing to run.").arg(in_pProject->displayName()));
        return;
    }
    auto* pControl = new RunControl(pConfiguration, in_cRunMode);
    // As a child of the plug-in, a control still there at the end is deleted with it; otherwise it
    // goes earlier, after it stops or fails.
    pControl->setParent(this);
    m_pRunControl = pControl;
    // The deletion waits for the event loop, because the control is still emitting its signal when
    // the slot runs.
    connect(pControl, &RunControl::stopped, pControl, &QObject::deleteLater);
    connect(pControl, &RunControl::failed, pControl, [pControl](const QString& in_cMessage) {
        Core::MessageManager::write(in_cMessage, Core::MessageManager::Flash);
        pControl->deleteLater();
    });
    // This signal comes with the deferred deletion, so the run actions are refreshed once more
    // when the control goes.
    connect(pControl, &QObject::destroyed, this, &ProjectExplorerPlugin::updateRunActions);
    emit runControlStarted(pControl);
    emit updateRunActions();
    // Started last: a control that fails within this call finds its slots connected, and listeners
    // of runControlStarted have had their chance to connect to it.
    pControl->start();
}

} // namespace ProjectExplorer
