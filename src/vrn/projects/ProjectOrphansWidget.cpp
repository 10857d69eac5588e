/*
 * Lists a project's orphaned configurations, those whose kit is not installed or is used by none
 * of the project's targets, and lets the user delete them or copy them to the active target.
 * refresh() rebuilds a tree of group, SDK and configuration from the ProjectFile; selecting a
 * configuration shows its properties in the table. Configuration items carry their record's key,
 * which the buttons collect through checkedKeys(). m_nChecked counts checked configurations and
 * enables the buttons, so itemChanged must be disconnected while code changes check marks itself.
 */
#include "vrn/projects/ProjectOrphansWidget.h"

#include "vrn/build_deploy_run/BuildConfigurationFactory.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/toolchain/ToolChain.h"

#include "config/Configurations.h"
#include "coreplugin/IOptionsPage.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildInfo.h"
#include "projectexplorer/Kit.h"
#include "projectexplorer/KitManager.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>
#include <set>

namespace Morvanth::Vrn::Projects {

namespace {

// Item data role of the full record key. Group and SDK items have none and read as an empty
// string.
const int g_nKeyRole = Qt::UserRole;

// A key is the kit, a slash and the configuration name. The split is at the last slash since the
// kit may hold slashes itself: "a/b/Debug" gives "a/b" here and "Debug" from configurationName().
QString kitPart(const QString& in_cKey)
{
    return in_cKey.left(in_cKey.lastIndexOf(QLatin1Char('/')));
}

QString configurationName(const QString& in_cKey)
{
    return in_cKey.mid(in_cKey.lastIndexOf(QLatin1Char('/')) + 1);
}

// The kit group's shown name: the kit's name up to its last blank.
QString groupName(const QString& in_cKitName)
{
    // "Chip SDK 1.2" becomes "Chip SDK"; a name without a blank stays whole.
    const int nBlank = in_cKitName.lastIndexOf(QLatin1Char(' '));
    return nBlank < 0 ? in_cKitName : in_cKitName.left(nBlank);
}

} // namespace

// A project of another type leaves m_pProject null; the form is still built, but refresh and both
// buttons then do nothing. setupForm() must come first because the connections use the widgets it
// creates.
ProjectOrphansWidget::ProjectOrphansWidget(ProjectExplorer::Project* in_pProject, Core::IOptionsPage* in_pOptionsPage)
    : m_pProject(qobject_cast<Project*>(in_pProject))
{
    setupForm();
    connect(m_pDelete, &QPushButton::clicked, this, &ProjectOrphansWidget::onDeleteClicked);
    connect(m_pCopy, &QPushButton::clicked, this, &ProjectOrphansWidget::onCopyClicked);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, &ProjectOrphansWidget::onCurrentItemChanged);
    // Queued, so the tree is rebuilt from the event loop and not in the middle of the kit
    // manager's signal.
    if (ProjectExplorer::KitManager* pKits = ProjectExplorer::KitManager::instance())
        connect(pKits, &ProjectExplorer::KitManager::kitsLoaded, this, &ProjectOrphansWidget::onKitsChanged,
                Qt::QueuedConnection);
    // The signal and slot are matched by their text at run time, so renaming onKitsChanged or
    // making it a plain method would break this without a compile error.
    if (in_pOptionsPage)
        connect(in_pOptionsPage, SIGNAL(applySettings()), this, SLOT(onKitsChanged()), Qt::UniqueConnection);
    if (m_pProject) {
        connect(m_pProject, &ProjectExplorer::Project::addedTarget, this, &ProjectOrphansWidget::onTargetsChanged);
        connect(m_pProject, &ProjectExplorer::Project::removedTarget, this, &ProjectOrphansWidget::onTargetsChanged);
    }
    connectItemChanged();
    refresh();
}

ProjectOrphansWidget::~ProjectOrphansWidget() = default;

void ProjectOrphansWidget::setupForm()
{
    setObjectName(QStringLiteral("ProjectOrphansWidget"));
    setWindowTitle(tr("Form"));
    resize(626, 314);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName(QStringLiteral("verticalLayout"));
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pViews = new QHBoxLayout;
    pViews->setObjectName(QStringLiteral("horizontalLayout"));
    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName(QStringLiteral("treeWidget"));
    m_pTree->setHeaderLabel(QStringLiteral("1"));
    m_pTree->header()->setVisible(false);
    m_pTree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pTable = new QTableWidget(this);
    m_pTable->setObjectName(QStringLiteral("tableWidget"));
    // The table only displays values; an edit here would not reach the project file.
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setAlternatingRowColors(true);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pTable->horizontalHeader()->setVisible(false);
    m_pTable->verticalHeader()->setVisible(false);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    pViews->addWidget(m_pTree);
    pViews->addWidget(m_pTable);
    pLayout->addLayout(pViews);
    auto* pButtons = new QHBoxLayout;
    pButtons->setObjectName(QStringLiteral("horizontalLayout_buttons"));
    m_pLabel = new QLabel(tr("<b>Configurations</b> listed here may become available after installing or enabling "
                             "other SDKs.  The <b>type</b> of SDK associated, can only be determined if similar SDKs "
                             "are installed.  Use <b>[Copy...]</b> to apply marked configurations to a new SDK."),
                          this);
    m_pLabel->setObjectName(QStringLiteral("label"));
    m_pLabel->setWordWrap(true);
    // Wrapped text takes the height its width needs.
    QSizePolicy cPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    cPolicy.setHeightForWidth(true);
    m_pLabel->setSizePolicy(cPolicy);
    m_pCopy = new QPushButton(tr("&Copy"), this);
    m_pCopy->setObjectName(QStringLiteral("pushButton_copy"));
    m_pDelete = new QPushButton(tr("&Delete"), this);
    m_pDelete->setObjectName(QStringLiteral("pushButton_delete"));
    pButtons->addWidget(m_pLabel);
    pButtons->addWidget(m_pCopy);
    pButtons->addWidget(m_pDelete);
    pLayout->addLayout(pButtons);
    setTabOrder(m_pTree, m_pTable);
    setTabOrder(m_pTable, m_pDelete);
}

// The unique connection keeps repeated calls from stacking up, which would count one click several
// times.
void ProjectOrphansWidget::connectItemChanged()
{
    connect(m_pTree, &QTreeWidget::itemChanged, this, &ProjectOrphansWidget::onItemChanged, Qt::UniqueConnection);
}

void ProjectOrphansWidget::disconnectItemChanged()
{
    disconnect(m_pTree, &QTreeWidget::itemChanged, this, &ProjectOrphansWidget::onItemChanged);
}

void ProjectOrphansWidget::updateButtons()
{
    m_pCopy->setEnabled(m_nChecked > 0);
    m_pDelete->setEnabled(m_nChecked > 0);
}

// Rebuilds everything from the project file. Marks set by the user are lost: each listed
// configuration starts checked again. Without a project file the widget stays as it was.
void ProjectOrphansWidget::refresh()
{
    ProjectFile* pFile = m_pProject ? m_pProject->projectFile() : nullptr;
    if (!pFile)
        return;
    // The items below are changed after they join the tree, so each setCheckState() would
    // otherwise reach onItemChanged() and be counted a second time.
    disconnectItemChanged();
    m_pTree->clear();
    m_pTable->clear();
    m_pTable->setRowCount(0);
    m_pTree->setColumnCount(2);
    m_pTable->setColumnCount(2);
    m_nChecked = 0;
    updateButtons();

    // Kits in use by the project's targets. Targets whose kit has no tool chain of this plug-in
    // add nothing.
    std::set<QString> cUsed;
    for (ProjectExplorer::Target* pTarget : m_pProject->targets())
        if (const ToolChain* pToolChain = ToolChain::ofKit(pTarget->kit()))
            cUsed.insert(pToolChain->kitUri());
    QHash<QString, QString> cGroupNames;
    QHash<QString, QString> cKitNames;
    std::map<QByteArray, QStringList> cOrphans;
    for (const QString& cKey : pFile->configurations().keys()) {
        const QString cKit = kitPart(cKey);
        if (const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(cKit.toStdString())) {
            const QString cName = QString::fromUtf8(pKit->info.name);
            // Names are noted before used kits are skipped, so an installed kit that is in use can
            // still give its group a readable name for orphans of the same group.
            cGroupNames.insert(QString::fromUtf8(pKit->info.group), groupName(cName));
            cKitNames.insert(cKit, cName);
            if (cUsed.count(cKit))
                continue;
        }
        // Reached for a kit that is not installed and for an installed one without a target. The
        // map orders the kits by the bytes of their UTF-8 text.
        cOrphans[cKit.toUtf8()].append(configurationName(cKey));
    }
    QTreeWidgetItem* pFirst = nullptr;
    for (const auto& cEntry : cOrphans) {
        const QString cKit = QString::fromUtf8(cEntry.first);
        for (const QString& cName : cEntry.second) {
            // Puts the key together again as it was split; it has to match the record's key
            // exactly, as the table, delete and copy look the record up by it.
            const QString cKey = tr("%1/%2").arg(cKit, cName);
            const QString cGroup = QString::fromStdString(pFile->configurations().value(cKey).devkitGroup);
            // Without an installed kit of that group the raw group text is shown; the tool tip
            // gives the raw text in either case.
            QTreeWidgetItem* pGroup =
                findOrAddItem(m_pTree->invisibleRootItem(), tr("Group:"), cGroupNames.value(cGroup, cGroup));
            pGroup->setToolTip(0, cGroup);
            pGroup->setToolTip(1, cGroup);
            QTreeWidgetItem* pKit = findOrAddItem(pGroup, tr("SDK:"), cKitNames.value(cKit, cKit));
            pKit->setToolTip(0, cKit);
            pKit->setToolTip(1, cKit);
            QTreeWidgetItem* pItem = findOrAddItem(pKit, tr("Configuration:"), cName);
            pItem->setData(0, g_nKeyRole, cKey);
            // findOrAddItem() creates items unchecked, so only configurations are checked at
            // first; their group and SDK items stay unchecked.
            pItem->setCheckState(0, Qt::Checked);
            ++m_nChecked;
            if (!pFirst)
                pFirst = pItem;
        }
    }
    // The placeholder has no key and no check state, so checkedKeys() passes over it.
    if (m_pTree->topLevelItemCount() == 0)
        m_pTree->addTopLevelItem(new QTreeWidgetItem(QStringList(tr("No orphaned projects"))));
    m_pTree->expandAll();
    m_pTree->resizeColumnToContents(0);
    // Fills the table through onCurrentItemChanged(), which stays connected during the rebuild.
    // Without orphans pFirst is null and no item becomes current.
    m_pTree->setCurrentItem(pFirst);
    updateButtons();
    connectItemChanged();
}

// Children are matched by the text of column 1 alone, which lets configurations of one kit gather
// under a single SDK item. Setting a check state, even Unchecked, is what gives the item its check
// box.
QTreeWidgetItem* ProjectOrphansWidget::findOrAddItem(QTreeWidgetItem* in_pParent, const QString& in_cLabel,
                                                     const QString& in_cText)
{
    for (int i = 0; i < in_pParent->childCount(); ++i)
        if (in_pParent->child(i)->text(1) == in_cText)
            return in_pParent->child(i);
    auto* pItem = new QTreeWidgetItem(QStringList{in_cLabel, in_cText});
    pItem->setCheckState(0, Qt::Unchecked);
    QFont cFont = pItem->font(0);
    cFont.setBold(true);
    pItem->setFont(0, cFont);
    in_pParent->addChild(pItem);
    return pItem;
}

// Walks the tree depth first and takes each item by its own mark, whatever its parent shows. A
// checked group or SDK item adds an empty string, so callers must skip empty keys.
QStringList ProjectOrphansWidget::checkedKeys(QTreeWidgetItem* in_pItem) const
{
    QStringList cKeys;
    for (int i = 0; i < in_pItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = in_pItem->child(i);
        if (pChild->checkState(0) != Qt::Unchecked)
            cKeys.append(pChild->data(0, g_nKeyRole).toString());
        cKeys.append(checkedKeys(pChild));
    }
    return cKeys;
}

// Marks all descendants but counts only items without children, and of those only the ones that
// change: checking a kit with three configurations, one of them already checked, adds 2 to
// m_nChecked. The caller must have disconnected itemChanged, or the changes would be counted
// twice.
void ProjectOrphansWidget::setChildrenChecked(QTreeWidgetItem* in_pItem, bool in_bChecked)
{
    const Qt::CheckState nState = in_bChecked ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < in_pItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = in_pItem->child(i);
        if (pChild->childCount() == 0) {
            if (pChild->checkState(0) == nState)
                continue;
            m_nChecked += in_bChecked ? 1 : -1;
        }
        pChild->setCheckState(0, nState);
        setChildrenChecked(pChild, in_bChecked);
    }
}

// Runs after the mark has changed. A group or SDK item passes its new state down; a configuration
// moves the count by one. Parents are not adjusted to their children, so unchecking a
// configuration leaves its SDK item as it was.
void ProjectOrphansWidget::onItemChanged(QTreeWidgetItem* in_pItem, int in_nColumn)
{
    if (!in_pItem || in_nColumn != 0)
        return;
    const bool bChecked = in_pItem->checkState(0) == Qt::Checked;
    if (in_pItem->childCount() > 0) {
        disconnectItemChanged();
        setChildrenChecked(in_pItem, bChecked);
        connectItemChanged();
    } else {
        m_nChecked += bChecked ? 1 : -1;
    }
    updateButtons();
}

void ProjectOrphansWidget::onCurrentItemChanged(QTreeWidgetItem* in_pCurrent, QTreeWidgetItem*)
{
    if (!in_pCurrent)
        return;
    m_pTable->clearContents();
    m_pTable->setRowCount(0);
    ProjectFile* pFile = m_pProject ? m_pProject->projectFile() : nullptr;
    const QString cKey = in_pCurrent->data(0, g_nKeyRole).toString();
    const ProjectFile::Configuration* pRecord = pFile ? pFile->configurations().find(cKey) : nullptr;
    // Group and SDK items end here with an empty table, as they carry no key.
    if (!pRecord)
        return;
    for (const QString& cName : pRecord->properties.keys()) {
        const int nRow = m_pTable->rowCount();
        m_pTable->insertRow(nRow);
        m_pTable->setItem(nRow, 0, new QTableWidgetItem(cName));
        m_pTable->setItem(nRow, 1,
                          new QTableWidgetItem(QString::fromStdString(pRecord->properties.find(cName)->value)));
    }
    m_pTable->resizeColumnToContents(0);
}

void ProjectOrphansWidget::onDeleteClicked(bool)
{
    // The keys are copied out of the tree before anything is removed, since refresh() deletes the
    // items.
    const QStringList cKeys = checkedKeys(m_pTree->invisibleRootItem());
    if (cKeys.isEmpty())
        return;
    if (QMessageBox::question(this, tr("Delete Configurations"),
                              tr("The selected configurations will no longer be\navailable for SDKs installed or "
                                 "activated later.\n\nAre you sure you want to continue?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) != QMessageBox::Yes)
        return;
    ProjectFile* pFile = m_pProject ? m_pProject->projectFile() : nullptr;
    if (!pFile)
        return;
    for (const QString& cKey : cKeys)
        if (!cKey.isEmpty())
            pFile->removeConfiguration(cKey);
    refresh();
}

// Copies the checked orphans to the kit of the active target, under the same configuration names:
// "old/Debug" goes to "new/Debug". The orphaned records are only read, so they remain in the file.
void ProjectOrphansWidget::onCopyClicked(bool)
{
    const QStringList cKeys = checkedKeys(m_pTree->invisibleRootItem());
    ProjectExplorer::Target* pTarget = m_pProject ? m_pProject->activeTarget() : nullptr;
    const ToolChain* pToolChain = pTarget ? ToolChain::ofKit(pTarget->kit()) : nullptr;
    ProjectFile* pFile = m_pProject ? m_pProject->projectFile() : nullptr;
    if (cKeys.isEmpty() || !pToolChain || !pFile)
        return;
    // The host may find a factory of another type for this kit; the cast then gives null and
    // nothing is copied.
    auto* pFactory = dynamic_cast<BuildConfigurationFactory*>(
        ProjectExplorer::BuildConfigurationFactory::find(pTarget->kit(), m_pProject->projectFilePath().toString()));
    if (!pFactory)
        return;
    const QString cKit = pToolChain->kitUri();
    // Existing build configurations by name, which decides below between reusing one and creating
    // one.
    QMap<QString, ProjectExplorer::BuildConfiguration*> cBuilds;
    for (ProjectExplorer::BuildConfiguration* pBuild : pTarget->buildConfigurations())
        cBuilds.insert(pBuild->displayName(), pBuild);
    const QList<ProjectExplorer::BuildInfo> cOffered = pFactory->allAvailableBuilds(pTarget);
    for (const QString& cKey : cKeys) {
        if (cKey.isEmpty())
            continue;
        const QString cName = configurationName(cKey);
        const QString cNewKey = cKit + QLatin1Char('/') + cName;
        ProjectExplorer::BuildConfiguration* pBuild = cBuilds.value(cName);
        if (!pBuild) {
            if (cOffered.isEmpty())
                continue;
            // The first offered build serves as the template, whatever the orphan's name; with
            // nothing offered, names the target lacks are skipped.
            pBuild = pFactory->create(pTarget, cOffered.first());
            if (!pBuild)
                continue;
            // Named before it joins the target, so that whatever reacts to the addition finds it
            // under its final name.
            pBuild->setDisplayName(cName);
            pTarget->addBuildConfiguration(pBuild);
            // A second orphan of the same name, from another kit, then finds this configuration
            // and takes the other branch instead of creating a duplicate; its values are the ones
            // that remain.
            cBuilds.insert(cName, pBuild);
        } else {
            // An existing configuration is first overwritten in full from its base configuration
            // on the new kit, so earlier settings do not mix with the orphan's values. This must
            // precede the copy below, which it would otherwise undo.
            pFile->copyConfiguration(cKit + QLatin1Char('/') + pFile->baseConfiguration(cNewKey), cNewKey, true, false);
        }
        // Values only: the record keeps the new kit's property definitions and takes just the
        // orphan's values.
        pFile->copyConfiguration(cKey, cNewKey, true, true);
        // Done for each copied key, so the last one copied ends up active.
        ProjectExplorer::SessionManager::setActiveBuildConfiguration(pTarget, pBuild,
                                                                     ProjectExplorer::SetActive::NoCascade);
    }
    // Emitted explicitly because the active configuration may be the same object as before with
    // new values, and views have to read them again.
    emit pTarget->activeBuildConfigurationChanged(pTarget->activeBuildConfiguration());
}

void ProjectOrphansWidget::onKitsChanged()
{
    refresh();
}

// Which kits count as used depends on the targets, so a target that comes or goes can change the
// list.
void ProjectOrphansWidget::onTargetsChanged(ProjectExplorer::Target*)
{
    refresh();
}

} // namespace Morvanth::Vrn::Projects
