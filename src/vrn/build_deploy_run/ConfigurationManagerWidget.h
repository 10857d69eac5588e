#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLayout;
class QTreeWidget;
class QTreeWidgetItem;

namespace ProjectExplorer {
class BuildConfiguration;
class Project;
class Target;
} // namespace ProjectExplorer

namespace Morvanth {
namespace Vrn {

// The configurations of the open projects as families (same target name, group and name) around one build
// configuration: those of its own target, those only other projects have, each with the projects that hold
// it (bold where active). Changes the active configuration here or across projects, adds another project's
// configuration, removes one here or from the related projects, and carries a rename over to them.
class ConfigurationManagerWidget : public QWidget
{
    Q_OBJECT

public:
    enum ChangeActiveScope { OnlyThis = 0, CurrentActive = 1, All = 2 };

    ConfigurationManagerWidget(QWidget* in_pParent, QLayout* in_pLayout,
                               ProjectExplorer::BuildConfiguration* in_pBuildConfiguration);
    ~ConfigurationManagerWidget() override;

    // The first base configuration, else the display name.
    static QString groupName(const ProjectExplorer::BuildConfiguration* in_pConfiguration);

signals:
    void updateButtons();

private slots:
    void onAddClicked();
    void onBuildConfigurationAdded(ProjectExplorer::BuildConfiguration* in_pConfiguration);
    void onBuildConfigurationRemoved(ProjectExplorer::BuildConfiguration* in_pConfiguration);
    void onBuildConfigurationNameChanged();
    void onChangeActiveClicked();
    void onChangeAllClicked();
    void onChangeOnlyThisClicked();
    void onChangeProjectAction(bool in_bChecked);
    void onCloningConfiguration();
    void onCustomContextMenuRequested(const QPoint& in_cPos);
    void onExpandShrinkClicked();
    void onRemoveClicked();
    void onRemoveUnrelatedClicked();
    void onShowAllToggled(bool in_bChecked);
    void onStartupProjectChanged(ProjectExplorer::Project* in_pProject);
    void onTreeItemChanged(QTreeWidgetItem* in_pItem, QTreeWidgetItem* in_pPreviousItem);
    void onTreeItemDoubleClicked(QTreeWidgetItem* in_pItem, int in_eColumn);

private:
    struct Ui;

    void setupForm();
    void connectTree(QTreeWidget* in_pTree);
    ProjectExplorer::Target* ownTarget() const;
    void addConfigurationItem(QTreeWidget* in_pTree, ProjectExplorer::BuildConfiguration* in_pConfiguration);
    QTreeWidgetItem* makeConfigurationItem(ProjectExplorer::BuildConfiguration* in_pConfiguration, bool in_bOwn) const;
    static void createConfiguration(ProjectExplorer::Target* in_pTarget, const QString& in_cGroup, const QString& in_cName);
    void connectTarget();
    void disconnectTarget();
    void fillTree(QTreeWidget* in_pTree, bool in_bDefined);
    void fillTrees();
    static QStringList relatedProjects(const QString& in_cTarget, const QString& in_cName, const QString& in_cGroup,
                                       bool in_bOnlyWithAlternative);
    static QStringList activeRelatedProjects(const QString& in_cTarget, const QString& in_cName, const QString& in_cGroup);
    void setProjectsColumn(QTreeWidgetItem* in_pItem, ProjectExplorer::BuildConfiguration* in_pConfiguration);
    void markCurrentConfiguration(ProjectExplorer::BuildConfiguration* in_pConfiguration);
    void changeActive(ChangeActiveScope in_nScope);
    bool removeFromRelatedProjects(const QString& in_cName, const QString& in_cGroup);
    void renameInRelatedProjects(QTreeWidget* in_pTree);
    void setExpanded(bool in_bExpanded);

    QWidget* m_pParent;
    QPointer<ProjectExplorer::BuildConfiguration> m_pBuildConfiguration;
    std::unique_ptr<Ui> m_pUi;
    QTreeWidgetItem* m_pCurrentItem = nullptr;
    QPointer<ProjectExplorer::Project> m_pStartupProject;
    bool m_bCloning = false;

    static bool s_bExpanded;
    static bool s_bRenaming;
};

} // namespace Vrn
} // namespace Morvanth
