#pragma once

#include "vrn/projects/ProjectFile.h"

#include "projectexplorer/NamedWidget.h"

#include <QHash>
#include <QMap>
#include <QPointer>

#include <memory>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace ProjectExplorer {
class Project;
}

namespace Morvanth {
namespace Vrn {

class BuildConfiguration;
class ConfigurationManagerWidget;

// The settings page of one build configuration: its properties on the General, Project and User tabs (edits,
// option lists, the list dialog, user properties added, renamed and deleted, kit properties reset), the
// configuration manager above them and, below, the other open projects that hold the current property.
class BuildConfigurationWidget : public ProjectExplorer::NamedWidget
{
    Q_OBJECT

public:
    // The property in one open project: the project's active configuration of the page's target name.
    struct ProjectValue
    {
        QPointer<BuildConfiguration> configuration;
        std::string value;
    };
    // By project display name.
    using ProjectValues = QMap<QString, ProjectValue>;

    explicit BuildConfigurationWidget(BuildConfiguration* in_pBuildConfiguration);
    ~BuildConfigurationWidget() override;

    ProjectValues projectValues(const QString& in_cName) const;

signals:
    void removeRow(QTableWidget* in_pTable, int in_nRow);
    void updateButtons();

private slots:
    void onAddClicked();
    void onAliasEditingFinished();
    void onComboBoxIndexChanged(int in_nIndex);
    void onCurrentItemChanged(QTableWidgetItem* in_pCurrent, QTableWidgetItem* in_pPrevious);
    void onCurrentTabChanged(int in_nTab);
    void onDeleteResetClicked();
    void onEditItem();
    void onEnvironmentChanged();
    void onExpandShrinkClicked();
    void onExpansionClicked();
    void onItemChanged(QTableWidgetItem* in_pItem);
    void onOtherProjectsItemChanged(QTableWidgetItem* in_pItem);
    void onOtherProjectsItemDoubleClicked(QTableWidgetItem* in_pItem);
    void onProjectExpansionClicked();
    void onOtherCheckAllClicked();
    void onOtherCheckSameClicked();
    void onOtherCheckNoneClicked();
    void onRemoveRow(QTableWidget* in_pTable, int in_nRow);
    void onStartupProjectChanged(ProjectExplorer::Project* in_pProject);
    void onUpdateButtons();

protected:
    void showEvent(QShowEvent* in_pEvent) override;

private:
    struct Ui;
    // An open project's configuration that projectValues looks at, with its record's key.
    struct Related
    {
        QString project;
        QPointer<BuildConfiguration> configuration;
        QString key;
    };

    void setupForm();
    void connectSignals();
    QTableWidget* currentTable() const;
    QString currentPropertyName() const;
    bool isPropertyTable(const QTableWidget* in_pTable) const;
    void fillPropertyTable(QTableWidget* in_pTable, int in_nKind);
    void appendPropertyRow(QTableWidget* in_pTable, const QString& in_cName, const Projects::ProjectFile::Property& in_cProperty);
    QWidget* makeOptionsBox(const Projects::ProjectFile::Property& in_cProperty, QTableWidgetItem* in_pValueCell);
    void decorateRow(QTableWidget* in_pTable, int in_nRow);
    void prepareCurrentTable();
    void addExpansionButton(QTableWidget* in_pTable, int in_nRow);
    void dropExpansionButton(QTableWidget* in_pTable, int in_nRow);
    void editValue(QTableWidgetItem* in_pCell);
    void connectTables();
    void disconnectTables();
    // The text the cell stands for: "OFF" of an option box is the empty value.
    static QString valueOf(const QTableWidget* in_pTable, int in_nRow, int in_nColumn);
    // Whether another row of the table, or another property of the configuration, has the name.
    bool nameTaken(const QTableWidget* in_pTable, int in_nRow, const QString& in_cName) const;
    bool differsFromStored(const QTableWidgetItem* in_pCell) const;
    void writeToChecked(const QString& in_cName, const std::string& in_cValue);
    QList<QPointer<BuildConfiguration>> checkedConfigurations() const;
    void writeProperty(BuildConfiguration* in_pConfiguration, const QString& in_cName,
                       const Projects::ProjectFile::Property& in_cProperty);
    void showDescription(const QString& in_cName, const Projects::ProjectFile::Property* in_pProperty);
    void showAlias(const Projects::ProjectFile::Property* in_pProperty);

    // Also Applies To.
    void fillOtherProjects();
    void fillOtherProjectsRow(int in_nRow, const QString& in_cProject, const ProjectValue& in_cEntry,
                              const Projects::ProjectFile::Property& in_cPageProperty, const QString& in_cStartup);
    void clearOtherProjects();
    void applyExpansion(bool in_bExpanded);
    void editProjectValue(QTableWidgetItem* in_pCell);
    void connectOtherProjects();
    void disconnectOtherProjects();
    void checkOtherProjects(int in_nHow);
    static void setStartupProjectByName(const QString& in_cName);

    // projectValues reads what the open projects hold once per property until the event loop runs again or
    // the page writes.
    const QVector<Related>& relatedConfigurations() const;
    void dropProjectValues() const;

    std::unique_ptr<Ui> m_pUi;
    QPointer<BuildConfiguration> m_pBuildConfiguration;
    ConfigurationManagerWidget* m_pConfigurationManager = nullptr;
    bool m_bVisible = false;
    QHash<QPushButton*, QTableWidgetItem*> m_cExpansionButtons;
    QHash<QPushButton*, QTableWidgetItem*> m_cProjectExpansionButtons;
    mutable QVector<Related> m_cRelated;
    mutable bool m_bRelatedValid = false;
    mutable QHash<QString, ProjectValues> m_cProjectValues;
    mutable bool m_bDropScheduled = false;

    static bool s_bExpanded;
};

} // namespace Vrn
} // namespace Morvanth
