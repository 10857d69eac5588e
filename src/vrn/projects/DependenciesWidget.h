#pragma once

#include <QPointer>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

class QDropEvent;
class QMimeData;

namespace ProjectExplorer {
class Project;
}

namespace Morvanth::Vrn::Projects {

class Project;

// The "Dependencies" panel: the session's project dependencies edited by drag and drop (a pool of available
// projects above the dependency tree of this project), and the order in which the build and deploy steps
// of this project and of those it depends on run. Items find their project by its file path.
class DependenciesWidget : public QWidget
{
    Q_OBJECT

public:
    class TreeWidget : public QTreeWidget
    {
    public:
        explicit TreeWidget(DependenciesWidget* in_pPanel);
        ~TreeWidget() override;

    protected:
        void mousePressEvent(QMouseEvent* in_pEvent) override;
        void keyPressEvent(QKeyEvent* in_pEvent) override;
        void dropEvent(QDropEvent* in_pEvent) override;

    private:
        DependenciesWidget* m_pPanel;
    };

    class TableWidget : public QTableWidget
    {
    public:
        explicit TableWidget(QWidget* in_pParent);
        ~TableWidget() override;

    protected:
        void mousePressEvent(QMouseEvent* in_pEvent) override;
    };

    DependenciesWidget(Project* in_pProject, QWidget* in_pParent);
    ~DependenciesWidget() override;

    TreeWidget* tree() const { return m_pTreeWidget; }
    TableWidget* projectTable() const { return m_pTableWidget; }
    QTableWidget* orderTable() const { return m_pOrder; }
    // The project an item of the tree or the table stands for; null when it is gone.
    static ProjectExplorer::Project* projectOf(const QTableWidgetItem* in_pItem);
    static ProjectExplorer::Project* projectOf(const QTreeWidgetItem* in_pItem);

    // What a drop on the tree item does (from the tree itself, moving or copying its current item, or from the
    // table of projects); the item to select afterwards, or null when nothing was added.
    QTreeWidgetItem* dropOn(QObject* in_pSource, Qt::DropAction in_nAction, const QMimeData* in_pData,
                            QTreeWidgetItem* in_pTarget);
    void selectLater(QTreeWidgetItem* in_pItem);
    void updateOrder();

public slots:
    void onProjectItemDoubleClicked(QTableWidgetItem* in_pItem);
    void onRefresh();
    void onSetSelectedItem();
    void onStartupProjectChanged(ProjectExplorer::Project* in_pProject);

private:
    friend class TreeWidget;

    void setupForm();
    void fillProjectTable();
    void rebuildTree();
    QTreeWidgetItem* projectItem(ProjectExplorer::Project* in_pProject, QTreeWidgetItem* in_pPassOver);
    QTreeWidgetItem* createProjectItem(ProjectExplorer::Project* in_pProject);
    void fillDependencies(QTreeWidgetItem* in_pItem);
    QList<ProjectExplorer::Project*> projectsBelow(QTreeWidgetItem* in_pItem) const;
    bool addProjectDependency(ProjectExplorer::Project* in_pProject, ProjectExplorer::Project* in_pDependency);
    void removeProjectDependency(ProjectExplorer::Project* in_pProject, ProjectExplorer::Project* in_pDependency,
                                 QTreeWidgetItem* in_pKeep);
    QTreeWidgetItem* childItem(ProjectExplorer::Project* in_pProject, QTreeWidgetItem* in_pParent) const;
    QTreeWidgetItem* addDependencyTo(QTreeWidgetItem* in_pItem, ProjectExplorer::Project* in_pProject);
    QTreeWidgetItem* applyDrop(QObject* in_pSource, Qt::DropAction in_nAction, const QMimeData* in_pData,
                               QTreeWidgetItem* in_pTarget, ProjectExplorer::Project*& out_pDragged);
    QList<ProjectExplorer::Project*> circularUsers(ProjectExplorer::Project* in_pDragged,
                                                   ProjectExplorer::Project* in_pTarget) const;
    bool isInTree(const QTreeWidgetItem* in_pItem) const;
    QList<QTreeWidgetItem*> itemsOf(ProjectExplorer::Project* in_pProject) const;
    void removeItemFromTree(QTreeWidgetItem* in_pItem);

    QPointer<Project> m_pProject;
    TreeWidget* m_pTreeWidget = nullptr;
    TableWidget* m_pTableWidget = nullptr;
    QTableWidget* m_pOrder = nullptr;
    QTreeWidgetItem* m_pSelectedItem = nullptr;
};

} // namespace Morvanth::Vrn::Projects
