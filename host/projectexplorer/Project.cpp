/*
 * Keeps the state of an open project: its document, the node tree under a container node, and its
 * targets, at most one for a kit, with one of them active. createTarget only builds a target;
 * addTarget takes ownership, lists it and makes the first one active, and removeTarget chooses a
 * new active one when needed. restoreSettings and saveSettings carry the targets through fromMap
 * and toMap from and to a file beside the project file. Signals announce the changes, and the
 * order in which they go out is part of what slots can rely on.
 */
#include "projectexplorer/Project.h"

#include "projectexplorer/ContainerNode.h"
#include "projectexplorer/FileNode.h"
#include "projectexplorer/Kit.h"
#include "projectexplorer/KitManager.h"
#include "projectexplorer/ProjectNode.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/Target.h"

#include "coreplugin/IDocument.h"

#include "utils/PersistentSettings.h"

#include <QFileInfo>
#include <QSet>

namespace ProjectExplorer {

namespace {

const char g_cActiveTargetKey[] = "ProjectExplorer.Project.ActiveTarget";
const char g_cTargetCountKey[] = "ProjectExplorer.Project.TargetCount";
// The target's index follows, as in "ProjectExplorer.Project.Target.0".
const char g_cTargetKey[] = "ProjectExplorer.Project.Target.";

} // namespace

Project::Project(const QString& in_cMimeType, const Utils::FileName& in_cFileName)
    : m_cMimeType(in_cMimeType), m_pDocument(new Core::IDocument(this))
{
    m_pDocument->setFilePath(in_cFileName);
    m_pDocument->setMimeType(in_cMimeType);
    // completeBaseName cuts only the last suffix: "app.test.pro" gives "app.test".
    m_cDisplayName = QFileInfo(in_cFileName.toString()).completeBaseName();
    m_pContainer = std::make_unique<ContainerNode>(this);
}

Project::~Project()
{
    // Deletes the targets while the project's other members still exist. Each target is also a
    // QObject child and leaves its parent when deleted, so the parent does not delete it again.
    m_cTargets.clear();
}

Core::Id Project::id() const
{
    return m_cId;
}

void Project::setId(Core::Id in_cId)
{
    m_cId = in_cId;
}

QString Project::mimeType() const
{
    return m_cMimeType;
}

bool Project::isModified() const
{
    return m_pDocument && m_pDocument->isModified();
}

QString Project::displayName() const
{
    return m_cDisplayName;
}

void Project::setDisplayName(const QString& in_cName)
{
    if (m_cDisplayName == in_cName)
        return;
    m_cDisplayName = in_cName;
    emit displayNameChanged();
}

Core::IDocument* Project::document() const
{
    return m_pDocument;
}

Utils::FileName Project::projectFilePath() const
{
    return m_pDocument->filePath();
}

Utils::FileName Project::projectDirectory() const
{
    return projectFilePath().parentDir();
}

Core::Context Project::projectLanguages() const
{
    return m_cLanguages;
}

void Project::setProjectLanguages(const Core::Context& in_cLanguages)
{
    m_cLanguages = in_cLanguages;
    emit projectLanguagesUpdated();
}

ContainerNode* Project::containerNode() const
{
    return m_pContainer.get();
}

ProjectNode* Project::rootProjectNode() const
{
    return m_pContainer->rootProjectNode();
}

// The tree is told before the old root goes, so that no view keeps a node of it.
void Project::setRootProjectNode(std::unique_ptr<ProjectNode>&& in_pRoot)
{
    std::unique_ptr<Node> pOld;
    if (ProjectNode* pCurrent = rootProjectNode())
        pOld = m_pContainer->takeNode(pCurrent);
    // With a null root the old tree is only taken out and nothing replaces it.
    if (in_pRoot)
        m_pContainer->addNode(std::move(in_pRoot));
    if (ProjectTree::instance())
        ProjectTree::emitSubtreeChanged(m_pContainer.get());
    pOld.reset();
    emit fileListChanged();
}

QList<Utils::FileName> Project::files(FilesMode in_nMode) const
{
    // The project file comes first whatever the mode is, and addedFiles are appended whatever it
    // is; the mode filters only the files found in the tree.
    QList<Utils::FileName> cResult{projectFilePath()};
    // Each once, in the order found.
    QSet<QString> cSeen{projectFilePath().toString()};
    const auto add = [&cResult, &cSeen](const Utils::FileName& in_cFile) {
        if (!cSeen.contains(in_cFile.toString())) {
            cSeen.insert(in_cFile.toString());
            cResult.append(in_cFile);
        }
    };
    if (ProjectNode* pRoot = rootProjectNode()) {
        pRoot->findNode([&add, in_nMode](Node* in_pNode) {
            FileNode* pFile = in_pNode->asFileNode();
            // A generated file needs the GeneratedFiles bit in the mode, any other file the
            // SourceFiles bit.
            const FilesMode nKind = pFile && pFile->isGenerated() ? GeneratedFiles : SourceFiles;
            if (pFile && (in_nMode & nKind))
                add(pFile->filePath());
            // False for each node keeps findNode going, since this walk collects files and looks
            // for no single node.
            return false;
        });
    }
    for (const Utils::FileName& cFile : addedFiles())
        add(cFile);
    return cResult;
}

bool Project::isKnownFile(const Utils::FileName& in_cFile) const
{
    // Builds the whole file list for each question; to test many files, call files() once and
    // search its result.
    return files(AllFiles).contains(in_cFile);
}

QList<Utils::FileName> Project::addedFiles() const
{
    return {};
}

QList<Target*> Project::targets() const
{
    QList<Target*> cResult;
    for (const auto& pTarget : m_cTargets)
        cResult.append(pTarget.get());
    return cResult;
}

Target* Project::activeTarget() const
{
    return m_pActiveTarget;
}

Target* Project::target(Core::Id in_cKitId) const
{
    for (const auto& pTarget : m_cTargets) {
        if (pTarget->id() == in_cKitId)
            return pTarget.get();
    }
    return nullptr;
}

Target* Project::target(Kit* in_pKit) const
{
    return in_pKit ? target(in_pKit->id()) : nullptr;
}

// The new target is set up but not yet in the list; passing it to addTarget does that. Null means
// no kit, a kit that already has a target, or a failed setupTarget, after which the target is
// deleted here.
std::unique_ptr<Target> Project::createTarget(Kit* in_pKit)
{
    if (!in_pKit || target(in_pKit))
        return nullptr;
    auto pTarget = std::make_unique<Target>(this, in_pKit);
    if (!setupTarget(pTarget.get()))
        return nullptr;
    return pTarget;
}

bool Project::setupTarget(Target* in_pTarget)
{
    in_pTarget->updateDefaultBuildConfigurations();
    if (wantsDefaultDeployConfigurations())
        in_pTarget->updateDefaultDeployConfigurations();
    in_pTarget->updateDefaultRunConfigurations();
    return true;
}

bool Project::wantsDefaultDeployConfigurations() const
{
    return true;
}

void Project::addTarget(std::unique_ptr<Target>&& in_pTarget)
{
    // Checked before the move, so a refused target stays in the caller's pointer.
    if (!in_pTarget || target(in_pTarget->kit()))
        return;
    Target* pTarget = in_pTarget.get();
    pTarget->setParent(this);
    m_cTargets.push_back(std::move(in_pTarget));
    // Goes out before the target can become active, so slots have heard of the target when
    // activeTargetChanged names it.
    emit addedTarget(pTarget);
    if (!m_pActiveTarget)
        setActiveTarget(pTarget);
}

bool Project::removeTarget(Target* in_pTarget)
{
    auto it = std::find_if(m_cTargets.begin(), m_cTargets.end(),
                           [in_pTarget](const std::unique_ptr<Target>& p) { return p.get() == in_pTarget; });
    if (it == m_cTargets.end())
        return false;
    emit aboutToRemoveTarget(in_pTarget);
    // Keeps the target alive until the method returns, as its pointer still goes out with
    // removedTarget. It has left the list by then, so the new active target is another one or
    // none.
    std::unique_ptr<Target> pTaken = std::move(*it);
    m_cTargets.erase(it);
    if (m_pActiveTarget == in_pTarget)
        setActiveTarget(m_cTargets.empty() ? nullptr : m_cTargets.front().get());
    emit removedTarget(in_pTarget);
    return true;
}

void Project::setActiveTarget(Target* in_pTarget)
{
    // Null is allowed, as when the last target is removed; a target that is not in the list is
    // ignored.
    if (m_pActiveTarget == in_pTarget || (in_pTarget && !targets().contains(in_pTarget)))
        return;
    m_pActiveTarget = in_pTarget;
    emit activeTargetChanged(in_pTarget);
}

bool Project::needsConfiguration() const
{
    return false;
}

void Project::projectLoaded() {}

QString Project::userSettingsFile() const
{
    return projectFilePath().toString() + QStringLiteral(".user");
}

Project::RestoreResult Project::restoreSettings(QString* out_pErrorMessage)
{
    QString cError;
    const QVariantMap cMap = Utils::PersistentSettings::load(userSettingsFile(), &cError);
    if (!cError.isEmpty()) {
        if (out_pErrorMessage)
            *out_pErrorMessage = cError;
        return Error;
    }
    const RestoreResult nResult = fromMap(cMap, out_pErrorMessage);
    if (nResult == Ok)
        emit settingsLoaded();
    return nResult;
}

void Project::saveSettings()
{
    // Sent before toMap runs, so what directly connected slots change still gets into the file.
    emit aboutToSaveSettings();
    const QVariantMap cMap = toMap();
    if (cMap.isEmpty() && !QFileInfo::exists(userSettingsFile()))
        return;
    QString cError;
    if (!Utils::PersistentSettings::save(userSettingsFile(), cMap, &cError))
        qWarning("%s", qPrintable(cError));
}

QVariantMap Project::toMap() const
{
    QVariantMap cMap;
    const QList<Target*> cTargets = targets();
    // indexOf gives -1 when there is no active target; 0 is stored instead.
    cMap.insert(QLatin1String(g_cActiveTargetKey), qMax(0, cTargets.indexOf(m_pActiveTarget)));
    cMap.insert(QLatin1String(g_cTargetCountKey), cTargets.size());
    for (int i = 0; i < cTargets.size(); ++i)
        cMap.insert(QLatin1String(g_cTargetKey) + QString::number(i), cTargets[i]->toMap());
    return cMap;
}

// Targets whose kit is gone are left out.
Project::RestoreResult Project::fromMap(const QVariantMap& in_cMap, QString*)
{
    const int nCount = in_cMap.value(QLatin1String(g_cTargetCountKey)).toInt();
    const int nActive = in_cMap.value(QLatin1String(g_cActiveTargetKey)).toInt();
    for (int i = 0; i < nCount; ++i) {
        const QVariantMap cTargetMap = in_cMap.value(QLatin1String(g_cTargetKey) + QString::number(i)).toMap();
        Kit* pKit = KitManager::kit(ProjectConfiguration::idFromMap(cTargetMap));
        if (!pKit || target(pKit))
            continue;
        auto pTarget = std::make_unique<Target>(this, pKit);
        if (!pTarget->fromMap(cTargetMap))
            continue;
        Target* pRestored = pTarget.get();
        addTarget(std::move(pTarget));
        // Compares the stored index, not the place in m_cTargets, so skipped targets do not shift
        // the choice. With three stored, 2 active and the kit of 0 gone, addTarget makes target 1
        // active and this line then switches to 2; if 2 is skipped as well, 1 stays active.
        if (i == nActive)
            setActiveTarget(pRestored);
    }
    return Ok;
}

bool Project::isParsing() const
{
    return m_bParsing;
}

void Project::emitParsingStarted()
{
    // Set before the signal, so isParsing already answers true in the slots.
    m_bParsing = true;
    emit parsingStarted();
}

void Project::emitParsingFinished(bool in_bSuccess)
{
    // Cleared whether parsing succeeded or not; only the signal carries the outcome.
    m_bParsing = false;
    emit parsingFinished(in_bSuccess);
}

} // namespace ProjectExplorer
