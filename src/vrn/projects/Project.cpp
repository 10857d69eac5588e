/*
 * Ties an IDE project to its ProjectFile and keeps targets, deploy configurations, file tree,
 * devices and session data in step with it. Signals mostly trigger delay events, whose handlers do
 * the loading, tree building and code model updates later. A load runs under a lock shared by the
 * projects; finaliseLoad then reconnects the target signals and asks for the tree. Flags at file
 * scope stop changes mirrored between projects from being mirrored back, and member flags mark a
 * project's own work. When a kit's folder moves, projects, editors, breakpoints and symbol files
 * are led to the new one.
 */
#include "vrn/projects/Project.h"

#include "vrn/build_deploy_run/BuildConfigurationFactory.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/DeployStepDevice.h"
#include "vrn/build_deploy_run/DeployStepProject.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/plugin/Settings.h"
#include "vrn/projects/AliasTable.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/ProjectNode.h"
#include "vrn/projects/PropertyEditDialog.h"
#include "vrn/projects/WorkspaceManager.h"
#include "vrn/projects/XmlFile.h"
#include "vrn/toolchain/ToolChain.h"

#include "common/DelayEvent.h"
#include "common/Document.h"
#include "common/UserSettings.h"
#include "common/FileFunctions.h"
#include "config/Configurations.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/SymbolManager.h"
#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/CoreConstants.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/DocumentModel.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/FileUtils.h"
#include "coreplugin/ICore.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/NavigationWidget.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/ContainerNode.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/DeployConfigurationFactory.h"
#include "projectexplorer/FileNode.h"
#include "projectexplorer/FolderNode.h"
#include "projectexplorer/Kit.h"
#include "projectexplorer/KitManager.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectNode.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/ProjectTreeWidget.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include "utils/PersistentSettings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMap>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QVector>

#include <algorithm>
#include <set>
#include <utility>

using ProjectExplorer::BuildConfiguration;
using ProjectExplorer::DeployConfiguration;
using ProjectExplorer::FileNode;
using ProjectExplorer::FolderNode;
using ProjectExplorer::Node;
using ProjectExplorer::SessionManager;
using ProjectExplorer::SetActive;
using ProjectExplorer::Target;

namespace Morvanth {
namespace Vrn {
namespace Projects {

namespace {

const char g_cAllDeployKey[] = "ProjectExplorer.AllDeployConfigurations";
const char g_cNetworkIcon[] = ":/morvanth/images/network_folder.png";
const char g_cProjectIcon[] = ":/morvanth/images/project.png";
// Decides the tree type of a project that has none yet: 20 files still give type 2, where files go
// straight under the root, and 21 give type 1, where they are nested in folders.
const int g_nListLimit = 20;

const char g_cSaveCommand[] = "Zelk.ProjectExplorer.SaveProject";

// Held for the whole of a load, message boxes included. Such a box runs an event loop in which
// another project's load event can arrive on the same thread, so loadProject uses tryLock and
// comes back later; a blocking lock would wait for itself there.
QMutex s_cLoadLock;
// The flags are shared by the projects because a mirrored change raises its signal in another
// Project object, where a member flag of the project that began it would not be seen.
bool s_bSpreading = false;
bool s_bAddingDeploy = false;
bool s_bRemovingDeploy = false;
bool s_bRenamingDeploy = false;

// Sets a re-entry flag for its lifetime.
class FlagGuard
{
public:
    // The earlier value is kept, so that guards can nest: createKitTarget sets the deploy flags
    // and calls createDeployConfigurations, which sets them again, and the end of the inner guard
    // leaves them true.
    explicit FlagGuard(bool& io_bFlag) : m_bFlag(io_bFlag), m_bWas(io_bFlag) { m_bFlag = true; }
    ~FlagGuard() { m_bFlag = m_bWas; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_bFlag;
    bool m_bWas;
};

QString snapshotFailure(const QString& in_cPath, QString& io_cError)
{
    const QString cLine = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(in_cPath), io_cError);
    // The callers use one error string for a whole run of snapshots. Emptying it here keeps this
    // text from being reported again for a later file that fails without a message.
    io_cError.clear();
    return cLine;
}

QString deployKey(const QString& in_cName)
{
    // The key under which a project's store keeps the device URI of a deploy target: the name
    // "Board" gives "/deploy/Board". Reading, writing and renaming must all build the key here to
    // meet again.
    return QStringLiteral("/deploy/") + in_cName;
}

bool hasDeployNamed(ProjectExplorer::Target* in_pTarget, const QString& in_cName)
{
    const QList<ProjectExplorer::DeployConfiguration*> cList = in_pTarget->deployConfigurations();
    return std::any_of(cList.cbegin(), cList.cend(), [&in_cName](ProjectExplorer::DeployConfiguration* in_pDeploy) {
        return in_pDeploy->displayName() == in_cName;
    });
}

QStringRef kitPart(const QString& in_cKey)
{
    return in_cKey.leftRef(in_cKey.lastIndexOf('/'));
}

// Equal ignoring case; the usual exact match is tried first.
bool sameKit(const QStringRef& in_cA, const QString& in_cB)
{
    return in_cA == in_cB || in_cA.compare(in_cB, Qt::CaseInsensitive) == 0;
}

// The same file however it was named: through a symbolic link or by its real path.
bool sameFile(const QFileInfo& in_cA, const QFileInfo& in_cB)
{
    if (in_cA.absoluteFilePath() == in_cB.absoluteFilePath())
        return true;
    const QString cA = in_cA.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist. Without the first test two
    // different missing files would count as the same one.
    return !cA.isEmpty() && cA == in_cB.canonicalFilePath();
}

// Calls one slot of the projects added to it, in the order they were added, when its action triggers: one
// connection per tree command serves every project. A project that is gone is skipped, one added while the
// slots run is called from the next trigger on, as with a connection of its own.
class TreeActionDispatch : public QObject
{
public:
    // The action is the parent, so the dispatch is deleted along with it and cannot be left
    // connected to an action that is gone.
    TreeActionDispatch(QAction* in_pAction, void (Project::*in_pSlot)()) : QObject(in_pAction), m_pSlot(in_pSlot)
    {
        connect(in_pAction, &QAction::triggered, this, &TreeActionDispatch::onTriggered);
    }

    void add(Project* in_pProject)
    {
        // The entries of projects that are gone are dropped whenever the list has doubled since.
        if (m_cProjects.size() >= m_nSweepAt) {
            m_cProjects.removeAll(QPointer<Project>());
            // With 10 living projects left after a sweep the next one comes at 36 entries, with
            // none left at 16 again. The limit grows with the list, so adding a project stays
            // cheap on average.
            m_nSweepAt = 2 * m_cProjects.size() + 16;
        }
        m_cProjects.append(in_pProject);
    }

private:
    void onTriggered()
    {
        // The loop runs over a copy because a slot may open a project, and so append to the
        // member, while it runs. The copied pointers still turn null when a slot deletes a project
        // further down the list.
        const QVector<QPointer<Project>> cProjects = m_cProjects;
        for (const QPointer<Project>& pProject : cProjects)
            if (pProject)
                (pProject.data()->*m_pSlot)();
    }

    void (Project::*m_pSlot)();
    QVector<QPointer<Project>> m_cProjects;
    int m_nSweepAt = 16;
};

// The dispatch of a tree command's action, made with the first project that uses the action.
TreeActionDispatch* treeActionDispatch(int in_nCommand, QAction* in_pAction, void (Project::*in_pSlot)())
{
    // Index 0 is the save command and 1 to 6 are the commands of the table in registerTreeActions.
    // A command added there needs a further place here.
    static QPointer<TreeActionDispatch> s_cDispatches[7];
    QPointer<TreeActionDispatch>& pDispatch = s_cDispatches[in_nCommand];
    // The pointer is null once the action took its dispatch with it. The test of the parent
    // catches the other case, a different action now standing for the same command, where the old
    // dispatch would no longer be triggered by it.
    if (!pDispatch || pDispatch->parent() != in_pAction)
        pDispatch = new TreeActionDispatch(in_pAction, in_pSlot);
    return pDispatch;
}

QList<Project*> sessionProjects()
{
    // Projects of other types may be open in the session too; the cast leaves them out, so the
    // loops below can call this class's own members. The list is a new one, and its pointers own
    // nothing.
    QList<Project*> cResult;
    for (ProjectExplorer::Project* pProject : SessionManager::projects())
        if (auto* pOwn = qobject_cast<Project*>(pProject))
            cResult.append(pOwn);
    return cResult;
}

} // namespace

// Prepares names, the project file and the connections, but leaves the load to the delay event
// triggered at the end, so that opening a project returns before its file is read and its targets
// are made.
Project::Project(const Utils::FileName& in_cFile)
    : ProjectExplorer::Project(QLatin1String(Constants::PROJECT_MIME_TYPE), in_cFile),
      m_pTreeDelay(new Helper::DelayEvent(QStringLiteral("Project::onDelayBuildFileNodeTree()"), 2000, this,
                                          &Project::onDelayEventBuildFileNodeTree)),
      m_pLoadDelay(new Helper::DelayEvent(QStringLiteral("Project::onDelayEventLoadProject()"), 500, this,
                                          &Project::onDelayEventLoadProject)),
      m_pDefaultConfigurationDelay(new Helper::DelayEvent(QStringLiteral("Project::onDelaySetDefaultConfiguration"),
                                                          100, this, &Project::onDelayEventSetDefaultConfiguration)),
      m_pCodeModelDelay(new Helper::DelayEvent(QStringLiteral("Project::onDelayUpdateCodeModel()"), 500, this,
                                               &Project::onDelayEventUpdateCodeModel)),
      m_pPluginsDelay(new Helper::DelayEvent(QStringLiteral("Project::onDelayEventUpdatePlugins()"), 500, this,
                                             &Project::onDelayEventUpdatePlugins))
{
    // The delay events become children of the project and are deleted with it; the destructor has
    // no need to name them.
    for (Helper::DelayEvent* pEvent :
         {m_pTreeDelay, m_pLoadDelay, m_pDefaultConfigurationDelay, m_pCodeModelDelay, m_pPluginsDelay})
        pEvent->setParent(this);
    setId(Constants::PROJECT_TYPE);
    setProjectLanguages(Core::Context("C"));
    m_cFileName = QFileInfo(in_cFile.toString()).completeBaseName();
    setDisplayName(m_cFileName);
    setFolderIcon(containerNode());

    QString cPath = in_cFile.toString();
    const QString cLong = QString::fromStdString(Common::File::longPathName(cPath.toStdString()));
    // longPathName gives the path as the disk spells it. The project file takes that spelling, and
    // the message tells the user why the path differs from the one asked for; an empty result
    // leaves the path as it was.
    if (!cLong.isEmpty() && cLong != cPath) {
        report(tr("WARNING: '%1' is the wrong case and has been corrected to '%2'").arg(cPath, cLong));
        cPath = cLong;
    }
    m_pProjectFile = new ProjectFile(this, cPath);
    QString cRoot;
    WorkspaceManager::instance()->findWorkspaceRoot(cRoot);

    connect(SessionManager::instance(), &SessionManager::startupProjectChanged, this, &Project::onStartupProjectChanged);
    connect(m_pProjectFile, &ProjectFile::buildFileNodeTree, this, &Project::onBuildFileNodeTree);
    connect(m_pProjectFile, &ProjectFile::projectFileChanged, this, &Project::modifiedChanged);
    connect(m_pProjectFile, &ProjectFile::createTargets, this, &Project::onCreateTargets);
    // Qt calls slots in the order they were connected. The project file hears of an added target
    // before onTargetAdded does, which then asks the file for the target's configuration, so these
    // two lines should keep their order.
    connect(this, &Project::addedTarget, m_pProjectFile, &ProjectFile::onAddedTarget);
    connect(this, &Project::addedTarget, this, &Project::onTargetAdded);
    connect(this, &Project::removedTarget, m_pProjectFile, &ProjectFile::onRemovedTarget);
    if (ProjectExplorer::KitManager* pKits = ProjectExplorer::KitManager::instance()) {
        connect(pKits, &ProjectExplorer::KitManager::kitRemoved, this, &Project::onKitRemoved);
        connect(pKits, &ProjectExplorer::KitManager::kitAdded, this, &Project::onKitAdded);
    }
    connectTargetSignals();
    registerTreeActions();

    // Opens the parsing state that loadProject closes with emitParsingFinished. Whoever triggers
    // the load delay for a fresh read calls this first.
    emitParsingStarted();
    m_pLoadDelay->trigger(false);
}

Project::~Project()
{
    // The update may still be running on another thread. Cancelling only asks it to stop, so the
    // destructor also waits until it has ended before the project file it belongs to is deleted.
    QFuture<void> cUpdate = m_pProjectFile->codeModelUpdate();
    if (cUpdate.isRunning()) {
        cUpdate.cancel();
        cUpdate.waitForFinished();
    }
    // Signals the project file sends while it is being deleted must not reach slots that use
    // m_pProjectFile.
    disconnect(m_pProjectFile, nullptr, this, nullptr);
    delete m_pProjectFile;
    // isModified tests this pointer, so a question that arrives during the rest of the destruction
    // gets false instead of reading a deleted object.
    m_pProjectFile = nullptr;
    setRootProjectNode(nullptr);
}

bool Project::isLoading() const
{
    return m_pProjectFile->isLoading();
}

// Reports go to the general messages pane.
void Project::report(const QString& in_cText)
{
    Core::MessageManager::write(in_cText);
}

bool Project::isStartupProject() const
{
    return SessionManager::startupProject() == this;
}

void Project::restartCodeModelDelay()
{
    // Requests from projects other than the start-up project are dropped, not kept for later. The
    // pending flag stays set until the update begins, which lets onCurrentProjectChanged trigger a
    // waiting update once more.
    if (!isStartupProject())
        return;
    m_bCodeModelPending = true;
    m_pCodeModelDelay->trigger(false);
}

// ---- Loading.

void Project::onDelayEventLoadProject(const Helper::DelayEvent&)
{
    loadProject();
}

bool Project::loadProject()
{
    if (!s_cLoadLock.tryLock()) {
        // A false result can mean "not yet" as well as "failed": here another load holds the lock,
        // and this project tries again when its delay has passed.
        m_pLoadDelay->trigger(false);
        return false;
    }
    // While targets are being made and removed by the load, their changes must not look like a
    // choice of the user, which onActiveTargetChanged would spread to the other projects.
    // finaliseLoad connects both signals again.
    disconnect(m_cActiveTargetConnection);
    disconnect(m_cTreeConnection);
    if (!WorkspaceManager::instance()->isLoading())
        WorkspaceManager::instance()->resetKitChoice();
    Config::Configurations::instance()->markKitsForEnumeration();
    const bool bLoaded = m_pProjectFile->load();
    // Remembered for toMap, which leaves the side file alone while the last load was not a
    // success.
    m_bLoaded = bLoaded;
    // A project in a kit is read from the kit's folder of now.
    const QString cFile = m_pProjectFile->filePath().toString();
    if (m_pProjectFile->isSdkProject() && QFileInfo::exists(cFile))
        followProjectFile(cFile);
    // Sent on success and on failure alike, before any message box opens, so that the project does
    // not stay in its parsing state while a box waits for an answer.
    emitParsingFinished(bLoaded);
    restartCodeModelDelay();
    if (!bLoaded) {
        const QString cProblem = m_pProjectFile->loadProblem();
        if (cProblem.isEmpty()) {
            // The path is the file's: shown as it is, never as markup.
            QMessageBox cBox(QMessageBox::Information, tr("Load Project"),
                             tr("Failed opening project '%1': Project may be corrupt")
                                 .arg(m_pProjectFile->filePath().toString()),
                             QMessageBox::Ok, Core::ICore::mainWindow());
            cBox.setTextFormat(Qt::PlainText);
            cBox.exec();
        } else {
            warnPlain(tr("Load Project"), cProblem);
        }
    } else {
        // The earlier file list is kept, so rebuildFileNodes can compare with it and leave the
        // tree alone when the files are the same.
        finaliseLoad(true);
    }
    if (m_pProjectFile->isSdkProject() && !QFileInfo::exists(m_pProjectFile->filePath().toString()))
        showMissingProject();
    // The lock is released by hand. A return added between the tryLock and this line would have to
    // unlock as well, or no project could load again.
    s_cLoadLock.unlock();
    return bLoaded;
}

void Project::warnPlain(const QString& in_cTitle, const QString& in_cText)
{
    QMessageBox cBox(QMessageBox::Warning, in_cTitle, in_cText, QMessageBox::Ok, Core::ICore::mainWindow());
    cBox.setTextFormat(Qt::PlainText);
    cBox.exec();
}

// The Projects pane lets the user find a project file that is missing from its kit.
void Project::showMissingProject()
{
    auto pTree = qobject_cast<ProjectExplorer::ProjectTreeWidget*>(
        Core::NavigationWidget::activateSubWidget(ProjectExplorer::Constants::PROJECTTREE_ID, Core::Side::Left));
    // Each load that finds the file missing passes here. The unique connection keeps a single
    // activation in the tree from opening the file dialog several times.
    if (pTree)
        connect(pTree->treeView(), &QAbstractItemView::activated, this, &Project::onProjectActivated,
                Qt::UniqueConnection);
}

// Acts for the current project of the tree only: the file chosen becomes the project file, in "sdk://" form
// when it lies in the kit.
void Project::onProjectActivated(QModelIndex)
{
    // The tree view is shared: with several projects missing, each has its slot connected to it,
    // and this test leaves the answer to one.
    if (ProjectExplorer::ProjectTree::currentProject() != this)
        return;
    // A table of its own with the "sdk" alias alone is enough for both directions: it turns the
    // node's path into a real folder to start the dialog in, and the chosen file back into its
    // alias form.
    AliasTable cAliases;
    cAliases.setAlias(QStringLiteral("sdk"), WorkspaceManager::instance()->aliasValue(QStringLiteral("sdk")));
    const QString cFolder = cAliases.resolvePath(containerNode()->filePath().toString());
    const QString cChosen = QFileDialog::getOpenFileName(nullptr, tr("Missing Project '%1'").arg(displayName()),
                                                         QFileInfo(cFolder).absolutePath(),
                                                         tr("Project File (*.x2p);; All Files (*.*)"), nullptr,
                                                         QFileDialog::DontUseNativeDialog);
    if (!cChosen.isEmpty()) {
        if (auto pTree = qobject_cast<ProjectExplorer::ProjectTreeWidget*>(Core::NavigationWidget::activateSubWidget(
                ProjectExplorer::Constants::PROJECTTREE_ID, Core::Side::Left)))
            disconnect(pTree->treeView(), &QAbstractItemView::activated, this, &Project::onProjectActivated);
        // A file outside the kit is kept absolute; the workspace stores it as it stores its other projects.
        const QString cFile = QFileInfo(cChosen).absoluteFilePath();
        // The order matters. The project file takes the new path first, followProjectFile then
        // moves the document, build folders and workspace entry, and after that the workspace is
        // saved, so that what is stored names the new file. The load triggered last reads from
        // there.
        m_pProjectFile->setOpenedPath(cAliases.aliasPath(cFile, false));
        m_pProjectFile->setFilePath(Utils::FileName::fromString(cFile));
        followProjectFile(cFile);
        WorkspaceManager::instance()->saveWorkspace();
        emitParsingStarted();
        m_pLoadDelay->trigger(false);
        m_pTreeDelay->trigger(false);
    }
    // This runs after a cancelled dialog too, as it stands outside the branch for a chosen file.
    // The commands are shared by the projects, so enabling them here enables them for the others
    // as well.
    for (const char* pId : {"Zelk.ProjectExplorer.Rename", "Zelk.ProjectExplorer.ShowInExplorer",
                            "Zelk.ProjectExplorer.SnapshotAllProjects", "Zelk.ProjectExplorer.RevertAllProjects",
                            "Zelk.ProjectExplorer.Paths", "Zelk.ProjectExplorer.ParseProject"})
        if (Core::Command* pCommand = Core::ActionManager::command(pId))
            pCommand->action()->setEnabled(true);
}

void Project::onDelayEventUpdatePlugins(const Helper::DelayEvent&)
{
    // The delay may end after another project became the start-up project; the device lock then
    // belongs to that one's kit, and this call would set the wrong one.
    if (!isStartupProject())
        return;
    if (Debugger::DebugManager* pManager = Debugger::DebugManager::instance())
        pManager->updateDeviceLock(activeKitName(), true);
}

void Project::finaliseLoad(bool in_bKeepFiles)
{
    if (isParsing() && m_pLoadDelay->isActive())
        m_pLoadDelay->trigger(true);
    m_pProjectFile->setSdkAlias(activeKitName());
    // The name is taken from the first source that has one: the name the workspace gave, the
    // current display name, then the base name of the project file.
    QString cName = m_cWorkspaceName;
    if (cName.isEmpty())
        cName = displayName();
    if (cName.isEmpty())
        cName = QFileInfo(m_pProjectFile->displayName()).completeBaseName();
    setDisplayName(cName);
    connectTargetSignals();
    // The tree build in progress would be asked for again from within itself. The name and the
    // connections above are done by then, so just the new tree request is left out.
    if (m_bBuildingNodes)
        return;
    // Clearing the list makes rebuildFileNodes see a difference even when the project still has
    // the same files, which forces the nodes to be built.
    if (!in_bKeepFiles)
        m_cTreeFiles.clear();
    m_pTreeDelay->trigger(false);
}

void Project::setWorkspaceName(const QString& in_cName)
{
    // A name that adds nothing is not stored: for a project file "Blinky.x2p" the workspace name
    // "Blinky" leaves m_cWorkspaceName as it is. An empty m_cWorkspaceName thus stands for "no
    // name of its own", which workspaceName answers with the display name.
    if (in_cName == displayName() || in_cName == m_cFileName)
        return;
    m_cWorkspaceName = in_cName;
    setDisplayName(in_cName);
}

QString Project::workspaceName() const
{
    return m_cWorkspaceName.isEmpty() ? displayName() : m_cWorkspaceName;
}

QString Project::loadMessages(int in_nCategory) const
{
    // Categories run from 0 to 2; a number outside that range gives an empty text and does not
    // reach the project file.
    return in_nCategory < 0 || in_nCategory > 2 ? QString() : m_pProjectFile->message(in_nCategory);
}

void Project::setProjectFilePath(const QString& in_cPath, bool in_bReset)
{
    // With in_bReset the project is taken to lie somewhere else: the remembered root folder is
    // dropped and the root node replaced by an empty one, to be filled by the next tree build. A
    // rename passes false and keeps the nodes, since the files have not moved.
    if (in_bReset)
        m_cRootFolder.clear();
    const Utils::FileName cFile = Utils::FileName::fromString(in_cPath);
    containerNode()->setDisplayName(in_cPath);
    document()->setFilePath(cFile);
    // The container node stands for the project's folder, not its file, hence the parent directory
    // here while the document takes the file itself. The line -1 stands for no line.
    containerNode()->setAbsoluteFilePathAndLine(cFile.parentDir(), -1);
    if (in_bReset && rootProjectNode())
        setRootProjectNode(std::make_unique<ProjectNode>(this, in_cPath));
}

bool Project::setDocumentsRegistered(bool in_bRegister)
{
    if (in_bRegister) {
        Core::DocumentManager::addDocument(m_pProjectFile);
        Core::DocumentManager::addDocument(document());
        return true;
    }
    // The project file and the base class's document are registered as a pair and must leave as a
    // pair. The result tells about the project file alone.
    const bool bRemoved = Core::DocumentManager::removeDocument(m_pProjectFile);
    Core::DocumentManager::removeDocument(document());
    return bRemoved;
}

void Project::notifyFileListChanged()
{
    restartCodeModelDelay();
    emit fileListChanged();
}

// A workspace load refreshes them once, when it ends.
void Project::refreshAllDependencies()
{
    if (WorkspaceManager::instance()->isLoading())
        return;
    for (Project* pProject : sessionProjects())
        emit pProject->refreshDependencies();
}

namespace {

// The path in the new folder of a path below the old one; empty for a path elsewhere.
QString movedPath(const QString& in_cPath, const QString& in_cOld, const QString& in_cNew)
{
    // The '/' after the old folder makes the match end at a folder name: with "/kits/a" moved to
    // "/kits/b", "/kits/a/src/x.c" becomes "/kits/b/src/x.c", while "/kits/ab/x.c" gives an empty
    // result. So does "/kits/a" itself. Only the path is cleaned here, so both folders must come
    // in clean, without a trailing slash.
    const QString cPath = QDir::cleanPath(in_cPath);
    if (!cPath.startsWith(in_cOld + QLatin1Char('/')))
        return QString();
    return in_cNew + cPath.mid(in_cOld.size());
}

// Both files read whole and alike; false when either cannot be read.
bool sameContents(const QString& in_cFirst, const QString& in_cSecond)
{
    QFile cFirst(in_cFirst);
    QFile cSecond(in_cSecond);
    // The sizes are compared before anything is read, which settles many differences cheaply. A
    // file that cannot be read counts as different, so that callers warn or ask where they cannot
    // tell.
    if (!Common::File::openRegularFile(cFirst) || !Common::File::openRegularFile(cSecond)
        || cFirst.size() != cSecond.size())
        return false;
    return cFirst.readAll() == cSecond.readAll();
}

// The symbol files of the last build: those of the old folder are its copies in the new one.
void moveSymbolFiles(const QString& in_cOld, const QString& in_cNew)
{
    // The list is a copy that is changed and handed back as a whole, and only if a path in it lay
    // below the old folder.
    Morvanth::Debugger::ELFlist cFiles = Debugger::DebugManager::buildSymbolFiles();
    bool bMoved = false;
    for (Morvanth::Debugger::ELF& cFile : cFiles) {
        const QString cMoved = movedPath(QString::fromStdString(cFile.file), in_cOld, in_cNew);
        if (!cMoved.isEmpty()) {
            cFile.file = cMoved.toStdString();
            bMoved = true;
        }
    }
    if (bMoved)
        Debugger::DebugManager::setBuildSymbolFiles(cFiles);
}

// The symbol files the projects' stores list per device, and the debugger's list (once no session holds it):
// those of the old folder are its copies in the new one. The warnings for the stores that were not changed.
QStringList moveStoredSymbolFiles(const QString& in_cOld, const QString& in_cNew)
{
    QStringList cWarnings;
    const std::string cOld = in_cOld.toStdString();
    const std::string cNew = in_cNew.toStdString();
    for (Project* pProject : sessionProjects()) {
        // The store is named after the project's file path, so it must be looked up with the path
        // the project has now. Projects outside the kit are visited as well: their stores may list
        // symbol files that lie in the kit.
        const QString cStore = Settings::storeName(pProject->projectFilePath().toString());
        Common::File::UserSettings cSettings;
        if (!Morvanth::Debugger::SymbolManager::moveStoredSymbolFiles(cSettings, cStore.toUtf8().constData(), cOld,
                                                                       cNew))
            cWarnings << QCoreApplication::translate("Morvanth::Vrn::Projects::Project",
                                                        "WARNING: The symbol files listed in '%1' could not be moved "
                                                        "to the kit's new folder '%2' (%3).")
                                .arg(QDir::toNativeSeparators(QString::fromStdString(cSettings.path())),
                                     QDir::toNativeSeparators(in_cNew),
                                     QString::fromStdString(cSettings.problem().empty() ? cSettings.saveProblem()
                                                                                         : cSettings.problem()));
    }
    Debugger::DebugManager* pDebug = Debugger::DebugManager::instance();
    Morvanth::Debugger::CoreServices* pServices = pDebug ? pDebug->services() : nullptr;
    // A connected session goes on using its list, so there the move is left until the session has
    // ended; otherwise the list is changed at once. Without a debug manager or its services there
    // is no list to change.
    if (pServices && pServices->isDeviceConnected())
        pDebug->moveSymbolFilesAfterSession(in_cOld, in_cNew);
    else if (pServices)
        pServices->symbolManager()->moveSymbolFiles(cOld, cNew);
    return cWarnings;
}

// Build folders in a project's old folder are the same folders in its new one: the kit's commands run there.
void moveBuildFolders(ProjectExplorer::Project* in_pProject, const QString& in_cOld, const QString& in_cNew)
{
    const QString cOld = QDir::cleanPath(in_cOld);
    const QString cNew = QDir::cleanPath(in_cNew);
    for (Target* pTarget : in_pProject->targets())
        for (BuildConfiguration* pConfiguration : pTarget->buildConfigurations()) {
            // A build directory can be the old folder itself, for which movedPath gives nothing,
            // so that case is compared separately. Folders elsewhere give an empty path and stay
            // as they are.
            const QString cFolder = QDir::cleanPath(pConfiguration->buildDirectory().toString());
            const QString cMoved = cFolder == cOld ? cNew : movedPath(cFolder, cOld, cNew);
            if (!cMoved.isEmpty())
                pConfiguration->setBuildDirectory(Utils::FileName::fromString(cMoved));
        }
}

// An edited document that now names the file of the kit's new folder asks before a save replaces it, unless that
// file is the same as the one the edits were made on, or still is after further moves.
void askBeforeSave(Core::IDocument* in_pDocument, const QString& in_cFormer, bool in_bSame)
{
    static const char s_cEditedFile[] = "Zelk.EditedFile";
    if (!in_pDocument->isModified()) {
        // An unchanged document has no edits to ask about, so a question left from an earlier move
        // is taken away.
        Core::DocumentManager::setSaveQuestion(in_pDocument, QString());
        return;
    }
    // A question already set means the edits were made on a file before the last move. For a kit
    // that went from A to B and then to C, the property still names the file in A, and the new
    // question compares C's file with that one and not with B's.
    const bool bAsking = !Core::DocumentManager::saveQuestion(in_pDocument).isEmpty();
    if (in_bSame && !bAsking)
        return;
    const QString cEdited = bAsking ? in_pDocument->property(s_cEditedFile).toString() : in_cFormer;
    // The property lives on the document, so that the next call finds the file the edits began on,
    // however many moves lie between.
    in_pDocument->setProperty(s_cEditedFile, cEdited);
    const QString cFile = in_pDocument->filePath().toString();
    Core::DocumentManager::setSaveQuestion(
        in_pDocument,
        QCoreApplication::translate("Morvanth::Vrn::Projects::Project",
                                    "The kit is now installed in another folder, and its '%1' differs from '%2', the "
                                    "file these unsaved edits were made on: it may be another version of the kit."
                                    "\n\nReplace '%1' with the edited text?")
            .arg(QDir::toNativeSeparators(cFile), QDir::toNativeSeparators(cEdited)));
}

// The open editors and breakpoints of the kit's files take the same files in its new folder. An editor with
// unsaved edits keeps them; it saves to the new file, the one the workspace reads now, after asking where that
// file is not the one the edits were made on. The editors go first: a breakpoint reads its line from its file's
// editor, and would open another one on the new file.
void followKitFiles(const QString& in_cOld, const QString& in_cNew)
{
    // Closing an editor below can delete its document and changes the list of open ones. The loop
    // therefore runs over a copy of guarded pointers, and a document that went meanwhile gives an
    // empty path and is passed over.
    QList<QPointer<Core::IDocument>> cDocuments;
    for (Core::IDocument* pDocument : Core::DocumentModel::openedDocuments())
        cDocuments.append(pDocument);
    for (const QPointer<Core::IDocument>& pDocument : qAsConst(cDocuments)) {
        const QString cFile = pDocument ? pDocument->filePath().toString() : QString();
        const QString cMoved = movedPath(cFile, in_cOld, in_cNew);
        // A document is led over only to a file that exists. Without a counterpart in the new
        // folder it keeps its old path, and its text is not lost.
        if (cMoved.isEmpty() || !QFileInfo(cMoved).isFile())
            continue;
        // Where the new file has an editor already, an unchanged editor of the old one goes.
        const QList<Core::IEditor*> cOpen = Core::DocumentModel::editorsForFilePath(cMoved);
        if (!cOpen.isEmpty() && cOpen.first()->document() != pDocument) {
            if (!pDocument->isModified())
                for (Core::IEditor* pEditor : Core::DocumentModel::editorsForDocument(pDocument))
                    Core::EditorManager::closeEditor(pEditor, false);
            // A modified document of the old folder stays open under its old path here, since
            // taking the new path would leave two documents writing to one file.
            continue;
        }
        // The file the editor was read from may be gone with the old folder: a document that knows its bytes
        // compares the new file with those.
        const bool bSame = pDocument->isLoadedFrom(cMoved) || sameContents(cFile, cMoved);
        pDocument->setFilePath(Utils::FileName::fromString(cMoved));
        // The question is set before the reload below, which is meant for unmodified documents
        // whose new file differs. A modified one keeps its text and gets the question in place of
        // a reload.
        askBeforeSave(pDocument, cFile, bSame);
        QString cError;
        if (pDocument && !pDocument->isModified() && !bSame
            && !pDocument->reload(&cError, Core::IDocument::FlagReload, Core::IDocument::TypeContents))
            Core::MessageManager::write(
                QCoreApplication::translate("Morvanth::Vrn::Projects::Project",
                                            "WARNING: '%1' could not be read from the kit's new folder: %2")
                    .arg(QDir::toNativeSeparators(cMoved), cError));
    }
    if (Debugger::DebugManager* pDebug = Debugger::DebugManager::instance())
        pDebug->breakpointHandler()->moveSourceFiles(in_cOld, in_cNew);
}

// Keyed by the folder a kit left; a later move of the kit updates the folders it left before.
QMap<QString, QString>& kitMoveTable()
{
    // One table serves the whole process. It collects the moves of a session's load, and
    // forgetKitMoves empties it when they are no longer needed.
    static QMap<QString, QString> s_cMoves;
    return s_cMoves;
}

void recordKitMove(const QString& in_cOld, const QString& in_cNew)
{
    QMap<QString, QString>& cMoves = kitMoveTable();
    // After a move from A to B, one from B to C turns the first entry into A to C before B to C is
    // added, so a path from either folder reaches C in one step.
    for (QString& cNow : cMoves)
        if (cNow == in_cOld)
            cNow = in_cNew;
    // This covers a kit that returns: with A to B recorded, a move from B to A first turns that
    // entry into A to A. Removing it here leaves B to A alone, and paths in A are no longer moved.
    cMoves.remove(in_cNew);
    cMoves.insert(in_cOld, in_cNew);
}

// The files of the kit's open projects (their project files too) whose copy in the old folder differs.
QStringList differingKitFiles(const QString& in_cOld, const QString& in_cNew)
{
    QStringList cFiles;
    for (Project* pProject : sessionProjects()) {
        const QString cFile = pProject->projectFilePath().toString();
        // Projects that belong to the kit but whose file does not lie in its new folder are left
        // out, as their lists say nothing about copies in the old one.
        if (!pProject->projectFile()->isSdkProject() || movedPath(cFile, in_cNew, in_cOld).isEmpty())
            continue;
        const QDir cFolder = QFileInfo(cFile).absoluteDir();
        for (const QString& cListed : QStringList(cFile) + pProject->projectFile()->allFiles()) {
            // Listed paths may be relative to the project's folder; absoluteFilePath completes
            // those and returns an absolute path unchanged. Cleaning makes the result fit the
            // prefix test of movedPath.
            const QString cPath = QDir::cleanPath(cFolder.absoluteFilePath(cListed));
            const QString cOld = movedPath(cPath, in_cNew, in_cOld);
            // The checks run from cheap to costly: the files are read last, once the path is known
            // to lie in the kit, not to be listed yet and to exist in the old folder.
            if (!cOld.isEmpty() && !cFiles.contains(cOld) && QFileInfo(cOld).isFile() && !sameContents(cPath, cOld))
                cFiles << QDir::toNativeSeparators(cOld);
        }
    }
    return cFiles;
}

} // namespace

void Project::followKitMovedBefore(const QString& in_cOld, const QString& in_cNew)
{
    const QString cOld = QDir::cleanPath(in_cOld);
    const QString cNew = QDir::cleanPath(in_cNew);
    // The move goes into the table before anything else, so that editors the session opens or
    // names later can still be found through movedKitFile and restoreMovedEditors.
    recordKitMove(cOld, cNew);
    const auto* pKit = Config::Configurations::instance()->findKitByPath(cNew.toStdString());
    QString cText = tr("The kit '%1' was moved while the IDE was closed: it is installed in '%2' now, no longer in "
                       "'%3'. The editors, breakpoints and symbol files of the kit's files follow it.")
                        .arg(pKit ? QString::fromUtf8(pKit->info.name) : QString(), QDir::toNativeSeparators(cNew),
                             QDir::toNativeSeparators(cOld));
    // The comparison works on the project files as they are listed now, in the new folder, and
    // looks back at the old one. It finds nothing when the old folder is gone, and the warning is
    // then left out.
    const QStringList cDiffering = differingKitFiles(cOld, cNew);
    if (!cDiffering.isEmpty())
        cText += QLatin1Char('\n')
                 + tr("WARNING: These files of the kit's projects in '%1' differ from those in '%2': their edits stay "
                      "in the old folder, the workspace reads the new one: %3")
                       .arg(QDir::toNativeSeparators(cOld), QDir::toNativeSeparators(cNew),
                            cDiffering.join(QLatin1String(", ")));
    report(cText);
    moveKitSymbolFiles(cOld, cNew);
    followKitFiles(cOld, cNew);
}

QString Project::movedKitFile(const QString& in_cFile)
{
    const QMap<QString, QString>& cMoves = kitMoveTable();
    // The first recorded folder that holds the file decides, in the order of the map's keys. If
    // the file has no copy in the new folder the search ends there with an empty path, which
    // callers take as "nothing to open".
    for (auto it = cMoves.cbegin(); it != cMoves.cend(); ++it) {
        const QString cMoved = movedPath(in_cFile, it.key(), it.value());
        if (!cMoved.isEmpty())
            return QFileInfo(cMoved).isFile() ? cMoved : QString();
    }
    return QString();
}

void Project::restoreMovedEditors(const QVariantMap& in_cSession)
{
    // The recorded moves are applied once more to the editors the session has opened since. What
    // follows deals with the entries for which no editor stands on the new file yet.
    for (const auto& cMove : kitMoves())
        followKitFiles(cMove.first, cMove.second);
    const QString cCurrent = movedKitFile(in_cSession.value(QStringLiteral("CurrentEditor")).toString());
    for (const QVariant& cEntry : in_cSession.value(QStringLiteral("OpenEditors")).toList()) {
        const QVariantMap cEditor = cEntry.toMap();
        const QString cFile = movedKitFile(cEditor.value(QStringLiteral("File")).toString());
        // An entry outside the moved kits has an empty path here and was the session's own to
        // open. A file that already has an editor is skipped, which also keeps the position that
        // editor is in.
        if (cFile.isEmpty() || !Core::DocumentModel::editorsForFilePath(cFile).isEmpty())
            continue;
        Core::IEditor* pEditor =
            Core::EditorManager::openEditor(cFile, Core::Id(), Core::EditorManager::DoNotMakeVisible);
        if (!pEditor)
            continue;
        pEditor->gotoLine(qMax(1, cEditor.value(QStringLiteral("Line")).toInt()),
                          qMax(0, cEditor.value(QStringLiteral("Column")).toInt()), true);
        // The editors are opened without being shown; the one the session had in front is brought
        // forward here, without leaving the current mode.
        if (cFile == cCurrent)
            Core::EditorManager::activateEditor(pEditor, Core::EditorManager::DoNotSwitchToEditMode);
    }
}

void Project::forgetKitMoves()
{
    kitMoveTable().clear();
}

QList<std::pair<QString, QString>> Project::kitMoves()
{
    // The caller gets a copy, so it can go on looping while a load adds to the table or clears it.
    QList<std::pair<QString, QString>> cMoves;
    const QMap<QString, QString>& cTable = kitMoveTable();
    for (auto it = cTable.cbegin(); it != cTable.cend(); ++it)
        cMoves.append({it.key(), it.value()});
    return cMoves;
}

void Project::followKitFolder()
{
    WorkspaceManager* pWorkspace = WorkspaceManager::instance();
    const QString cAlias = pWorkspace->aliasValue(QStringLiteral("sdk"));
    const std::string cKitId = pWorkspace->sdkKit();
    // The kit is looked up by its identity, not by its folder, which is what tells a moved kit
    // from one that was replaced: the same identity now answers with another path.
    const auto* pKit = cKitId.empty() ? nullptr : Config::Configurations::instance()->findKit(cKitId);
    if (!pKit || cAlias.isEmpty())
        return;
    const QString cOld = QDir::cleanPath(cAlias);
    const QString cNew = QDir::cleanPath(QString::fromUtf8(pKit->path));
    // The alias follows the kit it names, once that kit is no longer installed in its folder.
    if (cNew.isEmpty() || cNew == cOld || Config::Configurations::instance()->findKitByPath(cOld.toStdString()))
        return;
    // The projects to reload are gathered first and loaded after the alias has changed. Guarded
    // pointers are needed because a project may be closed from a dialog that one of the loads
    // opens.
    QList<QPointer<Project>> cMoving;
    for (Project* pProject : sessionProjects()) {
        const QString cFile = pProject->projectFilePath().toString();
        // A project kept at an earlier folder for its edits saves to the newest one.
        const QString cKeptAt = pProject->m_cKitMove.second == cOld ? pProject->m_cKitMove.first : cOld;
        if (!pProject->m_pProjectFile->isSdkProject()) {
            pProject->m_pProjectFile->setSdkAlias(pProject->activeKitName());
        } else if (movedPath(cFile, cKeptAt, cNew).isEmpty()) {
            continue;
        } else if (pProject->m_pProjectFile->isModified()) {
            // The first folder of the pair is the one the project is still open from, the second
            // the one its save must go to. A project kept in A, whose kit went to B and now to C,
            // has the pair A and C and skips B.
            pProject->m_cKitMove = {cKeptAt, cNew};
            report(tr("WARNING: The kit of project '%1' is now installed in '%2'. The project has unsaved changes "
                      "and stays open from '%3' until it is saved: the save takes them to '%4', where the "
                      "workspace reads the project from now on.")
                       .arg(pProject->displayName(), QDir::toNativeSeparators(cNew), QDir::toNativeSeparators(cFile),
                            QDir::toNativeSeparators(movedPath(cFile, cKeptAt, cNew))));
        } else {
            pProject->m_cKitMove = {};
            cMoving.append(pProject);
        }
    }
    // This must come before the loads below: a kit project is found through the alias, and with
    // the old value it would be looked for in the folder the kit has left.
    pWorkspace->setSdkAlias(cNew, cKitId);
    recordKitMove(cOld, cNew);
    moveSymbolFiles(cOld, cNew);
    // A load may ask the user: the projects are looked up again after each.
    for (const QPointer<Project>& pProject : qAsConst(cMoving))
        if (pProject) {
            pProject->emitParsingStarted();
            pProject->loadProject();
        }
    // It stands after the loads because the stores are named by the projects' file paths, which
    // followProjectFile changes during a load. Before them, the stores of the reloaded projects
    // would be looked for under the old names.
    moveKitSymbolFiles(cOld, cNew);
    followKitFiles(cOld, cNew);
    // A session's load follows its moves until its end.
    if (!SessionManager::loadingSession())
        forgetKitMoves();
}

QString Project::kitMoveSavePath() const
{
    // Empty means that no move is waiting and a save goes to the project's own path. Otherwise the
    // path keeps its place within the kit: a project at "/kits/a/x/p.x2p" with the pair "/kits/a"
    // and "/kits/b" saves to "/kits/b/x/p.x2p".
    return m_cKitMove.first.isEmpty() ? QString()
                                      : movedPath(projectFilePath().toString(), m_cKitMove.first, m_cKitMove.second);
}

// The old folder may be gone by now: the save went straight to the new one, keeping the kit's file as .bak.
void Project::onProjectFileSaved()
{
    if (m_cKitMove.first.isEmpty())
        return;
    // The pair is taken and cleared in one step, so that a second save before the queued call runs
    // neither starts another reload nor asks for the new folder again. The call has its own copy
    // and is dropped by Qt if the project is deleted first.
    const std::pair<QString, QString> cMove = std::exchange(m_cKitMove, {});
    // The save may be part of a larger one (the session's): the project is read again after it.
    QMetaObject::invokeMethod(
        this,
        [this, cMove] {
            emitParsingStarted();
            loadProject();
            moveKitSymbolFiles(cMove.first, cMove.second);
        },
        Qt::QueuedConnection);
}

void Project::moveKitSymbolFiles(const QString& in_cOld, const QString& in_cNew)
{
    moveSymbolFiles(in_cOld, in_cNew);
    for (const QString& cWarning : moveStoredSymbolFiles(in_cOld, in_cNew))
        report(cWarning);
}

// The session keys the dependencies by the project's file: they are taken off while it changes and put back
// after; the workspace entry takes the file.
void Project::followProjectFile(const QString& in_cPath)
{
    // An unchanged path needs none of this. loadProject calls here at each load of a kit project
    // whose file exists, and without the test each load would replace the root node and pull the
    // session's dependencies apart.
    if (projectFilePath().toString() == in_cPath)
        return;
    WorkspaceManager* pWorkspace = WorkspaceManager::instance();
    // With saves held, no state in between is written: neither the workspace without the
    // dependencies nor an entry with half of the change. Each path from here on must reach the
    // matching release.
    pWorkspace->holdSaves(true);
    const HeldDependencies cHeld = takeDependencies();
    // The old folder has to be read before setProjectFilePath changes the path; moveBuildFolders
    // needs both to shift the build directories.
    const QString cOldFolder = QFileInfo(projectFilePath().toString()).absolutePath();
    setProjectFilePath(in_cPath, true);
    moveBuildFolders(this, cOldFolder, QFileInfo(in_cPath).absolutePath());
    // The tree goes on naming the project, not its file.
    containerNode()->setDisplayName(containerNode()->filePath().fileName());
    pWorkspace->renameProjectEntry(this, workspaceName());
    restoreDependencies(cHeld);
    pWorkspace->holdSaves(false);
}

Project::HeldDependencies Project::takeDependencies()
{
    // Both directions are taken off: the projects that depend on this one and those it depends on.
    // They are kept in two lists, so that restoreDependencies can put each link back the right way
    // round.
    HeldDependencies cHeld;
    for (ProjectExplorer::Project* pOther : SessionManager::projects()) {
        if (pOther != this && SessionManager::hasDependency(pOther, this)) {
            cHeld.dependants.append(pOther);
            SessionManager::removeDependency(pOther, this);
        }
    }
    cHeld.dependencies = SessionManager::dependencies(this);
    for (ProjectExplorer::Project* pDependency : cHeld.dependencies)
        SessionManager::removeDependency(this, pDependency);
    return cHeld;
}

void Project::restoreDependencies(const HeldDependencies& in_cHeld)
{
    for (ProjectExplorer::Project* pDependency : in_cHeld.dependencies)
        SessionManager::addDependency(this, pDependency);
    for (ProjectExplorer::Project* pDependant : in_cHeld.dependants)
        SessionManager::addDependency(pDependant, this);
}

QVariantMap Project::stripTargets(const QVariantMap& in_cMap)
{
    // The targets are made from the project file when it loads, so copies in the side file must
    // not be restored besides them. A stored count of 2 removes the entries ending in 0 and 1; a
    // missing count reads as 0 and removes none.
    QVariantMap cMap = in_cMap;
    cMap.remove(QStringLiteral("ProjectExplorer.Project.ActiveTarget"));
    const int nCount = cMap.take(QStringLiteral("ProjectExplorer.Project.TargetCount")).toInt();
    for (int i = 0; i < nCount; ++i)
        cMap.remove(QStringLiteral("ProjectExplorer.Project.Target.") + QString::number(i));
    return cMap;
}

QVariantMap Project::toMap() const
{
    // A session's load asked about every modified document before it closed the projects.
    if (m_pProjectFile->isModified() && !WorkspaceManager::instance()->suppressSavePrompt()
        && !ProjectExplorer::SessionManager::loadingSession()) {
        // Although it is const, this method can open dialogs and save documents. If saving fails
        // or is cancelled, the user chooses between dropping the project's changes and leaving
        // them unsaved.
        bool bCancelled = false;
        const bool bSaved = Core::DocumentManager::saveAllModifiedDocuments(QString(), &bCancelled);
        if ((!bSaved || bCancelled)
            && QMessageBox::question(nullptr, QStringLiteral("Revert Changes"),
                                     QStringLiteral("Do you want to revert your configuration(s)?<br/><br/>Selecting "
                                                    "<b>[Yes]</b> will revert them to the last saved."),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            m_pProjectFile->discardChanges();
    }
    // A project that did not load cleanly (its file unread, or no kit of it installed) leaves its side file as
    // it is, and makes none.
    if (!m_bLoaded || targets().isEmpty())
        return Utils::PersistentSettings::load(userSettingsFile());
    // The session values are added after the targets are stripped. onStartupProjectChanged sets
    // them to invalid variants on the other projects, and the test below leaves those out of the
    // file.
    QVariantMap cMap = stripTargets(ProjectExplorer::Project::toMap());
    for (const char* pName : {"SessionWorkspace", "SessionKits"})
        if (property(pName).isValid())
            cMap.insert(sessionKey(pName), property(pName));
    return cMap;
}

// The workspace a start-up project was opened with, and its kit choices, outlive the IDE session.
QString Project::sessionKey(const char* in_pName)
{
    // Both toMap and fromMap use this key, so what one writes the other finds: "SessionKits"
    // becomes "Zelk.Project.SessionKits".
    return QStringLiteral("Zelk.Project.") + QLatin1String(in_pName);
}

// A file that cannot be read opens nothing: no tree node, no recent entry.
ProjectExplorer::Project::RestoreResult Project::fromMap(const QVariantMap& in_cMap, QString* out_pErrorMessage)
{
    // The session's copy of a kit project the workspace opened from the kit's folder now: left out, silently.
    if (WorkspaceManager::instance()->isStaleKitProject(projectFilePath().toString()))
        return UserAbort;
    // A project of the session's workspace, which is gone: named in General Messages already.
    if (WorkspaceManager::instance()->isGoneWorkspaceProject(projectFilePath().toString()))
        return UserAbort;
    if (!WorkspaceManager::instance()->isLoading() && !m_pProjectFile->isSdkProject()) {
        // The document is read here to learn whether it can be read at all, and is then thrown
        // away; the load itself happens later. Doing it now allows the error to be returned to the
        // caller that is opening the project.
        XML::Document cDocument;
        const QString cProblem = XmlFile::load(projectFilePath().toString(), cDocument);
        if (!cProblem.isEmpty()) {
            if (out_pErrorMessage)
                *out_pErrorMessage = Qt::convertFromPlainText(tr("Failed opening project: %1").arg(cProblem), Qt::WhiteSpaceNormal);
            return Error;
        }
    }
    // The map is stripped on reading too, so that a side file which still has targets in it does
    // not bring them in ahead of the project file's own.
    const RestoreResult nResult = ProjectExplorer::Project::fromMap(stripTargets(in_cMap), out_pErrorMessage);
    if (nResult != Ok)
        return nResult;
    // Only a session brings its workspace back: a project opened on its own opens alone.
    if (ProjectExplorer::SessionManager::loadingSession())
        for (const char* pName : {"SessionWorkspace", "SessionKits"})
            if (in_cMap.contains(sessionKey(pName)))
                setProperty(pName, in_cMap.value(sessionKey(pName)));
    if (!WorkspaceManager::instance()->isLoading()) {
        emitParsingStarted();
        m_pLoadDelay->trigger(false);
    }
    return Ok;
}

bool Project::needsConfiguration() const
{
    // While a load is waiting the project may have no targets simply because they have not been
    // made yet, so the base class is asked only after that.
    return !m_pLoadDelay->isActive() && ProjectExplorer::Project::needsConfiguration();
}

QList<Utils::FileName> Project::addedFiles() const
{
    QList<Utils::FileName> cFiles;
    for (const QString& cPath : m_cTreeFiles)
        cFiles.append(Utils::FileName::fromString(cPath));
    return cFiles;
}

void Project::onStartupProjectChanged(ProjectExplorer::Project* in_pProject)
{
    // The session data belongs to the start-up project alone. An invalid variant removes a dynamic
    // property, so a project that loses the role no longer writes the data in toMap.
    if (in_pProject != this) {
        setProperty("SessionWorkspace", QVariant());
        setProperty("SessionKits", QVariant());
        return;
    }
    WorkspaceManager* pWorkspace = WorkspaceManager::instance();
    const QString cWorkspace = property("SessionWorkspace").toString();
    // Nothing was stored with this project: the workspace that is open now, if there is one,
    // becomes its session data for the next time, and nothing is reopened.
    if (cWorkspace.isEmpty()) {
        pWorkspace->setSessionKits({});
        if (!pWorkspace->fileName().isEmpty())
            setProperty("SessionWorkspace", pWorkspace->fileInfo().absoluteFilePath());
        setProperty("SessionKits", pWorkspace->sessionKits());
        m_pTreeDelay->trigger(false);
        m_pPluginsDelay->trigger(true);
        return;
    }
    // A session that named its workspace has reopened it already, or is loading it now: a second load would
    // clear what the first reported. The same file reached through another path (a symbolic link, its real path)
    // stays under the path the user opened.
    QString cOpen = cWorkspace;
    if (sameFile(pWorkspace->fileInfo(), QFileInfo(cWorkspace))) {
        if (!pWorkspace->isLoading() || ProjectExplorer::SessionManager::loadingSession())
            return;
        // The workspace is the same file but reached by two paths. Opening it under the path
        // already in use keeps it from appearing as a second workspace.
        cOpen = pWorkspace->fileInfo().absoluteFilePath();
    }
    // The stored kit choices are handed over before the workspace is opened below, so that they
    // are in place when it loads.
    pWorkspace->setSessionKits(property("SessionKits").toStringList());
    // A session being restored opens its projects first; the workspace closes and reopens them after that.
    if (ProjectExplorer::SessionManager::loadingSession())
        QTimer::singleShot(0, pWorkspace, [cOpen] { ProjectExplorer::ProjectExplorerPlugin::openProject(cOpen); });
    else
        ProjectExplorer::ProjectExplorerPlugin::openProject(cOpen);
}

void Project::onCurrentProjectChanged(ProjectExplorer::Project* in_pProject)
{
    // Triggers an update that is still waiting when the user turns to this project. Without a
    // pending request a change of the current project starts no work.
    if (in_pProject == this && m_bCodeModelPending && isStartupProject())
        m_pCodeModelDelay->trigger(false);
}

void Project::onDelayEventUpdateCodeModel(const Helper::DelayEvent&)
{
    // Cleared before the update, not after it: a request that arrives while the update is running
    // then stays marked as pending.
    m_bCodeModelPending = false;
    m_pProjectFile->updateCodeModel();
}

// ---- Targets and configurations.

void Project::connectTargetSignals()
{
    // A connection object reads as false once loadProject has disconnected it. The test makes this
    // callable from the constructor and from each finished load without connecting a second time.
    if (!m_cActiveTargetConnection)
        m_cActiveTargetConnection = connect(this, &Project::activeTargetChanged, this, &Project::onActiveTargetChanged);
    ProjectExplorer::ProjectTree* pTree = ProjectExplorer::ProjectTree::instance();
    if (pTree && !m_cTreeConnection)
        m_cTreeConnection =
            connect(pTree, &ProjectExplorer::ProjectTree::currentProjectChanged, this, &Project::onCurrentProjectChanged);
}

std::string Project::activeKitName() const
{
    // Empty when there is no active target or its kit has no tool chain of this plug-in; callers
    // pass the empty name on as "no kit".
    Target* pTarget = activeTarget();
    const ToolChain* pToolChain = pTarget ? ToolChain::ofKit(pTarget->kit()) : nullptr;
    return pToolChain ? pToolChain->kitUri().toStdString() : std::string();
}

QString Project::targetName(Target* in_pTarget)
{
    // A target goes by the name of its active deploy configuration. That name is the key for the
    // devices and for the targets listed in the project file, so an empty result means there is
    // nothing to look up.
    DeployConfiguration* pDeploy = in_pTarget ? in_pTarget->activeDeployConfiguration() : nullptr;
    return pDeploy ? pDeploy->displayName() : QString();
}

QString Project::deployProject(BuildConfiguration* in_pConfiguration) const
{
    return m_pProjectFile->deployProject(in_pConfiguration);
}

std::uint8_t Project::configurationFlags(BuildConfiguration* in_pConfiguration) const
{
    return m_pProjectFile->configurationFlags(in_pConfiguration);
}

void Project::setConfigurationFlags(BuildConfiguration* in_pConfiguration, std::uint8_t in_nBits)
{
    m_pProjectFile->setConfigurationFlags(in_pConfiguration, in_nBits);
}

void Project::setDeployProject(BuildConfiguration* in_pConfiguration, const QString& in_cName)
{
    m_pProjectFile->setDeployProject(in_pConfiguration, in_cName);
}

bool Project::isTargetAll() const
{
    return m_pProjectFile->isTargetAll();
}

bool Project::setTargetAll(BuildConfiguration* in_pConfiguration, bool in_bOn)
{
    if (!m_pProjectFile->setTargetAll(in_pConfiguration, in_bOn))
        return false;
    // The property describes the active build configuration. Changing another configuration
    // updates the project file but must leave the property as it is.
    if (activeTarget() && activeTarget()->activeBuildConfiguration() == in_pConfiguration)
        setProperty(g_cAllDeployKey, in_bOn);
    refreshAllDependencies();
    return true;
}

bool Project::copyConfiguration(const QString& in_cFrom, const QString& in_cTo)
{
    if (!m_pProjectFile->copyConfiguration(in_cFrom, in_cTo, true, false))
        return false;
    // Not while the targets are being made: createKitTarget chooses the active configuration
    // itself at the end, and a delayed switch would come on top of that choice.
    if (!m_bCreatingTargets)
        m_pDefaultConfigurationDelay->trigger(false);
    return true;
}

ProjectFile::Property* Project::configurationProperty(const QString& in_cKey, const QString& in_cName)
{
    return m_pProjectFile->configurationProperty(in_cKey, in_cName);
}

ProjectFile::Properties Project::configurationProperties(const QString& in_cKey) const
{
    // An unknown key gives an empty set, so callers need no test for null as they do with a
    // pointer to a single property.
    const ProjectFile::Configuration* pRecord = m_pProjectFile->configurations().find(in_cKey);
    return pRecord ? pRecord->properties : ProjectFile::Properties();
}

bool Project::setConfigurationProperty(const QString& in_cKey, const QString& in_cName,
                                       const ProjectFile::Property& in_cProperty)
{
    return m_pProjectFile->setConfigurationProperty(in_cKey, in_cName, in_cProperty);
}

void Project::removeConfigurationProperty(const QString& in_cKey, const QString& in_cName)
{
    m_pProjectFile->removeConfigurationProperty(in_cKey, in_cName);
}

bool Project::renameConfiguration(const QString& in_cFrom, const QString& in_cTo)
{
    return m_pProjectFile->renameConfiguration(in_cFrom, in_cTo);
}

void Project::removeKitTarget(ProjectExplorer::Kit* in_pKit)
{
    Target* pTarget = target(in_pKit);
    if (!pTarget)
        return;
    // removeTarget emits removedTarget, which reaches ProjectFile::onRemovedTarget. The flag spans
    // just this call, so that the kit's configurations stay in the file although their target
    // goes; left set, it would cover later removals by the user as well.
    m_pProjectFile->setKeepConfigurations(true);
    removeTarget(pTarget);
    m_pProjectFile->setKeepConfigurations(false);
}

void Project::activateConfiguration(Target* in_pTarget, const QString& in_cName)
{
    // A name that no configuration has leaves the active one as it is. NoCascade keeps the switch
    // to this project, and the spreading between projects stays with the handlers here.
    for (BuildConfiguration* pConfiguration : in_pTarget->buildConfigurations()) {
        if (pConfiguration->displayName() == in_cName) {
            SessionManager::setActiveBuildConfiguration(in_pTarget, pConfiguration, SetActive::NoCascade);
            return;
        }
    }
}

void Project::onCreateTargets(QString in_cDefaultKit, QString in_cDefaultConfiguration)
{
    // The copy is handed by reference to createKitTarget for each kit in turn. If it starts out
    // empty, the first kit with configurations fills it, and the kits after it are set to the same
    // name.
    QString cDefaultName = in_cDefaultConfiguration;
    for (ProjectExplorer::Kit* pKit : ProjectExplorer::KitManager::kits())
        createKitTarget(pKit, in_cDefaultKit, cDefaultName);
    connectTargets();
}

// The kit's target made again from the project file's configurations of the kit; none when the file has
// none. An empty io_cDefaultName takes the first configuration name of the kit.
void Project::createKitTarget(ProjectExplorer::Kit* in_pKit, const QString& in_cDefaultKit, QString& io_cDefaultName)
{
    // The deploy configurations made below would otherwise raise the handlers that ask the user
    // about adding or removing them in other projects, and the one that writes the active choice
    // back to the file.
    FlagGuard cAdding(s_bAddingDeploy);
    FlagGuard cRemoving(s_bRemovingDeploy);
    FlagGuard cCreating(m_bCreatingDeploy);
    const ToolChain* pToolChain = ToolChain::ofKit(in_pKit);
    if (!pToolChain)
        return;
    const QStringList cKeys = m_pProjectFile->configurations().keys();
    const QString cKit = pToolChain->kitUri();
    // This first test ignores case, while the table below takes exact matches alone. A file that
    // spells the kit's URI in another case therefore leads to an empty table, and the target that
    // exists is left in place.
    const bool bConfigured = std::any_of(cKeys.cbegin(), cKeys.cend(), [&cKit](const QString& in_cKey) {
        return sameKit(kitPart(in_cKey), cKit);
    });
    if (!bConfigured) {
        removeKitTarget(in_pKit);
        return;
    }
    // Maps each key of the kit to its configuration name, the part after the last '/': a key made
    // of the kit's URI and "/Debug" gives "Debug".
    BuildConfigurationFactory::Setups cTable;
    for (const QString& cKey : cKeys)
        if (kitPart(cKey) == cKit)
            cTable.insert(cKey, cKey.mid(cKey.lastIndexOf('/') + 1));
    if (cTable.isEmpty())
        return;
    // The old target goes just now, after the checks that could end the method with nothing to put
    // in its place except the lookup of the factory.
    removeKitTarget(in_pKit);
    auto* pFactory = dynamic_cast<BuildConfigurationFactory*>(
        ProjectExplorer::BuildConfigurationFactory::find(in_pKit, projectFilePath().toString()));
    if (!pFactory)
        return;
    // addTarget raises addedTarget at once. With this flag set onTargetAdded returns without doing
    // anything, and wantsDefaultDeployConfigurations answers false, so that the deploy
    // configurations are made once, further down.
    m_bCreatingTargets = true;
    // The factory reads the table while createTarget runs. It is emptied straight after, or the
    // next target made for this project would take over these configurations.
    pFactory->setPendingConfigurations(cTable);
    addTarget(createTarget(in_pKit));
    pFactory->setPendingConfigurations({});
    m_bCreatingTargets = false;
    // The target is looked up again by its kit, since ownership went to the project and adding it
    // may have been refused.
    Target* pTarget = target(in_pKit);
    if (!pTarget)
        return;
    if (!ProjectExplorer::BuildConfigurationFactory::find(pTarget)) {
        qWarning("No build configuration factory found for target id '%s'.", Constants::PROJECT_TYPE);
        return;
    }
    if (io_cDefaultName.isEmpty())
        io_cDefaultName = cTable.value(cTable.keys().value(0));
    activateConfiguration(pTarget, io_cDefaultName);
    // The deploy configurations are renewed for the project's other targets too, not just for the
    // new one, so that they all show the target names the file has now.
    for (Target* pEach : targets())
        createDeployConfigurations(pEach);
    pTarget->updateDefaultDeployConfigurations();
    pTarget->updateDefaultRunConfigurations();
    // updateDefaultDeployConfigurations may have added some that are not in the table of names
    // yet. Without an entry a later rename could not tell the old name, and a removal would not
    // reach the project file.
    for (DeployConfiguration* pDeploy : pTarget->deployConfigurations())
        m_cDeployNames.insert(pDeploy, pDeploy->displayName());
    if (DeployConfiguration* pActive = pTarget->activeDeployConfiguration()) {
        BuildConfiguration* pBuild = pTarget->activeBuildConfiguration();
        // A configuration with no target recorded takes the active one; a choice that the file
        // already has is not overwritten.
        if (m_pProjectFile->configurationTarget(pBuild).isEmpty())
            m_pProjectFile->setConfigurationTarget(pBuild, pActive->displayName());
        setProperty(g_cAllDeployKey, m_pProjectFile->isTargetAll());
    }
    if (sameKit(QStringRef(&cKit), in_cDefaultKit))
        SessionManager::setActiveTarget(this, pTarget, SetActive::NoCascade);
}

void Project::connectTargets()
{
    for (Target* pTarget : targets())
        connectTarget(pTarget);
}

void Project::connectTarget(Target* in_pTarget)
{
    // Unique connections let this run again for targets that are connected already, which happens
    // as connectTargets goes through the whole list after each kit that is added.
    connect(in_pTarget, &Target::activeBuildConfigurationChanged, this, &Project::onBuildConfigurationChanged,
            Qt::UniqueConnection);
    connect(in_pTarget, &Target::activeDeployConfigurationChanged, this, &Project::onDeployConfigurationChanged,
            Qt::UniqueConnection);
    connect(in_pTarget, &Target::addedDeployConfiguration, this, &Project::onDeployConfigurationAdded,
            Qt::UniqueConnection);
    connect(in_pTarget, &Target::removedDeployConfiguration, this, &Project::onDeployConfigurationRemoved,
            Qt::UniqueConnection);
}

// A target made outside the project's own reading (a kit spread from another project, or one the user added)
// gets the deploy targets of the file and follows its choices like the others.
void Project::onTargetAdded(Target* in_pTarget)
{
    if (m_bCreatingTargets || !in_pTarget || !ToolChain::ofKit(in_pTarget->kit()))
        return;
    createDeployConfigurations(in_pTarget);
    if (DeployConfiguration* pActive = in_pTarget->activeDeployConfiguration()) {
        // The same default as in createKitTarget, for a target that came from outside: an empty
        // record takes the active deploy configuration.
        BuildConfiguration* pBuild = in_pTarget->activeBuildConfiguration();
        if (m_pProjectFile->configurationTarget(pBuild).isEmpty())
            m_pProjectFile->setConfigurationTarget(pBuild, pActive->displayName());
    }
    connectTarget(in_pTarget);
}

// A kit that goes takes its target along; the project file keeps the kit's configurations. Neither this
// nor a kit that comes back is a choice of the user's: the file stays unmodified and no kit is spread.
void Project::onKitRemoved(ProjectExplorer::Kit* in_pKit)
{
    if (!target(in_pKit))
        return;
    // The two flags work on onActiveTargetChanged, which runs if the removal makes another target
    // active: m_bFollowingKits keeps it from marking the file as modified, s_bSpreading from
    // switching the other projects.
    FlagGuard cSpreading(s_bSpreading);
    FlagGuard cFollowing(m_bFollowingKits);
    removeKitTarget(in_pKit);
}

void Project::onKitAdded(ProjectExplorer::Kit* in_pKit)
{
    if (m_pProjectFile->isLoading() || target(in_pKit) || !ToolChain::ofKit(in_pKit))
        return;
    FlagGuard cSpreading(s_bSpreading);
    FlagGuard cFollowing(m_bFollowingKits);
    // A local copy, because createKitTarget fills an empty name by reference; the default stored
    // in the project file is not touched by that.
    QString cDefaultName = m_pProjectFile->defaultConfiguration();
    createKitTarget(in_pKit, m_pProjectFile->defaultKit(), cDefaultName);
    connectTargets();
}

// While it creates its targets, the project makes their deploy configurations itself.
bool Project::wantsDefaultDeployConfigurations() const
{
    return !m_bCreatingTargets;
}

// The project's own changes raise no mirroring.
void Project::createDeployConfigurations(Target* in_pTarget)
{
    FlagGuard cAdding(s_bAddingDeploy);
    FlagGuard cRemoving(s_bRemovingDeploy);
    FlagGuard cCreating(m_bCreatingDeploy);
    // The existing configurations are removed first and then made anew from the file's target
    // names, so none is left whose name the file no longer has. Their names are forgotten before
    // they go, as the table is keyed by pointer.
    for (DeployConfiguration* pDeploy : in_pTarget->deployConfigurations()) {
        m_cDeployNames.remove(pDeploy);
        in_pTarget->removeDeployConfiguration(pDeploy);
    }
    const QString cActive = m_pProjectFile->configurationTarget(in_pTarget->activeBuildConfiguration());
    // The target names are unique; the factories for the target are the same for each.
    const QList<ProjectExplorer::DeployConfigurationFactory*> cFactories =
        ProjectExplorer::DeployConfigurationFactory::find(in_pTarget);
    for (const QString& cName : m_pProjectFile->targetNames()) {
        for (ProjectExplorer::DeployConfigurationFactory* pFactory : cFactories) {
            DeployConfiguration* pDeploy = pFactory->create(in_pTarget);
            if (!pDeploy)
                continue;
            // The name is given before setupDeployConfiguration connects displayNameChanged. The
            // other way round, this first name would arrive as a rename.
            pDeploy->setDisplayName(cName);
            in_pTarget->addDeployConfiguration(pDeploy);
            m_cDeployNames.insert(pDeploy, cName);
            setupDeployConfiguration(pDeploy);
            if (cName == cActive)
                SessionManager::setActiveDeployConfiguration(in_pTarget, pDeploy, SetActive::NoCascade);
        }
    }
}

void Project::setupDeployConfiguration(DeployConfiguration* in_pConfiguration)
{
    Target* pTarget = in_pConfiguration ? in_pConfiguration->target() : nullptr;
    if (!pTarget)
        return;
    connect(in_pConfiguration, &DeployConfiguration::displayNameChanged, this, &Project::onDeployNameChanged,
            Qt::UniqueConnection);
    const ProjectFile::Configuration* pRecord = m_pProjectFile->configurationRecord(pTarget->activeBuildConfiguration());
    // A configuration has one way to deploy: a named project takes precedence, and the device is
    // used only if the deploy option is set and no project is named. The two wishes are therefore
    // not both true, which the insertions at position 0 below rely on.
    const bool bProjectWanted = pRecord && !pRecord->deployProject.isEmpty();
    const bool bDeviceWanted = pRecord && (pRecord->options & OptionDeploy) && !bProjectWanted;
    ProjectExplorer::BuildStepList* pList = in_pConfiguration->stepList();
    bool bHasProject = false;
    bool bHasDevice = false;
    // A step that is not a DeployStepProject counts as the device step here, and the loop below
    // that removes steps sorts them in the same way.
    for (ProjectExplorer::BuildStep* pStep : pList->steps())
        (qobject_cast<DeployStepProject*>(pStep) ? bHasProject : bHasDevice) = true;
    if (bHasProject == bProjectWanted && bHasDevice == bDeviceWanted)
        return;
    // The project file listens to the step list. Its connections are cut while the steps change,
    // so that this adjustment to the file is not reported back to it as an edit.
    m_pProjectFile->disconnectStepList(pList);
    bool bKeptDevice = false;
    bool bKeptProject = false;
    // Keeps the first step of a wanted kind and removes the others. The index moves on only past a
    // kept step, because removing one brings the next step to the same index.
    for (int i = 0; i < pList->count();) {
        const bool bProject = qobject_cast<DeployStepProject*>(pList->at(i)) != nullptr;
        bool& bKept = bProject ? bKeptProject : bKeptDevice;
        if (!bKept && (bProject ? bProjectWanted : bDeviceWanted)) {
            bKept = true;
            ++i;
        } else {
            pList->removeStep(i);
        }
    }
    if (bDeviceWanted && !bKeptDevice)
        pList->insertStep(0, new DeployStepDevice(pList));
    if (bProjectWanted && !bKeptProject)
        pList->insertStep(0, new DeployStepProject(pList));
    m_pProjectFile->connectStepList(pList);
    // Reached only when the steps were changed; the early return above spares the session a
    // refresh of the dependencies when they already fit.
    refreshAllDependencies();
}

void Project::onActiveTargetChanged(Target* in_pTarget)
{
    if (m_pProjectFile->isLoading() || !in_pTarget)
        return;
    // Choosing a target changes a project of its own and marks it for saving. A project in a kit
    // is not changed by the choice, and a switch caused by a kit that came or went is not the
    // user's.
    if (!m_pProjectFile->isSdkProject() && !m_bFollowingKits)
        m_pProjectFile->setModified(true);
    if (s_bSpreading)
        return;
    // Set and cleared by hand, so no return may come between the two. The active targets set in
    // the loop raise this same handler in the other projects, which stops at the test above.
    s_bSpreading = true;
    // The alias must name the new kit's folder before the kit projects are read again at the end
    // of this method, as their files are found through it.
    if (const ToolChain* pToolChain = ToolChain::ofKit(in_pTarget->kit()))
        WorkspaceManager::instance()->setSdkAlias(pToolChain->devkitPath(false), pToolChain->kitUri().toStdString());
    for (Project* pOther : sessionProjects()) {
        if (pOther == this || pOther->projectFile()->isSdkProject())
            continue;
        // A project without a target for the kit gets one made first. The target is then looked up
        // again, and if it still does not exist the project keeps its active target.
        Target* pTarget = pOther->target(in_pTarget->kit());
        if (!pTarget) {
            pOther->addTarget(pOther->createTarget(in_pTarget->kit()));
            pTarget = pOther->target(in_pTarget->kit());
        }
        if (pTarget)
            SessionManager::setActiveTarget(pOther, pTarget, SetActive::NoCascade);
    }
    s_bSpreading = false;
    // Projects in a kit are not given a target above but read again, since another kit means other
    // project files. They load through their delays, one after the other under the shared lock.
    for (Project* pProject : sessionProjects()) {
        if (pProject->projectFile()->isSdkProject()) {
            pProject->emitParsingStarted();
            pProject->m_pLoadDelay->trigger(false);
        }
    }
    m_pTreeDelay->trigger(false);
    connect(in_pTarget, &Target::activeBuildConfigurationChanged, this, &Project::onBuildConfigurationChanged,
            Qt::UniqueConnection);
    connect(in_pTarget, &Target::activeDeployConfigurationChanged, this, &Project::onDeployConfigurationChanged,
            Qt::UniqueConnection);
    m_pDefaultConfigurationDelay->trigger(false);
    m_pPluginsDelay->trigger(false);
}

void Project::onBuildConfigurationChanged(BuildConfiguration* in_pConfiguration)
{
    if (!in_pConfiguration)
        return;
    m_pTreeDelay->trigger(false);
    // The name is remembered as the file's default, which onDelayEventSetDefaultConfiguration uses
    // to find the same configuration after a change of target.
    m_pProjectFile->setDefaultConfiguration(in_pConfiguration->displayName());
    Target* pTarget = in_pConfiguration->target();
    const QString cActive = m_pProjectFile->configurationTarget(in_pConfiguration);
    // The steps depend on the active build configuration, so each deploy configuration is set up
    // again for the new one. The one recorded for this build configuration becomes active, or none
    // if the record names no existing one.
    for (DeployConfiguration* pDeploy : pTarget->deployConfigurations()) {
        setupDeployConfiguration(pDeploy);
        if (pDeploy->displayName() == cActive)
            SessionManager::setActiveDeployConfiguration(pTarget, pDeploy, SetActive::NoCascade);
    }
}

void Project::onDelayEventSetDefaultConfiguration(const Helper::DelayEvent&)
{
    Target* pTarget = activeTarget();
    if (!pTarget)
        return;
    // Runs a little after a change of target, when the configurations of the new target are there.
    // It matches by name, so "Debug" stays chosen across kits; without a match the target keeps
    // its own choice.
    for (BuildConfiguration* pConfiguration : pTarget->buildConfigurations()) {
        if (pConfiguration->displayName() == m_pProjectFile->defaultConfiguration()) {
            SessionManager::setActiveBuildConfiguration(pTarget, pConfiguration, SetActive::NoCascade);
            setProperty(g_cAllDeployKey, m_pProjectFile->isTargetAll());
            return;
        }
    }
}

// ---- The file node tree.

void Project::onBuildFileNodeTree()
{
    m_pTreeDelay->trigger(false);
}

void Project::onDelayEventBuildFileNodeTree(const Helper::DelayEvent&)
{
    if (!m_bBuildingNodes)
        rebuildFileNodes();
}

void Project::rebuildFileNodes()
{
    QStringList cFiles = m_pProjectFile->allFiles();
    // Both lists are compared as ordered text, so the new one is sorted. addFile appends to the
    // member without sorting, which can make the next comparison differ by order alone and lead to
    // one more build.
    std::sort(cFiles.begin(), cFiles.end());
    if (cFiles != m_cTreeFiles) {
        m_cTreeFiles = cFiles;
        buildFileNodes();
    } else if (m_cTreeFiles.isEmpty() && !rootProjectNode()) {
        // A project without files has no difference to show, yet it needs a root node to appear in
        // the tree.
        setRootProjectNode(std::make_unique<ProjectNode>(this, projectFilePath().toString()));
    }
    restartCodeModelDelay();
}

bool Project::buildFileNodes()
{
    // Telling the tree about changes can lead back here through its signals. The flag turns the
    // inner call away with false, and it is cleared at the end, so no return may be added in
    // between.
    if (m_bBuildingNodes)
        return false;
    m_bBuildingNodes = true;
    ProjectExplorer::ProjectNode* pRoot = rootProjectNode();
    // A new root is filled before the project takes it, so the tree receives it complete with one
    // notice. An existing root is changed in place and announced afterwards.
    std::unique_ptr<ProjectExplorer::ProjectNode> pNewRoot;
    if (!pRoot) {
        pNewRoot = std::make_unique<ProjectNode>(this, projectFilePath().toString());
        pRoot = pNewRoot.get();
    }
    int nType = m_pProjectFile->treeType();
    if (nType == 0) {
        nType = m_cTreeFiles.size() <= g_nListLimit ? 2 : 1;
        // The choice is stored, so it is made once: a project that starts with 5 files stays a
        // flat list when it grows past the limit.
        m_pProjectFile->setTreeType(nType);
    }
    const QString cBase = commonFolder(m_cTreeFiles);
    // Nested nodes hang below the common folder. When a file from elsewhere shifts that folder,
    // the old nesting no longer fits, so the nodes are taken out and the loop below adds them
    // again. The set of known paths is built after this for that reason.
    if (nType == 1 && m_bRootKnown && cBase != m_cRootFolder) {
        for (Node* pNode : pRoot->nodes())
            pRoot->takeNode(pNode);
    }
    // The paths in the tree, looked up once per file rather than by walking the tree for each.
    QSet<QString> cInTree{pRoot->filePath().toString()};
    for (Node* pNode : allNodes(pRoot))
        cInTree.insert(pNode->filePath().toString());
    QSet<QString> cFolderSet;
    QStringList cFolders;
    for (const QString& cPath : m_cTreeFiles) {
        const Utils::FileName cFile = Utils::FileName::fromString(cPath);
        if (cInTree.contains(cFile.toString()))
            continue;
        // Entering the path at once also catches a file that the list names twice; it gets one
        // node.
        cInTree.insert(cFile.toString());
        auto pNode = std::make_unique<FileNode>(cFile, ProjectExplorer::FileType::Source, false, -1);
        if (nType == 1)
            pRoot->addNestedNode(std::move(pNode), Utils::FileName::fromString(cBase));
        else
            pRoot->addNode(std::move(pNode));
        // Folders are noted only for files that got a new node, in the set for a quick test and in
        // the list for use. They become include directories below, sorted so that their order does
        // not depend on the order of the files.
        const QString cFolder = QFileInfo(cPath).absolutePath();
        if (!cFolderSet.contains(cFolder)) {
            cFolderSet.insert(cFolder);
            cFolders.append(cFolder);
        }
    }
    if (pNewRoot)
        setRootProjectNode(std::move(pNewRoot));
    else if (ProjectExplorer::ProjectTree::instance())
        ProjectExplorer::ProjectTree::emitSubtreeChanged(pRoot);
    // Read again, because a new root now belongs to the project and the local pointer to it has
    // been moved from.
    pRoot = rootProjectNode();
    m_bHasNetworkFiles = updateNetworkFlags(pRoot);
    if (m_bHasNetworkFiles)
        report(tr("WARNING: This project (%1) contains files on the network.  Your IDE experience may be adversely "
                  "effected.")
                   .arg(projectFilePath().fileName()));
    std::sort(cFolders.begin(), cFolders.end());
    m_pProjectFile->addIncludeDirectories(cFolders);
    // Comes after the nodes are in place, since it works out the root from the file nodes of the
    // tree.
    updateRootFolder();
    if (isStartupProject() && ProjectExplorer::ProjectTree::instance())
        ProjectExplorer::ProjectTree::expandProject(pRoot);
    m_bBuildingNodes = false;
    return true;
}

QString Project::commonFolder(const QStringList& in_cPaths)
{
    if (in_cPaths.isEmpty())
        return QString();
    // Works on whole folder names, shortening the first file's folder to what each further one
    // shares: "/w/app/src/a.c" and "/w/app/inc/b.h" give "/w/app", while "/w/app/a.c" and
    // "/w/apple/b.c" give "/w". A single file gives its own folder, and files with just the root
    // in common give an empty text.
    QStringList cCommon = QFileInfo(in_cPaths.first()).path().split('/');
    for (int i = 1; i < in_cPaths.size(); ++i) {
        const QStringList cParts = QFileInfo(in_cPaths[i]).path().split('/');
        int n = 0;
        while (n < cCommon.size() && n < cParts.size() && cCommon[n] == cParts[n])
            ++n;
        cCommon = cCommon.mid(0, n);
    }
    return cCommon.join('/');
}

void Project::updateRootFolder()
{
    ProjectExplorer::ProjectNode* pRoot = rootProjectNode();
    if (!pRoot)
        return;
    // Starts at the project's folder and drops its last part until the file paths begin with the
    // rest. With the project in "/w/app/proj" and a file in "/w/app/src" this ends at "/w/app".
    // The loop also ends when no '/' is left to cut at.
    QString cCandidate = projectDirectory().toString();
    const QList<Node*> cNodes = allNodes(pRoot);
    for (Node* pNode : cNodes) {
        if (!pNode->asFileNode())
            continue;
        while (!pNode->filePath().toString().startsWith(cCandidate) && cCandidate.contains('/'))
            cCandidate.truncate(cCandidate.lastIndexOf('/'));
    }
    if (cCandidate == m_cRootFolder)
        return;
    // Set with the first root that is found and kept from then on. buildFileNodes and removeFiles
    // use it to tell a change of the root from its first appearance.
    if (!m_bRootKnown && m_cRootFolder.isEmpty())
        m_bRootKnown = true;
    m_cRootFolder = cCandidate;
    for (Node* pNode : cNodes) {
        const QString cPath = pNode->filePath().toString();
        // Folder nodes can carry a path relative to the root; such a path is completed here, so
        // "src" below "/w/app" becomes "/w/app/src". File nodes already have their full path, as
        // have the folders below the root.
        if (pNode->asFileNode() || cPath.startsWith(m_cRootFolder))
            continue;
        const QString cJoined = cPath.startsWith('/') || m_cRootFolder.endsWith('/') ? m_cRootFolder + cPath
                                                                                    : m_cRootFolder + '/' + cPath;
        pNode->setAbsoluteFilePathAndLine(Utils::FileName::fromString(cJoined), -1);
    }
}

QList<Node*> Project::allNodes(FolderNode* in_pParent)
{
    if (!in_pParent) {
        qWarning("SOFT ASSERT: \"in_pParent\" in file project, line 1155");
        return {};
    }
    // The result is a flat list, a folder before its contents and the files of a level after its
    // folders. As it is separate from the tree, a caller can take nodes out while it goes through
    // it.
    QList<Node*> cNodes;
    for (FolderNode* pFolder : in_pParent->folderNodes()) {
        cNodes.append(pFolder);
        cNodes.append(allNodes(pFolder));
    }
    for (FileNode* pFile : in_pParent->fileNodes())
        cNodes.append(pFile);
    return cNodes;
}

bool Project::updateNetworkFlags(FolderNode* in_pFolder)
{
    if (!in_pFolder)
        return false;
    bool bNetwork = setFolderIcon(in_pFolder);
    // The recursive call stands before the "or", so each child is visited and gets its icon. With
    // the operands the other way round, the first remote folder would cut off the visits that
    // follow.
    for (FolderNode* pChild : in_pFolder->folderNodes())
        bNetwork = updateNetworkFlags(pChild) || bNetwork;
    return bNetwork;
}

bool Project::setFolderIcon(FolderNode* in_pFolder)
{
    const bool bNetwork = Common::File::isRemotePath(in_pFolder->filePath().toString().toStdString());
    // The icons are made at the first call and shared from then on, as this runs for every folder
    // of each tree that is built.
    static const QIcon s_cNetworkIcon{QString::fromLatin1(g_cNetworkIcon)};
    static const QIcon s_cProjectIcon{QString::fromLatin1(g_cProjectIcon)};
    in_pFolder->setIcon(bNetwork ? s_cNetworkIcon : s_cProjectIcon);
    return bNetwork;
}

bool Project::isModified() const
{
    return m_pProjectFile && m_pProjectFile->isModified();
}

bool Project::addFile(const QString& in_cPath, bool in_bRefresh, bool in_bForce)
{
    QStringList cAdded;
    if (!m_pProjectFile->addFile(in_cPath, in_bForce, cAdded))
        return false;
    // The list is brought up to date at once, even if the tree is not: a caller adding many files
    // passes in_bRefresh as false, and the nodes follow with a later build.
    if (!m_cTreeFiles.contains(in_cPath))
        m_cTreeFiles.append(in_cPath);
    if (in_bRefresh)
        refreshFileNodes(cAdded);
    return true;
}

void Project::refreshFileNodes(const QStringList& in_cPaths)
{
    // The nodes have to exist before their parents can be looked up. Each parent is announced
    // once, however many of the files lie in it.
    buildFileNodes();
    restartCodeModelDelay();
    QList<FolderNode*> cParents;
    for (const QString& cPath : in_cPaths) {
        Node* pNode = findNode(cPath);
        FolderNode* pParent = pNode ? pNode->parentFolderNode() : nullptr;
        if (pParent && !cParents.contains(pParent))
            cParents.append(pParent);
    }
    if (ProjectExplorer::ProjectTree::instance())
        for (FolderNode* pParent : cParents)
            ProjectExplorer::ProjectTree::emitSubtreeChanged(pParent);
}

Node* Project::findNode(const QString& in_cPath, FolderNode* in_pFolder) const
{
    // A null folder starts the search at the root; the recursion passes real folders. Subfolders
    // are searched before the files of the folder itself, and the first match ends the search. A
    // project without a root has no nodes to find.
    FolderNode* pFolder = in_pFolder ? in_pFolder : rootProjectNode();
    if (!pFolder)
        return nullptr;
    const Utils::FileName cPath = Utils::FileName::fromString(in_cPath);
    for (FolderNode* pChild : pFolder->folderNodes()) {
        if (pChild->filePath() == cPath)
            return pChild;
        if (Node* pFound = findNode(in_cPath, pChild))
            return pFound;
    }
    for (FileNode* pFile : pFolder->fileNodes())
        if (pFile->filePath() == cPath)
            return pFile;
    return nullptr;
}

bool Project::removeFiles(const QStringList& in_cPaths, QStringList* out_pNotRemoved)
{
    // The nodes are gathered before any is taken out. What counts as removed is decided by the
    // tree: a path without a file node stays in the remaining list, is reported through
    // out_pNotRemoved and makes the result false.
    QList<Node*> cFound;
    if (ProjectExplorer::ProjectNode* pRoot = rootProjectNode())
        for (Node* pNode : allNodes(pRoot))
            if (pNode->asFileNode() && in_cPaths.contains(pNode->filePath().toString()))
                cFound.append(pNode);
    QStringList cRemaining = in_cPaths;
    for (Node* pNode : cFound)
        cRemaining.removeAll(pNode->filePath().toString());
    for (Node* pNode : cFound) {
        // The path is copied before takeNode, after which the node should no longer be used.
        const QString cPath = pNode->filePath().toString();
        m_pProjectFile->removeFile(cPath);
        m_cTreeFiles.removeAll(cPath);
        pNode->parentFolderNode()->takeNode(pNode);
    }
    if (out_pNotRemoved)
        out_pNotRemoved->append(cRemaining);
    // Removing files can move the common folder deeper, so a tree whose root was known is built
    // again to fit.
    if (m_bRootKnown)
        buildFileNodes();
    return cRemaining.isEmpty();
}

// A rename that fails on disk leaves the project file, the list and the tree as they were.
bool Project::renameFile(const QString& in_cFrom, const QString& in_cTo)
{
    // The disk comes first because it is the step that can refuse: QFile::rename does not replace
    // an existing file. Nothing else has been changed by then.
    if (!QFile::rename(in_cFrom, in_cTo))
        return false;
    m_pProjectFile->removeFile(in_cFrom);
    m_cTreeFiles.removeAll(in_cFrom);
    QStringList cAdded;
    m_pProjectFile->addFile(in_cTo, false, cAdded);
    m_cTreeFiles.append(cAdded);
    if (Node* pNode = findNode(in_cFrom)) {
        // The node keeps its place in the tree and its line and takes the new path, so the tree
        // need not be built again.
        pNode->setAbsoluteFilePathAndLine(Utils::FileName::fromString(in_cTo), pNode->line());
        if (ProjectExplorer::ProjectTree::instance())
            ProjectExplorer::ProjectTree::emitSubtreeChanged(pNode->parentFolderNode());
    }
    return true;
}

void Project::clearFileNodes()
{
    ProjectExplorer::ProjectNode* pRoot = rootProjectNode();
    if (!pRoot)
        return;
    // Empties the tree but keeps the root node, so the project stays visible.
    for (Node* pNode : pRoot->nodes())
        pRoot->takeNode(pNode);
}

// ---- Project tree actions.

Core::Command* Project::registerTreeAction(QObject* in_pParent, const char* in_pContext, const Core::Id& in_cId,
                                           const QString& in_cText, const QList<MenuPlacement>& in_cMenus)
{
    // An existing command is enabled and returned as it is; text, context and menu places are
    // those it was registered with, whatever is passed now.
    if (Core::Command* pCommand = Core::ActionManager::command(in_cId)) {
        pCommand->action()->setEnabled(true);
        return pCommand;
    }
    auto* pAction = new QAction(in_cText, in_pParent);
    Core::Command* pCommand = Core::ActionManager::registerAction(pAction, in_cId, Core::Context(in_pContext));
    for (const MenuPlacement& cPlace : in_cMenus) {
        Core::ActionContainer* pContainer = Core::ActionManager::actionContainer(cPlace.first);
        // A menu that does not exist in this IDE set-up is passed over, and the command is still
        // registered for the other places.
        if (pContainer && pContainer->menu())
            pContainer->addAction(pCommand, cPlace.second);
    }
    return pCommand;
}

void Project::addTreeSeparators()
{
    const Core::Context cTree(ProjectExplorer::Constants::C_PROJECT_TREE);
    const MenuPlacement cPlaces[] = {{ProjectExplorer::Constants::M_FOLDERCONTEXT, ProjectExplorer::Constants::G_FOLDER_FILES},
                                     {ProjectExplorer::Constants::M_PROJECTCONTEXT, ProjectExplorer::Constants::G_PROJECT_FILES},
                                     {ProjectExplorer::Constants::M_SUBPROJECTCONTEXT, ProjectExplorer::Constants::G_PROJECT_FILES}};
    for (const MenuPlacement& cPlace : cPlaces)
        if (Core::ActionContainer* pContainer = Core::ActionManager::actionContainer(cPlace.first))
            pContainer->addSeparator(cTree, cPlace.second);
}

// The actions belong to the action manager, so that the commands outlive the project that made them; the
// separators are added with the first commands only.
void Project::registerTreeActions()
{
    using namespace ProjectExplorer::Constants;
    // After the first project the commands exist: their texts and menu places are not made again.
    QObject* pOwner = Core::ActionManager::instance();
    static const Core::Id s_cSaveId(g_cSaveCommand);
    Core::Command* pSave = Core::ActionManager::command(s_cSaveId);
    if (!pSave) {
        // The missing save command marks the first project of the process, so the separators go in
        // once, ahead of the commands they set apart.
        addTreeSeparators();
        pSave = registerTreeAction(pOwner, Core::Constants::C_GLOBAL, s_cSaveId, tr("Save &Project"),
                                   {{Core::Constants::M_FILE, Core::Constants::G_FILE_SAVE},
                                    {M_PROJECTCONTEXT, G_PROJECT_OPEN},
                                    {M_SUBPROJECTCONTEXT, G_PROJECT_OPEN}});
    }
    pSave->action()->setEnabled(false);
    // Other projects of the session may hold changes still.
    if (Debugger::DebugManager* pManager = Debugger::DebugManager::instance())
        pManager->onProjectFileChanged(m_pProjectFile);
    // A new project: none of its slots is reached yet.
    treeActionDispatch(0, pSave->action(), &Project::onSaveProjectAction)->add(this);
    static const struct
    {
        const char* id;
        // The text is a function and not a string, so that the translation is looked up when the
        // command is registered and not when the static table is set up.
        QString (*text)();
        void (Project::*slot)();
    } cCommands[] = {
        {"Zelk.ProjectExplorer.Rename", [] { return Project::tr("Rename..."); }, &Project::onRenameProjectAction},
        {"Zelk.ProjectExplorer.ShowInExplorer", &Core::FileUtils::msgGraphicalShellAction,
         &Project::onShowInExplorerAction},
        {"Zelk.ProjectExplorer.SnapshotAllProjects", [] { return Project::tr("Snapshot All Projects"); },
         &Project::onSnapshotAllAction},
        {"Zelk.ProjectExplorer.RevertAllProjects", [] { return Project::tr("Revert All Projects"); },
         &Project::onRevertAllAction},
        {"Zelk.ProjectExplorer.Paths", [] { return Project::tr("Paths..."); }, &Project::onPathsAction},
        {"Zelk.ProjectExplorer.ParseProject", [] { return Project::tr("&Parse Project"); },
         &Project::onParseProjectAction},
    };
    static const Core::Id s_cIds[] = {Core::Id(cCommands[0].id), Core::Id(cCommands[1].id), Core::Id(cCommands[2].id),
                                      Core::Id(cCommands[3].id), Core::Id(cCommands[4].id), Core::Id(cCommands[5].id)};
    // The count must match the table and its list of identities. The dispatch index is one higher
    // than the row, since 0 belongs to the save command.
    for (int i = 0; i < 6; ++i) {
        Core::Command* pCommand = Core::ActionManager::command(s_cIds[i]);
        if (pCommand)
            pCommand->action()->setEnabled(true);
        else
            pCommand = registerTreeAction(pOwner, C_PROJECT_TREE, s_cIds[i], cCommands[i].text(),
                                          {{M_PROJECTCONTEXT, G_PROJECT_FILES}, {M_SUBPROJECTCONTEXT, G_PROJECT_FILES}});
        treeActionDispatch(i + 1, pCommand->action(), cCommands[i].slot)->add(this);
    }
}

Project* Project::projectOfNode(Node* in_pNode)
{
    // No node stands for the start-up project. Otherwise the search climbs to the nearest
    // container node, which knows its project; a project of another type gives null, as does a
    // node without a container above it.
    if (!in_pNode)
        return qobject_cast<Project*>(SessionManager::startupProject());
    for (Node* pNode = in_pNode; pNode; pNode = pNode->parentFolderNode())
        if (ProjectExplorer::ContainerNode* pContainer = pNode->asContainerNode())
            return qobject_cast<Project*>(pContainer->project());
    return nullptr;
}

bool Project::ownsCurrentNode(bool in_bStartupWithoutNode) const
{
    // A tree command reaches the slots of all open projects of this type, and this test picks the
    // one that is meant. With no folder node current, the argument decides: true lets the start-up
    // project act, false lets none.
    Node* pCurrent = ProjectExplorer::ProjectTree::findCurrentNode();
    FolderNode* pFolder = pCurrent ? pCurrent->asFolderNode() : nullptr;
    if (!pFolder && !in_bStartupWithoutNode)
        return false;
    return projectOfNode(pFolder) == this;
}

void Project::onSaveProjectAction()
{
    if (ownsCurrentNode(true))
        Core::DocumentManager::saveModifiedDocumentsSilently({m_pProjectFile});
}

// The dependencies are keyed by the project's file: they are taken off while the file is renamed and put
// back after. The workspace is saved once, when the rename is done; a refused rename changes nothing.
void Project::onRenameProjectAction()
{
    if (!ownsCurrentNode(false))
        return;
    const QString cName = QInputDialog::getText(Core::ICore::mainWindow(), tr("Rename..."),
                                                tr("New name for project <b>%1</b>:").arg(displayName().toHtmlEscaped()),
                                                QLineEdit::Normal, displayName());
    // A cancelled dialog returns an empty text, which ends the command just like an unchanged
    // name.
    if (cName.isEmpty() || cName == displayName())
        return;
    WorkspaceManager* pWorkspace = WorkspaceManager::instance();
    // Kept for renameProjectEntry, which finds the workspace's entry by the old name when the
    // project already has the new one.
    const QString cOldName = workspaceName();
    const QString cOldFile = m_pProjectFile->filePath().toString();
    pWorkspace->holdSaves(true);
    const HeldDependencies cHeld = takeDependencies();
    // A rename that reports failure may still have moved the file. The path then differs from the
    // old one, and the project has to follow its file, so this counts as renamed.
    const bool bRenamed = m_pProjectFile->rename(cName) || m_pProjectFile->filePath().toString() != cOldFile;
    if (bRenamed) {
        if (!m_cWorkspaceName.isEmpty())
            m_cWorkspaceName = cName;
        setDisplayName(cName);
        m_cFileName = cName;
        setProjectFilePath(m_pProjectFile->filePath().toString(), false);
    }
    // Put back after success and refusal alike, and before the message box, so that the session is
    // whole again while the box is open.
    restoreDependencies(cHeld);
    pWorkspace->holdSaves(false);
    if (!bRenamed) {
        QMessageBox::warning(Core::ICore::mainWindow(), tr("Rename..."),
                             tr("The project <b>%1</b> could not be renamed to <b>%2</b>: a file of that name may "
                                "exist already.")
                                 .arg(displayName().toHtmlEscaped(), cName.toHtmlEscaped()));
        return;
    }
    pWorkspace->renameProjectEntry(this, cOldName);
    // The session is saved only once the workspace is, so that it does not refer to a name that
    // the workspace file lacks.
    if (pWorkspace->saveWorkspace() && SessionManager::startupProject())
        SessionManager::save();
    refreshAllDependencies();
}

void Project::onShowInExplorerAction()
{
    if (ownsCurrentNode(false))
        Core::FileUtils::showInGraphicalShell(Core::ICore::mainWindow(), m_pProjectFile->filePath().toString());
}

void Project::onSnapshotAllAction()
{
    if (!ownsCurrentNode(false))
        return;
    if (QMessageBox::question(nullptr, QStringLiteral("Snapshot Changes"),
                              QStringLiteral("Do you want to snapshot ALL your projects(s)?<br/><br/>Selecting "
                                             "<b>[Yes]</b> will overwrite the last snapshot."),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    bool bCancelled = false;
    // A snapshot is taken of the saved files, so open changes are saved first. A failure or a
    // cancel ends the command before any earlier snapshot is replaced.
    if (!Core::DocumentManager::saveAllModifiedDocuments(QString(), &bCancelled) || bCancelled)
        return;
    QStringList cFailures;
    QString cError;
    // One failing project does not stop the others; the failures are gathered for a single
    // message. A snapshot that returns false without an error text is not listed.
    for (Project* pProject : sessionProjects())
        if (!pProject->projectFile()->snapshot(true, &cError) && !cError.isEmpty())
            cFailures << snapshotFailure(pProject->projectFile()->filePath().toString(), cError);
    WorkspaceManager* pWorkspace = WorkspaceManager::instance();
    if (!pWorkspace->snapshot(true, &cError))
        cFailures << snapshotFailure(pWorkspace->fileName(), cError);
    if (cFailures.isEmpty())
        return;
    QMessageBox cBox(QMessageBox::Warning, QStringLiteral("Snapshot Changes"),
                     QStringLiteral("The snapshot could not be written for:\n%1\nThe earlier snapshot of these files "
                                    "is kept.")
                         .arg(cFailures.join(QLatin1Char('\n'))),
                     QMessageBox::Ok, Core::ICore::mainWindow());
    cBox.setTextFormat(Qt::PlainText);
    cBox.exec();
}

void Project::onRevertAllAction()
{
    if (!ownsCurrentNode(false))
        return;
    if (QMessageBox::question(nullptr, QStringLiteral("Revert Changes"),
                              QStringLiteral("Do you want to revert ALL your projects(s)?<br/><br/>Selecting "
                                             "<b>[Yes]</b> will revert them to the last snapshot."),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The projects go first and the workspace last, the same order as for the snapshot.
    for (Project* pProject : sessionProjects())
        pProject->projectFile()->revert();
    WorkspaceManager::instance()->revert();
}

void Project::onPathsAction()
{
    if (!ownsCurrentNode(false))
        return;
    PropertyEditDialog cDialog(Core::ICore::mainWindow(), 1);
    cDialog.setWindowTitle(tr("Paths..."));
    cDialog.setLabelText(tr("semicolon (;) is used to separate paths"));
    cDialog.setValue(m_pProjectFile->pathsText(false));
    if (cDialog.exec() != QDialog::Accepted)
        return;
    m_pProjectFile->setPathsText(cDialog.value());
    restartCodeModelDelay();
}

void Project::onParseProjectAction()
{
    // Asks for no current node: the slot runs in each project, and restartCodeModelDelay lets just
    // the start-up project through. The command thus parses that one, whichever node is selected.
    restartCodeModelDelay();
}

// ---- Device URIs of deploy targets.

std::string Project::findDeviceURI(const QString& in_cName)
{
    Settings cSettings(this);
    const QString cKey = deployKey(in_cName);
    // The device remembered for this name is the first choice. The loop below collects the devices
    // this project's deploy targets use already and drops the remembered one if it is among them,
    // so that two targets do not end up on one device.
    std::string cStored = cSettings.value(cKey).toStdString();
    std::set<std::string> cUsed;
    for (Target* pTarget : targets()) {
        for (DeployConfiguration* pDeploy : pTarget->deployConfigurations()) {
            const std::string cUri = m_pProjectFile->deviceURI(pDeploy->displayName());
            if (cUri.empty())
                continue;
            cUsed.insert(cUri);
            if (cUri == cStored)
                cStored.clear();
        }
    }
    Target* pActive = activeTarget();
    const ToolChain* pToolChain = pActive ? ToolChain::ofKit(pActive->kit()) : nullptr;
    if (!pToolChain)
        return std::string();
    // The list is limited to devices of the active kit; without such a kit, or without devices for
    // it, there is nothing to offer and no key is written.
    const std::string cKit = pToolChain->kitUri().toStdString();
    Config::Configurations* pModel = Config::Configurations::instance();
    const Config::Configurations::DeviceList& cDevices = pModel->devices(false, true, cKit);
    if (cDevices.empty())
        return std::string();
    std::string cResult;
    std::string cCandidate;
    // A remembered device that is present wins, and the first unused one is the fallback. With D1
    // in use, D3 remembered and D1, D2, D3 present, D2 becomes the candidate and D3 the result.
    // With nothing remembered the search ends at D2.
    for (const Device::DeviceEntry& cDevice : cDevices) {
        const std::string cUri = cDevice.uri;
        if (!cStored.empty() && cUri == cStored) {
            cResult = cUri;
            break;
        }
        if (cCandidate.empty() && !cUsed.count(cUri)) {
            cCandidate = cUri;
            if (cStored.empty())
                break;
        }
    }
    if (cResult.empty())
        cResult = cCandidate;
    // Reached when the remembered device is absent and the others are all in use; the model then
    // picks. As a key is written only if nothing was remembered, a device that is just unplugged
    // keeps its entry.
    if (cResult.empty())
        cResult = pModel->bestDeviceUri(cStored, false, true, cKit);
    // A target without a deploy configuration gets a device to show, but no key of its own.
    if (!cResult.empty() && cStored.empty() && !in_cName.isEmpty())
        cSettings.setValue(cKey, QString::fromStdString(cResult));
    return cResult;
}

// The project file holds the devices in memory only: those stored for its target names come from this
// project's own store, once it is the one open (the active target has its build configuration).
std::string Project::storedDeviceURI(const QString& in_cName)
{
    Settings cSettings(this);
    const QString cOwn = Settings::storeName(projectFilePath().toString()) + QLatin1String(".settings");
    // The store that opens need not be this project's own. Its path is compared with the name
    // built from the project's file, and another store gives an empty result, so no foreign device
    // gets into the file.
    if (QString::fromStdString(cSettings.path()) != cOwn)
        return std::string();
    // One visit fills in the devices of the other target names as well, but a device that the
    // project file already holds in memory is kept.
    for (const QString& cName : m_pProjectFile->targetNames()) {
        if (m_pProjectFile->deviceURI(cName).empty())
            m_pProjectFile->setDeviceURI(cName, cSettings.value(deployKey(cName)).toStdString());
    }
    return cSettings.value(deployKey(in_cName)).toStdString();
}

std::string Project::otherSessionDeviceURI(const QString& in_cName, QString& out_cSession)
{
    // An empty name would ask for the bare prefix of the keys, which belongs to no target.
    if (in_cName.isEmpty())
        return std::string();
    return Settings::otherSessionValue(this, deployKey(in_cName), out_cSession).toStdString();
}

std::string Project::deviceURI(Target* in_pTarget, bool in_bFind)
{
    // The search goes from near to far: the project file's memory, the stored value, and, if
    // in_bFind allows it, a newly chosen device. That last step remembers the device and has the
    // run actions updated, so a plain query should pass false.
    const QString cName = targetName(in_pTarget);
    // Without a deploy configuration there is no name to store under, so a device is chosen for
    // this one call; in_bFind is not looked at here.
    if (cName.isEmpty())
        return findDeviceURI(cName);
    std::string cUri = m_pProjectFile->deviceURI(cName);
    if (cUri.empty())
        cUri = storedDeviceURI(cName);
    if (!cUri.empty() || !in_bFind)
        return cUri;
    cUri = findDeviceURI(cName);
    if (!cUri.empty()) {
        m_pProjectFile->setDeviceURI(cName, cUri);
        if (Debugger::DebugManager* pManager = Debugger::DebugManager::instance())
            pManager->onUpdateRunActions();
    }
    return cUri;
}

bool Project::setDeviceURI(const QString& in_cName, const std::string& in_cUri, bool in_bForce, bool in_bNotify)
{
    // Without in_bForce an empty or unchanged device is refused, which spares the store and the
    // listeners. Forcing allows a device to be cleared by an empty URI, but a name is needed in
    // either case.
    if (in_cName.isEmpty() || (!in_bForce && (in_cUri.empty() || in_cUri == m_pProjectFile->deviceURI(in_cName))))
        return false;
    const bool bKnown = m_pProjectFile->setDeviceURI(in_cName, in_cUri);
    {
        // The block ends the life of the store object before the listeners are told, as they may
        // open the store themselves. The value is written even if the project file does not know
        // the name; the result reports that.
        Settings cSettings(this);
        cSettings.setValue(deployKey(in_cName), QString::fromStdString(in_cUri));
    }
    if (bKnown && in_bNotify) {
        emit deviceURIchanged();
        if (isStartupProject())
            if (Debugger::DebugManager* pManager = Debugger::DebugManager::instance())
                pManager->onUpdateRunActions();
    }
    return bKnown;
}

void Project::onDeployConfigurationAdded(DeployConfiguration* in_pConfiguration)
{
    Target* pTarget = in_pConfiguration ? in_pConfiguration->target() : nullptr;
    // The flag is set while configurations are created from the file or mirrored from another
    // project. Only an addition by the user gets past this test and leads to the question below.
    if (!pTarget || s_bAddingDeploy)
        return;
    FlagGuard cGuard(s_bAddingDeploy);
    const QString cName = in_pConfiguration->displayName();
    DeployConfiguration* pActive = pTarget->activeDeployConfiguration();
    // The name active before is handed to the project file along with the new one, here and for
    // each project that takes over the addition.
    const QString cPrevious = pActive ? pActive->displayName() : QString();
    m_pProjectFile->addTarget(cName, cPrevious);
    m_pProjectFile->setDeviceURI(cName, findDeviceURI(cName));
    m_cDeployNames.insert(in_pConfiguration, cName);
    setupDeployConfiguration(in_pConfiguration);
    if (QMessageBox::question(nullptr, QStringLiteral("Add to All"),
                              QStringLiteral("Do you want to add '<b>%1</b>' to ALL projects?").arg(cName.toHtmlEscaped()),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    for (Project* pProject : sessionProjects()) {
        for (Target* pOther : pProject->targets()) {
            if (pOther == pTarget)
                continue;
            // Leaves the inner loop: once a target of a project is found to have the name, the
            // rest of that project's targets are passed over and the next project follows.
            if (hasDeployNamed(pOther, cName))
                break;
            // The new configuration becomes active only in other targets of this project; the
            // other projects gain it without a change to what they have active.
            pProject->mirrorDeployConfiguration(pOther, cName, cPrevious, pProject == this);
            pProject->syncDeployTargets(pOther);
        }
    }
}

// Adds a deploy configuration of the name to a target of this project, as every factory for it makes one.
void Project::mirrorDeployConfiguration(Target* in_pTarget, const QString& in_cName, const QString& in_cPrevious,
                                        bool in_bActivate)
{
    for (ProjectExplorer::DeployConfigurationFactory* pFactory :
         ProjectExplorer::DeployConfigurationFactory::find(in_pTarget)) {
        DeployConfiguration* pDeploy = pFactory->create(in_pTarget);
        if (!pDeploy)
            continue;
        pDeploy->setDisplayName(in_cName);
        in_pTarget->addDeployConfiguration(pDeploy);
        m_pProjectFile->addTarget(in_cName, in_cPrevious);
        m_cDeployNames.insert(pDeploy, in_cName);
        if (in_bActivate)
            SessionManager::setActiveDeployConfiguration(in_pTarget, pDeploy, SetActive::NoCascade);
        // Done once the configuration has its name and, if asked for, is active. This adds the
        // steps and connects the signal by which later renames are noticed.
        setupDeployConfiguration(pDeploy);
    }
}

// Runs against the target's own project.
void Project::syncDeployTargets(Target* in_pTarget)
{
    // Brings the project file up to the target: names it lacks are entered and a device is sought
    // for those without one, while a device already set stays.
    for (DeployConfiguration* pDeploy : in_pTarget->deployConfigurations()) {
        const QString cName = pDeploy->displayName();
        m_pProjectFile->addTarget(cName, QString());
        if (m_pProjectFile->deviceURI(cName).empty())
            m_pProjectFile->setDeviceURI(cName, findDeviceURI(cName));
    }
    BuildConfiguration* pBuild = in_pTarget->activeBuildConfiguration();
    DeployConfiguration* pActive = in_pTarget->activeDeployConfiguration();
    if (pBuild && pActive) {
        m_pProjectFile->setConfigurationTarget(pBuild, pActive->displayName());
        emit deviceListChanged();
    }
    refreshAllDependencies();
}

void Project::onDeployConfigurationChanged(DeployConfiguration* in_pConfiguration)
{
    Target* pTarget = in_pConfiguration ? in_pConfiguration->target() : nullptr;
    // While the project makes its own deploy configurations, activating one follows from the file
    // and must not be written back to it.
    if (!pTarget || m_bCreatingDeploy)
        return;
    m_pProjectFile->setConfigurationTarget(pTarget->activeBuildConfiguration(), in_pConfiguration->displayName());
    // Lets those who show the name look again although it has not changed. In this project it
    // arrives at onDeployNameChanged, where the comparison of names finds no rename and only
    // deviceListChanged goes out.
    emit in_pConfiguration->displayNameChanged();
}

void Project::onDeployConfigurationRemoved(DeployConfiguration* in_pConfiguration)
{
    if (!in_pConfiguration || s_bRemovingDeploy)
        return;
    FlagGuard cGuard(s_bRemovingDeploy);
    const QString cName = in_pConfiguration->displayName();
    Target* pTarget = in_pConfiguration->target();
    // A configuration without an entry in the table was not made known to the project file, so
    // there is nothing to remove from it.
    if (m_cDeployNames.contains(in_pConfiguration)) {
        m_pProjectFile->removeTarget(cName);
        m_cDeployNames.remove(in_pConfiguration);
    }
    // A set, so that a project with several matching targets is named once in the question, with
    // the names in sorted order.
    std::set<QString> cNamesakes;
    for (Project* pProject : sessionProjects())
        for (Target* pOther : pProject->targets())
            if (pOther != pTarget && hasDeployNamed(pOther, cName))
                cNamesakes.insert(pProject->displayName());
    bool bRemove = false;
    if (!WorkspaceManager::instance()->isLoading() && !cNamesakes.empty()) {
        QStringList cList;
        for (const QString& cProject : cNamesakes)
            cList.append(cProject.toHtmlEscaped());
        // The removal may come while a busy cursor is set; the arrow shows that the box waits for
        // an answer. The restore after it has to match this call.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        bRemove = QMessageBox::question(nullptr, QStringLiteral("Remove All"),
                                        QStringLiteral("Do you want to also remove '<b>%1</b>' from ALL these "
                                                       "projects?<blockquote>%2</blockquote>")
                                            .arg(cName.toHtmlEscaped(), cList.join(QStringLiteral("<br/>"))),
                                        QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        QApplication::restoreOverrideCursor();
    }
    // While a workspace loads, targets come and go by its doing, and the other projects are left
    // to their own loading.
    if (WorkspaceManager::instance()->isLoading())
        return;
    for (Project* pProject : sessionProjects()) {
        for (Target* pOther : pProject->targets()) {
            if (pOther == pTarget)
                continue;
            // If the user said no, or nobody else had the name, the loop still brings each
            // project's file and its targets into step.
            if (bRemove) {
                for (DeployConfiguration* pDeploy : pOther->deployConfigurations()) {
                    if (pDeploy->displayName() != cName)
                        continue;
                    // The entry is taken out of the other project's own table, and its file loses
                    // the target only if there was one. s_bRemovingDeploy is shared, so the
                    // removal that follows does not start this handler again over there.
                    if (pProject->m_cDeployNames.remove(pDeploy))
                        pProject->m_pProjectFile->removeTarget(cName);
                    pOther->removeDeployConfiguration(pDeploy);
                }
            }
            pProject->syncDeployTargets(pOther);
        }
    }
}

void Project::onDeployNameChanged()
{
    auto* pConfiguration = qobject_cast<DeployConfiguration*>(sender());
    if (!pConfiguration)
        return;
    // The rename may set display names again, which would bring this slot back in. It is
    // disconnected meanwhile and connected once more at the end.
    disconnect(pConfiguration, &DeployConfiguration::displayNameChanged, this, &Project::onDeployNameChanged);
    renameDeployConfigurations(pConfiguration);
    emit deviceListChanged();
    connect(pConfiguration, &DeployConfiguration::displayNameChanged, this, &Project::onDeployNameChanged,
            Qt::UniqueConnection);
}

void Project::renameDeployConfigurations(DeployConfiguration* in_pConfiguration)
{
    if (s_bRenamingDeploy)
        return;
    const QString cNew = in_pConfiguration->displayName();
    // The signal does not say what the name was before, so the old one comes from the table. Equal
    // names mean that the signal was sent just to have the display refreshed.
    const QString cOld = m_cDeployNames.value(in_pConfiguration);
    if (cNew == cOld)
        return;
    FlagGuard cGuard(s_bRenamingDeploy);
    renameDeployTarget(cOld, cNew);
    m_cDeployNames.insert(in_pConfiguration, cNew);
    // This project is among them, so its own targets for other kits are renamed too.
    // Configurations are matched by the old name.
    for (Project* pProject : sessionProjects()) {
        pProject->renameDeployTarget(cOld, cNew);
        for (Target* pTarget : pProject->targets())
            for (DeployConfiguration* pDeploy : pTarget->deployConfigurations())
                if (pDeploy->displayName() == cOld) {
                    // The table is changed before the display name, whose signal then finds both
                    // alike; the shared flag also turns the nested call away.
                    pProject->m_cDeployNames.insert(pDeploy, cNew);
                    pDeploy->setDisplayName(cNew);
                }
    }
}

// The stored device moves with the name (a new choice would give the renamed target another device).
void Project::renameDeployTarget(const QString& in_cOld, const QString& in_cNew)
{
    m_pProjectFile->renameTarget(in_cOld, in_cNew);
    {
        Settings cSettings(this);
        // The stored device is preferred. If there is none, the project file is asked under the
        // new name, because renameTarget has run by now. With no device in either place the store
        // is left alone, and the old key goes only after the new one is written.
        QString cUri = cSettings.value(deployKey(in_cOld));
        if (cUri.isEmpty())
            cUri = QString::fromStdString(m_pProjectFile->deviceURI(in_cNew));
        if (!cUri.isEmpty()) {
            cSettings.setValue(deployKey(in_cNew), cUri);
            cSettings.remove(deployKey(in_cOld));
        }
    }
    refreshAllDependencies();
}

} // namespace Projects
} // namespace Vrn
} // namespace Morvanth
