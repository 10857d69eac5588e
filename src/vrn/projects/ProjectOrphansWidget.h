#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace Core {
class IOptionsPage;
}
namespace ProjectExplorer {
class Project;
class Target;
} // namespace ProjectExplorer

namespace Morvanth::Vrn::Projects {

class Project;

// The "Project Orphans" panel: the configurations of the project file whose kit is not installed or used by
// no target, by kit group and kit, with the properties of the selected one; the checked ones can be deleted
// or copied to the kit of the active target.
class ProjectOrphansWidget : public QWidget
{
    Q_OBJECT

public:
    // The options page of kit folders refills the panel when it applies its settings.
    ProjectOrphansWidget(ProjectExplorer::Project* in_pProject, Core::IOptionsPage* in_pOptionsPage);
    ~ProjectOrphansWidget() override;

    QTreeWidget* tree() const { return m_pTree; }
    QTableWidget* table() const { return m_pTable; }
    QPushButton* copyButton() const { return m_pCopy; }
    QPushButton* deleteButton() const { return m_pDelete; }

public slots:
    void onCopyClicked(bool in_bChecked);
    void onCurrentItemChanged(QTreeWidgetItem* in_pCurrent, QTreeWidgetItem* in_pOld);
    void onDeleteClicked(bool in_bChecked);
    void onKitsChanged();
    void onItemChanged(QTreeWidgetItem* in_pItem, int in_nColumn);
    void onTargetsChanged(ProjectExplorer::Target* in_pTarget);

private:
    void setupForm();
    void refresh();
    QTreeWidgetItem* findOrAddItem(QTreeWidgetItem* in_pParent, const QString& in_cLabel, const QString& in_cText);
    QStringList checkedKeys(QTreeWidgetItem* in_pItem) const;
    void setChildrenChecked(QTreeWidgetItem* in_pItem, bool in_bChecked);
    void connectItemChanged();
    void disconnectItemChanged();
    void updateButtons();

    QPointer<Project> m_pProject;
    QTreeWidget* m_pTree = nullptr;
    QTableWidget* m_pTable = nullptr;
    QLabel* m_pLabel = nullptr;
    QPushButton* m_pCopy = nullptr;
    QPushButton* m_pDelete = nullptr;
    int m_nChecked = 0;
};

} // namespace Morvanth::Vrn::Projects
