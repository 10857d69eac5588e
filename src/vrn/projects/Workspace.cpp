#include "vrn/projects/Workspace.h"

#include "vrn/projects/WorkspaceManager.h"

#include "projectexplorer/SessionManager.h"

#include <QFileInfo>

namespace Morvanth::Vrn::Projects {

namespace {
const char s_cWorkspaceMime[] = "text/x-zelk-workspace";
const char s_cWorkspaceId[] = "Zelk.Projects.Workspace";
} // namespace

// While the host restores a session, a workspace that is loaded already is not loaded again. A path the
// build cannot take is refused before the open session is closed.
Workspace::Workspace(const Utils::FileName& in_cFile)
    : ProjectExplorer::Project(QLatin1String(s_cWorkspaceMime), in_cFile)
{
    setId(s_cWorkspaceId);
    setDisplayName(QFileInfo(in_cFile.toString()).completeBaseName());
    WorkspaceManager* pManager = WorkspaceManager::instance();
    if (pManager->isLoading())
        return;
    if (!WorkspaceManager::checkPath(in_cFile.toString())) {
        m_bRefused = true;
        return;
    }
    if (pManager->fileName() != in_cFile.toString() || !ProjectExplorer::SessionManager::loadingSession()) {
        pManager->closeAll();
        pManager->fileName() = in_cFile.toString();
        m_bUnreadable = !pManager->load();
        m_bRefused = !pManager->hasReadWorkspace();
        m_bUnclean = !pManager->loadedCleanly();
    }
}

Workspace::~Workspace() = default;

QVariantMap Workspace::toMap() const
{
    return m_bRefused || m_bUnclean ? QVariantMap() : ProjectExplorer::Project::toMap();
}

ProjectExplorer::Project::RestoreResult Workspace::fromMap(const QVariantMap& in_cMap, QString* out_pErrorMessage)
{
    return m_bUnreadable ? UserAbort : ProjectExplorer::Project::fromMap(in_cMap, out_pErrorMessage);
}

void Workspace::projectLoaded()
{
    ProjectExplorer::SessionManager::removeProject(this);
}

} // namespace Morvanth::Vrn::Projects
