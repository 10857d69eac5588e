/*
 * Shows the build configurations of the open projects in two trees, those of the own target and
 * those found only elsewhere, and switches, adds, renames and removes them across projects. Rows
 * are grouped by base configuration; fillTree() gives an own row a guarded pointer and a foreign
 * row just its names, so foreign configurations are looked up by name. After a fill,
 * markCurrentConfiguration() puts the bold mark on the shown configuration. Questions run their
 * own event loop, so pointers are tested again afterwards. The expansion state and the rename
 * guard are static, shared by the widgets of this class.
 */
#include "vrn/build_deploy_run/ConfigurationManagerWidget.h"

#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/RichTextDelegate.h"
#include "vrn/projects/ProjectFile.h"

#include "coreplugin/ICore.h"
#include "projectexplorer/BuildConfigurationFactory.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Morvanth {
namespace Vrn {

using ProjectExplorer::SessionManager;
using ProjectExplorer::SetActive;
using HostConfiguration = ProjectExplorer::BuildConfiguration;
using GuardedConfiguration = QPointer<ProjectExplorer::BuildConfiguration>;

namespace {

const char g_cShowAllKey[] = "showAllConfigurations";
const char g_cExpandIcon[] = ":/morvanth/build_deploy_run/res/expand.png";
const char g_cShrinkIcon[] = ":/morvanth/build_deploy_run/res/shrink.png";
// Dynamic property that carries the row's configuration name from the context menu to
// onChangeProjectAction(); the action's data holds the project name.
const char g_cConfigurationName[] = "configurationName";

// Null for no item, for group rows and foreign rows, which fillTree() leaves without a pointer,
// and for a configuration deleted since the row was made, as the stored QPointer has cleared
// itself. Callers must test the result.
HostConfiguration* configurationOf(const QTreeWidgetItem* in_pItem)
{
    return in_pItem ? in_pItem->data(0, Qt::UserRole).value<GuardedConfiguration>().data() : nullptr;
}

// std::unique drops only equal neighbours, so the sort has to come first: B, A, B becomes A, B, B
// and then A, B.
QStringList sortedUnique(QStringList in_cNames)
{
    std::sort(in_cNames.begin(), in_cNames.end());
    in_cNames.erase(std::unique(in_cNames.begin(), in_cNames.end()), in_cNames.end());
    return in_cNames;
}

// For names that go into the HTML of a message box, where a name with an angle bracket would
// otherwise be read as a tag.
QStringList escaped(const QStringList& in_cNames)
{
    QStringList cEscaped;
    for (const QString& cName : in_cNames)
        cEscaped << cName.toHtmlEscaped();
    return cEscaped;
}

// On the heap: a parent deleted in the question's loop takes the box with it.
bool askYesNo(QWidget* in_pParent, const QString& in_cTitle, const QString& in_cText)
{
    // The pointer turns null if the box is deleted during exec(), and the delete below then does
    // nothing. The asking widget may be gone by then as well, so code after a question must not
    // use members without a test.
    QPointer<QMessageBox> pBox =
        new QMessageBox(QMessageBox::Question, in_cTitle, in_cText, QMessageBox::Yes | QMessageBox::No, in_pParent);
    const int nAnswer = pBox->exec();
    delete pBox;
    return nAnswer == QMessageBox::Yes;
}

// The first project of that display name wins; null when it has been closed. Lookups by name
// replace stored project pointers, which a question or an open menu could outlive.
ProjectExplorer::Project* projectNamed(const QString& in_cName)
{
    for (ProjectExplorer::Project* pProject : SessionManager::projects())
        if (pProject->displayName() == in_cName)
            return pProject;
    return nullptr;
}

// Without a group the name alone decides; with one, a configuration of that name in another group
// does not count. The target must not be null.
HostConfiguration* configurationNamed(const ProjectExplorer::Target* in_pTarget, const QString& in_cName,
                                      const QString* in_pGroup = nullptr)
{
    for (HostConfiguration* pConfiguration : in_pTarget->buildConfigurations())
        if (pConfiguration->displayName() == in_cName
            && (!in_pGroup || ConfigurationManagerWidget::groupName(pConfiguration) == *in_pGroup))
            return pConfiguration;
    return nullptr;
}

void setBold(QTreeWidgetItem* in_pItem, bool in_bBold)
{
    QFont cFont = in_pItem->font(0);
    cFont.setBold(in_bBold);
    in_pItem->setFont(0, cFont);
}

QFont segoe(int in_nPoints = -1)
{
    QFont cFont(QStringLiteral("Segoe UI"));
    if (in_nPoints > 0)
        cFont.setPointSize(in_nPoints);
    return cFont;
}

} // namespace

// Static, so a widget built later for another configuration opens in the state the user left the
// last one in.
bool ConfigurationManagerWidget::s_bExpanded = false;
// True while one widget renames: setDisplayName() on another project's configuration can reach
// that project's own widget, which must not start a second round of questions.
bool ConfigurationManagerWidget::s_bRenaming = false;

// The child widgets, made in setupForm(). These pointers do not own them, as Qt's parent chain
// deletes them with this widget. They are null until setupForm() has run, so it comes first in the
// constructor.
struct ConfigurationManagerWidget::Ui
{
    QToolButton* toolButton_expandShrink = nullptr;
    QWidget* widget_configurations = nullptr;
    QLabel* label_configurations = nullptr;
    QTreeWidget* treeWidget_configurationsDefined = nullptr;
    QPushButton* pushButton_changeOnlyThis = nullptr;
    QPushButton* pushButton_changeCurrentActive = nullptr;
    QPushButton* pushButton_changeAll = nullptr;
    QPushButton* pushButton_remove = nullptr;
    QTreeWidget* treeWidget_configurationsAvailable = nullptr;
    QToolButton* toolButton_addConfig = nullptr;
    QCheckBox* checkBox_showAll = nullptr;
    QPushButton* pushButton_remove_unrelated = nullptr;
};

ConfigurationManagerWidget::ConfigurationManagerWidget(QWidget* in_pParent, QLayout* in_pLayout,
                                                       HostConfiguration* in_pBuildConfiguration)
    : QWidget(in_pParent), m_pParent(in_pParent), m_pBuildConfiguration(in_pBuildConfiguration),
      m_pUi(std::make_unique<Ui>())
{
    setupForm();
    if (in_pLayout)
        in_pLayout->addWidget(this);
    Ui& ui = *m_pUi;
    ui.toolButton_expandShrink->hide();
    for (QTreeWidget* pTree : {ui.treeWidget_configurationsDefined, ui.treeWidget_configurationsAvailable}) {
        // Only the project lists are markup (their names escaped); configuration and group names show as
        // they are.
        pTree->setItemDelegateForColumn(1, new RichTextDelegate(pTree));
        pTree->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    // Remembered so that a startupProjectChanged signal for the same project does not refill the
    // trees.
    m_pStartupProject = SessionManager::startupProject();
    if (auto* pOwn = qobject_cast<BuildConfiguration*>(in_pBuildConfiguration))
        connect(pOwn, &BuildConfiguration::cloningConfiguration, this, &ConfigurationManagerWidget::onCloningConfiguration);
    if (in_pBuildConfiguration)
        connect(in_pBuildConfiguration, &HostConfiguration::displayNameChanged, this,
                &ConfigurationManagerWidget::onBuildConfigurationNameChanged);
    connect(SessionManager::instance(), &SessionManager::startupProjectChanged, this,
            &ConfigurationManagerWidget::onStartupProjectChanged);
    connect(ui.checkBox_showAll, &QCheckBox::toggled, this, &ConfigurationManagerWidget::onShowAllToggled);
    connect(ui.pushButton_changeOnlyThis, &QPushButton::clicked, this, &ConfigurationManagerWidget::onChangeOnlyThisClicked);
    connect(ui.pushButton_changeCurrentActive, &QPushButton::clicked, this, &ConfigurationManagerWidget::onChangeActiveClicked);
    connect(ui.pushButton_changeAll, &QPushButton::clicked, this, &ConfigurationManagerWidget::onChangeAllClicked);
    connect(ui.pushButton_remove, &QPushButton::clicked, this, &ConfigurationManagerWidget::onRemoveClicked);
    connect(ui.pushButton_remove_unrelated, &QPushButton::clicked, this, &ConfigurationManagerWidget::onRemoveUnrelatedClicked);
    connect(ui.toolButton_addConfig, &QToolButton::clicked, this, &ConfigurationManagerWidget::onAddClicked);
    connectTarget();
    connectTree(ui.treeWidget_configurationsDefined);
    connectTree(ui.treeWidget_configurationsAvailable);
    // The box starts unchecked, so a stored true fires the already connected onShowAllToggled()
    // here; that fills the available tree and needs the widgets of setupForm(). fillTree() reads
    // the box, so its state must be set before the fills below.
    ui.checkBox_showAll->setChecked(Core::ICore::settings()->value(QLatin1String(g_cShowAllKey), true).toBool());
    connect(ui.toolButton_expandShrink, &QToolButton::clicked, this, &ConfigurationManagerWidget::onExpandShrinkClicked);
    ui.widget_configurations->hide();
    fillTree(ui.treeWidget_configurationsDefined, true);
    fillTree(ui.treeWidget_configurationsAvailable, false);
    setExpanded(s_bExpanded);
    if (ProjectExplorer::Target* pTarget = ownTarget())
        emit pTarget->kitChanged();
}

ConfigurationManagerWidget::~ConfigurationManagerWidget() = default;

// Widgets are made without a parent and get one when their layout joins a layout that belongs to a
// widget. A new row must therefore end up under pPanel or pMain, or its widgets stay outside the
// form and nothing deletes them.
void ConfigurationManagerWidget::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Morvanth__Vrn__ConfigurationManagerWidget"));
    resize(797, 265);
    Ui& ui = *m_pUi;
    auto* pMain = new QVBoxLayout(this);
    pMain->setObjectName(QStringLiteral("verticalLayout_main"));
    pMain->setContentsMargins(0, 0, 0, 0);
    auto* pTop = new QHBoxLayout;
    pTop->addStretch(1);
    ui.toolButton_expandShrink = new QToolButton;
    ui.toolButton_expandShrink->setObjectName(QStringLiteral("toolButton_expandShrink"));
    ui.toolButton_expandShrink->setIcon(QIcon(QLatin1String(g_cExpandIcon)));
    ui.toolButton_expandShrink->setToolTip(tr("Expand to see other projects and configurations."));
    pTop->addWidget(ui.toolButton_expandShrink);
    pMain->addLayout(pTop);

    ui.widget_configurations = new QWidget;
    ui.widget_configurations->setObjectName(QStringLiteral("widget_configurations"));
    auto* pPanel = new QVBoxLayout(ui.widget_configurations);
    pPanel->setContentsMargins(0, 0, 0, 0);
    auto* pColumns = new QHBoxLayout;
    // Neither the arrow nor a double-click collapses a group, so the groups fillTree() opens stay
    // open and a double-click is free to act on the row. The header is hidden, yet its section
    // settings still size the columns.
    const auto makeTree = [](const char* in_pName, const QString& in_cProjects, const QFont& in_cFont) {
        auto* pTree = new QTreeWidget;
        pTree->setObjectName(QLatin1String(in_pName));
        pTree->setColumnCount(2);
        pTree->setHeaderLabels({tr("Configuration"), in_cProjects});
        pTree->setHeaderHidden(true);
        pTree->setFont(in_cFont);
        pTree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        pTree->setMaximumHeight(150);
        pTree->setAlternatingRowColors(true);
        pTree->setItemsExpandable(false);
        pTree->setWordWrap(true);
        pTree->setExpandsOnDoubleClick(false);
        pTree->header()->setMinimumSectionSize(100);
        pTree->header()->setStretchLastSection(true);
        return pTree;
    };
    const auto makeButton = [](const char* in_pName, const QString& in_cText, const QString& in_cTip) {
        auto* pButton = new QPushButton(in_cText);
        pButton->setObjectName(QLatin1String(in_pName));
        pButton->setToolTip(in_cTip);
        return pButton;
    };

    auto* pDefined = new QVBoxLayout;
    ui.label_configurations = new QLabel(tr("<html><head/><body><p><span style=\" font-weight:600;\">Configurations:</span> "
                                            "(in this and other projects)</p></body></html>"));
    ui.label_configurations->setObjectName(QStringLiteral("label_configurations"));
    pDefined->addWidget(ui.label_configurations);
    ui.treeWidget_configurationsDefined = makeTree("treeWidget_configurationsDefined", tr("Project(s)"), segoe());
    pDefined->addWidget(ui.treeWidget_configurationsDefined);
    auto* pDefinedRow = new QHBoxLayout;
    pDefinedRow->addWidget(new QLabel(tr("Change Active:")));
    ui.pushButton_changeOnlyThis = makeButton("pushButton_changeOnlyThis", tr("Only &This"),
        tr("<html><head/><body><p>Only change this project's active configuration.  Do not alter any other project.</p></body></html>"));
    ui.pushButton_changeCurrentActive = makeButton("pushButton_changeCurrentActive", tr("Current &Active"),
        tr("<html><head/><body><p>Change this project's current active configuration, and all projects that share it.</p></body></html>"));
    ui.pushButton_changeAll = makeButton("pushButton_changeAll", tr("A&ll"),
        tr("<html><head/><body><p>Ignore any previously active configuration. Set all other projects to the same Active "
           "configuration name (if defined).</p></body></html>"));
    for (QPushButton* pButton : {ui.pushButton_changeOnlyThis, ui.pushButton_changeCurrentActive, ui.pushButton_changeAll}) {
        pButton->setFont(segoe());
        pDefinedRow->addWidget(pButton);
    }
    pDefinedRow->addStretch(1);
    ui.pushButton_remove = makeButton("pushButton_remove", tr("&Remove"),
        tr("<html><head/><body><p>Removes the select configuration above from the current project.</p><p>You will be "
           "prompted to remove the same configuration from associated projects if permitted.</p></body></html>"));
    pDefinedRow->addWidget(ui.pushButton_remove);
    pDefined->addLayout(pDefinedRow);
    pColumns->addLayout(pDefined);

    auto* pAvailable = new QVBoxLayout;
    auto* pAvailableLabel = new QLabel(tr("<html><head/><body><p><span style=\" font-weight:600;\">Configurations:</span> "
                                          "(only in other projects)</p></body></html>"));
    pAvailableLabel->setObjectName(QStringLiteral("label_configurations_2"));
    pAvailable->addWidget(pAvailableLabel);
    ui.treeWidget_configurationsAvailable = makeTree("treeWidget_configurationsAvailable", tr("Projects(s)"), segoe(9));
    pAvailable->addWidget(ui.treeWidget_configurationsAvailable);
    auto* pAvailableRow = new QHBoxLayout;
    ui.toolButton_addConfig = new QToolButton;
    ui.toolButton_addConfig->setObjectName(QStringLiteral("toolButton_addConfig"));
    ui.toolButton_addConfig->setText(tr("\u25C4 A&dd"));
    ui.toolButton_addConfig->setToolTip(tr("<html><head/><body><p>Add the selected configuration to the current project.</p></body></html>"));
    ui.toolButton_addConfig->setMinimumHeight(23);
    pAvailableRow->addWidget(ui.toolButton_addConfig);
    pAvailableRow->addStretch(1);
    ui.checkBox_showAll = new QCheckBox(tr("&Show All"));
    ui.checkBox_showAll->setObjectName(QStringLiteral("checkBox_showAll"));
    ui.checkBox_showAll->setToolTip(tr("<html><head/><body><p>Show all unused configurations.  Even those not associated "
                                       "with this project.</p></body></html>"));
    ui.checkBox_showAll->setMinimumHeight(23);
    pAvailableRow->addWidget(ui.checkBox_showAll);
    ui.pushButton_remove_unrelated = makeButton("pushButton_remove_unrelated", tr("Remo&ve"),
        tr("<html><head/><body><p>Remove the selected configuration above from the associated projects.</p><p>This "
           "feature negates needing to change active projects, and deleting configurations one by one.</p></body></html>"));
    pAvailableRow->addWidget(ui.pushButton_remove_unrelated);
    pAvailable->addLayout(pAvailableRow);
    pColumns->addLayout(pAvailable);
    pPanel->addLayout(pColumns);

    auto* pBoldNote = new QLabel(tr("<html><head/><body><p><span style=\" font-weight:600;\">Bold</span> items are "
                                    "actively using the named configuration.</p></body></html>"));
    pBoldNote->setObjectName(QStringLiteral("label_2"));
    pPanel->addWidget(pBoldNote);
    auto* pLine = new QFrame;
    pLine->setObjectName(QStringLiteral("line"));
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Sunken);
    pPanel->addWidget(pLine);
    pMain->addWidget(ui.widget_configurations);
    // setTabOrder() needs both widgets in one window, so these calls follow the adding of the
    // panel to the main layout. Each call puts the second widget behind the first; a new control
    // has to be linked into the chain at its place.
    setTabOrder(ui.toolButton_expandShrink, ui.treeWidget_configurationsDefined);
    setTabOrder(ui.treeWidget_configurationsDefined, ui.pushButton_changeOnlyThis);
    setTabOrder(ui.pushButton_changeOnlyThis, ui.pushButton_changeCurrentActive);
    setTabOrder(ui.pushButton_changeCurrentActive, ui.pushButton_changeAll);
    setTabOrder(ui.pushButton_changeAll, ui.pushButton_remove);
    setTabOrder(ui.pushButton_remove, ui.treeWidget_configurationsAvailable);
    setTabOrder(ui.treeWidget_configurationsAvailable, ui.toolButton_addConfig);
    setTabOrder(ui.toolButton_addConfig, ui.checkBox_showAll);
}

// Both trees share these slots, which tell them apart by sender() or by the item's treeWidget().
void ConfigurationManagerWidget::connectTree(QTreeWidget* in_pTree)
{
    connect(in_pTree, &QTreeWidget::customContextMenuRequested, this,
            &ConfigurationManagerWidget::onCustomContextMenuRequested, Qt::UniqueConnection);
    connect(in_pTree, &QTreeWidget::currentItemChanged, this, &ConfigurationManagerWidget::onTreeItemChanged);
    connect(in_pTree, &QTreeWidget::itemDoubleClicked, this, &ConfigurationManagerWidget::onTreeItemDoubleClicked);
}

// Null once the shown configuration has been removed, which methods here take as the sign to do
// nothing on a widget that outlives it.
ProjectExplorer::Target* ConfigurationManagerWidget::ownTarget() const
{
    return m_pBuildConfiguration ? m_pBuildConfiguration->target() : nullptr;
}

// A configuration with the base Debug falls into group Debug whatever its own name; one without a
// base, or not of the plug-in's class, forms a group of its own name. In that case group row and
// child row carry the same text. The pointer must not be null.
QString ConfigurationManagerWidget::groupName(const HostConfiguration* in_pConfiguration)
{
    const auto* pOwn = qobject_cast<const BuildConfiguration*>(in_pConfiguration);
    return pOwn && !pOwn->baseConfigurations().isEmpty() ? pOwn->baseConfigurations().first()
                                                          : in_pConfiguration->displayName();
}

// Qt::UniqueConnection makes a second call harmless: a slot still connected is not connected
// twice.
void ConfigurationManagerWidget::connectTarget()
{
    if (ProjectExplorer::Target* pTarget = ownTarget()) {
        connect(pTarget, &ProjectExplorer::Target::addedBuildConfiguration, this,
                &ConfigurationManagerWidget::onBuildConfigurationAdded, Qt::UniqueConnection);
        connect(pTarget, &ProjectExplorer::Target::removedBuildConfiguration, this,
                &ConfigurationManagerWidget::onBuildConfigurationRemoved, Qt::UniqueConnection);
    }
}

void ConfigurationManagerWidget::disconnectTarget()
{
    if (ProjectExplorer::Target* pTarget = ownTarget()) {
        disconnect(pTarget, &ProjectExplorer::Target::addedBuildConfiguration, this,
                   &ConfigurationManagerWidget::onBuildConfigurationAdded);
        disconnect(pTarget, &ProjectExplorer::Target::removedBuildConfiguration, this,
                   &ConfigurationManagerWidget::onBuildConfigurationRemoved);
    }
}

// Filling -----------------------------------------------------------------------------------------------------

void ConfigurationManagerWidget::fillTrees()
{
    fillTree(m_pUi->treeWidget_configurationsDefined, true);
    fillTree(m_pUi->treeWidget_configurationsAvailable, false);
}

// Rebuilds one tree in three passes: collect the configurations of the projects' active targets
// into sorted maps, make rows for the ones on this tree's side, then fill the projects column and
// mark the shown configuration. Without an own target the tree keeps its old rows.
void ConfigurationManagerWidget::fillTree(QTreeWidget* in_pTree, bool in_bDefined)
{
    ProjectExplorer::Target* pOwnTarget = ownTarget();
    if (!pOwnTarget)
        return;
    QStringList cOwnGroups;
    for (HostConfiguration* pConfiguration : pOwnTarget->buildConfigurations())
        cOwnGroups << groupName(pConfiguration);
    // The own tree takes in all groups; the other does so just with Show All on, and otherwise
    // keeps to groups the own target has too.
    const bool bWide = in_bDefined || m_pUi->checkBox_showAll->isChecked();
    // Group name to display name to configuration; QMap keeps both levels sorted, so rows come out
    // in name order.
    QMap<QString, QMap<QString, HostConfiguration*>> cGroups;
    for (ProjectExplorer::Project* pProject : SessionManager::projects()) {
        ProjectExplorer::Target* pTarget = pProject->activeTarget();
        for (HostConfiguration* pConfiguration : pTarget ? pTarget->buildConfigurations() : QList<HostConfiguration*>()) {
            const QString cGroup = groupName(pConfiguration);
            if (!bWide && !cOwnGroups.contains(cGroup))
                continue;
            // An own configuration replaces a foreign one of the same group and name, whatever the
            // order of projects; among foreign ones the first stays. If another project brings
            // Debug first and the own target has Debug too, the map ends with the own one, so it
            // shows in the own tree and not in the other.
            if (cGroups.value(cGroup).contains(pConfiguration->displayName()) && pTarget != pOwnTarget)
                continue;
            cGroups[cGroup][pConfiguration->displayName()] = pConfiguration;
        }
    }
    // Read before clear() destroys the rows. A group row has no parent and is not remembered; the
    // shown configuration's name stands in.
    const QTreeWidgetItem* pCurrent = in_pTree->currentItem();
    const QString cRemembered =
        pCurrent && pCurrent->parent() ? pCurrent->text(0) : m_pBuildConfiguration->displayName();
    in_pTree->clear();
    // clear() has deleted the item this may point to; markCurrentConfiguration() would otherwise
    // touch freed memory.
    m_pCurrentItem = nullptr;
    QList<QPair<QTreeWidgetItem*, HostConfiguration*>> cMade;
    QTreeWidgetItem* pNewCurrent = nullptr;
    for (auto itGroup = cGroups.cbegin(); itGroup != cGroups.cend(); ++itGroup) {
        auto* pGroup = new QTreeWidgetItem(QStringList(itGroup.key()));
        for (HostConfiguration* pConfiguration : *itGroup) {
            const bool bOwn = pConfiguration->target() == pOwnTarget;
            // Own rows go to the defined tree and foreign rows to the available one, so a fill
            // shows a configuration in one tree alone.
            if (bOwn != in_bDefined)
                continue;
            QTreeWidgetItem* pItem = makeConfigurationItem(pConfiguration, bOwn);
            pGroup->addChild(pItem);
            cMade.append({pItem, pConfiguration});
            if (pItem->text(0) == cRemembered)
                pNewCurrent = pItem;
        }
        if (pGroup->childCount() == 0) {
            delete pGroup;
            continue;
        }
        pGroup->sortChildren(0, Qt::AscendingOrder);
        in_pTree->addTopLevelItem(pGroup);
    }
    // A change of row fires onTreeItemChanged(), which sets the buttons. In the own tree the final
    // markCurrentConfiguration() then moves on to the shown configuration if it has a row there,
    // so the remembered row matters mainly in the other tree.
    if (pNewCurrent)
        in_pTree->setCurrentItem(pNewCurrent);
    in_pTree->expandAll();
    in_pTree->resizeColumnToContents(0);
    for (const auto& cEntry : cMade) {
        setProjectsColumn(cEntry.first, cEntry.second);
        cEntry.first->setToolTip(1, cEntry.first->text(1));
    }
    markCurrentConfiguration(m_pBuildConfiguration);
}

// Only an own row gets the pointer here, so configurationOf() answers null for a foreign row and
// slots that act on the own target refuse it. Adding a foreign configuration works from the texts
// of the row and its parent.
QTreeWidgetItem* ConfigurationManagerWidget::makeConfigurationItem(HostConfiguration* in_pConfiguration, bool in_bOwn) const
{
    auto* pItem = new QTreeWidgetItem(QStringList(in_pConfiguration->displayName()));
    pItem->setToolTip(0, in_bOwn ? tr("Double-click to CHANGE active configuration.")
                                 : tr("Double-click to ADD this configuration to the current project."));
    if (in_bOwn)
        pItem->setData(0, Qt::UserRole, QVariant::fromValue(GuardedConfiguration(in_pConfiguration)));
    if (in_pConfiguration == m_pBuildConfiguration)
        setBold(pItem, true);
    return pItem;
}

// Adds a row without a full refill: the group row is found by its text or made at the end. The
// projects column and the tooltips stay empty until the next fillTree(). Null and the shown
// configuration are skipped.
void ConfigurationManagerWidget::addConfigurationItem(QTreeWidget* in_pTree, HostConfiguration* in_pConfiguration)
{
    if (!in_pConfiguration || in_pConfiguration == m_pBuildConfiguration)
        return;
    const QString cGroup = groupName(in_pConfiguration);
    QTreeWidgetItem* pGroup = nullptr;
    for (int i = 0; i < in_pTree->topLevelItemCount() && !pGroup; ++i)
        if (in_pTree->topLevelItem(i)->text(0) == cGroup)
            pGroup = in_pTree->topLevelItem(i);
    if (!pGroup) {
        pGroup = new QTreeWidgetItem(QStringList(cGroup));
        in_pTree->addTopLevelItem(pGroup);
    }
    auto* pItem = new QTreeWidgetItem(QStringList(in_pConfiguration->displayName()));
    pItem->setData(0, Qt::UserRole, QVariant::fromValue(GuardedConfiguration(in_pConfiguration)));
    pGroup->addChild(pItem);
}

// Looks at all targets of a project, not just the active one, as long as the target's display name
// fits. With in_bOnlyWithAlternative a target counts only if it has two or more configurations, so
// that removing the match leaves it one. The own project can be among the names.
QStringList ConfigurationManagerWidget::relatedProjects(const QString& in_cTarget, const QString& in_cName,
                                                        const QString& in_cGroup, bool in_bOnlyWithAlternative)
{
    QStringList cNames;
    for (ProjectExplorer::Project* pProject : SessionManager::projects())
        for (ProjectExplorer::Target* pTarget : pProject->targets())
            if (pTarget->displayName() == in_cTarget
                && (!in_bOnlyWithAlternative || pTarget->buildConfigurations().size() >= 2)
                && configurationNamed(pTarget, in_cName, &in_cGroup))
                cNames << pProject->displayName();
    return sortedUnique(cNames);
}

// The same match as in relatedProjects(), narrowed to configurations that are active, so the names
// are a subset of that list.
QStringList ConfigurationManagerWidget::activeRelatedProjects(const QString& in_cTarget, const QString& in_cName,
                                                              const QString& in_cGroup)
{
    QStringList cNames;
    for (ProjectExplorer::Project* pProject : SessionManager::projects())
        for (ProjectExplorer::Target* pTarget : pProject->targets())
            for (HostConfiguration* pConfiguration : pTarget->buildConfigurations())
                if (pTarget->displayName() == in_cTarget && pConfiguration->isActive()
                    && pConfiguration->displayName() == in_cName && groupName(pConfiguration) == in_cGroup)
                    cNames << pProject->displayName();
    return sortedUnique(cNames);
}

// The text is markup for the delegate: with projects A and B and B active, it holds both names
// with B in bold tags. The plain names go into the user role, where the context menu reads them,
// since the marked-up text would not find a project again.
void ConfigurationManagerWidget::setProjectsColumn(QTreeWidgetItem* in_pItem, HostConfiguration* in_pConfiguration)
{
    ProjectExplorer::Target* pOwnTarget = ownTarget();
    if (!pOwnTarget || !in_pConfiguration)
        return;
    const QString cGroup = groupName(in_pConfiguration);
    const QStringList cNames =
        relatedProjects(pOwnTarget->displayName(), in_pConfiguration->displayName(), cGroup, false);
    const QStringList cActive = activeRelatedProjects(pOwnTarget->displayName(), in_pConfiguration->displayName(), cGroup);
    QStringList cShown;
    for (const QString& cName : cNames)
        cShown << (cActive.contains(cName) ? QStringLiteral("<b>%1</b>").arg(cName.toHtmlEscaped()) : cName.toHtmlEscaped());
    in_pItem->setText(1, cShown.isEmpty() ? tr("none") : cShown.join(QStringLiteral(", ")));
    in_pItem->setData(1, Qt::UserRole, cNames);
}

// Moves the bold mark: the old row and its group lose it, then the new pair gets it; with null it
// is just removed. Rows are found by text, so a group named like its configuration is hit as well,
// but it has no parent and is passed over. m_pCurrentItem has to be a live row or null.
void ConfigurationManagerWidget::markCurrentConfiguration(HostConfiguration* in_pConfiguration)
{
    if (m_pCurrentItem) {
        setBold(m_pCurrentItem, false);
        if (m_pCurrentItem->parent())
            setBold(m_pCurrentItem->parent(), false);
    }
    if (!in_pConfiguration)
        return;
    QTreeWidget* pTree = m_pUi->treeWidget_configurationsDefined;
    const QString cGroup = groupName(in_pConfiguration);
    for (QTreeWidgetItem* pItem : pTree->findItems(in_pConfiguration->displayName(), Qt::MatchExactly | Qt::MatchRecursive, 0)) {
        if (!pItem->parent() || pItem->parent()->text(0) != cGroup)
            continue;
        setBold(pItem, true);
        setBold(pItem->parent(), true);
        pTree->setCurrentItem(pItem);
        pTree->scrollToItem(pItem);
        m_pCurrentItem = pItem;
        return;
    }
}

// Buttons -----------------------------------------------------------------------------------------------------

void ConfigurationManagerWidget::onTreeItemChanged(QTreeWidgetItem* in_pItem, QTreeWidgetItem* /*in_pPreviousItem*/)
{
    if (!in_pItem)
        return;
    Ui& ui = *m_pUi;
    // fillTree() keeps no group without children, so having children marks a group row.
    const bool bGroup = in_pItem->childCount() > 0;
    if (in_pItem->treeWidget() == ui.treeWidget_configurationsDefined) {
        for (QPushButton* pButton : {ui.pushButton_changeOnlyThis, ui.pushButton_changeCurrentActive, ui.pushButton_changeAll})
            pButton->setEnabled(!bGroup);
        ProjectExplorer::Target* pTarget = ownTarget();
        // A target has to keep one configuration, hence the need for at least two.
        ui.pushButton_remove->setEnabled(!bGroup && pTarget && pTarget->buildConfigurations().size() >= 2);
        // Switching just this project to the shown configuration would change nothing; the two
        // wider scopes stay on, as they can still bring other projects to it.
        if (m_pBuildConfiguration && configurationOf(in_pItem) == m_pBuildConfiguration)
            ui.pushButton_changeOnlyThis->setEnabled(false);
    } else if (in_pItem->treeWidget() == ui.treeWidget_configurationsAvailable) {
        ui.toolButton_addConfig->setEnabled(!bGroup);
    }
}

void ConfigurationManagerWidget::onChangeOnlyThisClicked()
{
    changeActive(OnlyThis);
}

void ConfigurationManagerWidget::onChangeActiveClicked()
{
    changeActive(CurrentActive);
}

void ConfigurationManagerWidget::onChangeAllClicked()
{
    changeActive(All);
}

// Switches other projects first and the own target last. OnlyThis skips the loop; CurrentActive
// takes targets whose active configuration is named like the shown one; All takes them whatever is
// active. Going from Debug to Release with CurrentActive, a project active on Debug that has
// Release switches, while one active on Test stays.
void ConfigurationManagerWidget::changeActive(ChangeActiveScope in_nScope)
{
    const QTreeWidgetItem* pRow = m_pUi->treeWidget_configurationsDefined->currentItem();
    const GuardedConfiguration pSelected = configurationOf(pRow);
    if (!pSelected || !pRow->parent() || !m_pBuildConfiguration)
        return;
    // Copied now, as the row may be gone after the switches and the question below.
    const QString cGroup = pRow->parent()->text(0);
    const QString cSelectedName = pSelected->displayName();
    const QString cCurrentName = m_pBuildConfiguration->displayName();
    ProjectExplorer::Project* pOwnProject = m_pBuildConfiguration->project();
    QStringList cNoted;
    for (ProjectExplorer::Project* pProject : in_nScope == OnlyThis ? QList<ProjectExplorer::Project*>() : SessionManager::projects()) {
        if (pProject == pOwnProject)
            continue;
        for (ProjectExplorer::Target* pTarget : pProject->targets()) {
            HostConfiguration* pActive = pTarget->activeBuildConfiguration();
            if (!pActive || (in_nScope == CurrentActive && pActive->displayName() != cCurrentName))
                continue;
            const QList<HostConfiguration*> cConfigurations = pTarget->buildConfigurations();
            // A target that has the name switches, and NoCascade keeps the call to that target.
            // One that lacks the name but has a configuration of the same group is noted as a
            // place where it could be added; the question about these comes with scope All only.
            if (HostConfiguration* pSame = configurationNamed(pTarget, cSelectedName))
                SessionManager::setActiveBuildConfiguration(pTarget, pSame, SetActive::NoCascade);
            else if (std::any_of(cConfigurations.cbegin(), cConfigurations.cend(),
                                 [&cGroup](const HostConfiguration* in_pOther) { return groupName(in_pOther) == cGroup; }))
                cNoted << pProject->displayName();
        }
    }
    cNoted = sortedUnique(cNoted);
    const QPointer<ConfigurationManagerWidget> pSelf(this);
    if (in_nScope == All && !cNoted.isEmpty()
        && askYesNo(m_pParent, tr("Add To Related Projects"),
                    tr("Do you wish to also add '<b>%1</b>' to these related projects?<br/><br/>%2")
                        .arg(cSelectedName.toHtmlEscaped(), escaped(cNoted).join(QStringLiteral("<br/>"))))) {
        // The question's loop may have closed projects: each is looked up again by its name.
        for (const QString& cName : cNoted) {
            ProjectExplorer::Project* pProject = projectNamed(cName);
            if (pProject && pProject->activeTarget())
                createConfiguration(pProject->activeTarget(), cGroup, cSelectedName);
        }
    }
    // The question's event loop may have destroyed this widget, the chosen configuration or the
    // shown one, so each is tested before use.
    if (!pSelf || !pSelected || !m_pBuildConfiguration)
        return;
    if (pSelected != m_pBuildConfiguration) {
        // No member is read after this call; keep it so, as listeners of the switch can rebuild
        // the page this widget sits on.
        SessionManager::setActiveBuildConfiguration(ownTarget(), pSelected, SetActive::Cascade);
    } else if (in_nScope == All) {
        // Chosen and shown configuration are the same here, so the own target needs no switch; the
        // refill shows what the loop changed in other projects.
        fillTrees();
        m_pCurrentItem = nullptr;
        emit updateButtons();
    }
}

// Takes the factory's first available build as a pattern: display name and type name are replaced
// by the wanted name and group, the other fields stay as the factory gave them. Without a factory,
// a build or a created object nothing changes.
void ConfigurationManagerWidget::createConfiguration(ProjectExplorer::Target* in_pTarget, const QString& in_cGroup,
                                                     const QString& in_cName)
{
    // A second configuration of the same name would share the first one's record.
    if (HostConfiguration* pSame = configurationNamed(in_pTarget, in_cName)) {
        SessionManager::setActiveBuildConfiguration(in_pTarget, pSame, SetActive::NoCascade);
        return;
    }
    ProjectExplorer::BuildConfigurationFactory* pFactory = ProjectExplorer::BuildConfigurationFactory::find(in_pTarget);
    const QList<ProjectExplorer::BuildInfo> cBuilds =
        pFactory ? pFactory->allAvailableBuilds(in_pTarget) : QList<ProjectExplorer::BuildInfo>();
    if (cBuilds.isEmpty())
        return;
    ProjectExplorer::BuildInfo cInfo = cBuilds.first();
    cInfo.displayName = in_cName;
    cInfo.typeName = in_cGroup;
    HostConfiguration* pConfiguration = pFactory->create(in_pTarget, cInfo);
    if (!pConfiguration)
        return;
    in_pTarget->addBuildConfiguration(pConfiguration);
    SessionManager::setActiveBuildConfiguration(in_pTarget, pConfiguration, SetActive::NoCascade);
}

// Works from the texts of the row and its group, as foreign rows made by fillTree() hold no
// pointer. A group row has no parent and is refused.
void ConfigurationManagerWidget::onAddClicked()
{
    const QTreeWidgetItem* pRow = m_pUi->treeWidget_configurationsAvailable->currentItem();
    ProjectExplorer::Target* pTarget = ownTarget();
    if (!pRow || !pRow->parent() || !pTarget)
        return;
    const QString cGroup = pRow->parent()->text(0);
    const QString cName = pRow->text(0);
    // Names are the configurations' keys in the project: one held in another group refuses the add.
    if (const HostConfiguration* pHeld = configurationNamed(pTarget, cName)) {
        QMessageBox::warning(m_pParent, tr("Add Configuration"),
                             tr("A build configuration named <b>%1</b> already exists in the group <b>%2</b>. "
                                "Rename it before adding this one.")
                                 .arg(cName.toHtmlEscaped(), groupName(pHeld).toHtmlEscaped()),
                             QMessageBox::Ok);
        return;
    }
    disconnectTarget();
    createConfiguration(pTarget, cGroup, cName);
}

// The pointers are tested before the question and again after it, when the configuration may be
// gone or belong to a target this widget no longer shows.
void ConfigurationManagerWidget::onRemoveClicked()
{
    const QTreeWidgetItem* pRow = m_pUi->treeWidget_configurationsDefined->currentItem();
    const GuardedConfiguration pConfiguration = configurationOf(pRow);
    if (!pConfiguration || !pRow->parent() || !m_pBuildConfiguration)
        return;
    const QPointer<ConfigurationManagerWidget> pSelf(this);
    if (!askYesNo(this, tr("Remove Build Configuration?"),
                  tr("Do you really want to delete build configuration <b>%1</b>?")
                      .arg(pConfiguration->displayName().toHtmlEscaped())))
        return;
    ProjectExplorer::Target* pTarget = pSelf && pConfiguration ? pConfiguration->target() : nullptr;
    if (!pTarget || pTarget != ownTarget())
        return;
    // Read before the removal, after which the target has another active configuration or none.
    // The refill follows the removal of an inactive one; pSelf is tested last, since the removal
    // itself may destroy the widget.
    const bool bWasActive = pTarget->activeBuildConfiguration() == pConfiguration;
    if (pTarget->removeBuildConfiguration(pConfiguration) && !bWasActive && pSelf)
        fillTrees();
}

void ConfigurationManagerWidget::onRemoveUnrelatedClicked()
{
    const QTreeWidgetItem* pRow = m_pUi->treeWidget_configurationsAvailable->currentItem();
    if (!pRow || !pRow->parent() || !m_pBuildConfiguration)
        return;
    const QString cName = pRow->text(0);
    const QString cGroup = pRow->parent()->text(0);
    const QPointer<ConfigurationManagerWidget> pSelf(this);
    // The target's signals are off while configurations are removed and on again before the
    // refill; if the widget is gone there is nothing to reconnect.
    disconnectTarget();
    const bool bRemoved = removeFromRelatedProjects(cName, cGroup);
    if (!pSelf)
        return;
    connectTarget();
    if (bRemoved)
        fillTree(m_pUi->treeWidget_configurationsAvailable, false);
}

// Answers whether something was removed. Projects whose target would be left without a
// configuration are just named in a note: if A has Debug and Release and B has Debug alone,
// removing Debug asks about A and reports that B keeps it. Needs an own target, which it reads
// without a test.
bool ConfigurationManagerWidget::removeFromRelatedProjects(const QString& in_cName, const QString& in_cGroup)
{
    const QString cTargetName = ownTarget()->displayName();
    const QStringList cWithAlternative = relatedProjects(cTargetName, in_cName, in_cGroup, true);
    QStringList cKeeping = relatedProjects(cTargetName, in_cName, in_cGroup, false);
    // Both lists come from the same search, so taking out the removable projects leaves the ones
    // that keep theirs.
    for (const QString& cName : cWithAlternative)
        cKeeping.removeAll(cName);
    const QString cKeepingText =
        tr("Please note, these project(s) keep their configuration as they have no alternative:<br/><br/>%1")
            .arg(escaped(cKeeping).join(QStringLiteral(", ")));
    if (cWithAlternative.isEmpty()) {
        if (!cKeeping.isEmpty())
            QMessageBox::information(m_pParent, tr("Remove Configuration(s)"), cKeepingText, QMessageBox::Ok);
        return false;
    }
    QString cText = tr("Do you wish to%1remove '<b>%2</b>' from the project(s)?<br/><br/>%3")
                        .arg(QStringLiteral(" "), in_cName.toHtmlEscaped(), escaped(cWithAlternative).join(QStringLiteral(", ")));
    if (!cKeeping.isEmpty())
        cText += QStringLiteral("<br/><br/>") + cKeepingText;
    if (!askYesNo(m_pParent, tr("Remove Configuration(s)"), cText))
        return false;
    // Looked up again after the question: from each project named, the configuration of that group and name
    // on every target of the own target's name that still has an alternative.
    bool bRemoved = false;
    // From here on just locals and parameters are used, so the loop holds even if the question's
    // event loop destroyed the widget; the caller tests for that.
    for (ProjectExplorer::Project* pProject : SessionManager::projects()) {
        if (!cWithAlternative.contains(pProject->displayName()))
            continue;
        for (ProjectExplorer::Target* pTarget : pProject->targets()) {
            HostConfiguration* pConfiguration = pTarget->displayName() == cTargetName
                                                        && pTarget->buildConfigurations().size() >= 2
                                                    ? configurationNamed(pTarget, in_cName, &in_cGroup)
                                                    : nullptr;
            if (pConfiguration) {
                pTarget->removeBuildConfiguration(pConfiguration);
                bRemoved = true;
            }
        }
    }
    return bRemoved;
}

// Notifications -----------------------------------------------------------------------------------------------

void ConfigurationManagerWidget::onBuildConfigurationAdded(HostConfiguration* in_pConfiguration)
{
    addConfigurationItem(m_pUi->treeWidget_configurationsDefined, in_pConfiguration);
    addConfigurationItem(m_pUi->treeWidget_configurationsAvailable, in_pConfiguration);
    if (in_pConfiguration && in_pConfiguration->target())
        emit in_pConfiguration->target()->kitChanged();
}

void ConfigurationManagerWidget::onBuildConfigurationRemoved(HostConfiguration* in_pConfiguration)
{
    // Cleared at once, so ownTarget() answers null and later slots do nothing.
    if (in_pConfiguration == m_pBuildConfiguration)
        m_pBuildConfiguration = nullptr;
    if (in_pConfiguration && in_pConfiguration->target())
        emit in_pConfiguration->target()->kitChanged();
}

void ConfigurationManagerWidget::onBuildConfigurationNameChanged()
{
    renameInRelatedProjects(m_pUi->treeWidget_configurationsDefined);
    renameInRelatedProjects(m_pUi->treeWidget_configurationsAvailable);
}

// Carries a changed name of the shown configuration into the tree, the project file and, if the
// user agrees, related projects. A tree without a row for it is left alone before a question is
// asked.
void ConfigurationManagerWidget::renameInRelatedProjects(QTreeWidget* in_pTree)
{
    if (s_bRenaming || !m_pBuildConfiguration)
        return;
    s_bRenaming = true;
    // Releases the flag on each way out, and touches just the static, so it works even when the
    // widget is gone.
    const auto cRelease = qScopeGuard([] { s_bRenaming = false; });
    QTreeWidgetItem* pRow = nullptr;
    for (int i = 0; i < in_pTree->topLevelItemCount(); ++i)
        for (int j = 0; j < in_pTree->topLevelItem(i)->childCount(); ++j)
            if (configurationOf(in_pTree->topLevelItem(i)->child(j)) == m_pBuildConfiguration)
                pRow = in_pTree->topLevelItem(i)->child(j);
    if (!pRow)
        return;
    // The row still has the old text, which is the one source of the old name here, so it is read
    // before setText() below.
    const QString cOld = pRow->text(0);
    const QString cNew = m_pBuildConfiguration->displayName();
    ProjectExplorer::Project* pOwnProject = m_pBuildConfiguration->project();
    if (Projects::ProjectFile* pFile = Projects::ProjectFile::ofProject(pOwnProject))
        pFile->setDefaultConfiguration(cNew);
    pRow->setText(0, cNew);
    const QString cTargetName = ownTarget()->displayName();
    const QString cGroup = groupName(m_pBuildConfiguration);
    QStringList cCandidates = relatedProjects(cTargetName, cOld, cGroup, false);
    // Projects that already have the new name in this group drop out, as renaming there would give
    // two configurations one name.
    for (const QString& cName : relatedProjects(cTargetName, cNew, cGroup, false))
        cCandidates.removeAll(cName);
    // The tree may be destroyed while the question is open; the sort below runs only if it is
    // still there.
    const QPointer<QTreeWidget> pTree(in_pTree);
    if (!cCandidates.isEmpty()
        && askYesNo(m_pParent, tr("Rename All Related Projects"),
                    tr("Do you wish to also change the name '<b>%1</b>' to '<b>%2</b>' for these active "
                       "projects?<br/><br/>%3")
                        .arg(cOld.toHtmlEscaped(), cNew.toHtmlEscaped(), escaped(cCandidates).join(QStringLiteral("<br/>"))))) {
        for (ProjectExplorer::Project* pProject : SessionManager::projects()) {
            ProjectExplorer::Target* pTarget = pProject->activeTarget();
            HostConfiguration* pActive = pTarget ? pTarget->activeBuildConfiguration() : nullptr;
            // Only the active configuration of a candidate's active target is renamed, and only if
            // it still has the old name after the question.
            if (!cCandidates.contains(pProject->displayName()) || !pActive || pActive->displayName() != cOld)
                continue;
            pActive->setDisplayName(cNew);
            if (Projects::ProjectFile* pFile = Projects::ProjectFile::ofProject(pProject))
                pFile->setDefaultConfiguration(cNew);
        }
    }
    if (pTree)
        pTree->sortItems(0, Qt::AscendingOrder);
}

void ConfigurationManagerWidget::onCloningConfiguration()
{
    m_bCloning = true;
}

// Refills when the own project becomes the startup project, since the session may have changed
// while another one was. setExpanded() then takes over the shared state, which another widget may
// have toggled.
void ConfigurationManagerWidget::onStartupProjectChanged(ProjectExplorer::Project* in_pProject)
{
    if (in_pProject == m_pStartupProject)
        return;
    m_pStartupProject = in_pProject;
    if (ownTarget() && in_pProject == ownTarget()->project()) {
        fillTrees();
        setExpanded(s_bExpanded);
    }
}

void ConfigurationManagerWidget::onShowAllToggled(bool in_bChecked)
{
    Core::ICore::settings()->setValue(QLatin1String(g_cShowAllKey), in_bChecked);
    fillTree(m_pUi->treeWidget_configurationsAvailable, false);
}

// Both handlers take the tree's current row, which the first click has set, and refuse group rows
// themselves.
void ConfigurationManagerWidget::onTreeItemDoubleClicked(QTreeWidgetItem* in_pItem, int /*in_eColumn*/)
{
    if (!in_pItem)
        return;
    if (in_pItem->treeWidget() == m_pUi->treeWidget_configurationsDefined)
        changeActive(OnlyThis);
    else
        onAddClicked();
}

// Context menu ------------------------------------------------------------------------------------------------

void ConfigurationManagerWidget::onCustomContextMenuRequested(const QPoint& in_cPos)
{
    auto* pTree = qobject_cast<QTreeWidget*>(sender());
    QTreeWidgetItem* pRow = pTree ? pTree->itemAt(in_cPos) : nullptr;
    // Column 0 has no project list and columnAt() gives -1 beside the columns, so both are
    // refused.
    if (!pRow || pTree->columnAt(in_cPos.x()) <= 0 || !m_pBuildConfiguration)
        return;
    const int nColumn = pTree->columnAt(in_cPos.x());
    // setProjectsColumn() stored the plain names here; group rows have none and get no menu.
    const QStringList cNames = pRow->data(nColumn, Qt::UserRole).toStringList();
    if (cNames.isEmpty())
        return;
    // popup() returns at once, so the menu cannot be deleted right after it and deletes itself on
    // closing. The tree as its parent is also what onChangeProjectAction() checks for.
    auto* pMenu = new QMenu(pTree);
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    pMenu->addAction(tr("Change Active Project"))->setEnabled(false);
    pMenu->addSeparator();
    const QString cOwnProject = m_pBuildConfiguration->project()->displayName();
    for (const QString& cName : cNames) {
        if (cName == cOwnProject)
            continue;
        QAction* pAction = pMenu->addAction(tr(" -> %1").arg(cName));
        pAction->setData(cName);
        // The configuration of the row under the pointer, which need not be the current one.
        pAction->setProperty(g_cConfigurationName, pRow->text(0));
        connect(pAction, &QAction::triggered, this, &ConfigurationManagerWidget::onChangeProjectAction, Qt::UniqueConnection);
    }
    pMenu->popup(pTree->viewport()->mapToGlobal(in_cPos));
}

void ConfigurationManagerWidget::onChangeProjectAction(bool /*in_bChecked*/)
{
    auto* pAction = qobject_cast<QAction*>(sender());
    // An action's parent is its menu and the menu's parent is the tree; actions from elsewhere are
    // ignored.
    if (!pAction || !pAction->parent() || !qobject_cast<QTreeWidget*>(pAction->parent()->parent()))
        return;
    const QString cConfiguration = pAction->property(g_cConfigurationName).toString();
    ProjectExplorer::Project* pProject = projectNamed(pAction->data().toString());
    if (!pProject)
        return;
    // The project becomes the startup project first; from here on just locals are used, as the
    // page may be rebuilt. Its active target then switches only if it has a configuration of the
    // row's name.
    SessionManager::setStartupProject(pProject);
    ProjectExplorer::Target* pTarget = pProject->activeTarget();
    if (HostConfiguration* pConfiguration = pTarget ? configurationNamed(pTarget, cConfiguration) : nullptr)
        SessionManager::setActiveBuildConfiguration(pTarget, pConfiguration, SetActive::NoCascade);
}

// Expansion ---------------------------------------------------------------------------------------------------

void ConfigurationManagerWidget::onExpandShrinkClicked()
{
    // isHidden() tells whether the panel itself was hidden, also while the whole page is not
    // shown; isVisible() would be false then in either state.
    s_bExpanded = m_pUi->widget_configurations->isHidden();
    setExpanded(s_bExpanded);
}

void ConfigurationManagerWidget::setExpanded(bool in_bExpanded)
{
    m_pUi->label_configurations->setVisible(in_bExpanded);
    m_pUi->widget_configurations->setVisible(in_bExpanded);
    m_pUi->toolButton_expandShrink->setIcon(QIcon(tr(in_bExpanded ? g_cShrinkIcon : g_cExpandIcon)));
}

} // namespace Vrn
} // namespace Morvanth
