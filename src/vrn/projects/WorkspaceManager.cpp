#include "vrn/projects/WorkspaceManager.h"

#include "vrn/projects/KitSelectDialog.h"

#include "common/DelayEvent.h"
#include "common/Document.h"
#include "config/Configurations.h"
#include "platform/LongPath.h"

#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IOutputPane.h"
#include "extensionsystem/PluginManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/SessionManager.h"
#include "utils/FileSystemWatcher.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>

namespace Morvanth::Vrn::Projects {

using ProjectExplorer::Project;
using ProjectExplorer::SessionManager;

namespace {

const char s_cWorkspaceMime[] = "text/x-zelk-workspace";
const char s_cSaveProjectCommand[] = "Zelk.ProjectExplorer.SaveProject";
const char s_cLastRevision[] = "3477073";
const char* const s_pWorkspaceElements[] = {"workspace", nullptr};
const char* const s_pWorkspaceAttributes[] = {"name", nullptr};

WorkspaceManager* s_pInstance = nullptr;
bool s_bClosing = false;
bool s_bAskingReload = false;

bool writableByOwner(const QString& in_cPath)
{
    return QFile::exists(in_cPath) && (QFile::permissions(in_cPath) & QFileDevice::WriteOwner);
}

void replaceCopy(const QString& in_cPath, const QString& in_cCopy)
{
    QFile::remove(in_cCopy);
    QFile::copy(in_cPath, in_cCopy);
}

// The longest folder that leads both folders, compared component by component.
QString commonFolder(const QString& in_cRoot, const QString& in_cFolder)
{
    if (in_cFolder == in_cRoot || in_cFolder.startsWith(in_cRoot + QLatin1Char('/')))
        return in_cRoot;
    if (in_cRoot.startsWith(in_cFolder + QLatin1Char('/')))
        return in_cFolder;
    int nCut = -1;
    for (int i = 0; i < std::min(in_cRoot.size(), in_cFolder.size()) && in_cRoot[i] == in_cFolder[i]; ++i)
        if (in_cRoot[i] == QLatin1Char('/'))
            nCut = i;
    if (nCut < 0)
        return QString();
    return nCut == 0 ? QStringLiteral("/") : in_cRoot.left(nCut);
}

} // namespace

WorkspaceManager* WorkspaceManager::instance()
{
    if (!s_pInstance)
        s_pInstance = new WorkspaceManager;
    return s_pInstance;
}

WorkspaceManager::WorkspaceManager()
    : m_pReload(new Helper::DelayEvent(QStringLiteral("WorkspaceManager::onDelayEventReload()"), 1000, this,
                                       &WorkspaceManager::reloadDelayExpired)),
      m_pWatcher(new Utils::FileSystemWatcher(this))
{
    m_pReload->setParent(this);
    connect(m_pWatcher, &Utils::FileSystemWatcher::fileChanged, this, &WorkspaceManager::onFileChanged);
    SessionManager* pSession = SessionManager::instance();
    connect(pSession, &SessionManager::sessionUnloaded, this, &WorkspaceManager::onSessionUnloaded);
    connect(pSession, &SessionManager::startupProjectChanged, this, &WorkspaceManager::onStartupProjectChanged);
    connect(pSession, &SessionManager::projectAdded, this, &WorkspaceManager::onProjectAdded);
    connect(pSession, &SessionManager::aboutToRemoveProject, this, &WorkspaceManager::onAboutToRemoveProject);
    connect(pSession, &SessionManager::projectRemoved, this, &WorkspaceManager::onProjectRemoved);
    connect(pSession, &SessionManager::dependencyChanged, this, &WorkspaceManager::onDependencyChanged);
    if (Core::ICore* pCore = Core::ICore::instance()) {
        connect(pCore, &Core::ICore::coreAboutToClose, this, &WorkspaceManager::onAboutToCloseApp);
        connect(pCore, &Core::ICore::aboutToSaveSettings, this, &WorkspaceManager::onAboutToSaveSettings,
                Qt::DirectConnection);
        connect(pCore, &Core::ICore::savedSettings, this, &WorkspaceManager::onSavedSettings, Qt::DirectConnection);
    }
    if (auto pExplorer = ProjectExplorer::ProjectExplorerPlugin::instance())
        connect(pExplorer, &ProjectExplorer::ProjectExplorerPlugin::aboutToCloseAllProjects, this,
                &WorkspaceManager::onAboutToCloseAllProjects);
}

WorkspaceManager::~WorkspaceManager()
{
    unwatchProjects(true);
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

bool WorkspaceManager::isProject(const Project* in_pProject)
{
    return in_pProject && in_pProject->mimeType() != QLatin1String(s_cWorkspaceMime);
}

QString WorkspaceManager::workspaceName(const Project* in_pProject)
{
    return in_pProject->displayName();
}

void WorkspaceManager::onAboutToCloseAllProjects()
{
    m_bInactive = true;
}

void WorkspaceManager::onAboutToCloseApp()
{
    m_bClosingApplication = true;
    m_bSuppressSavePrompt = true;
}

void WorkspaceManager::onAboutToRemoveProject(Project* in_pProject)
{
    if (isProject(in_pProject) && !m_cPendingRemoval.contains(in_pProject))
        m_cPendingRemoval.append(in_pProject);
}

void WorkspaceManager::onAboutToSaveSettings()
{
    m_bSuppressSavePrompt = true;
}

void WorkspaceManager::onSavedSettings()
{
    m_bSuppressSavePrompt = false;
}

void WorkspaceManager::onDelayEventReload()
{
    load();
}

void WorkspaceManager::reloadDelayExpired(const Helper::DelayEvent&)
{
    onDelayEventReload();
}

void WorkspaceManager::onDependencyChanged()
{
    saveWorkspace();
}

void WorkspaceManager::onSessionUnloaded(const QString&)
{
    closeAll();
}

void WorkspaceManager::onProjectAdded(Project* in_pProject)
{
    addProjectEntry(in_pProject, false, false);
}

void WorkspaceManager::onFileChanged(const QString& in_cFilename)
{
    if (in_cFilename != m_cFileName || s_bAskingReload)
        return;
    s_bAskingReload = true;
    const int nAnswer = QMessageBox::question(
        Core::ICore::mainWindow(), tr("Reload Workspace"),
        tr("The workspace has been changed.\n\nDo you wish to reload everything so you can use it?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    s_bAskingReload = false;
    if (nAnswer == QMessageBox::Yes)
        load();
}

void WorkspaceManager::onProjectRemoved(Project* in_pProject)
{
    if (!isProject(in_pProject))
        return;
    m_cPendingRemoval.removeAll(in_pProject);
    QList<Project*> cRemaining = SessionManager::projects();
    for (Project* pPending : m_cPendingRemoval)
        cRemaining.removeAll(pPending);
    const bool bSave = !cRemaining.isEmpty() && !m_cFileName.isEmpty();
    removeProjectEntry(in_pProject);
    if (Core::Command* pCommand = Core::ActionManager::command(s_cSaveProjectCommand))
        pCommand->action()->setEnabled(bSave);
    if (bSave)
        saveWorkspace();
    else if (m_cPendingRemoval.isEmpty())
        closeAll();
}

void WorkspaceManager::onStartupProjectChanged(Project* in_pProject)
{
    if (m_bClosingApplication || m_bInactive)
        return;
    if (!in_pProject) {
        Core::DocumentManager::saveAllModifiedDocuments(QString(), nullptr, QString());
        closeAll();
        return;
    }
    if (m_cFileName.isEmpty())
        return;
    const QString cRoot = workspaceRoot();
    const QString cDocument = in_pProject->projectFilePath().toString();
    if (cRoot.isEmpty() || !m_cDefaultProject.startsWith(cRoot) || cDocument.endsWith(QLatin1String(".x2w")) ||
        cDocument == m_cDefaultProject)
        return;
    m_cDefaultProject = cDocument;
    if (!in_pProject->isParsing())
        saveWorkspace();
}

Project* WorkspaceManager::findProject(const QString& in_cPath)
{
    const QString cPath = m_cAliases.resolvePath(in_cPath);
    for (Project* pProject : SessionManager::projects())
        if (pProject->projectFilePath().toString() == cPath)
            return isProject(pProject) ? pProject : nullptr;
    return nullptr;
}

void WorkspaceManager::addProjectEntry(Project* in_pProject, bool in_bMakeDefault, bool in_bForceSave)
{
    if (!isProject(in_pProject))
        return;
    bool bAdded = false;
    const QString cName = workspaceName(in_pProject);
    if (!m_cProjects.contains(cName)) {
        const QString cFile = in_pProject->projectFilePath().toString();
        if (in_bMakeDefault)
            m_cDefaultProject = cFile;
        if ((!m_bLoading && in_pProject->isParsing()) || in_bMakeDefault) {
            ProjectEntry cEntry;
            cEntry.location = cFile;
            cEntry.path = m_cAliases.aliasPath(cFile, !m_bAliasPaths);
            cEntry.opened = true;
            m_cProjects.insert(cName, cEntry);
            bAdded = true;
        }
    }
    if (m_cFileName.isEmpty())
        return;
    watchProjectFile(in_pProject);
    if (in_bForceSave || bAdded)
        saveWorkspace();
}

void WorkspaceManager::removeProjectEntry(Project* in_pProject)
{
    if (!isProject(in_pProject))
        return;
    const QString cFile = QDir(in_pProject->projectDirectory().toString())
                              .absoluteFilePath(in_pProject->projectFilePath().toString());
    if (m_cWatchedProjects.removeAll(cFile) > 0)
        m_pWatcher->removeFile(cFile);
    m_cProjects.remove(workspaceName(in_pProject));
}

void WorkspaceManager::watchProjectFile(Project* in_pProject)
{
    const QString cFile = fileInfo().absoluteDir().absoluteFilePath(in_pProject->projectFilePath().toString());
    if (m_cWatchedProjects.contains(cFile))
        return;
    m_pWatcher->addFile(cFile, Utils::FileSystemWatcher::WatchModifiedDate);
    m_cWatchedProjects.append(cFile);
}

void WorkspaceManager::unwatchProjects(bool in_bRemoveFromSession)
{
    m_pWatcher->removeFiles(m_cWatchedProjects);
    m_cWatchedProjects.clear();
    if (!in_bRemoveFromSession)
        return;
    const QHash<QString, ProjectEntry> cEntries = m_cProjects;
    m_cProjects.clear();
    for (const ProjectEntry& cEntry : cEntries)
        for (Project* pProject : SessionManager::projects())
            if (pProject->projectFilePath().toString() == cEntry.location) {
                SessionManager::removeProject(pProject);
                break;
            }
}

// A workspace path without projects (its last project removed before any root was computed) is closed too.
void WorkspaceManager::closeAll()
{
    if (s_bClosing || (m_cRoot.isEmpty() && !SessionManager::hasProjects() && m_cFileName.isEmpty()))
        return;
    m_bDependenciesByPath = false;
    m_cRoot.clear();
    m_cKits.clear();
    m_cAliases.clear();
    if (m_cFileName.isEmpty())
        return;
    m_pWatcher->removeFile(m_cFileName);
    s_bClosing = true;
    unwatchProjects(false);
    SessionManager::closeAllProjects();
    m_cFileName.clear();
    m_cProjects.clear();
    Core::EditorManager::closeAllEditors(true);
    Config::Configurations::instance()->setRoots({});
    clearOutputPanes();
    s_bClosing = false;
    m_bInactive = true;
}

void WorkspaceManager::clearOutputPanes()
{
    const QStringList cPanes{tr("Issues"), tr("Compile Output"), tr("General Messages")};
    for (QObject* pObject : ExtensionSystem::PluginManager::allObjects())
        if (auto pPane = qobject_cast<Core::IOutputPane*>(pObject))
            if (cPanes.contains(pPane->displayName()))
                pPane->clearContents();
}

QString WorkspaceManager::workspaceRoot()
{
    if (!m_cRoot.isEmpty())
        return m_cRoot;
    if (m_cAliases.hasWorkspaceRoot()) {
        m_cAliases.findWorkspaceRoot(m_cRoot);
        return m_cRoot;
    }
    if (m_bLoading || !SessionManager::hasProjects())
        return QString();
    m_cRoot = computeRoot();
    return m_cRoot;
}

QString WorkspaceManager::computeRoot() const
{
    QString cRoot;
    bool bFirst = true;
    for (const Project* pProject : SessionManager::projects()) {
        if (!isProject(pProject))
            continue;
        QList<Utils::FileName> cFiles = pProject->files(Project::AllFiles);
        cFiles.append(pProject->projectFilePath());
        for (const Utils::FileName& cFile : cFiles) {
            const QString cFolder = cFile.parentDir().toString();
            if (cFolder.contains(QLatin1Char('*')))
                continue;
            const QString cLong = Platform::longPathName(cFolder);
            cRoot = bFirst ? cLong : commonFolder(cRoot, cLong);
            bFirst = false;
        }
    }
    return cRoot;
}

bool WorkspaceManager::chooseKit(const QString& in_cFileName, std::string in_cGroup, std::string& io_cKit,
                                 bool& out_bSaveInProject)
{
    if (m_bCancelled)
        return false;
    out_bSaveInProject = false;
    std::transform(in_cGroup.begin(), in_cGroup.end(), in_cGroup.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (in_cGroup.empty() && !m_cKits.empty())
        in_cGroup = m_cKits.begin()->first;
    Config::Configurations* pKits = Config::Configurations::instance();
    const auto it = m_cKits.find(in_cGroup);
    if (it != m_cKits.end()) {
        io_cKit = it->second;
        if (!io_cKit.empty() && pKits->findKit(io_cKit))
            return true;
    }
    KitSelectDialog cDialog(Core::ICore::mainWindow(), in_cGroup);
    if (cDialog.isEmpty())
        return true;
    cDialog.setProjectName(in_cFileName);
    if (!in_cGroup.empty())
        cDialog.setWarningVisible(it != m_cKits.end() && !it->second.empty());
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int nResult = cDialog.exec();
    QApplication::restoreOverrideCursor();
    if (nResult != QDialog::Accepted) {
        m_bCancelled = true;
    } else {
        const std::string cSelected = cDialog.selectedKit();
        out_bSaveInProject = cDialog.saveInProjectFiles();
        if (const Config::Configurations::Kit* pKit = pKits->findKit(cSelected)) {
            m_cKits[pKit->info.group] = cSelected;
            io_cKit = cSelected;
        } else {
            m_bCancelled = true;
        }
    }
    return !m_cKits.empty() && !m_bCancelled;
}

QStringList WorkspaceManager::sessionKits() const
{
    QStringList cKits;
    for (const auto& cEntry : m_cKits)
        cKits.append(QString::fromStdString(cEntry.second));
    return cKits;
}

void WorkspaceManager::setSessionKits(const QStringList& in_cKits)
{
    m_cSessionKits.clear();
    for (const QString& cKit : in_cKits)
        if (const auto* pKit = Config::Configurations::instance()->findKit(cKit.toStdString()))
            m_cSessionKits[pKit->info.group] = cKit.toStdString();
}

// Without a workspace there is no file to write.
bool WorkspaceManager::saveWorkspace()
{
    if (!SessionManager::startupProject() || m_cFileName.isEmpty())
        return false;
    if (m_bLoading)
        return true;
    m_pWatcher->removeFile(m_cFileName);
    const bool bSaved = save(m_cFileName, m_cDefaultProject);
    m_pWatcher->addFile(m_cFileName, Utils::FileSystemWatcher::WatchModifiedDate);
    return bSaved;
}

bool WorkspaceManager::snapshot(bool in_bReplace)
{
    if (m_cFileName.isEmpty() || !writableByOwner(m_cFileName))
        return false;
    const QString cOriginal = m_cFileName + QStringLiteral(".original");
    if (in_bReplace)
        QFile::remove(cOriginal);
    return !QFile::exists(cOriginal) && QFile::copy(m_cFileName, cOriginal);
}

bool WorkspaceManager::revert()
{
    const QString cOriginal = m_cFileName + QStringLiteral(".original");
    if (m_cFileName.isEmpty() || !writableByOwner(cOriginal) || !writableByOwner(m_cFileName))
        return false;
    m_pWatcher->removeFile(m_cFileName);
    replaceCopy(cOriginal, m_cFileName);
    m_pWatcher->addFile(m_cFileName, Utils::FileSystemWatcher::WatchModifiedDate);
    m_pReload->trigger(false);
    return true;
}

bool WorkspaceManager::save(const QString& in_cPath, const QString& in_cDefaultProject)
{
    const QString cOriginal = in_cPath + QStringLiteral(".original");
    if (writableByOwner(in_cPath) && !QFile::exists(cOriginal))
        QFile::copy(in_cPath, cOriginal);

    XML::Document cDocument(s_pWorkspaceElements, s_pWorkspaceAttributes);
    cDocument.SetBOM(true);
    cDocument.InsertEndChild(cDocument.NewDeclaration());
    tinyxml2::XMLElement* pWorkspace = cDocument.NewElement("workspace");
    cDocument.InsertEndChild(pWorkspace);
    pWorkspace->SetAttribute("lastRevision", s_cLastRevision);
    m_cAliases.writeAliases(cDocument, pWorkspace);

    for (auto it = m_cProjects.begin(); it != m_cProjects.end(); ++it) {
        ProjectEntry& cEntry = it.value();
        if (cEntry.changed && m_cAliases.resolvePath(cEntry.path) != cEntry.location)
            cEntry.path = m_cAliases.aliasPath(cEntry.location, !m_bAliasPaths);
        cEntry.changed = false;
        tinyxml2::XMLElement* pProject = cDocument.NewElement("project");
        pWorkspace->InsertEndChild(pProject);
        pProject->SetAttribute("name", it.key().toUtf8().constData());
        pProject->SetAttribute("path", cEntry.path.toUtf8().constData());
        pProject->SetAttribute("default", cEntry.location == in_cDefaultProject ? "yes" : "no");
        const Project* pOpen = findProject(cEntry.location);
        tinyxml2::XMLElement* pDependencies = cDocument.NewElement("dependencies");
        for (const Project* pOther : SessionManager::projects()) {
            if (pOther == pOpen || !isProject(pOther) || !SessionManager::hasDependency(pOpen, pOther))
                continue;
            const auto cOther = m_cProjects.constFind(workspaceName(pOther));
            if (cOther == m_cProjects.constEnd())
                continue;
            tinyxml2::XMLElement* pDependency = cDocument.NewElement("project");
            if (m_bDependenciesByPath)
                pDependency->SetAttribute("path", cOther->path.toUtf8().constData());
            else
                pDependency->SetAttribute("name", cOther.key().toUtf8().constData());
            pDependencies->InsertEndChild(pDependency);
        }
        if (pDependencies->FirstChild())
            pProject->InsertEndChild(pDependencies);
        else
            cDocument.DeleteNode(pDependencies);
    }

    if (writableByOwner(in_cPath))
        replaceCopy(in_cPath, in_cPath + QStringLiteral(".bak"));
    if (cDocument.SaveFile(in_cPath.toUtf8().constData()) == tinyxml2::XML_SUCCESS)
        return true;
    QMessageBox cBox(QMessageBox::Critical, tr("Save Workspace (%1)").arg(QFileInfo(in_cPath).fileName()),
                     tr("Unable to save the workspace.\nPlease check the file is not read-only."), QMessageBox::Ok,
                     Core::ICore::mainWindow());
    cBox.exec();
    return false;
}

// Opens the workspace file again through the host, which hands it to the workspace project type.
void WorkspaceManager::load()
{
    const QString cPath = m_cFileName;
    resetKitChoice();
    closeAll();
    if (!cPath.isEmpty())
        ProjectExplorer::ProjectExplorerPlugin::showOpenProjectError(
            ProjectExplorer::ProjectExplorerPlugin::openProject(cPath));
}

} // namespace Morvanth::Vrn::Projects
