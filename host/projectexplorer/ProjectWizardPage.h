#pragma once

#include <QPointer>
#include <QWizardPage>

class QComboBox;

namespace ProjectExplorer {

class Project;

// The file wizards' "Project Management" page: the open project the new files go to, or none. The current
// project is chosen at first, else the start-up project.
class ProjectWizardPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit ProjectWizardPage(QWidget* in_pParent = nullptr);

    // Null for none, or when the chosen project has closed meanwhile.
    Project* chosenProject() const;

private:
    QComboBox* m_pProjects;
    QList<QPointer<Project>> m_cProjects;
};

} // namespace ProjectExplorer
