/*
 * Keeps one workspace open in the host's session: it reads the workspace's XML file, opens the
 * projects named there and writes the file back when projects, dependencies or the start-up
 * project change. A load closes what is open, parses the project files on worker threads, opens
 * the default project first because its kit supplies the "sdk" alias, then opens the others,
 * applies the dependencies and reports once. In the other direction the session's signals update
 * the table of project entries and lead to a save, which writes nothing while m_bLoading is set.
 * Parsed project documents pass from the parse to the read-ahead and on to the opening projects,
 * and are freed when the load ends. Closing resets this shared state, and s_bClosing stops the
 * removal signals it causes from closing again.
 */
#include "vrn/projects/WorkspaceManager.h"

#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/FileLists.h"
#include "vrn/projects/KitSelectDialog.h"
#include "vrn/projects/MessageDialog.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/XmlFile.h"

#include "common/DelayEvent.h"
#include "common/Document.h"
#include "common/FileFunctions.h"
#include "common/Parallel.h"
#include "common/ParallelBatch.h"
#include "common/RemotePathCache.h"
#include "config/Configurations.h"
#include "platform/LongPath.h"

#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IOutputPane.h"
#include "coreplugin/MessageManager.h"
#include "extensionsystem/PluginManager.h"
#include "extensionsystem/PluginSpec.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/OpenProjectResult.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "utils/FileSystemWatcher.h"
#include "utils/MimeDatabase.h"
#include "utils/PersistentSettings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <thread>

namespace Morvanth::Vrn::Projects {

using HostProject = ProjectExplorer::Project;
using ProjectExplorer::SessionManager;

namespace {

// Compared in isProject() to tell the host project that stands for the workspace file from the
// projects the workspace holds.
const char s_cWorkspaceMime[] = "text/x-zelk-workspace";
const char s_cSaveProjectCommand[] = "Zelk.ProjectExplorer.SaveProject";
// The revision save() writes, as text. s_nLastRevision below holds the same number for the
// comparison in load(), so both change together: a file written with a number above
// s_nLastRevision would draw the newer-IDE message at its next load.
const char s_cLastRevision[] = "3477073";
// Both lists end with a null pointer, since no count is passed along with them.
const char* const s_pWorkspaceElements[] = {"workspace", nullptr};
const char* const s_pWorkspaceAttributes[] = {"name", nullptr};

WorkspaceManager* s_pInstance = nullptr;
// Set while closeAll() takes the projects out of the session. Their removal signals lead back to
// closeAll() through onProjectRemoved() and onStartupProjectChanged(), and the inner call then
// returns at once.
bool s_bClosing = false;
// Set while the reload question is open: its nested event loop can deliver another change of the
// same file, which would put a second question on top of the first.
bool s_bAskingReload = false;

// False for a file that does not exist, so callers also use it to ask whether there is anything to
// copy. It looks at the owner's permission bit.
bool writableByOwner(const QString& in_cPath)
{
    return QFile::exists(in_cPath) && (QFile::permissions(in_cPath) & QFileDevice::WriteOwner);
}

// The longest folder that leads both folders, compared component by component.
QString commonFolder(const QString& in_cRoot, const QString& in_cFolder)
{
    // The added slash makes this compare whole components: "/a/bc" does not count as lying in
    // "/a/b".
    if (in_cFolder == in_cRoot || in_cFolder.startsWith(in_cRoot + QLatin1Char('/')))
        return in_cRoot;
    if (in_cRoot.startsWith(in_cFolder + QLatin1Char('/')))
        return in_cFolder;
    // Remembers the last slash inside the characters both paths share. For "/a/bc/x" and "/a/bd/y"
    // the texts agree up to index 3, the last shared slash is at index 2, and the result is "/a"
    // rather than "/a/b".
    int nCut = -1;
    for (int i = 0; i < std::min(in_cRoot.size(), in_cFolder.size()) && in_cRoot[i] == in_cFolder[i]; ++i)
        if (in_cRoot[i] == QLatin1Char('/'))
            nCut = i;
    // Nothing is shared, as with "C:/x" and "D:/x". The empty result stays empty when
    // computeRoot() passes it in again as the root.
    if (nCut < 0)
        return QString();
    // When only the leading slash is shared, left(0) would give an empty text, which means no
    // common folder, so the root is named outright.
    return nCut == 0 ? QStringLiteral("/") : in_cRoot.left(nCut);
}

// Marks the path of a project that lies inside a kit. Such a path finds its file once the "sdk"
// alias is set, which happens after the default project has opened; several steps of the load
// treat these projects apart for that reason.
const char s_cSdkPrefix[] = "sdk://";
// The three session values are written together in onAboutToSaveSession() and read back under the
// same keys, so a changed key loses what saved sessions hold.
const char s_cSessionWorkspaceKey[] = "Zelk.Workspace";
const char s_cSessionWorkspaceKitsKey[] = "Zelk.WorkspaceKits";
// How often a session's gone workspace is looked for.
const int s_nGoneCheckMs = 2000;
// The identity and folder of the kit of the workspace's "sdk" alias.
const char s_cSessionSdkKey[] = "Zelk.WorkspaceSdk";
const unsigned long long s_nLastRevision = 3477073;
// Bits of Project::configurationFlags() tested in dependencyProblems(): 16 stands for a final
// build step and 32 for a final deploy step, so flags of 48 report both.
const std::uint8_t s_nFinalBuild = 16;
const std::uint8_t s_nFinalDeploy = 32;

// Takes null, as a missing attribute or an element without text gives it, and returns an empty
// string. The characters go to tolower() as unsigned char because a negative value is undefined
// there.
std::string lower(const char* in_pText)
{
    std::string cText = in_pText ? in_pText : "";
    std::transform(cText.begin(), cText.end(), cText.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return cText;
}

// The nearest folder of the path that exists; the folder itself when only a root does.
QString nearestFolder(const QString& in_cFolder)
{
    QString cPath = in_cFolder;
    for (;;) {
        QDir cDir(cPath);
        if (cDir.isRoot() || cDir.exists())
            break;
        // cdUp() succeeds when the parent exists. With several missing levels it fails, and the
        // last component is cut off as text below. If only "/a" exists, "/a/b/c" is first cut to
        // "/a/b", and then cdUp() reaches "/a".
        if (cDir.cdUp()) {
            cPath = cDir.absolutePath();
            continue;
        }
        int nCut = cPath.lastIndexOf(QLatin1Char('/'));
        if (nCut < 0)
            nCut = cPath.lastIndexOf(QLatin1Char('\\'));
        // A text without a separator has no parent left to try; stopping here keeps the loop from
        // running on the same text forever.
        if (nCut < 0)
            break;
        cPath = nCut == 0 ? QStringLiteral("/") : cPath.left(nCut);
    }
    return QDir(cPath).isRoot() ? in_cFolder : cPath;
}

// The entries once each, sorted, "<br/>" between entries with the same first word and "<hr/>" where it changes.
QString sortedReport(const QString& in_cText)
{
    // Sorting brings entries with the same first word next to each other, so comparing with the
    // word of the entry before is enough to group them. The entries "B x", "A y", "A z", "A y"
    // become "A y", a line break, "A z", a rule and "B x".
    QStringList cEntries = in_cText.split(QStringLiteral("<br/>"), Qt::SkipEmptyParts);
    cEntries.removeDuplicates();
    cEntries.sort(Qt::CaseSensitive);
    QString cResult;
    QString cWord;
    for (const QString& cEntry : cEntries) {
        const QString cFirst = cEntry.section(QLatin1Char(' '), 0, 0);
        if (!cResult.isEmpty())
            cResult += cFirst == cWord ? QStringLiteral("<br/>") : QStringLiteral("<hr/>");
        cResult += cEntry;
        cWord = cFirst;
    }
    return cResult;
}

// The wait cursor of a load; questions to the user pause it.
class WaitCursor
{
public:
    // Registers itself so that a Pause anywhere down the call chain finds the cursor without being
    // handed it. The pointer holds one cursor at a time.
    WaitCursor()
    {
        s_pActive = this;
        show();
    }
    ~WaitCursor()
    {
        hide();
        s_pActive = nullptr;
    }
    void show()
    {
        // Qt keeps override cursors on a stack. The flag lets show() and hide() be called
        // repeatedly while pushing and popping once each, so the stack stays balanced.
        if (!m_bShown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_bShown = true;
    }
    void hide()
    {
        if (m_bShown)
            QGuiApplication::restoreOverrideCursor();
        m_bShown = false;
    }

    class Pause
    {
    public:
        // Takes the cursor only if it is showing. A Pause inside another Pause, or one made after
        // load() has hidden the cursor for good, stores null, and its destructor brings nothing
        // back.
        Pause() : m_pCursor(s_pActive && s_pActive->m_bShown ? s_pActive : nullptr)
        {
            if (m_pCursor)
                m_pCursor->hide();
        }
        ~Pause()
        {
            if (m_pCursor)
                m_pCursor->show();
        }

    private:
        WaitCursor* m_pCursor;
    };

private:
    static WaitCursor* s_pActive;
    bool m_bShown = false;
};

WaitCursor* WaitCursor::s_pActive = nullptr;

} // namespace

// Made at the first call. The destructor clears the pointer, so it does not go on naming a deleted
// manager.
WorkspaceManager* WorkspaceManager::instance()
{
    if (!s_pInstance)
        s_pInstance = new WorkspaceManager;
    return s_pInstance;
}

WorkspaceManager::WorkspaceManager()
    : m_pReload(new Helper::DelayEvent(QStringLiteral("WorkspaceManager::onDelayEventReload()"), 1000, this,
                                       &WorkspaceManager::reloadDelayExpired)),
      m_pWatcher(new Utils::FileSystemWatcher(this)), m_pGoneCheck(new QTimer(this))
{
    m_pReload->setParent(this);
    // The interval is set here but the timer does not run yet; reportGoneWorkspace() starts it
    // when a session's workspace is missing.
    m_pGoneCheck->setInterval(s_nGoneCheckMs);
    connect(m_pGoneCheck, &QTimer::timeout, this, &WorkspaceManager::onGoneWorkspaceCheck);
    connect(m_pWatcher, &Utils::FileSystemWatcher::fileChanged, this, &WorkspaceManager::onFileChanged);
    SessionManager* pSession = SessionManager::instance();
    connect(pSession, &SessionManager::sessionUnloaded, this, &WorkspaceManager::onSessionUnloaded);
    connect(pSession, &SessionManager::startupProjectChanged, this, &WorkspaceManager::onStartupProjectChanged);
    connect(pSession, &SessionManager::projectAdded, this, &WorkspaceManager::onProjectAdded);
    connect(pSession, &SessionManager::aboutToRemoveProject, this, &WorkspaceManager::onAboutToRemoveProject);
    connect(pSession, &SessionManager::projectRemoved, this, &WorkspaceManager::onProjectRemoved);
    connect(pSession, &SessionManager::dependencyChanged, this, &WorkspaceManager::onDependencyChanged);
    connect(pSession, &SessionManager::aboutToSaveSession, this, &WorkspaceManager::onAboutToSaveSession);
    connect(pSession, &SessionManager::aboutToLoadSession, this, &WorkspaceManager::onAboutToLoadSession);
    connect(pSession, &SessionManager::sessionLoaded, this, &WorkspaceManager::onSessionLoaded);
    if (Core::ICore* pCore = Core::ICore::instance()) {
        connect(pCore, &Core::ICore::coreAboutToClose, this, &WorkspaceManager::onAboutToCloseApp);
        // Connected directly so that the handler runs inside the emission: m_bSuppressSavePrompt
        // is set before the emitting code goes on, and is cleared the same way by the signal that
        // follows the save.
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
    // Takes the workspace's projects out of the session here, while the members that the handlers
    // of their removal signals use still exist.
    unwatchProjects(true);
    clearKitMenus();
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

// Without a start-up project no kit's menu commands are shown.
void WorkspaceManager::clearKitMenus()
{
    if (Debugger::DebugManager* pManager = Debugger::DebugManager::instance())
        pManager->updateDeviceLock(std::string(), true);
}

// False for null as well, so the session's handlers can pass on whatever pointer they were given.
bool WorkspaceManager::isProject(const HostProject* in_pProject)
{
    return in_pProject && in_pProject->mimeType() != QLatin1String(s_cWorkspaceMime);
}

QString WorkspaceManager::workspaceName(const HostProject* in_pProject)
{
    return in_pProject->displayName();
}

void WorkspaceManager::onAboutToCloseAllProjects()
{
    // While this is set, onStartupProjectChanged() returns at once, so the changes of start-up
    // project that come with closing neither save the workspace nor move its default project.
    // openDefaultProject() and load() clear it.
    m_bInactive = true;
}

void WorkspaceManager::onAboutToCloseApp()
{
    // From here on a change of the start-up project is ignored, so that shutting down does not
    // close the workspace through onStartupProjectChanged().
    m_bClosingApplication = true;
    m_bSuppressSavePrompt = true;
}

void WorkspaceManager::onAboutToRemoveProject(HostProject* in_pProject)
{
    // Announced but not yet removed projects are collected here, so that onProjectRemoved() can
    // tell those on their way out from those that stay.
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
    // applyKeptDependencies() holds saves while it adds several dependencies, each of which can
    // signal a change; the file is then written once at its end.
    if (!m_bHoldingSaves)
        saveWorkspace();
}

void WorkspaceManager::onSessionUnloaded(const QString&)
{
    // The next session must not inherit the missing workspace of this one, nor the projects left
    // out for it, so they go together with the timer that looks for it.
    m_cGoneWorkspace.clear();
    m_cLeftOut.clear();
    m_pGoneCheck->stop();
    closeAll();
}

// Written with every save of the session, so that the session names its workspace also when the IDE ends
// without closing its projects (their own settings are written only then).
void WorkspaceManager::onAboutToSaveSession()
{
    // A path alone is not enough: m_cFileName stays set after a load that could not read the file,
    // while m_bWorkspaceRead is then false. Such a workspace is not named in the session.
    const bool bOpen = !m_cFileName.isEmpty() && m_bWorkspaceRead;
    // A session whose workspace was gone keeps naming it while nothing else is open: it comes back with it.
    if (!bOpen && !m_cGoneWorkspace.isEmpty() && !SessionManager::hasProjects())
        return;
    // With no workspace open, invalid values are stored, which replaces those of a workspace
    // closed since the last save.
    SessionManager::setValue(QLatin1String(s_cSessionWorkspaceKey), bOpen ? fileInfo().absoluteFilePath() : QVariant());
    SessionManager::setValue(QLatin1String(s_cSessionWorkspaceKitsKey), bOpen ? sessionKits() : QVariant());
    const QString cSdk = aliasValue(QStringLiteral("sdk"));
    // Kit identity and folder are stored as a pair or not at all; followKitMovedSince() does
    // nothing unless it gets exactly two elements.
    SessionManager::setValue(QLatin1String(s_cSessionSdkKey),
                             bOpen && !cSdk.isEmpty() && !m_cSdkKit.empty()
                                 ? QStringList({QString::fromStdString(m_cSdkKit), cSdk})
                                 : QVariant());
}

// The session last saved this workspace with its kit in another folder, where that kit is no longer installed.
void WorkspaceManager::followKitMovedSince(const QStringList& in_cLastSdk)
{
    // Compares the pair the session stored last time with the kit in use now. With {"k1",
    // "/sdk/old"} stored and the alias of kit "k1" now at "/sdk/new", "/sdk/old" is followed to
    // "/sdk/new". Another kit, the same folder or a missing alias ends it without effect.
    const QString cNow = QDir::cleanPath(aliasValue(QStringLiteral("sdk")));
    if (in_cLastSdk.size() != 2 || m_cSdkKit.empty() || cNow.isEmpty())
        return;
    const QString cBefore = QDir::cleanPath(in_cLastSdk[1]);
    // An old folder in which a kit is still found means a second installation and not a move, so
    // nothing is followed then. The stored folder must also be absolute.
    if (in_cLastSdk[0].compare(QString::fromStdString(m_cSdkKit), Qt::CaseInsensitive) != 0 || cBefore == cNow
        || !QDir::isAbsolutePath(cBefore) || Config::Configurations::instance()->findKitByPath(cBefore.toStdString()))
        return;
    Project::followKitMovedBefore(cBefore, cNow);
}

// Before the host opens the session's projects one by one: the workspace opens them with the kits chosen
// for it, and the host leaves those open already alone.
void WorkspaceManager::onAboutToLoadSession()
{
    const QString cWorkspace = SessionManager::value(QLatin1String(s_cSessionWorkspaceKey)).toString();
    if (cWorkspace.isEmpty())
        return;
    if (!QFileInfo(cWorkspace).isFile()) {
        reportGoneWorkspace(cWorkspace);
        return;
    }
    // Set before the workspace is opened: opening it runs load(), which copies these kits into its
    // table before it reads any project's kit groups.
    setSessionKits(SessionManager::value(QLatin1String(s_cSessionWorkspaceKitsKey)).toStringList());
    ProjectExplorer::ProjectExplorerPlugin::openProject(cWorkspace);
}

// The host skips or opens as they were the editors of files in a folder a kit left: they take the kit's folder.
void WorkspaceManager::onSessionLoaded(const QString& in_cName)
{
    if (!Project::kitMoves().isEmpty())
        Project::restoreMovedEditors(Utils::PersistentSettings::load(SessionManager::sessionNameToFileName(in_cName)));
    // Forgotten whether or not there were any, so that a move does not outlive the session load in
    // which it was found.
    Project::forgetKitMoves();
}

// The projects of a session with a workspace are the workspace's: without it none is opened, not even those
// still on disk (a kit's project among them), which would open alone and ask for what the workspace gave them.
void WorkspaceManager::reportGoneWorkspace(const QString& in_cWorkspace)
{
    // Kept for two readers: onAboutToSaveSession() leaves the session's stored workspace alone
    // while this is set and no project is open, and onGoneWorkspaceCheck() looks for this file.
    m_cGoneWorkspace = in_cWorkspace;
    QStringList cLines;
    for (const QString& cFile : SessionManager::projectsForSessionName(SessionManager::activeSession())) {
        // The session's list can name the workspace file itself, which the message already reports
        // on its own.
        if (QDir::cleanPath(cFile) == QDir::cleanPath(in_cWorkspace))
            continue;
        // isGoneWorkspaceProject() searches this list. Both sides go through cleanPath(), so
        // "/a/./p" and "/a/p" are the same project.
        m_cLeftOut.append(QDir::cleanPath(cFile));
        cLines.append((QFileInfo::exists(cFile) ? tr("    %1 (not opened without its workspace)")
                                                : tr("    %1 (gone)"))
                          .arg(QDir::toNativeSeparators(cFile)));
    }
    const QString cFolder = QFileInfo(in_cWorkspace).absolutePath();
    QString cText = (QFileInfo::exists(cFolder)
                         ? tr("WARNING: the workspace %1 of the session '%2' is gone.")
                         : tr("WARNING: the workspace %1 of the session '%2' is gone, and so is its folder %3."))
                        .arg(QDir::toNativeSeparators(in_cWorkspace), SessionManager::activeSession(),
                             QDir::toNativeSeparators(cFolder));
    if (!cLines.isEmpty())
        cText += QLatin1Char(' ') + tr("The session's projects stay closed:") + QLatin1Char('\n') + cLines.join(QLatin1Char('\n'));
    cText += QLatin1Char('\n') + tr("The session opens the workspace again once it is back; File > Open opens another.");
    Core::MessageManager::write(cText, Core::MessageManager::ModeSwitch);
    m_pGoneCheck->start();
}

// Not under a modal dialog, nor while a session loads; a session that opened other projects names them now.
void WorkspaceManager::onGoneWorkspaceCheck()
{
    if (m_cGoneWorkspace.isEmpty() || SessionManager::hasProjects()) {
        m_pGoneCheck->stop();
        return;
    }
    // These cases leave the timer running, so the next tick looks again. Opening the workspace
    // closes what is open and may ask questions, which must not happen beneath a dialog or during
    // another load.
    if (QApplication::activeModalWidget() || SessionManager::loadingSession() || m_bLoading
        || !QFileInfo(m_cGoneWorkspace).isFile())
        return;
    // The timer is stopped and the members are cleared before the open, since questions of the
    // load run nested event loops in which another tick could start a second open. The path is
    // copied first for use after the clearing.
    m_pGoneCheck->stop();
    const QString cWorkspace = m_cGoneWorkspace;
    m_cGoneWorkspace.clear();
    m_cLeftOut.clear();
    const QString cSession = SessionManager::activeSession();
    setSessionKits(SessionManager::value(QLatin1String(s_cSessionWorkspaceKitsKey)).toStringList());
    ProjectExplorer::ProjectExplorerPlugin::openProject(cWorkspace);
    // After the load, which clears the panes.
    Core::MessageManager::write(tr("The workspace %1 of the session '%2' is back: the session opened it.")
                                    .arg(QDir::toNativeSeparators(cWorkspace), cSession),
                                Core::MessageManager::ModeSwitch);
}

bool WorkspaceManager::isGoneWorkspaceProject(const QString& in_cFile) const
{
    // Holds back a left-out project only while a session loads; the same file opened later is not
    // affected.
    return SessionManager::loadingSession() && m_cLeftOut.contains(QDir::cleanPath(in_cFile));
}

void WorkspaceManager::onProjectAdded(HostProject* in_pProject)
{
    // The entry comes first, because applyKeptDependencies() finds the two ends of a dependency
    // through the table. During a load it is skipped, as readDependencies() handles the
    // dependencies once all projects are open.
    addProjectEntry(in_pProject, false, false);
    if (!m_bLoading && !m_cKeptDependencies.isEmpty())
        applyKeptDependencies(qobject_cast<Project*>(in_pProject));
}

// A kept project opened again takes its kept dependencies, and those on it, into the session once it is read,
// with the checks of a load.
void WorkspaceManager::applyKeptDependencies(Project* in_pProject)
{
    if (!in_pProject)
        return;
    // The checks need the project's configurations, so a project still parsing is taken up again
    // when it has finished. The shared pointer lets the lambda reach its own connection and cut
    // it, so one wait leads to one further call and later parses do not repeat it.
    if (in_pProject->isParsing()) {
        auto pConnection = std::make_shared<QMetaObject::Connection>();
        *pConnection = connect(in_pProject, &HostProject::parsingFinished, this, [this, pConnection, in_pProject] {
            disconnect(*pConnection);
            applyKeptDependencies(in_pProject);
        });
        return;
    }
    // Guarded pointers, because the loop further down calls into the session for every pair and a
    // project may be deleted on the way; its pair is then skipped.
    QList<QPair<QPointer<Project>, QPointer<Project>>> cApplied;
    for (auto it = m_cKeptDependencies.begin(); it != m_cKeptDependencies.end();) {
        const ProjectEntry* pDependent = m_cProjects.find(it->first);
        const ProjectEntry* pDependency = m_cProjects.find(it->second);
        auto pFrom = qobject_cast<Project*>(pDependent ? findProject(pDependent->location) : nullptr);
        auto pTo = qobject_cast<Project*>(pDependency ? findProject(pDependency->location) : nullptr);
        // A pair leaves the list when both of its projects are open and one of them is the project
        // just read. With (A, B) and (C, D) kept and A opened while B is open, the first pair is
        // applied and the second stays.
        if (!pFrom || !pTo || (pFrom != in_pProject && pTo != in_pProject)) {
            ++it;
            continue;
        }
        cApplied.append(qMakePair(QPointer<Project>(pFrom), QPointer<Project>(pTo)));
        // Dropped before it is tried, whatever the outcome: an accepted dependency is the
        // session's from now on, a refused one moves to m_cRefusedDependencies, and one with
        // problems is gone from the next save.
        it = m_cKeptDependencies.erase(it);
    }
    if (cApplied.isEmpty())
        return;
    QString cTexts[3];
    // The earlier value is put back afterwards instead of false, so that a caller already holding
    // saves goes on holding them.
    const bool bHolding = m_bHoldingSaves;
    m_bHoldingSaves = true;
    for (const auto& cPair : cApplied) {
        if (!cPair.first || !cPair.second)
            continue;
        const QStringList cProblems = dependencyProblems(cPair.first, cPair.second);
        if (!cProblems.isEmpty())
            cTexts[0] += cProblems.join(QString());
        else if (!SessionManager::addDependency(cPair.first, cPair.second))
            refuseDependency(cPair.first->workspaceName(), cPair.second->workspaceName(), cTexts);
    }
    m_bHoldingSaves = bHolding;
    saveWorkspace();
    if (!cTexts[0].isEmpty())
        report(cTexts);
}

void WorkspaceManager::onFileChanged(const QString& in_cFilename)
{
    // saveWorkspace() takes the file off the watcher while it writes, so this question is about
    // changes made elsewhere.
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

void WorkspaceManager::onProjectRemoved(HostProject* in_pProject)
{
    if (!isProject(in_pProject))
        return;
    m_cPendingRemoval.removeAll(in_pProject);
    // The decision rests on what will be left once every announced removal is done. If A, B and C
    // are announced together, then after A has gone B and C are still pending, nothing remains and
    // no save happens, so the file keeps all three projects.
    QList<HostProject*> cRemaining = SessionManager::projects();
    for (HostProject* pPending : m_cPendingRemoval)
        cRemaining.removeAll(pPending);
    const bool bSave = !cRemaining.isEmpty() && !m_cFileName.isEmpty();
    // Before the save below, which writes the table as it then stands.
    removeProjectEntry(in_pProject);
    if (Core::Command* pCommand = Core::ActionManager::command(s_cSaveProjectCommand))
        pCommand->action()->setEnabled(bSave);
    // When nothing will remain, the workspace is closed at the last announced removal; the
    // removals before it neither save nor close.
    if (bSave)
        saveWorkspace();
    else if (m_cPendingRemoval.isEmpty())
        closeAll();
}

void WorkspaceManager::onStartupProjectChanged(HostProject* in_pProject)
{
    if (m_bClosingApplication || m_bInactive)
        return;
    if (!in_pProject) {
        // A session's load asked before it closed anything.
        if (!SessionManager::loadingSession())
            Core::DocumentManager::saveAllModifiedDocuments(QString(), nullptr, QString());
        clearKitMenus();
        closeAll();
        return;
    }
    if (m_cFileName.isEmpty())
        return;
    const QString cRoot = workspaceRoot();
    const QString cDocument = in_pProject->projectFilePath().toString();
    // The default follows the start-up project only if the present default's path starts with the
    // workspace root. The workspace's own host project is never taken, and an unchanged default
    // causes no save.
    if (cRoot.isEmpty() || !m_cDefaultProject.startsWith(cRoot) || cDocument.endsWith(QLatin1String(".x2w")) ||
        cDocument == m_cDefaultProject)
        return;
    m_cDefaultProject = cDocument;
    // While the project is still parsing the new default is kept in memory only and reaches the
    // file with the next save.
    if (!in_pProject->isParsing())
        saveWorkspace();
}

HostProject* WorkspaceManager::findProject(const QString& in_cPath)
{
    // Accepts a path with an alias as well as a plain one; after that the texts must match
    // exactly. The workspace's own host project gives null even when its path matches.
    const QString cPath = m_cAliases.resolvePath(in_cPath);
    for (HostProject* pProject : SessionManager::projects())
        if (pProject->projectFilePath().toString() == cPath)
            return isProject(pProject) ? pProject : nullptr;
    return nullptr;
}

void WorkspaceManager::addProjectEntry(HostProject* in_pProject, bool in_bMakeDefault, bool in_bForceSave)
{
    if (!isProject(in_pProject))
        return;
    bool bAdded = false;
    const QString cName = workspaceName(in_pProject);
    // The table is keyed by the project's display name. A name that is there already leaves both
    // the entry and the default project as they are.
    if (!m_cProjects.contains(cName)) {
        const QString cFile = in_pProject->projectFilePath().toString();
        if (in_bMakeDefault)
            m_cDefaultProject = cFile;
        // In a load the entries come from the workspace file, so opening projects add none.
        // Outside a load a project still being parsed counts as newly opened; any other is added
        // only when it is to be the default.
        if ((!m_bLoading && in_pProject->isParsing()) || in_bMakeDefault) {
            ProjectEntry cEntry;
            cEntry.location = cFile;
            cEntry.path = m_cAliases.aliasPath(cFile, !m_bAliasPaths);
            cEntry.opened = true;
            m_cProjects.insert(cName, cEntry);
            bAdded = true;
        }
    }
    // The entry is made without a workspace file too, but listing the project file and saving need
    // one.
    if (m_cFileName.isEmpty())
        return;
    watchProjectFile(in_pProject);
    if (in_bForceSave || bAdded)
        saveWorkspace();
}

void WorkspaceManager::removeProjectEntry(HostProject* in_pProject)
{
    if (!isProject(in_pProject))
        return;
    const QString cFile = QDir(in_pProject->projectDirectory().toString())
                              .absoluteFilePath(in_pProject->projectFilePath().toString());
    m_cWatchedProjects.removeAll(cFile);
    const QString cName = workspaceName(in_pProject);
    m_cProjects.remove(cName);
    // Pairs are held by name and the project can be at either end, so both are checked. Refused
    // pairs may stay: save() writes none for a project that has no entry, on either side.
    m_cKeptDependencies.erase(std::remove_if(m_cKeptDependencies.begin(), m_cKeptDependencies.end(),
                                             [&cName](const QPair<QString, QString>& in_cPair) {
                                                 return in_cPair.first == cName || in_cPair.second == cName;
                                             }),
                              m_cKeptDependencies.end());
}

void WorkspaceManager::renameProjectEntry(HostProject* in_pProject, const QString& in_cOldName)
{
    const ProjectEntry* pOld = m_cProjects.find(in_cOldName);
    // With no entry under the old name there is nothing to rename, so the project is handled like
    // an added one, as the default if it is the start-up project.
    if (!pOld) {
        addProjectEntry(in_pProject, SessionManager::startupProject() == in_pProject, false);
        return;
    }
    if (!isProject(in_pProject))
        return;
    // Copied now, because pOld points into the table that is replaced below.
    const QString cOldLocation = pOld->location;
    const QString cName = workspaceName(in_pProject);
    const QString cFile = in_pProject->projectFilePath().toString();
    // Built anew from the keys in their order, with the renamed project taking its turn where the
    // old name stood. The path text is made again as well, since the project file may have a new
    // location.
    ProjectTable cRenamed;
    for (const QString& cKey : m_cProjects.keys()) {
        ProjectEntry cEntry = *m_cProjects.find(cKey);
        if (cKey == in_cOldName) {
            cEntry.location = cFile;
            cEntry.path = m_cAliases.aliasPath(cFile, !m_bAliasPaths);
        }
        cRenamed.insert(cKey == in_cOldName ? cName : cKey, cEntry);
    }
    m_cProjects = cRenamed;
    if (m_cDefaultProject == cOldLocation)
        m_cDefaultProject = cFile;
    // Dependencies are held by name. A pair left with the old name would find no entry in save()
    // and would vanish from the file.
    for (auto* pPairs : {&m_cRefusedDependencies, &m_cKeptDependencies})
        for (auto& cPair : *pPairs) {
            if (cPair.first == in_cOldName)
                cPair.first = cName;
            if (cPair.second == in_cOldName)
                cPair.second = cName;
        }
    m_cWatchedProjects.removeAll(fileInfo().absoluteDir().absoluteFilePath(cOldLocation));
    if (!m_cFileName.isEmpty())
        watchProjectFile(in_pProject);
}

// The document manager watches the project file for its project (a change of it is no change of the
// workspace): it is only listed here.
void WorkspaceManager::watchProjectFile(HostProject* in_pProject)
{
    const QString cFile = fileInfo().absoluteDir().absoluteFilePath(in_pProject->projectFilePath().toString());
    if (!m_cWatchedProjects.contains(cFile))
        m_cWatchedProjects.append(cFile);
}

void WorkspaceManager::unwatchProjects(bool in_bRemoveFromSession)
{
    m_cWatchedProjects.clear();
    if (!in_bRemoveFromSession)
        return;
    // Worked from a copy with the table already empty: removeProject() signals the removal, and
    // the handler changes m_cProjects while this loop is still running.
    const ProjectTable cEntries = m_cProjects;
    m_cProjects.clear();
    for (const QString& cName : cEntries.keys())
        for (HostProject* pProject : SessionManager::projects())
            if (pProject->projectFilePath().toString() == cEntries.find(cName)->location) {
                SessionManager::removeProject(pProject);
                break;
            }
}

// A workspace path without projects (its last project removed before any root was computed) is closed too.
void WorkspaceManager::closeAll()
{
    // Returns when a close is already running, and when there is neither a root, nor an open
    // project, nor a workspace path.
    if (s_bClosing || (m_cRoot.isEmpty() && !SessionManager::hasProjects() && m_cFileName.isEmpty()))
        return;
    m_bDependenciesByPath = false;
    m_cRefusedDependencies.clear();
    m_cKeptDependencies.clear();
    m_cRoot.clear();
    m_cKits.clear();
    m_cAliases.clear();
    m_cSdkKit.clear();
    // Without a workspace path the session's projects are not the workspace's to close: the state
    // above is reset and the projects and editors stay open.
    if (m_cFileName.isEmpty())
        return;
    m_pWatcher->removeFile(m_cFileName);
    s_bClosing = true;
    // The projects are left in the session here because closeAllProjects() below removes them
    // together.
    unwatchProjects(false);
    SessionManager::closeAllProjects();
    m_cFileName.clear();
    m_cProjects.clear();
    Core::EditorManager::closeAllEditors(true);
    if (Debugger::DebugManager* pManager = Debugger::DebugManager::instance())
        pManager->updateKit();
    // When load() closes the old workspace it hands over the new roots itself shortly after;
    // emptying them here as well would reload the kits twice.
    if (!m_bReopening)
        Config::Configurations::instance()->setRoots({});
    clearOutputPanes();
    s_bClosing = false;
    // Start-up project changes are ignored from here until the next load activates the manager
    // again.
    m_bInactive = true;
}

void WorkspaceManager::clearOutputPanes()
{
    // The panes are recognised by their displayed names, so these texts must come out the same as
    // the panes' own in the language in use; a pane whose name differs keeps its contents.
    const QStringList cPanes{tr("Issues"), tr("Compile Output"), tr("General Messages")};
    for (QObject* pObject : ExtensionSystem::PluginManager::allObjects())
        if (auto pPane = qobject_cast<Core::IOutputPane*>(pObject))
            if (cPanes.contains(pPane->displayName()))
                pPane->clearContents();
}

QString WorkspaceManager::workspaceRoot()
{
    // Looks in order at the root found before, the root given by the alias table and the folder
    // common to the projects' files. The result is kept until closeAll() clears it.
    if (!m_cRoot.isEmpty())
        return m_cRoot;
    if (m_cAliases.hasWorkspaceRoot()) {
        m_cAliases.findWorkspaceRoot(m_cRoot);
        return m_cRoot;
    }
    // While projects are still opening, a root computed from some of them could lie too deep and
    // would then be kept. The empty result tells callers that no root is known yet.
    if (m_bLoading || !SessionManager::hasProjects())
        return QString();
    m_cRoot = computeRoot();
    return m_cRoot;
}

QString WorkspaceManager::computeRoot() const
{
    QString cRoot;
    bool bFirst = true;
    for (const HostProject* pProject : SessionManager::projects()) {
        if (!isProject(pProject))
            continue;
        QList<Utils::FileName> cFiles = pProject->files(HostProject::AllFiles);
        cFiles.append(pProject->projectFilePath());
        // The project file counts along with its source files, so a project without files still
        // has a say. Folders "/w/a/src" and "/w/b" give the root "/w".
        for (const Utils::FileName& cFile : cFiles) {
            const QString cFolder = cFile.parentDir().toString();
            // A folder with a wildcard names a pattern and not a place on disk.
            if (cFolder.contains(QLatin1Char('*')))
                continue;
            const QString cLong = Platform::longPathName(cFolder);
            // The flag marks the first folder, since an empty root can also be the result of
            // folders that share nothing and must not be replaced by the next folder.
            cRoot = bFirst ? cLong : commonFolder(cRoot, cLong);
            bFirst = false;
        }
    }
    return cRoot;
}

bool WorkspaceManager::chooseKit(const QString& in_cFileName, std::string in_cGroup, std::string& io_cKit,
                                 bool& out_bSaveInProject)
{
    // One refusal answers for the projects that follow, so the user is not asked again for each of
    // them; load() clears the flag at its start.
    if (m_bCancelled)
        return false;
    out_bSaveInProject = false;
    std::transform(in_cGroup.begin(), in_cGroup.end(), in_cGroup.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // A project that names no group takes the first one in the table.
    if (in_cGroup.empty() && !m_cKits.empty())
        in_cGroup = m_cKits.begin()->first;
    Config::Configurations* pKits = Config::Configurations::instance();
    const auto it = m_cKits.find(in_cGroup);
    // A remembered kit is used without a question while it is installed. Otherwise the dialog
    // opens, and its warning is shown in just the case of a group whose remembered kit was not
    // found.
    if (it != m_cKits.end()) {
        io_cKit = it->second;
        if (!io_cKit.empty() && pKits->findKit(io_cKit))
            return true;
    }
    KitSelectDialog cDialog(Core::ICore::mainWindow(), in_cGroup);
    // With no kit to offer there is nothing to ask: the call succeeds and io_cKit keeps what it
    // has, which may be empty or name a kit that is not installed.
    if (cDialog.isEmpty())
        return true;
    cDialog.setProjectName(in_cFileName);
    if (!in_cGroup.empty())
        cDialog.setWarningVisible(it != m_cKits.end() && !it->second.empty());
    // Pushed on top of the wait cursor that a load may be showing, so the dialog has a normal
    // pointer; restoring it uncovers the cursor below.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int nResult = cDialog.exec();
    QApplication::restoreOverrideCursor();
    if (nResult != QDialog::Accepted) {
        m_bCancelled = true;
    } else {
        const std::string cSelected = cDialog.selectedKit();
        out_bSaveInProject = cDialog.saveInProjectFiles();
        if (const Config::Configurations::Kit* pKit = pKits->findKit(cSelected)) {
            // Stored under the chosen kit's own group, so the next project of that group gets the
            // kit without a dialog.
            m_cKits[pKit->info.group] = cSelected;
            io_cKit = cSelected;
        } else {
            // An accepted dialog whose selection is not an installed kit counts as cancelled.
            m_bCancelled = true;
        }
    }
    return !m_cKits.empty() && !m_bCancelled;
}

QStringList WorkspaceManager::sessionKits() const
{
    QStringList cKits;
    // Only the kits are stored, not their groups; setSessionKits() looks the groups up again and
    // leaves out a kit that is no longer installed.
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
    // Reports success without writing. The signals of projects opening during a load would
    // otherwise write an incomplete state over the file being loaded.
    if (m_bLoading)
        return true;
    // Off the watcher while it is written, so that this save does not bring up the question of
    // onFileChanged(). It goes back on whether or not the save succeeded.
    m_pWatcher->removeFile(m_cFileName);
    const bool bSaved = save(m_cFileName, m_cDefaultProject);
    m_pWatcher->addFile(m_cFileName, Utils::FileSystemWatcher::WatchModifiedDate);
    return bSaved;
}

bool WorkspaceManager::save(const QString& in_cPath, const QString& in_cDefaultProject)
{
    const QString cOriginal = in_cPath + QStringLiteral(".original");
    // Copied once and then left alone, so ".original" holds the file as it was before the first
    // save, until snapshot() is told to replace it. It is what revert() goes back to.
    if (writableByOwner(in_cPath) && !QFile::exists(cOriginal))
        Common::File::copyAtomically(in_cPath, cOriginal);

    XML::Document cDocument(s_pWorkspaceElements, s_pWorkspaceAttributes);
    cDocument.SetBOM(true);
    cDocument.InsertEndChild(cDocument.NewDeclaration());
    tinyxml2::XMLElement* pWorkspace = cDocument.NewElement("workspace");
    cDocument.InsertEndChild(pWorkspace);
    pWorkspace->SetAttribute("lastRevision", s_cLastRevision);
    m_cAliases.writeAliases(cDocument, pWorkspace);

    for (const QString& cName : m_cProjects.keys()) {
        ProjectEntry& cEntry = *m_cProjects.find(cName);
        // The path text from the file is kept as written, alias included. It is made anew only for
        // an entry whose location changed and whose old text no longer leads there.
        if (cEntry.changed && m_cAliases.resolvePath(cEntry.path) != cEntry.location)
            cEntry.path = m_cAliases.aliasPath(cEntry.location, !m_bAliasPaths);
        cEntry.changed = false;
        tinyxml2::XMLElement* pProject = cDocument.NewElement("project");
        pWorkspace->InsertEndChild(pProject);
        pProject->SetAttribute("name", cName.toUtf8().constData());
        pProject->SetAttribute("path", cEntry.path.toUtf8().constData());
        pProject->SetAttribute("default", cEntry.location == in_cDefaultProject ? "yes" : "no");
        // Null for an entry whose project is not open; its dependencies are then found in
        // m_cKeptDependencies.
        const HostProject* pOpen = findProject(cEntry.location);
        tinyxml2::XMLElement* pDependencies = cDocument.NewElement("dependencies");
        // Gathers the names from three sources, the session, the refused pairs and the kept pairs,
        // and takes each name once. Without the last two, a save would drop dependencies the
        // session does not hold.
        QStringList cNames;
        for (const HostProject* pOther : SessionManager::projects())
            if (pOther != pOpen && isProject(pOther) && SessionManager::hasDependency(pOpen, pOther))
                cNames.append(workspaceName(pOther));
        for (const auto& cRefused : m_cRefusedDependencies)
            if (cRefused.first == cName && !cNames.contains(cRefused.second))
                cNames.append(cRefused.second);
        // Between two open projects the session has the say.
        for (const auto& cKept : m_cKeptDependencies) {
            // A kept dependency of A on B is written while either of them is closed. With both
            // open it is passed over, so a dependency the user removed in the session does not
            // come back.
            const ProjectEntry* pOther = m_cProjects.find(cKept.second);
            if (cKept.first == cName && pOther && !cNames.contains(cKept.second) &&
                !(pOpen && findProject(pOther->location)))
                cNames.append(cKept.second);
        }
        for (const QString& cOtherName : cNames) {
            const ProjectEntry* pOther = m_cProjects.find(cOtherName);
            if (!pOther)
                continue;
            tinyxml2::XMLElement* pDependency = cDocument.NewElement("project");
            // Written in the form in which the file was read, by path or by name, as
            // readDependencies() found it.
            if (m_bDependenciesByPath)
                pDependency->SetAttribute("path", pOther->path.toUtf8().constData());
            else
                pDependency->SetAttribute("name", cOtherName.toUtf8().constData());
            pDependencies->InsertEndChild(pDependency);
        }
        // An entry without dependencies gets no empty element; the unused one was never linked
        // into the tree and is deleted.
        if (pDependencies->FirstChild())
            pProject->InsertEndChild(pDependencies);
        else
            cDocument.DeleteNode(pDependencies);
    }

    // Unlike ".original", the ".bak" copy is made before every save of an existing file that its
    // owner can write, so it holds the state just before this save.
    if (writableByOwner(in_cPath))
        Common::File::copyAtomically(in_cPath, in_cPath + QStringLiteral(".bak"));
    if (cDocument.SaveFile(in_cPath.toUtf8().constData()) == tinyxml2::XML_SUCCESS)
        return true;
    QMessageBox cBox(QMessageBox::Critical, tr("Save Workspace (%1)").arg(QFileInfo(in_cPath).fileName()),
                     tr("Unable to save the workspace '%1':\n%2.")
                         .arg(QDir::toNativeSeparators(in_cPath), QString::fromStdString(cDocument.fileProblem())),
                     QMessageBox::Ok, Core::ICore::mainWindow());
    // The path and the error text may contain characters that would otherwise be taken for markup.
    cBox.setTextFormat(Qt::PlainText);
    cBox.exec();
    return false;
}

bool WorkspaceManager::snapshot(bool in_bReplace, QString* out_pError)
{
    // Nothing to copy counts as success, and so does an existing ".original" that is not to be
    // replaced. False therefore means that a copy was tried and failed, with out_pError handed to
    // that copy.
    if (!writableByOwner(m_cFileName))
        return true;
    const QString cOriginal = m_cFileName + QStringLiteral(".original");
    if (in_bReplace || !QFile::exists(cOriginal))
        return Common::File::copyAtomically(m_cFileName, cOriginal, out_pError);
    return true;
}

void WorkspaceManager::revert()
{
    const QString cOriginal = m_cFileName + QStringLiteral(".original");
    // Both files must exist with the owner's write permission, so this never creates a workspace
    // file that was not there.
    if (!writableByOwner(cOriginal) || !writableByOwner(m_cFileName))
        return;
    // Off the watcher during the copy, so that no reload question comes up. The reload follows
    // through the delayed event, after this call has returned, and asks nothing.
    m_pWatcher->removeFile(m_cFileName);
    Common::File::copyAtomically(cOriginal, m_cFileName);
    m_pWatcher->addFile(m_cFileName, Utils::FileSystemWatcher::WatchModifiedDate);
    m_pReload->trigger(false);
}

void WorkspaceManager::readProjects(const tinyxml2::XMLElement* in_pWorkspace, ProjectTable& io_cProjects,
                                    QString& io_cDefault)
{
    QString cFallback;
    QString cMarked;
    int nMostDependencies = 0;
    for (auto pProject = in_pWorkspace->FirstChildElement("project"); pProject;
         pProject = pProject->NextSiblingElement("project")) {
        const char* pPath = pProject->Attribute("path");
        if (!pPath)
            continue;
        const QString cPath = QString::fromUtf8(pPath);
        QString cName = QString::fromUtf8(pProject->Attribute("name"));
        // Without a name attribute the file name up to its first dot serves: "lib/core.v2.x2p"
        // becomes "core".
        if (!pProject->Attribute("name"))
            cName = QFileInfo(cPath).fileName().section(QLatin1Char('.'), 0, 0);
        io_cProjects.insert(cName, {cPath, m_cAliases.resolvePath(cPath), false, true});
        // A project inside a kit is not considered for the default, since its path depends on the
        // "sdk" alias that the default project's kit provides.
        if (cPath.startsWith(QLatin1String(s_cSdkPrefix)))
            continue;
        if (cFallback.isEmpty())
            cFallback = cName;
        if (QString::fromUtf8(pProject->Attribute("default")).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
            cMarked = cName;
            continue;
        }
        int nDependencies = 0;
        if (auto pDependencies = pProject->FirstChildElement("dependencies"))
            for (auto p = pDependencies->FirstChildElement("project"); p; p = p->NextSiblingElement("project"))
                ++nDependencies;
        // Only a larger count replaces the fallback, so the earliest wins a tie. With A having no
        // dependencies, B two and C two, A is set first as the fallback, B replaces it and C does
        // not.
        if (nDependencies > nMostDependencies) {
            nMostDependencies = nDependencies;
            cFallback = cName;
        }
    }
    // A project marked as default wins over the name passed in, and the last one marked wins over
    // earlier ones. The name passed in wins over the fallback, which is the project with the most
    // dependencies or else the first outside a kit.
    if (!cMarked.isEmpty())
        io_cDefault = cMarked;
    if (io_cDefault.isEmpty())
        io_cDefault = cFallback;
}

struct WorkspaceManager::ProjectParse
{
    // The vectors below run parallel to this list: a worker handles one index and writes only
    // there, so they need no lock.
    QStringList paths;
    std::vector<std::unique_ptr<XML::Document>> parsed;
    std::vector<Utils::FileStamp> stamps;
    std::vector<KitGroups> groups;
    std::vector<std::string> folders;
    // Char and not bool: a vector of bool packs its elements into shared bytes, and workers
    // writing neighbouring ones would get in each other's way.
    std::vector<char> remote;
    // Last, so that it is waited for before the results go.
    std::unique_ptr<Common::ParallelBatch> batch;
};

std::unique_ptr<WorkspaceManager::ProjectParse> WorkspaceManager::startParse(const QStringList& in_cPaths)
{
    auto pParse = std::make_unique<ProjectParse>();
    // The workers refer to the object itself, which stays at its place on the heap when ownership
    // moves on to m_pParse.
    ProjectParse& c = *pParse;
    c.paths = in_cPaths;
    // Every vector has its full size before the batch starts, so nothing is moved in memory while
    // the workers write.
    c.parsed.resize(in_cPaths.size());
    c.stamps.resize(in_cPaths.size());
    c.groups.resize(in_cPaths.size());
    c.folders.resize(in_cPaths.size());
    c.remote.resize(in_cPaths.size());
    c.batch = std::make_unique<Common::ParallelBatch>(c.parsed.size(), [&c](std::size_t i) {
        c.folders[i] = Utils::FileName::fromString(c.paths.at(int(i))).parentDir().toString().toStdString();
        c.remote[i] = Common::File::isRemotePath(c.folders[i]);
        auto pDocument = std::make_unique<XML::Document>();
        // The stamp is taken before the file is read. If the file changes in between, the stamp is
        // the older one and takeParsedProject() refuses the document instead of handing out one of
        // uncertain age.
        c.stamps[i] = Utils::FileStamp::of(c.paths.at(int(i)));
        // A file that does not load leaves its document null. parseProjects() then stores nothing
        // for it, and takeParsedProject() has nothing to hand out.
        if (!XmlFile::load(c.paths.at(int(i)), *pDocument).isEmpty())
            return;
        c.groups[i] = kitGroups(*pDocument);
        c.parsed[i] = std::move(pDocument);
    });
    return pParse;
}

QStringList WorkspaceManager::projectLocations(const ProjectTable& in_cProjects)
{
    QStringList cLocations;
    // Two names can lead to the same file, which is then parsed once. The order follows the keys,
    // so the same table gives the same list, and parseProjects() compares such lists.
    for (const QString& cName : in_cProjects.keys())
        if (!cLocations.contains(in_cProjects.find(cName)->location))
            cLocations.append(in_cProjects.find(cName)->location);
    return cLocations;
}

// Each project asks whether its folder is on a network volume while it is made: the answers are found here.
std::map<std::string, bool> WorkspaceManager::parseProjects(const QStringList& in_cPaths)
{
    std::unique_ptr<ProjectParse> pParse = std::move(m_pParse);
    // The parse load() started early is used if it covers the same files in the same order;
    // otherwise its results are dropped and the files are parsed now.
    if (!pParse || pParse->paths != in_cPaths) {
        // Released first, since assigning the new parse directly would start it while the old
        // batch is still running.
        pParse.reset();
        pParse = startParse(in_cPaths);
    }
    pParse->batch->wait();
    std::vector<std::unique_ptr<XML::Document>>& cParsed = pParse->parsed;
    for (std::size_t i = 0; i < cParsed.size(); ++i)
        if (cParsed[i]) {
            m_cParsedProjects[in_cPaths[int(i)]] = std::move(cParsed[i]);
            m_cParsedStamps[in_cPaths[int(i)]] = pParse->stamps[i];
            m_cKitGroups[in_cPaths[int(i)]] = std::move(pParse->groups[i]);
        }
    std::map<std::string, bool> cAnswers;
    // Projects in the same folder give one answer, as emplace() keeps the first.
    for (std::size_t i = 0; i < pParse->folders.size(); ++i)
        cAnswers.emplace(std::move(pParse->folders[i]), pParse->remote[i] != 0);
    return cAnswers;
}

WorkspaceManager::KitGroups WorkspaceManager::kitGroups(const XML::Document& in_cDocument)
{
    KitGroups cGroups;
    const tinyxml2::XMLElement* pProject = in_cDocument.FirstChildElement("project");
    const tinyxml2::XMLElement* pConfigurations = pProject ? pProject->FirstChildElement("configurations") : nullptr;
    // Tells a document without a configurations element from one whose element gives no usable
    // pair; readKitGroups() returns false for the first only.
    cGroups.first = pConfigurations != nullptr;
    if (!pConfigurations)
        return cGroups;
    for (auto p = pConfigurations->FirstChildElement("configuration"); p; p = p->NextSiblingElement("configuration")) {
        // Both texts are lowered because chooseKit() looks up groups in lower case.
        std::string cKit = lower(p->Attribute("kit"));
        const tinyxml2::XMLElement* pGroup = p->FirstChildElement("devkitGroup");
        std::string cGroup = lower(pGroup ? pGroup->GetText() : nullptr);
        // An entry that names neither a kit nor a group says nothing, while one with only a kit is
        // kept under the empty group. A group text containing "@@@" is passed over.
        if ((cKit.empty() && cGroup.empty()) || cGroup.find("@@@") != std::string::npos)
            continue;
        cGroups.second.emplace_back(std::move(cGroup), std::move(cKit));
    }
    return cGroups;
}

bool WorkspaceManager::readKitGroups(const QString& in_cPath, KitTable& io_cKits)
{
    auto itGroups = m_cKitGroups.find(in_cPath);
    // Tries the groups read before, then the parsed document, then the file itself. The last step
    // serves files the parse did not cover, such as one the user chose for a missing project.
    if (itGroups == m_cKitGroups.end()) {
        std::unique_ptr<XML::Document>& pDocument = m_cParsedProjects[in_cPath];
        if (!pDocument) {
            auto pRead = std::make_unique<XML::Document>();
            m_cParsedStamps[in_cPath] = Utils::FileStamp::of(in_cPath);
            if (pRead->LoadFile(in_cPath.toUtf8().constData()) != tinyxml2::XML_SUCCESS) {
                // The lookup above created an entry with a null document. It must not stay,
                // because readAhead() and takeParsedProject() use the documents they find without
                // testing them.
                m_cParsedProjects.erase(in_cPath);
                return false;
            }
            pDocument = std::move(pRead);
        }
        itGroups = m_cKitGroups.emplace(in_cPath, kitGroups(*pDocument)).first;
    }
    if (!itGroups->second.first)
        return false;
    for (const auto& cGroup : itGroups->second.second) {
        // The first kit named for a group stays, and only an empty entry is filled later. If three
        // projects give "g1" with no kit, with "k2" and with "k3", the result is "k2". Kits of the
        // session are in the table before and so win over those of the files.
        std::string& cEntry = io_cKits[cGroup.first];
        if (cEntry.empty())
            cEntry = cGroup.second;
    }
    return true;
}

const XML::Document* WorkspaceManager::takeParsedProject(const QString& in_cPath, Utils::FileStamp* out_pStamp)
{
    // Its project may change it: its read-ahead is done with it first.
    finishReadAhead(in_cPath);
    const auto it = m_cParsedProjects.find(in_cPath);
    if (it == m_cParsedProjects.end())
        return nullptr;
    // A dialog of the load may have let the file change since it was parsed.
    const Utils::FileStamp cStamp = m_cParsedStamps[in_cPath];
    if (Utils::FileStamp::of(in_cPath) != cStamp)
        return nullptr;
    if (out_pStamp)
        *out_pStamp = cStamp;
    // The document changes owner but not its address, so the returned pointer holds until
    // releaseParsed() takes over the list at the end of the load. The caller does not own it. A
    // second call for the same path gives null.
    m_cTakenProjects.push_back(std::move(it->second));
    m_cParsedProjects.erase(it);
    return m_cTakenProjects.back().get();
}

std::unique_ptr<WorkspaceManager::ReadAhead> WorkspaceManager::takeReadAhead(const QString& in_cPath,
                                                                             const QString& in_cOpenedPath)
{
    finishReadAhead(in_cPath);
    const auto it = m_cReadAhead.find(in_cPath);
    if (it == m_cReadAhead.end())
        return nullptr;
    std::unique_ptr<ReadAhead> pRead = std::move(it->second);
    m_cReadAhead.erase(it);
    // A read-ahead starts its alias table from the path as it was opened. If the project opens
    // under another spelling the result does not fit and is dropped; the caller gets null.
    return pRead->opened == in_cOpenedPath ? std::move(pRead) : nullptr;
}

// The projects still to be read, read as far as they can be without their project from their parsed files,
// on worker threads; each starts with the alias table its own load starts with.
void WorkspaceManager::readAhead(const QStringList& in_cOpenedPaths)
{
    // The job list and the states are about to be replaced, so a batch still running on them must
    // end first.
    waitReadAhead();
    for (const QString& cOpened : in_cOpenedPaths) {
        if (cOpened.startsWith(QLatin1String(s_cSdkPrefix)))
            continue;
        auto pRead = std::make_unique<ReadAhead>();
        pRead->opened = cOpened;
        ProjectFile::startAliases(pRead->aliases, pRead->opened);
        const QString cPath = pRead->aliases.resolvePath(pRead->opened);
        const auto it = m_cParsedProjects.find(cPath);
        // Without a parsed document there is nothing to read from, and a path that already has a
        // read-ahead is not queued twice.
        if (it == m_cParsedProjects.end() || m_cReadAhead.count(cPath))
            continue;
        pRead->job = int(m_cReadAheadJobs.size());
        // The jobs hold plain pointers to the document and the result. Both are heap objects owned
        // by the maps, so moving the result's owner into the map on the next line does not change
        // its address.
        m_cReadAheadJobs.push_back({cPath, it->second.get(), pRead.get()});
        m_cReadAhead[cPath] = std::move(pRead);
    }
    // The trailing parentheses set every state to zero, which is Pending. Sized after the list is
    // complete, so that each job has its own state.
    m_pReadAheadStates.reset(new std::atomic<int>[m_cReadAheadJobs.size()]());
    // Started last, because workers use the list, the states and the documents from this moment
    // on.
    m_pReadAheadBatch = std::make_unique<Common::ParallelBatch>(m_cReadAheadJobs.size(),
                                                                [this](std::size_t i) { runReadAhead(i); });
}

namespace {
// Pending must stay zero, the value the states start with.
enum ReadAheadState { Pending, Running, Done };
}

void WorkspaceManager::runReadAhead(std::size_t in_nJob)
{
    int nState = Pending;
    // A job can be wanted by a worker and by finishReadAhead() at the same time. The exchange lets
    // one of them in and sends the other away. The strong form does not fail by chance, which
    // would leave a job undone.
    if (!m_pReadAheadStates[in_nJob].compare_exchange_strong(nState, Running))
        return;
    const ReadAheadJob& cJob = m_cReadAheadJobs[in_nJob];
    ReadAhead& cRead = *cJob.read;
    cRead.aliasesRead = cRead.aliases.load(cJob.path, cJob.document->RootElement(), cRead.errors);
    const tinyxml2::XMLElement* pProject = cJob.document->FirstChildElement("project");
    // The file lists are read with the aliases, so when those could not be read the lists stay
    // null and the errors are left in the result.
    if (cRead.aliasesRead && pProject) {
        cRead.lists = std::make_unique<FileLists>();
        cRead.lists->read(pProject, cRead.aliases);
        cRead.companion = ProjectFile::companionPath(cRead.aliases.resolvePath(cRead.opened));
        cRead.companionExists = QFileInfo::exists(cRead.companion);
    }
    // Pairs with the acquire in finishReadAhead(): a thread that sees Done also sees everything
    // written to the result before it.
    m_pReadAheadStates[in_nJob].store(Done, std::memory_order_release);
}

// The read-ahead of one file done: here, unless a worker started it already.
void WorkspaceManager::finishReadAhead(const QString& in_cPath)
{
    const auto it = m_cReadAhead.find(in_cPath);
    // Nothing to do without a read-ahead, or once waitReadAhead() has set the index to -1, when
    // the result is complete.
    if (it == m_cReadAhead.end() || it->second->job < 0)
        return;
    const std::size_t nJob = std::size_t(it->second->job);
    // Does the job on this thread if no worker has begun it, which avoids waiting behind other
    // jobs. If one has begun it, the call returns at once and the loop below waits for that worker
    // to finish.
    runReadAhead(nJob);
    while (m_pReadAheadStates[nJob].load(std::memory_order_acquire) != Done)
        std::this_thread::yield();
}

void WorkspaceManager::waitReadAhead()
{
    if (m_pReadAheadBatch)
        m_pReadAheadBatch->wait();
    m_pReadAheadBatch.reset();
    m_cReadAheadJobs.clear();
    m_pReadAheadStates.reset();
    // The results stay available, but their job numbers point into the list just cleared; -1 marks
    // them as complete.
    for (auto& cRead : m_cReadAhead)
        cRead.second->job = -1;
}

void WorkspaceManager::releaseParsed()
{
    // A release from an earlier load may still be running on m_cReleasing, which is filled again
    // below.
    waitReleaseParsed();
    m_cReleasing = std::move(m_cTakenProjects);
    // A vector that was moved from has no guaranteed content, so it is emptied explicitly before
    // new documents are added.
    m_cTakenProjects.clear();
    m_pReleaseBatch = std::make_unique<Common::ParallelBatch>(m_cReleasing.size(),
                                                              [this](std::size_t i) { m_cReleasing[i].reset(); });
    // The batch is waited for and removed from the event loop, after load() has returned.
    QTimer::singleShot(0, this, &WorkspaceManager::waitReleaseParsed);
}

void WorkspaceManager::waitReleaseParsed()
{
    if (m_pReleaseBatch)
        m_pReleaseBatch->wait();
    m_pReleaseBatch.reset();
    m_cReleasing.clear();
}

QStringList WorkspaceManager::projectsToOpen()
{
    QStringList cPaths;
    for (const QString& cName : m_cProjects.keys()) {
        const ProjectEntry& cEntry = *m_cProjects.find(cName);
        // Picks the same entries as openProjects() does for its batch: those outside a kit that
        // are not open yet.
        if (!cEntry.path.startsWith(QLatin1String(s_cSdkPrefix)) && !findProject(cEntry.location))
            cPaths.append(cEntry.location);
    }
    return cPaths;
}

bool WorkspaceManager::checkPath(const QString& in_cPath)
{
    // A space anywhere in the path refuses it, folders included. The user has been told when this
    // returns false, so callers stop without a message of their own.
    if (!in_cPath.contains(QLatin1Char(' ')))
        return true;
    WaitCursor::Pause cPause;
    QMessageBox::information(
        Core::ICore::mainWindow(), tr("Workspace Issue"),
        tr("Unable to open '<b>%1</b>' as there are spaces in the file path.<br/><br/>Unfortunately the underlying "
           "build systems are not able to process projects in locations that contain spaces.<br/><br/>Please move "
           "the project folder tree to an appropriately named new location.")
            .arg(in_cPath.toHtmlEscaped()),
        QMessageBox::Ok);
    return false;
}

// In General Messages and in a box, as plain text.
void WorkspaceManager::warn(const QString& in_cText)
{
    Core::MessageManager::write(QStringLiteral("ERROR: ") + in_cText, Core::MessageManager::ModeSwitch);
    WaitCursor::Pause cPause;
    QMessageBox cBox(QMessageBox::Warning, tr("Load Workspace"), in_cText, QMessageBox::Ok, Core::ICore::mainWindow());
    cBox.setTextFormat(Qt::PlainText);
    cBox.exec();
}

bool WorkspaceManager::locateProject(const QDir& in_cFolder, const QString& in_cPath, QString& out_cPath,
                                     bool& out_bRelocated)
{
    // Once aliases are resolved, a relative path is taken from the workspace's folder and an
    // absolute one stays: "../lib/p.x2p" in "/w/app" becomes "/w/lib/p.x2p".
    const QString cFile = QDir::cleanPath(in_cFolder.absoluteFilePath(m_cAliases.resolvePath(in_cPath)));
    out_bRelocated = false;
    if (QFileInfo::exists(cFile)) {
        out_cPath = QFileInfo(cFile).absoluteFilePath();
        return true;
    }
    // The dialog starts in the closest folder that still exists, with the missing file's name
    // filled in.
    const QString cFolder = nearestFolder(QFileInfo(cFile).absolutePath());
    const QString cName = QFileInfo(cFile).fileName();
    WaitCursor::Pause cPause;
    const QString cChosen = QFileDialog::getOpenFileName(nullptr, tr("Missing Project '%1'").arg(cName),
                                                         cFolder + QLatin1Char('/') + cName,
                                                         tr("Project File (*.x2p);; All Files (*.*)"), nullptr,
                                                         QFileDialog::DontUseNativeDialog);
    if (cChosen.isEmpty()) {
        warn(tr("Loading the workspace '%1' stopped: the project file '%2' was not found and no other was chosen.")
                 .arg(QDir::toNativeSeparators(m_cFileName), QDir::toNativeSeparators(cFile)));
        return false;
    }
    out_cPath = QFileInfo(cChosen).absoluteFilePath();
    // Tells the caller that the file is one the user chose, so the entry's location and its kit
    // groups have to follow.
    out_bRelocated = true;
    return true;
}

bool WorkspaceManager::load()
{
    // Copied because closeAll() clears m_cFileName; it is set again from the copy afterwards.
    const QString cPath = m_cFileName;
    m_bWorkspaceRead = false;
    // Only a file that cannot be read makes load() return false. The other early ends return true
    // and are told apart by m_bWorkspaceRead and m_bLoadedCleanly.
    if (cPath.isEmpty() || !checkPath(cPath))
        return true;
    // Taken now, since saving the session at the end overwrites it. The pair counts only if the
    // session names this same workspace; comparing as QFileInfo lets two spellings of one existing
    // path be equal.
    const QStringList cLastSdk =
        QFileInfo(SessionManager::value(QLatin1String(s_cSessionWorkspaceKey)).toString()) == QFileInfo(cPath)
            ? SessionManager::value(QLatin1String(s_cSessionSdkKey)).toStringList()
            : QStringList();
    WaitCursor cCursor;
    // The kits are reloaded once, with the new workspace's alias roots (none when it cannot be read).
    m_bReopening = true;
    closeAll();
    m_bReopening = false;
    // Project files are parsed once: read for their kit groups here, then taken by the projects opening.
    struct ParsedRelease
    {
        WorkspaceManager& manager;
        // Runs on every way out of load() from here on, early returns included.
        ~ParsedRelease()
        {
            // Both kinds of background work end before any document is touched, since workers may
            // still be reading them. Documents no project took then join the taken ones, so that
            // one release frees them all.
            manager.m_pParse.reset();
            manager.waitReadAhead();
            for (auto& cParsed : manager.m_cParsedProjects)
                manager.m_cTakenProjects.push_back(std::move(cParsed.second));
            manager.m_cParsedProjects.clear();
            manager.m_cParsedStamps.clear();
            manager.m_cKitGroups.clear();
            manager.m_cReadAhead.clear();
            manager.releaseParsed();
        }
    } cRelease{*this};
    const ProjectFile::DefinitionCache cDefinitions;
    m_cFileName = cPath;
    Core::MessageManager::write(
        QStringLiteral("======================================================\nLoading Workspace: '%1'\n"
                       "======================================================\n")
            .arg(cPath));
    for (ExtensionSystem::PluginSpec* pSpec : ExtensionSystem::PluginManager::plugins())
        pSpec->setEnabledWarnings(true);

    // Stays false on every early return and is set only when the load reaches its report.
    m_bLoadedCleanly = false;
    XML::Document cDocument(s_pWorkspaceElements, s_pWorkspaceAttributes);
    const QString cProblem = XmlFile::load(cPath, cDocument);
    const tinyxml2::XMLError nError = cProblem.isEmpty() ? tinyxml2::XML_SUCCESS : tinyxml2::XML_ERROR_PARSING;
    QString cTexts[3];
    m_cAliases.clear();
    m_cSdkKit.clear();
    const bool bAliases = nError == tinyxml2::XML_SUCCESS && m_cAliases.load(cPath, cTexts[0]);
    AliasTable::Pairs cRoots;
    if (bAliases)
        m_cAliases.pairs(cRoots);
    // The project files the load will parse are parsed on worker threads while the kits reload.
    if (bAliases)
        if (const tinyxml2::XMLElement* pTop = cDocument.FirstChildElement("workspace")) {
            // A table of its own, just to learn which files to parse. m_cProjects is filled from
            // the same element further down, after the kits have been reloaded.
            ProjectTable cProjects;
            QString cDefault;
            readProjects(pTop, cProjects, cDefault);
            m_pParse = startParse(projectLocations(cProjects));
        }
    Config::Configurations::instance()->setRoots(cRoots);
    if (nError != tinyxml2::XML_SUCCESS) {
        warn(cProblem);
        return false;
    }
    if (!bAliases) {
        cCursor.hide();
        MessageDialog(Core::ICore::mainWindow(), tr("Alias Table Issues"), cTexts).exec();
        return true;
    }
    m_bCancelled = false;

    const tinyxml2::XMLElement* pWorkspace = cDocument.FirstChildElement("workspace");
    if (!pWorkspace)
        return true;
    m_bWorkspaceRead = true;
    bool bRevisionRead = false;
    // A missing or unreadable number leaves bRevisionRead false and draws no message. 3477074
    // would draw it, while 3477073, which save() writes, does not.
    if (QString::fromUtf8(pWorkspace->Attribute("lastRevision")).toULongLong(&bRevisionRead) > s_nLastRevision &&
        bRevisionRead)
        cTexts[1] += tr("The workspace (<b>%1</b>) has previously been modified in a newer version of the IDE.  It is "
                        "recommended that the newest IDE should always be used to avoid unpredictable project "
                        "behaviour.")
                         .arg(fileInfo().fileName().toHtmlEscaped());
    // The workspace's own attribute counts only if no project is marked as the default;
    // readProjects() decides between them.
    QString cDefault = QString::fromUtf8(pWorkspace->Attribute("default"));
    readProjects(pWorkspace, m_cProjects, cDefault);
    if (m_cProjects.isEmpty())
        return true;
    // A default that names no entry is replaced by the first one, so openDefaultProject() can rely
    // on finding it.
    if (!m_cProjects.contains(cDefault))
        cDefault = m_cProjects.keys().first();
    // The session's kits go in first because readKitGroups() fills only groups that have no kit
    // yet.
    m_cKits = m_cSessionKits;
    const Common::RemotePathCache cRemoteFolders(parseProjects(projectLocations(m_cProjects)));
    for (const QString& cName : m_cProjects.keys()) {
        const ProjectEntry& cEntry = *m_cProjects.find(cName);
        if (cEntry.path.contains(QLatin1String("://")))
            m_bAliasPaths = true;
        readKitGroups(cEntry.location, m_cKits);
    }

    const QDir cFolder = fileInfo().absoluteDir();
    Project* pCandidate = nullptr;
    if (!openDefaultProject(cFolder, cDefault, cTexts, pCandidate))
        return true;
    bool bRewrite = false;
    const bool bLocated = locateProjects(cFolder, bRewrite);
    if (bLocated && bRewrite)
        cDocument.SaveFile(cPath.toUtf8().constData());
    // Hidden for the rest of the load: a later Pause finds the cursor not showing and so does not
    // bring it back.
    cCursor.hide();
    if (!bLocated)
        return true;

    // From here until the report has been shown, added projects and changed dependencies neither
    // save the workspace nor apply kept dependencies.
    m_bLoading = true;
    m_bInactive = false;
    Config::Configurations::instance()->markKitsForEnumeration();
    bool bSave = false;
    // The project files are read ahead while the projects open.
    readAhead(projectsToOpen());
    const QList<HostProject*> cLoaded = openProjects(pCandidate, bSave);
    // Remembers the project opened first, because finishProject() can change pCandidate during the
    // loop. Its messages were taken when it opened, so it is passed no texts.
    const HostProject* pDefault = pCandidate;
    for (HostProject* pProject : cLoaded)
        finishProject(pProject, pProject == pDefault ? nullptr : cTexts, pCandidate);
    // After every project has been opened and has its workspace name, since both ends of a
    // dependency are looked up among the open projects.
    readDependencies(pWorkspace, cTexts);
    if (!SessionManager::startupProject() && pCandidate)
        SessionManager::setStartupProject(pCandidate);
    else if (Debugger::DebugManager* pManager = Debugger::DebugManager::instance())
        pManager->onProjectAdded(pCandidate);
    // The report and the questions below run nested loops: the candidate may go meanwhile.
    const QPointer<Project> pStartup(pCandidate);
    // A workspace reported with errors is left as it is, without side files, unless the user chose to drop
    // its bad projects.
    const bool bClean = cTexts[0].isEmpty();
    m_bLoadedCleanly = bClean;
    report(cTexts);
    // Cleared only after the report, whose nested event loop can deliver signals that must not
    // write the file yet.
    m_bLoading = false;
    Project::refreshAllDependencies();
    // Needed when the user chose to drop bad projects, and possible only now: saveWorkspace()
    // writes nothing while m_bLoading is set.
    if (bSave)
        saveWorkspace();
    // Opened by a session's load, the workspace leaves the session file to the end of it.
    if (SessionManager::startupProject() && (bClean || bSave) && !SessionManager::loadingSession())
        SessionManager::save();
    watchLoaded(cLoaded);
    if (Debugger::DebugManager* pManager = Debugger::DebugManager::instance(); pManager && pStartup)
        pManager->onTargetChanged(pStartup->activeTarget());
    followKitMovedSince(cLastSdk);
    // A session's load follows its moves until its end.
    if (!SessionManager::loadingSession())
        Project::forgetKitMoves();
    return true;
}

void WorkspaceManager::setSdkAlias(const QString& in_cLocation, const std::string& in_cKit)
{
    // Alias and kit identity are set together, as onAboutToSaveSession() stores them as a pair. A
    // default project without a known kit sets both to empty.
    m_cAliases.setAlias(QStringLiteral("sdk"), in_cLocation);
    m_cSdkKit = in_cKit;
}

// Opens the default project first: its kit gives the alias "sdk" that projects inside a kit need.
bool WorkspaceManager::openDefaultProject(const QDir& in_cFolder, const QString& in_cDefaultName, QString io_cTexts[3],
                                          Project*& out_pCandidate)
{
    // The name is sure to have an entry: load() replaces an unknown default by the first key and
    // does not come here with an empty table.
    ProjectEntry& cEntry = *m_cProjects.find(in_cDefaultName);
    m_cDefaultProject = cEntry.location;
    QString cLocated;
    bool bRelocated = false;
    if (!locateProject(in_cFolder, cEntry.path, cLocated, bRelocated) || !checkPath(cLocated)) {
        // No file for the default project ends the whole load, because the other projects may need
        // the alias its kit would give. The workspace is closed again.
        m_bCancelled = true;
        closeAll();
        return false;
    }
    if (bRelocated) {
        m_cDefaultProject = cLocated;
        if (cLocated != cEntry.location) {
            // The chosen file was not among those parsed, so its kit groups are read now, before
            // opening it can ask for a kit.
            readKitGroups(cLocated, m_cKits);
            cEntry.location = cLocated;
            cEntry.changed = true;
        }
    }
    // Set for the time of the opening, so that the signals it causes do not save the workspace.
    m_bLoading = true;
    m_bInactive = false;
    // Its file is read ahead while the host opens it.
    readAhead({cLocated});
    const ProjectExplorer::OpenProjectResult cResult = ProjectExplorer::ProjectExplorerPlugin::openProject(cLocated);
    if (cResult.errorMessage().isEmpty() && cResult.alreadyOpen().isEmpty())
        if (auto pProject = qobject_cast<Project*>(cResult.project())) {
            WaitCursor::Pause cPause;
            pProject->setWorkspaceName(in_cDefaultName);
            pProject->finaliseLoad(true);
            appendMessages(pProject, io_cTexts);
            // Asked after finaliseLoad(), when the project has its active kit. The alias must be
            // set before checkLocations() and before the paths of projects inside the kit are
            // resolved again.
            const auto* pKit = Config::Configurations::instance()->findKit(pProject->activeKitName());
            setSdkAlias(pKit ? QString::fromUtf8(pKit->path) : QString(), pKit ? pKit->info.uri : std::string());
            m_cAliases.checkLocations(io_cTexts[0]);
            out_pCandidate = pProject;
        }
    m_bLoading = false;
    Project::refreshAllDependencies();
    // A default project that did not open does not stop the load; out_pCandidate then stays as the
    // caller set it.
    return true;
}

bool WorkspaceManager::locateProjects(const QDir& in_cFolder, bool& io_bRewrite)
{
    // Without the alias a project inside a kit cannot be found on disk. It is then left as it is,
    // instead of asking the user for a file that may well exist.
    const bool bSdkKnown = !m_cAliases.lookup(QStringLiteral("sdk")).isEmpty();
    for (const QString& cName : m_cProjects.keys()) {
        ProjectEntry& cEntry = *m_cProjects.find(cName);
        const bool bInKit = cEntry.path.startsWith(QLatin1String(s_cSdkPrefix));
        // The location was first resolved when the file was read, before the alias was known, so
        // it is resolved again if nothing is there.
        if (bInKit && !QFileInfo::exists(cEntry.location))
            cEntry.location = m_cAliases.resolvePath(cEntry.path);
        QString cLocated;
        if (bSdkKnown || !bInKit) {
            bool bRelocated = false;
            if (!locateProject(in_cFolder, cEntry.location, cLocated, bRelocated) || !checkPath(cLocated)) {
                m_bCancelled = true;
                return false;
            }
            io_bRewrite = io_bRewrite || bRelocated;
            cEntry.opened = !bRelocated;
        } else {
            cEntry.opened = true;
        }
        // Empty when the project was not looked for. Otherwise the entry takes the file that was
        // found, and the changed mark lets save() make its path text anew if the old one no longer
        // leads there.
        if (!cLocated.isEmpty() && cLocated != cEntry.location) {
            readKitGroups(cLocated, m_cKits);
            cEntry.location = cLocated;
            cEntry.changed = true;
        }
    }
    return true;
}

// Projects inside a kit are opened one by one, the others in one batch; the default project is open already.
QList<HostProject*> WorkspaceManager::openProjects(Project* in_pCandidate, bool& io_bSave)
{
    QList<HostProject*> cLoaded;
    if (in_pCandidate)
        cLoaded.append(in_pCandidate);
    QStringList cBatch;
    for (const QString& cName : m_cProjects.keys()) {
        ProjectEntry& cEntry = *m_cProjects.find(cName);
        if (cEntry.path.startsWith(QLatin1String(s_cSdkPrefix))) {
            // A file the user chose for a missing one is opened as chosen.
            if (!cEntry.changed)
                cEntry.location = m_cAliases.resolvePath(cEntry.path);
            if (findProject(cEntry.location))
                continue;
            // A project that cannot be opened from the kit gives null and is simply not among the
            // loaded ones.
            if (HostProject* pProject = openInKit(cEntry.location))
                cLoaded.append(pProject);
        } else if (!findProject(cEntry.location)) {
            cBatch.append(cEntry.location);
        }
    }
    const ProjectExplorer::OpenProjectResult cResult = ProjectExplorer::ProjectExplorerPlugin::openProjects(cBatch);
    cLoaded.append(cResult.projects());
    // A project reported as already open leads to the question below just as an error does.
    if (cResult.errorMessage().isEmpty() && cResult.alreadyOpen().isEmpty())
        return cLoaded;
    // Marks the entries of projects that did open before the user is asked, because clearing
    // removes the entries without this mark.
    for (HostProject* pProject : cLoaded)
        if (ProjectEntry* pEntry = entryOf(pProject))
            pEntry->opened = true;
    WaitCursor::Pause cPause;
    // The errors name the files: shown as they are, never as markup.
    QMessageBox cBox(QMessageBox::Question, tr("Workspace Issue"),
                     QStringLiteral("\n") + cResult.errorMessage() +
                         tr("\n\nDo you wish to clear bad project(s) from the workspace?"),
                     QMessageBox::Yes | QMessageBox::No, Core::ICore::mainWindow());
    cBox.setTextFormat(Qt::PlainText);
    if (cBox.exec() != QMessageBox::Yes)
        return cLoaded;
    for (const QString& cName : m_cProjects.keys())
        if (!m_cProjects.find(cName)->opened)
            m_cProjects.remove(cName);
    // Asks load() to write the workspace, which it does after clearing m_bLoading.
    io_bSave = true;
    return cLoaded;
}

HostProject* WorkspaceManager::openInKit(const QString& in_cLocation)
{
    const Utils::FileName cFile = Utils::FileName::fromString(in_cLocation);
    HostProject* pProject = ProjectExplorer::ProjectManager::openProject(Utils::mimeTypeForFile(in_cLocation), cFile);
    if (!pProject)
        return nullptr;
    // Until addProject() below the session does not know the project, so one that fails to restore
    // its settings is deleted here.
    if (pProject->restoreSettings(nullptr) != HostProject::Ok) {
        delete pProject;
        return nullptr;
    }
    if (auto pExplorer = ProjectExplorer::ProjectExplorerPlugin::instance())
        connect(pProject, &HostProject::fileListChanged, pExplorer, &ProjectExplorer::ProjectExplorerPlugin::fileListChanged);
    SessionManager::addProject(pProject);
    return pProject;
}

WorkspaceManager::ProjectEntry* WorkspaceManager::entryOf(const HostProject* in_pProject, QString* out_pName)
{
    // Found by the project's file and not by its display name, which need not match the name in
    // the workspace. The pointer leads into the table and holds until the table changes; null
    // means no entry.
    const QString cDocument = in_pProject->projectFilePath().toString();
    for (const QString& cName : m_cProjects.keys()) {
        ProjectEntry* pEntry = m_cProjects.find(cName);
        if (pEntry->location == cDocument) {
            if (out_pName)
                *out_pName = cName;
            return pEntry;
        }
    }
    return nullptr;
}

// Without texts the project's messages are not taken (the default project's were taken when it opened).
void WorkspaceManager::finishProject(HostProject* in_pProject, QString io_cTexts[3], Project*& io_pCandidate)
{
    // Projects of another type in the session take no part in the steps below.
    auto pProject = qobject_cast<Project*>(in_pProject);
    if (!pProject)
        return;
    QString cName;
    if (ProjectEntry* pEntry = entryOf(pProject, &cName)) {
        pEntry->opened = true;
        pProject->setWorkspaceName(cName);
    }
    pProject->finaliseLoad(true);
    if (io_cTexts)
        appendMessages(pProject, io_cTexts);
    // With no default path every project passes this test, so the last one finished stays the
    // candidate.
    if (m_cDefaultProject.isEmpty() || m_cDefaultProject.endsWith(pProject->projectFilePath().toString()))
        io_pCandidate = pProject;
}

void WorkspaceManager::appendMessages(const Project* in_pProject, QString io_cTexts[3])
{
    // Index 0 holds errors, 1 warnings and 2 information, the order of the prefixes in report().
    // The break put between messages is the one sortedReport() splits at.
    for (int i = 0; i < 3; ++i) {
        const QString cMessages = in_pProject->loadMessages(i);
        if (cMessages.isEmpty())
            continue;
        if (!io_cTexts[i].isEmpty())
            io_cTexts[i] += QStringLiteral("<br/>");
        io_cTexts[i] += cMessages;
    }
}

void WorkspaceManager::readDependencies(const tinyxml2::XMLElement* in_pWorkspace, QString io_cTexts[3])
{
    // Starts as by path, and a single name attribute in any dependency turns it off for the whole
    // file. save() then writes all dependencies in that one form.
    m_bDependenciesByPath = true;
    for (auto pElement = in_pWorkspace->FirstChildElement("project"); pElement;
         pElement = pElement->NextSiblingElement("project")) {
        const tinyxml2::XMLElement* pDependencies = pElement->FirstChildElement("dependencies");
        if (!pDependencies)
            continue;
        HostProject* pFound = findEntryProject(pElement);
        // A project that did not open cannot have dependencies in the session. They are kept aside
        // so that the next save does not lose them.
        if (!pFound) {
            keepDependencies(entryName(pElement), pDependencies);
            continue;
        }
        auto pDependent = qobject_cast<Project*>(pFound);
        if (!pDependent)
            continue;
        for (auto p = pDependencies->FirstChildElement("project"); p; p = p->NextSiblingElement("project")) {
            const char* pName = p->Attribute("name");
            const char* pPath = p->Attribute("path");
            if (pName)
                m_bDependenciesByPath = false;
            if (!pName && !pPath)
                continue;
            if (pName && pPath)
                io_cTexts[0] += tr("Project <b>%1</b> can't have both <b>name='%2'</b> and <b>path='%3'</b> in a "
                                   "dependent.  The <b>path</b> will be removed and the <b>name</b> will change if it "
                                   "can't be found.<br/>")
                                    .arg(pDependent->workspaceName().toHtmlEscaped(),
                                         QString::fromUtf8(pName).toHtmlEscaped(), QString::fromUtf8(pPath).toHtmlEscaped());
            HostProject* pDependency = nullptr;
            // The name is tried first, through the table, and the path only if the name led to no
            // open project.
            if (const ProjectEntry* pEntry = pName ? m_cProjects.find(QString::fromUtf8(pName)) : nullptr)
                pDependency = findProject(pEntry->location);
            if (!pDependency && pPath)
                pDependency = findProject(QString::fromUtf8(pPath));
            // The other end is not open: the pair is kept for the file and for a later opening,
            // and the loop goes on to the next one.
            if (!pDependency)
                keepDependency(pDependent->workspaceName(), entryName(p));
            auto pOwn = qobject_cast<Project*>(pDependency);
            if (!pOwn)
                continue;
            // A dependency with problems is reported but neither added nor kept, so the next save
            // leaves it out. One the session refuses as circular is kept in
            // m_cRefusedDependencies.
            const QStringList cProblems = dependencyProblems(pDependent, pOwn);
            if (!cProblems.isEmpty())
                io_cTexts[0] += cProblems.join(QString());
            else if (!SessionManager::addDependency(pDependent, pOwn))
                refuseDependency(pDependent->workspaceName(), pOwn->workspaceName(), io_cTexts);
        }
    }
}

// A dependency the session refuses (it would close a cycle) is reported and kept in the file.
void WorkspaceManager::refuseDependency(const QString& in_cDependent, const QString& in_cDependency,
                                        QString io_cTexts[3])
{
    io_cTexts[0] += tr("Project <b>%1</b> can't have <b>%2</b> as a dependent as it would make the dependencies "
                       "circular.  The dependency is kept in the workspace but not used.<br/>")
                        .arg(in_cDependent.toHtmlEscaped(), in_cDependency.toHtmlEscaped());
    m_cRefusedDependencies.append({in_cDependent, in_cDependency});
}

// A project of the workspace that did not open keeps its dependencies, and those on it, as the file has them.
void WorkspaceManager::keepDependencies(const QString& in_cDependent, const tinyxml2::XMLElement* in_pDependencies)
{
    for (auto p = in_pDependencies->FirstChildElement("project"); p; p = p->NextSiblingElement("project")) {
        // Dependencies of closed projects count for the written form too, as in
        // readDependencies().
        if (p->Attribute("name"))
            m_bDependenciesByPath = false;
        keepDependency(in_cDependent, entryName(p));
    }
}

void WorkspaceManager::keepDependency(const QString& in_cDependent, const QString& in_cDependency)
{
    // An empty name comes from entryName() when the element leads to no entry; such a pair could
    // not be written back. A project does not depend on itself.
    if (in_cDependent.isEmpty() || in_cDependency.isEmpty() || in_cDependent == in_cDependency)
        return;
    if (!m_cKeptDependencies.contains({in_cDependent, in_cDependency}))
        m_cKeptDependencies.append({in_cDependent, in_cDependency});
}

// By its name when the table has it, else by its path; empty when neither names an entry.
QString WorkspaceManager::entryName(const tinyxml2::XMLElement* in_pElement)
{
    const QString cName = QString::fromUtf8(in_pElement->Attribute("name"));
    if (!cName.isEmpty() && m_cProjects.contains(cName))
        return cName;
    const char* pPath = in_pElement->Attribute("path");
    if (!pPath)
        return QString();
    const QString cPath = QString::fromUtf8(pPath);
    const QString cLocation = m_cAliases.resolvePath(cPath);
    for (const QString& cKey : m_cProjects.keys()) {
        const ProjectEntry* pEntry = m_cProjects.find(cKey);
        // Matches either the text as the file has it or the resolved location. Two equal alias
        // paths therefore match even while the alias is unknown.
        if (pEntry->path == cPath || pEntry->location == cLocation)
            return cKey;
    }
    return QString();
}

HostProject* WorkspaceManager::findEntryProject(const tinyxml2::XMLElement* in_pElement)
{
    // A name attribute decides alone: if it leads to no open project, the path is not tried,
    // unlike for the dependencies inside the element.
    if (const char* pName = in_pElement->Attribute("name")) {
        const ProjectEntry* pEntry = m_cProjects.find(QString::fromUtf8(pName));
        return pEntry ? findProject(pEntry->location) : nullptr;
    }
    const char* pPath = in_pElement->Attribute("path");
    return pPath ? findProject(QString::fromUtf8(pPath)) : nullptr;
}

QStringList WorkspaceManager::dependencyProblems(Project* in_pDependent,
                                                 Project* in_pDependency) const
{
    // An empty list means that the dependency may be added. Each configuration is checked for
    // itself, so a project with a final build step in two configurations gives two entries. Every
    // text ends with a line break, which is why callers join them without a separator.
    QStringList cProblems;
    const QString cDependent = in_pDependent->workspaceName().toHtmlEscaped();
    const QString cDependency = in_pDependency->workspaceName().toHtmlEscaped();
    for (ProjectExplorer::Target* pTarget : in_pDependent->targets())
        for (ProjectExplorer::BuildConfiguration* pConfiguration : pTarget->buildConfigurations()) {
            const std::uint8_t nBits = in_pDependent->configurationFlags(pConfiguration);
            if (nBits & s_nFinalBuild)
                cProblems.append(tr("Project <b>%1</b> (%2) can't have <b>%3</b> as a dependent as <b>%1</b> has a "
                                    "final build step.  The dependency has been removed.<br/>")
                                     .arg(cDependent, pConfiguration->displayName().toHtmlEscaped(), cDependency));
            if (nBits & s_nFinalDeploy)
                cProblems.append(tr("Project <b>%1</b> (%2) can't have <b>%3</b> as a dependent as <b>%1</b> has "
                                    "final deploy step. The dependency has been removed.<br/>")
                                     .arg(cDependent, pConfiguration->displayName().toHtmlEscaped(), cDependency));
        }
    for (ProjectExplorer::Target* pTarget : in_pDependency->targets())
        for (ProjectExplorer::BuildConfiguration* pConfiguration : pTarget->buildConfigurations()) {
            // Asks which project the dependent names as the deferred deployer for this
            // configuration of the dependency. If that is the dependent itself, the dependency is
            // turned down.
            const QString cDeferred = in_pDependent->deployProject(pConfiguration);
            if (!cDeferred.isEmpty() && deferredDeployer(cDeferred) == in_pDependent)
                cProblems.append(tr("Project <b>%1</b> (%2) can't have <b>%3</b> as a dependent as its used as a "
                                    "deferred project deploy step within other projects.  This dependency has been "
                                    "removed.<br/>")
                                     .arg(cDependent, pConfiguration->displayName().toHtmlEscaped(), cDependency));
        }
    return cProblems;
}

// The project of the build order whose workspace name is the deferred deploy project's name.
HostProject* WorkspaceManager::deferredDeployer(const QString& in_cName)
{
    for (HostProject* pProject : SessionManager::projectOrder())
        if (auto pOwn = qobject_cast<Project*>(pProject))
            if (pOwn->workspaceName() == in_cName)
                return pOwn;
    return nullptr;
}

// Each category sorted without duplicates, grouped by first word; written to General Messages and shown.
void WorkspaceManager::report(QString io_cTexts[3])
{
    static const char* const s_pPrefixes[] = {"ERROR: ", "WARNING: ", "INFO: "};
    bool bAny = false;
    for (int i = 0; i < 3; ++i) {
        if (io_cTexts[i].isEmpty())
            continue;
        bAny = true;
        // Changed in place, since the dialog at the end shows these texts with their markup while
        // the output pane gets the plain copy.
        io_cTexts[i] = sortedReport(io_cTexts[i]);
        QString cPlain = io_cTexts[i];
        cPlain.replace(QLatin1String("<br/>"), QLatin1String("\n")).replace(QLatin1String("<hr/>"), QLatin1String("\n"));
        // Tags are removed while names are still escaped; the other way round, a project name with
        // angle brackets would be taken for a tag and disappear.
        cPlain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        // The ampersand is restored last. Done first, it could complete one of the other entities
        // out of text that was meant literally.
        cPlain.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        Core::MessageManager::write(QLatin1String(s_pPrefixes[i]) + QLatin1Char('\n') + cPlain,
                                    Core::MessageManager::ModeSwitch);
    }
    if (!bAny)
        return;
    WaitCursor::Pause cPause;
    MessageDialog(Core::ICore::mainWindow(), tr("Load Workspace Report"), io_cTexts).exec();
}

void WorkspaceManager::watchLoaded(const QList<HostProject*>& in_cProjects)
{
    QStringList cMissing;
    for (HostProject* pProject : in_cProjects) {
        // The report's nested event loop may have let a project go since it was loaded, so the
        // session is asked before the pointer is used.
        if (!SessionManager::hasProject(pProject))
            continue;
        const QString cName = tr("%1 (%2)").arg(QFileInfo(pProject->projectFilePath().toString()).completeBaseName(),
                                                namedKits(pProject)).toHtmlEscaped();
        // A project without an active target has no kit to build with; it is reported as missing
        // its SDK and its file is not listed.
        if (pProject->activeTarget())
            watchProjectFile(pProject);
        else if (!cMissing.contains(cName))
            cMissing.append(cName);
    }
    if (!cMissing.isEmpty()) {
        cMissing.sort();
        const QString cTexts[3] = {
            tr("The following projects have no associated SDK installed:<b>%1</b>It is recommended you install an "
               "appropriate SDK and then enable it for the project.  You can also reopen your workspace to do this "
               "automatically, or copy orphaned configurations to a new SDK.")
                .arg(QStringLiteral("<ul>") + cMissing.join(QLatin1String("</ul><ul>")) + QStringLiteral("</ul>")),
            QString(), QString()};
        MessageDialog(Core::ICore::mainWindow(), tr("Missing SDK(s)"), cTexts).exec();
    }
    SessionManager::setProjectConfigurationCascading(false);
    // Comes after the load's own writes, so that they do not raise the reload question.
    m_pWatcher->addFile(m_cFileName, Utils::FileSystemWatcher::WatchAllChanges);
}

QString WorkspaceManager::namedKits(const HostProject* in_pProject)
{
    const auto* pOwn = qobject_cast<const Project*>(in_pProject);
    QStringList cKits;
    if (pOwn && !pOwn->projectFile()->defaultKit().isEmpty())
        cKits.append(pOwn->projectFile()->defaultKit());
    for (const QString& cKey : pOwn ? pOwn->projectFile()->configurations().keys() : QStringList()) {
        // A configuration's key has the kit before its last slash: "k1/Debug" gives "k1". A key
        // without a slash is taken whole, because left() returns the full text for a negative
        // length.
        const QString cKit = cKey.left(cKey.lastIndexOf(QLatin1Char('/')));
        if (!cKit.isEmpty() && !cKits.contains(cKit, Qt::CaseInsensitive))
            cKits.append(cKit);
    }
    if (cKits.isEmpty())
        return tr("no kit named");
    // An installed kit is shown with its name in front of its identity; one that is not found
    // keeps the identity alone.
    for (QString& cKit : cKits)
        if (const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(cKit.toStdString()))
            cKit = tr("%1 %2").arg(QString::fromUtf8(pKit->info.name), cKit);
    return tr("kit %1").arg(cKits.join(QLatin1String(", ")));
}

// ---- Kit projects of a restored session

bool WorkspaceManager::isStaleKitProject(const QString& in_cFile) const
{
    // Applies only while a session is restored over an open workspace; a file opened by hand at
    // another time is never called stale.
    if (!SessionManager::loadingSession() || m_cFileName.isEmpty())
        return false;
    const QString cFile = QDir::cleanPath(in_cFile);
    for (const QString& cName : m_cProjects.keys()) {
        const ProjectEntry& cEntry = *m_cProjects.find(cName);
        if (!cEntry.path.startsWith(QLatin1String(s_cSdkPrefix)))
            continue;
        // The path within the kit, with forward slashes. sizeof counts the closing zero, so one
        // less is the prefix length, 6.
        const QString cInKit = QDir::cleanPath(cEntry.path.mid(int(sizeof s_cSdkPrefix) - 1).replace(QLatin1Char('\\'), QLatin1Char('/')));
        if (cFile == QDir::cleanPath(cEntry.location) || !cFile.endsWith(QLatin1Char('/') + cInKit))
            continue;
        // What stands before the path within the kit, "/k1/" in that example, slash included. An
        // "sdk.xml" there shows that the folder belongs to another kit and not to an unrelated
        // project with a similar path.
        const QString cKitFolder = cFile.left(cFile.size() - cInKit.size());
        if (QFileInfo::exists(cKitFolder + QLatin1String("sdk.xml")))
            return true;
    }
    return false;
}

} // namespace Morvanth::Vrn::Projects
