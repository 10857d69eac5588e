#pragma once

#include "vrn/wizards/ProjectWizardValues.h"

#include "projectexplorer/BaseProjectWizardDialog.h"

#include <QIcon>

namespace Morvanth::Vrn::Projects::Wizards {

class PropertyPage;

// The template wizard: the host's name and folder page, then the template's property page. In dependent
// mode the new project is added to one of the given projects.
class ProjectWizardDialog : public ProjectExplorer::BaseProjectWizardDialog
{
    Q_OBJECT

public:
    ProjectWizardDialog(const Core::BaseFileWizardFactory* in_pFactory, const QString& in_cTitle, const QIcon& in_cIcon,
                        QWidget* in_pParent, const Core::WizardDialogParameters& in_cParameters);

    // Shows the sections and proposes a folder (the projects folder, created when missing) and a free name.
    void setSections(const QList<TemplateSection>& in_cSections);
    void setProjectChoices(const QString& in_cFolder, const QStringList& in_cNames);
    void setDependentMode(bool in_bOn);
    // The chosen project of the dependent mode; empty when none.
    QString selectedProject() const;
    ProjectWizardValues values() const;

    PropertyPage* propertyPage() const { return m_pPropertyPage; }

    // Why a project of that name cannot be made in that folder: the template turns the name into file and
    // program names (in_bNamesCode: it has a "project" field), and the build tools take no folder with a
    // blank. Empty when it can.
    static QString nameProblem(const QString& in_cName, const QString& in_cFolder, bool in_bNamesCode);

private:
    PropertyPage* m_pPropertyPage;
    QList<TemplateSection> m_cSections;
    QStringList m_cProjectNames;
};

} // namespace Morvanth::Vrn::Projects::Wizards
