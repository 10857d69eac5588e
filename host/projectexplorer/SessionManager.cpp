/*
 * Keeps the open projects, the start-up project and the dependencies between projects, and stores
 * them with the open editors and free values in one file per session. Static functions reach this
 * state through g_pInstance, which is null outside the manager's life. Dependencies are held by
 * project path, not by pointer, so they can be there before their projects are open. loadSession
 * closes the old session, saving it first when projects are open, then restores the new one while
 * m_bLoading is set. Project files that could not be opened are remembered and written back by
 * save.
 */
#include "projectexplorer/SessionManager.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/Kit.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/Target.h"

#include "coreplugin/DocumentManager.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/MessageManager.h"

#include "utils/PersistentSettings.h"
#include "utils/QtcAssert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QSettings>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace ProjectExplorer {

namespace {

SessionManager* g_pInstance = nullptr;

// Listed by sessions() even without a file; it can be neither renamed nor deleted.
const char g_cDefaultSession[] = "default";
const char g_cStartupSessionKey[] = "ProjectExplorer/StartupSession";
// From here on the keys of the session file; after changing one, the entry in existing files is no
// longer found.
const char g_cProjectListKey[] = "ProjectList";
const char g_cStartupProjectKey[] = "StartupProject";
const char g_cDependenciesKey[] = "ProjectDependencies";
const char g_cValuesKey[] = "SessionValues";
const char g_cEditorsKey[] = "OpenEditors";
const char g_cCurrentEditorKey[] = "CurrentEditor";
const char g_cFileKey[] = "File";
const char g_cLineKey[] = "Line";
const char g_cColumnKey[] = "Column";

// Setting a value, even an equal one, makes the settings file be written again.
void storeStartupSession(const QString& in_cName)
{
    QSettings* pSettings = Core::ICore::settings();
    const QString cKey = QLatin1String(g_cStartupSessionKey);
    if (!pSettings->contains(cKey) || pSettings->value(cKey).toString() != in_cName)
        pSettings->setValue(cKey, in_cName);
}

} // namespace

SessionManager::SessionManager() : m_cActiveSession(QLatin1String(g_cDefaultSession))
{
    g_pInstance = this;
    // The window closes its editors before the session is saved for the last time: what they were is kept.
    connect(Core::ICore::instance(), &Core::ICore::windowAboutToClose, this, [this] {
        m_cEditorsAtClose = openEditors();
        m_bWindowClosed = true;
    });
}

SessionManager::~SessionManager()
{
    g_pInstance = nullptr;
}

SessionManager* SessionManager::instance()
{
    return g_pInstance;
}

// This path is the key of m_cDependencies and what the session file stores. The project must not
// be null.
QString SessionManager::pathOf(const Project* in_pProject)
{
    return in_pProject->document()->filePath().toString();
}

// Returned by value, so a caller can loop over the result while projects are added or removed.
QList<Project*> SessionManager::projects()
{
    return g_pInstance ? g_pInstance->m_cProjects : QList<Project*>();
}

bool SessionManager::hasProjects()
{
    return !projects().isEmpty();
}

bool SessionManager::hasProject(Project* in_pProject)
{
    return projects().contains(in_pProject);
}

Project* SessionManager::startupProject()
{
    return g_pInstance ? g_pInstance->m_pStartupProject : nullptr;
}

void SessionManager::setStartupProject(Project* in_pProject)
{
    // Null is accepted and clears the start-up project; a project that is not in the list is
    // refused, as is the one already set, which keeps the signal to real changes.
    if (!g_pInstance || g_pInstance->m_pStartupProject == in_pProject || (in_pProject && !hasProject(in_pProject)))
        return;
    // A start-up project chosen after the restore replaces the stored one that could not be opened.
    if (!g_pInstance->m_bLoading)
        g_pInstance->m_cUnopenedStartup.clear();
    g_pInstance->m_pStartupProject = in_pProject;
    emit g_pInstance->startupProjectChanged(in_pProject);
}

// The project is in the list before projectAdded goes out, and the first one becomes the start-up
// project only after it, so listeners get projectAdded before startupProjectChanged.
void SessionManager::addProject(Project* in_pProject)
{
    QTC_ASSERT(g_pInstance && in_pProject, return);
    if (hasProject(in_pProject))
        return;
    g_pInstance->m_cProjects.append(in_pProject);
    // The instance is given as receiver so that the disconnect in removeProjects also cuts these
    // lambdas.
    connect(in_pProject, &Project::displayNameChanged, g_pInstance,
            [in_pProject] { emit g_pInstance->projectDisplayNameChanged(in_pProject); });
    connect(in_pProject, &Project::parsingFinished, g_pInstance,
            [in_pProject] { emit g_pInstance->projectFinishedParsing(in_pProject); });
    emit g_pInstance->projectAdded(in_pProject);
    if (!startupProject())
        setStartupProject(in_pProject);
}

void SessionManager::removeProject(Project* in_pProject)
{
    removeProjects({in_pProject});
}

// Works in passes: announce, take out of the list, tidy the dependencies, replace the start-up
// project, delete. The projects stay alive until the last line, so directly connected listeners
// can still use the pointers they are given.
void SessionManager::removeProjects(const QList<Project*>& in_cProjects)
{
    if (!g_pInstance)
        return;
    QList<Project*> cRemove;
    // Unknown projects and repeats are dropped; a repeat would otherwise be deleted twice by
    // qDeleteAll.
    for (Project* pProject : in_cProjects) {
        if (hasProject(pProject) && !cRemove.contains(pProject))
            cRemove.append(pProject);
    }
    // A pass of its own: the listeners are told while all the projects are still in the list.
    for (Project* pProject : qAsConst(cRemove))
        emit g_pInstance->aboutToRemoveProject(pProject);
    bool bChangeStartup = false;
    for (Project* pProject : qAsConst(cRemove)) {
        pProject->saveSettings();
        g_pInstance->m_cProjects.removeOne(pProject);
        // Only noted here. Choosing the next one inside the loop could pick a project that is
        // itself about to go.
        bChangeStartup = bChangeStartup || pProject == g_pInstance->m_pStartupProject;
        disconnect(pProject, nullptr, g_pInstance, nullptr);
        emit g_pInstance->projectRemoved(pProject);
    }
    // Built anew from the projects that remain, so the lists of the removed ones are gone; an
    // empty list gets no entry.
    QHash<QString, QStringList> cDependencies;
    for (Project* pProject : qAsConst(g_pInstance->m_cProjects)) {
        QStringList cKept;
        for (const QString& cDependency : g_pInstance->m_cDependencies.value(pathOf(pProject))) {
            if (!cRemove.contains(projectForFile(Utils::FileName::fromString(cDependency))))
                cKept.append(cDependency);
        }
        if (!cKept.isEmpty())
            cDependencies.insert(pathOf(pProject), cKept);
    }
    g_pInstance->m_cDependencies = cDependencies;
    // Set to null first. With no project left, setStartupProject(nullptr) would then see no change
    // and stay silent, so the signal is sent directly.
    if (bChangeStartup) {
        g_pInstance->m_pStartupProject = nullptr;
        Project* pNext = g_pInstance->m_cProjects.value(0);
        if (pNext)
            setStartupProject(pNext);
        else
            emit g_pInstance->startupProjectChanged(nullptr);
    }
    qDeleteAll(cRemove);
}

void SessionManager::closeAllProjects()
{
    // Forgotten as well, or projectFiles would go on listing them with no project open.
    if (g_pInstance) {
        g_pInstance->m_cUnopened.clear();
        g_pInstance->m_cUnopenedStartup.clear();
    }
    removeProjects(projects());
}

// The first pass looks for a project whose own file it is, the second for one that merely knows
// it. With one.pro listing two.pro and both open, two.pro gives its own project whatever the
// order.
Project* SessionManager::projectForFile(const Utils::FileName& in_cFile)
{
    const QList<Project*> cProjects = projects();
    for (Project* pProject : cProjects) {
        if (pProject->document()->filePath() == in_cFile)
            return pProject;
    }
    for (Project* pProject : cProjects) {
        if (pProject->isKnownFile(in_cFile))
            return pProject;
    }
    return nullptr;
}

// Follows the dependencies outward, direct ones first. With A on B and B on C, dependsOn(A, C)
// starts with B, appends C and finds it. cSeen keeps a project reached by two ways from being
// expanded twice and ends the search even in a circle.
bool SessionManager::dependsOn(const QString& in_cProject, const QString& in_cDependency) const
{
    QStringList cPending = m_cDependencies.value(in_cProject);
    QStringList cSeen;
    while (!cPending.isEmpty()) {
        const QString cNext = cPending.takeFirst();
        if (cNext == in_cDependency)
            return true;
        if (!cSeen.contains(cNext)) {
            cSeen.append(cNext);
            cPending.append(m_cDependencies.value(cNext));
        }
    }
    return false;
}

// Depth first, a project after what it depends on: A on B and C, B on C gives C, B, A. A project
// enters the list only after the recursion, so a circle would never end; canAddDependency and
// restoreDependencies keep circles out of the map.
void SessionManager::appendWithDependencies(const QString& in_cProject, QStringList& io_cOrder) const
{
    if (io_cOrder.contains(in_cProject))
        return;
    for (const QString& cDependency : m_cDependencies.value(in_cProject))
        appendWithDependencies(cDependency, io_cOrder);
    io_cOrder.append(in_cProject);
}

// Null asks for the order of all open projects. A path with no open project behind it, such as one
// that could not be opened, drops out in the second loop.
QList<Project*> SessionManager::projectOrder(const Project* in_pProject)
{
    if (!g_pInstance)
        return {};
    QStringList cOrder;
    if (in_pProject) {
        g_pInstance->appendWithDependencies(pathOf(in_pProject), cOrder);
    } else {
        for (Project* pProject : qAsConst(g_pInstance->m_cProjects))
            g_pInstance->appendWithDependencies(pathOf(pProject), cOrder);
    }
    QList<Project*> cResult;
    for (const QString& cPath : qAsConst(cOrder)) {
        for (Project* pProject : qAsConst(g_pInstance->m_cProjects)) {
            if (pathOf(pProject) == cPath)
                cResult.append(pProject);
        }
    }
    return cResult;
}

QList<Project*> SessionManager::dependencies(const Project* in_pProject)
{
    QList<Project*> cResult;
    if (!g_pInstance || !in_pProject)
        return cResult;
    for (const QString& cPath : g_pInstance->m_cDependencies.value(pathOf(in_pProject))) {
        if (Project* pDependency = projectForFile(Utils::FileName::fromString(cPath)))
            cResult.append(pDependency);
    }
    return cResult;
}

bool SessionManager::hasDependency(const Project* in_pProject, const Project* in_pDependency)
{
    return g_pInstance && in_pProject && in_pDependency
           && g_pInstance->m_cDependencies.value(pathOf(in_pProject)).contains(pathOf(in_pDependency));
}

// Refuses a project on itself and a dependency that would close a circle: when B already depends
// on A, directly or through others, A cannot depend on B. A dependency that exists already passes.
bool SessionManager::canAddDependency(const Project* in_pProject, const Project* in_pDependency)
{
    return g_pInstance && in_pProject && in_pDependency && in_pProject != in_pDependency
           && !g_pInstance->dependsOn(pathOf(in_pDependency), pathOf(in_pProject));
}

// True means that the dependency holds afterwards, so adding it twice is no failure; the signal
// goes out the first time only.
bool SessionManager::addDependency(Project* in_pProject, Project* in_pDependency)
{
    if (!canAddDependency(in_pProject, in_pDependency))
        return false;
    QStringList& cList = g_pInstance->m_cDependencies[pathOf(in_pProject)];
    if (!cList.contains(pathOf(in_pDependency))) {
        cList.append(pathOf(in_pDependency));
        emit g_pInstance->dependencyChanged(in_pProject, in_pDependency);
    }
    return true;
}

void SessionManager::removeDependency(Project* in_pProject, Project* in_pDependency)
{
    if (!hasDependency(in_pProject, in_pDependency))
        return;
    QStringList& cList = g_pInstance->m_cDependencies[pathOf(in_pProject)];
    // cList refers into the hash and must not be used once the entry is removed below.
    cList.removeAll(pathOf(in_pDependency));
    if (cList.isEmpty())
        g_pInstance->m_cDependencies.remove(pathOf(in_pProject));
    emit g_pInstance->dependencyChanged(in_pProject, in_pDependency);
}

// The other projects are set through Project::setActiveTarget, not through this function, so a
// cascade goes one step and ends. A project without a target for the kit keeps its own. No cascade
// runs while a session loads.
void SessionManager::setActiveTarget(Project* in_pProject, Target* in_pTarget, SetActive in_nCascade)
{
    if (!in_pProject)
        return;
    in_pProject->setActiveTarget(in_pTarget);
    if (!in_pTarget || in_nCascade != SetActive::Cascade || !projectConfigurationCascading() || loadingSession())
        return;
    for (Project* pOther : projects()) {
        if (pOther == in_pProject)
            continue;
        if (Target* pTarget = pOther->target(in_pTarget->kit()))
            pOther->setActiveTarget(pTarget);
    }
}

// The list and the setter go in as member pointers, so build and deploy configurations share the
// template below.
void SessionManager::setActiveBuildConfiguration(Target* in_pTarget, BuildConfiguration* in_pConfiguration,
                                                 SetActive in_nCascade)
{
    setActiveConfiguration(in_pTarget, in_pConfiguration, in_nCascade, &Target::buildConfigurations,
                           &Target::setActiveBuildConfiguration);
}

void SessionManager::setActiveDeployConfiguration(Target* in_pTarget, DeployConfiguration* in_pConfiguration,
                                                  SetActive in_nCascade)
{
    setActiveConfiguration(in_pTarget, in_pConfiguration, in_nCascade, &Target::deployConfigurations,
                           &Target::setActiveDeployConfiguration);
}

// Cascading makes the namesake active in every other project whose active target has the same kit.
template <class Configuration>
void SessionManager::setActiveConfiguration(Target* in_pTarget, Configuration* in_pConfiguration, SetActive in_nCascade,
                                            QList<Configuration*> (Target::*in_pList)() const,
                                            void (Target::*in_pSetActive)(Configuration*))
{
    if (!in_pTarget)
        return;
    (in_pTarget->*in_pSetActive)(in_pConfiguration);
    if (!in_pConfiguration || in_nCascade != SetActive::Cascade || !projectConfigurationCascading() || loadingSession())
        return;
    for (Project* pOther : projects()) {
        Target* pTarget = pOther->activeTarget();
        if (pOther == in_pTarget->project() || !pTarget || pTarget->kit() != in_pTarget->kit())
            continue;
        // Matched by displayed name, as the configurations are different objects in each project;
        // the first namesake wins, and without one the target stays as it is.
        for (Configuration* pConfiguration : (pTarget->*in_pList)()) {
            if (pConfiguration->displayName() == in_pConfiguration->displayName()) {
                (pTarget->*in_pSetActive)(pConfiguration);
                break;
            }
        }
    }
}

void SessionManager::setProjectConfigurationCascading(bool in_bCascading)
{
    if (g_pInstance)
        g_pInstance->m_bCascading = in_bCascading;
}

bool SessionManager::projectConfigurationCascading()
{
    return g_pInstance && g_pInstance->m_bCascading;
}

QString SessionManager::activeSession()
{
    return g_pInstance ? g_pInstance->m_cActiveSession : QString();
}

// The name storeStartupSession wrote last: after a save, a load or a rename of the active session.
QString SessionManager::lastSession()
{
    return Core::ICore::settings()->value(QLatin1String(g_cStartupSessionKey)).toString();
}

QString SessionManager::sessionNameToFileName(const QString& in_cName)
{
    return QDir(Core::ICore::userResourcePath()).filePath(in_cName + QStringLiteral(".qws"));
}

// The default session comes first and once, file or no file. completeBaseName cuts only the last
// suffix, so a.b.qws is session a.b.
QStringList SessionManager::sessions()
{
    QStringList cResult{QLatin1String(g_cDefaultSession)};
    const QFileInfoList cFiles =
        QDir(Core::ICore::userResourcePath()).entryInfoList({QStringLiteral("*.qws")}, QDir::Files, QDir::Name);
    for (const QFileInfo& cFile : cFiles) {
        if (!cResult.contains(cFile.completeBaseName()))
            cResult.append(cFile.completeBaseName());
    }
    return cResult;
}

// A session name is a file name in the configuration folder: no folder separators, not empty.
bool SessionManager::isValidNewName(const QString& in_cName)
{
    // A leading dot is refused too: on Unix that is a hidden file, which the listing in sessions()
    // would pass over.
    return !in_cName.isEmpty() && !in_cName.contains(QLatin1Char('/')) && !in_cName.contains(QLatin1Char('\\'))
           && !in_cName.startsWith(QLatin1Char('.')) && !sessions().contains(in_cName);
}

void SessionManager::announceSessionsChanged(const QString& in_cOldName, const QString& in_cNewName)
{
    if (g_pInstance)
        emit g_pInstance->sessionsChanged(in_cOldName, in_cNewName);
}

bool SessionManager::createSession(const QString& in_cName)
{
    if (!isValidNewName(in_cName) || !Utils::PersistentSettings::save(sessionNameToFileName(in_cName), QVariantMap()))
        return false;
    announceSessionsChanged(QString(), in_cName);
    return true;
}

bool SessionManager::isDefaultSession(const QString& in_cName)
{
    return in_cName == QLatin1String(g_cDefaultSession);
}

bool SessionManager::isDefaultVirgin()
{
    return isDefaultSession(activeSession()) && !hasProjects();
}

QStringList SessionManager::projectsForSessionName(const QString& in_cName)
{
    // While a session loads, the project list may be only partly filled, so the file is read
    // instead.
    if (g_pInstance && in_cName == activeSession() && !g_pInstance->m_bLoading)
        return g_pInstance->projectFiles();
    const QString cFile = sessionNameToFileName(in_cName);
    if (!QFileInfo::exists(cFile))
        return QStringList();
    return Utils::PersistentSettings::load(cFile).value(QLatin1String(g_cProjectListKey)).toStringList();
}

// The active session is saved first, so that the clone has what is open now.
bool SessionManager::cloneSession(const QString& in_cOriginal, const QString& in_cClone)
{
    if (!sessions().contains(in_cOriginal) || !isValidNewName(in_cClone))
        return false;
    if (in_cOriginal == activeSession()) {
        if (g_pInstance)
            emit g_pInstance->aboutToCloneSession(in_cOriginal);
        save();
    }
    const QString cFrom = sessionNameToFileName(in_cOriginal);
    // The default session may have no file yet; its clone then starts as an empty session.
    const bool bDone = QFileInfo::exists(cFrom)
                           ? QFile::copy(cFrom, sessionNameToFileName(in_cClone))
                           : Utils::PersistentSettings::save(sessionNameToFileName(in_cClone), QVariantMap());
    if (!bDone)
        return false;
    if (g_pInstance)
        emit g_pInstance->sessionCloned(in_cOriginal, in_cClone);
    announceSessionsChanged(in_cOriginal, in_cClone);
    return true;
}

bool SessionManager::renameSession(const QString& in_cOriginal, const QString& in_cNewName)
{
    if (isDefaultSession(in_cOriginal) || !sessions().contains(in_cOriginal) || !isValidNewName(in_cNewName))
        return false;
    if (!QFile::rename(sessionNameToFileName(in_cOriginal), sessionNameToFileName(in_cNewName)))
        return false;
    // The active session goes on under the new name: m_cSaved, which save() passes to the writer,
    // starts afresh, and the stored start-up session follows, or lastSession() would name a file
    // that is gone.
    if (g_pInstance && in_cOriginal == activeSession()) {
        g_pInstance->m_cActiveSession = in_cNewName;
        g_pInstance->m_cSaved = Utils::PersistentSettings::Saved();
        storeStartupSession(in_cNewName);
    }
    if (g_pInstance)
        emit g_pInstance->sessionRenamed(in_cOriginal, in_cNewName);
    announceSessionsChanged(in_cOriginal, in_cNewName);
    return true;
}

bool SessionManager::deleteSession(const QString& in_cName, bool in_bAsk)
{
    if (isDefaultSession(in_cName) || in_cName == activeSession() || !sessions().contains(in_cName))
        return false;
    if (in_bAsk
        && QMessageBox::question(Core::ICore::mainWindow(), tr("Delete Session"),
                                 tr("Delete session '%1'?").arg(in_cName), QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return false;
    if (!QFile::remove(sessionNameToFileName(in_cName)))
        return false;
    announceSessionsChanged(in_cName, QString());
    return true;
}

bool SessionManager::loadingSession()
{
    return g_pInstance && g_pInstance->m_bLoading;
}

bool SessionManager::save()
{
    if (!g_pInstance)
        return false;
    // Sent before anything is collected, so that a listener can still put its values in with
    // setValue.
    emit g_pInstance->aboutToSaveSession();
    QVariantMap cData;
    cData.insert(QLatin1String(g_cProjectListKey), g_pInstance->projectFiles());
    // A start-up project that could not be opened keeps its place as long as its file is listed:
    // with two.pro failed and one.pro standing in, two.pro is written.
    const QString cStartup = g_pInstance->projectFiles().contains(g_pInstance->m_cUnopenedStartup)
                                 ? g_pInstance->m_cUnopenedStartup
                                 : startupProject() ? pathOf(startupProject()) : QString();
    cData.insert(QLatin1String(g_cStartupProjectKey), cStartup);
    QVariantMap cDependencies;
    for (auto it = g_pInstance->m_cDependencies.cbegin(); it != g_pInstance->m_cDependencies.cend(); ++it)
        cDependencies.insert(it.key(), it.value());
    cData.insert(QLatin1String(g_cDependenciesKey), cDependencies);
    if (!g_pInstance->m_cValues.isEmpty())
        cData.insert(QLatin1String(g_cValuesKey), g_pInstance->m_cValues);
    // Once the window has closed, the editors are gone and the list taken at that moment is
    // written instead.
    const QVariantMap cEditors = g_pInstance->m_bWindowClosed ? g_pInstance->m_cEditorsAtClose : openEditors();
    for (auto it = cEditors.cbegin(); it != cEditors.cend(); ++it)
        cData.insert(it.key(), it.value());
    QString cError;
    if (!Utils::PersistentSettings::save(sessionNameToFileName(activeSession()), cData, &g_pInstance->m_cSaved,
                                         &cError)) {
        qWarning("%s", qPrintable(cError));
        return false;
    }
    // Reached only after a successful write, so a failed save leaves the stored name alone.
    storeStartupSession(activeSession());
    return true;
}

// Runs in two halves. Until m_bLoading is set, a refusal, a read error or Cancel returns false
// with the projects and editors left open by this call; after it nothing turns back, and true is
// returned even if some projects fail to open.
bool SessionManager::loadSession(const QString& in_cName, bool* out_pCanceled)
{
    if (out_pCanceled)
        *out_pCanceled = false;
    if (!g_pInstance || g_pInstance->m_bLoading || !sessions().contains(in_cName))
        return false;
    QString cError;
    const QVariantMap cData = Utils::PersistentSettings::load(sessionNameToFileName(in_cName), &cError);
    if (!cError.isEmpty()) {
        qWarning("%s", qPrintable(cError));
        return false;
    }
    // Unsaved changes are asked about before anything closes: Cancel, or a save that failed, keeps the session.
    bool bCanceled = false;
    if (!Core::DocumentManager::saveAllModifiedDocuments(QString(), &bCanceled)) {
        if (out_pCanceled)
            *out_pCanceled = bCanceled;
        return false;
    }
    // The question's event loop may have run another load.
    if (!g_pInstance || g_pInstance->m_bLoading)
        return false;
    const QString cOld = activeSession();
    if (hasProjects())
        save();
    // From here a second load is refused, active targets and configurations do not cascade, and
    // setStartupProject leaves m_cUnopenedStartup alone.
    g_pInstance->m_bLoading = true;
    emit g_pInstance->aboutToUnloadSession(cOld);
    // The user answered for every modified document: the editors close without a second question.
    Core::EditorManager::closeAllEditors(false);
    closeAllProjects();
    emit g_pInstance->sessionUnloaded(cOld);
    // Switched after the old projects are closed, so the listeners of their removal still see the
    // old name.
    g_pInstance->m_cActiveSession = in_cName;
    g_pInstance->m_bWindowClosed = false;
    // Filled in before aboutToLoadSession, so that its listeners can already read the values of
    // the new session.
    g_pInstance->m_cValues = cData.value(QLatin1String(g_cValuesKey)).toMap();
    emit g_pInstance->aboutToLoadSession(in_cName);
    g_pInstance->restoreSession(cData);
    // Cleared before sessionLoaded, whose listeners then find loadingSession() false.
    g_pInstance->m_bLoading = false;
    storeStartupSession(in_cName);
    emit g_pInstance->sessionLoaded(in_cName);
    return true;
}

void SessionManager::setValue(const QString& in_cKey, const QVariant& in_cValue)
{
    if (!g_pInstance)
        return;
    // An invalid value removes the key. Values live in memory until the next save.
    if (in_cValue.isValid())
        g_pInstance->m_cValues.insert(in_cKey, in_cValue);
    else
        g_pInstance->m_cValues.remove(in_cKey);
}

QVariant SessionManager::value(const QString& in_cKey)
{
    return g_pInstance ? g_pInstance->m_cValues.value(in_cKey) : QVariant();
}

void SessionManager::restoreSession(const QVariantMap& in_cData)
{
    QStringList cFiles = in_cData.value(QLatin1String(g_cProjectListKey)).toStringList();
    // A file that is gone is dropped for good here: it does not reach m_cUnopened, so the next
    // save leaves it out.
    cFiles.erase(std::remove_if(cFiles.begin(), cFiles.end(), [](const QString& in_cFile) { return !QFileInfo::exists(in_cFile); }),
                 cFiles.end());
    const QString cStartup = in_cData.value(QLatin1String(g_cStartupProjectKey)).toString();
    // Before the projects open, since restoreDependencies passes over a project that is open
    // already.
    restoreDependencies(in_cData.value(QLatin1String(g_cDependenciesKey)).toMap());
    const QStringList cReasons = openSessionProjects(cFiles);
    // addProject may have made the first opened project the start-up project; the stored one takes
    // over if it is open.
    if (Project* pStartup = projectForFile(Utils::FileName::fromString(cStartup)))
        setStartupProject(pStartup);
    m_cUnopenedStartup = m_cUnopened.contains(cStartup) ? cStartup : QString();
    restoreEditors(in_cData);
    if (!cReasons.isEmpty())
        Core::MessageManager::write(tr("WARNING: The session '%1' lists projects that could not be opened; they stay "
                                       "in the session:\n%2")
                                        .arg(activeSession(), cReasons.join(QLatin1Char('\n'))),
                                    Core::MessageManager::ModeSwitch);
}

// One by one, so that each reason is known with its file. A file left out without a reason (a plug-in took it
// out on purpose) leaves the session. The reasons, one line per file, plain text.
QStringList SessionManager::openSessionProjects(const QStringList& in_cFiles)
{
    m_cUnopened.clear();
    QStringList cReasons;
    for (const QString& cFile : in_cFiles) {
        const QString cError = ProjectExplorerPlugin::openProjects({cFile}).errorMessage();
        if (cError.isEmpty())
            continue;
        m_cUnopened.append(cFile);
        const QString cNative = QDir::toNativeSeparators(cFile);
        // An HTML message is turned into plain text, and simplified() folds its line breaks, so
        // that one file takes one line.
        QString cReason = Qt::mightBeRichText(cError) ? QTextDocumentFragment::fromHtml(cError).toPlainText() : cError;
        cReason = cReason.simplified();
        // The path is put in front only when the reason does not name it already.
        cReasons.append(QStringLiteral("    ")
                        + (cReason.contains(cNative) ? cReason : tr("%1: %2").arg(cNative, cReason)));
    }
    return cReasons;
}

// The open projects, then those the restore could not open whose files are still there.
QStringList SessionManager::projectFiles() const
{
    QStringList cFiles;
    for (Project* pProject : m_cProjects)
        cFiles.append(pathOf(pProject));
    // A file that failed at first may have been opened since; the check keeps it from being listed
    // twice.
    for (const QString& cFile : m_cUnopened)
        if (!cFiles.contains(cFile) && QFileInfo::exists(cFile))
            cFiles.append(cFile);
    return cFiles;
}

// A project open already (a plug-in opened it while the session loaded) keeps the dependencies it has. Files
// that are gone are left out, and so is a dependency that would close a circle.
void SessionManager::restoreDependencies(const QVariantMap& in_cDependencies)
{
    for (auto it = in_cDependencies.cbegin(); it != in_cDependencies.cend(); ++it) {
        const QString& cProject = it.key();
        if (!QFileInfo::exists(cProject) || projectForFile(Utils::FileName::fromString(cProject)))
            continue;
        for (const QString& cDependency : it.value().toStringList()) {
            // operator[] makes an empty list that the check after the loop removes again.
            // dependsOn only reads the hash, so the reference stays valid during the call.
            QStringList& cList = m_cDependencies[cProject];
            // With A on B and B on A in the file, A comes first in the map's order and keeps B;
            // for B, dependsOn(A, B) is then true and A is left out.
            if (cDependency != cProject && QFileInfo::exists(cDependency) && !cList.contains(cDependency)
                && !dependsOn(cDependency, cProject))
                cList.append(cDependency);
        }
        if (m_cDependencies.value(cProject).isEmpty())
            m_cDependencies.remove(cProject);
    }
}

// The editors of files, in tab order, each file once, with the cursor; and the current editor's file.
QVariantMap SessionManager::openEditors()
{
    QVariantList cEditors;
    QStringList cFiles;
    // Documents without a path are passed over; a file in several editors is stored with the
    // cursor of the first.
    for (Core::IEditor* pEditor : Core::EditorManager::visibleEditors()) {
        const QString cFile = pEditor->document()->filePath().toString();
        if (cFile.isEmpty() || cFiles.contains(cFile))
            continue;
        cFiles.append(cFile);
        cEditors.append(QVariantMap{{QLatin1String(g_cFileKey), cFile},
                                    {QLatin1String(g_cLineKey), pEditor->currentLine()},
                                    {QLatin1String(g_cColumnKey), pEditor->currentColumn()}});
    }
    QVariantMap cState;
    if (cEditors.isEmpty())
        return cState;
    cState.insert(QLatin1String(g_cEditorsKey), cEditors);
    const Core::IEditor* pCurrent = Core::EditorManager::currentEditor();
    if (pCurrent && !pCurrent->document()->filePath().isEmpty())
        cState.insert(QLatin1String(g_cCurrentEditorKey), pCurrent->document()->filePath().toString());
    return cState;
}

// Files that are no longer regular files are left out; the mode stays as it is.
void SessionManager::restoreEditors(const QVariantMap& in_cData)
{
    const QString cCurrent = in_cData.value(QLatin1String(g_cCurrentEditorKey)).toString();
    Core::IEditor* pCurrent = nullptr;
    for (const QVariant& cEntry : in_cData.value(QLatin1String(g_cEditorsKey)).toList()) {
        const QVariantMap cEditor = cEntry.toMap();
        const QString cFile = cEditor.value(QLatin1String(g_cFileKey)).toString();
        if (!QFileInfo(cFile).isFile())
            continue;
        Core::IEditor* pEditor = Core::EditorManager::openEditor(cFile, Core::Id(), Core::EditorManager::DoNotMakeVisible);
        if (!pEditor)
            continue;
        pEditor->gotoLine(qMax(1, cEditor.value(QLatin1String(g_cLineKey)).toInt()),
                          qMax(0, cEditor.value(QLatin1String(g_cColumnKey)).toInt()), true);
        if (cFile == cCurrent)
            pCurrent = pEditor;
    }
    // Activated once all editors are open; if its file is gone or did not open, none is activated
    // here.
    if (pCurrent)
        Core::EditorManager::activateEditor(pCurrent, Core::EditorManager::DoNotSwitchToEditMode);
}

} // namespace ProjectExplorer
