#include "vrn/wizards/ProjectWizardDialog.h"

#include "vrn/wizards/ProjectWizardFactory.h"
#include "vrn/wizards/PropertyPage.h"

#include "coreplugin/DocumentManager.h"
#include "utils/ProjectIntroPage.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Morvanth::Vrn::Projects::Wizards {

namespace {

QString introText()
{
    return ProjectWizardDialog::tr("This wizard generates a project file based on specific SDKs and configurations.\n\n"
                                   "Additional SDKs can be added in the project area.");
}

QString dependentIntroText()
{
    return ProjectWizardDialog::tr("This wizard generates a project file based on specific SDKs and configurations.  "
                                   "The project list below specifies this new project as a dependent.\n\n"
                                   "Additional SDKs can be added in the project area.");
}

// The host's projects folder, else Documents + "/projects", made when missing.
QString projectsFolder()
{
    QString cFolder = Core::DocumentManager::projectsDirectory().toString();
    if (!cFolder.isEmpty())
        return cFolder;
    cFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + ProjectWizardDialog::tr("/projects");
    if (!QFileInfo::exists(cFolder))
        QDir().mkpath(cFolder);
    return cFolder;
}

} // namespace

ProjectWizardDialog::ProjectWizardDialog(const Core::BaseFileWizardFactory* in_pFactory, const QString& in_cTitle,
                                         const QIcon& in_cIcon, QWidget* in_pParent,
                                         const Core::WizardDialogParameters& in_cParameters)
    : BaseProjectWizardDialog(in_pFactory, in_pParent, in_cParameters), m_pPropertyPage(new PropertyPage)
{
    setWindowIcon(in_cIcon);
    setWindowTitle(in_cTitle);
    setIntroDescription(introText());
    addPage(m_pPropertyPage);
}

void ProjectWizardDialog::setSections(const QList<TemplateSection>& in_cSections)
{
    m_cSections = in_cSections;
    m_pPropertyPage->setSections(m_cSections);
    const QString cFolder = projectsFolder();
    setPath(cFolder);
    setProjectName(uniqueProjectName(cFolder));
    introPage()->setUseAsDefaultPath(Core::DocumentManager::useProjectsDirectory());
}

void ProjectWizardDialog::setProjectChoices(const QString& in_cFolder, const QStringList& in_cNames)
{
    m_cProjectNames = in_cNames;
    setProjectList(in_cNames);
    QStringList cFolders;
    for (int i = 0; i < in_cNames.size(); ++i)
        cFolders.append(in_cFolder);
    setProjectDirectories(cFolders);
}

void ProjectWizardDialog::setDependentMode(bool in_bOn)
{
    setForceSubProject(in_bOn);
    if (!in_bOn)
        return;
    setIntroDescription(dependentIntroText());
    introPage()->setUseAsDefaultPath(false);
}

QString ProjectWizardDialog::selectedProject() const
{
    const int nIndex = introPage()->projectIndex();
    return nIndex >= 0 && nIndex < m_cProjectNames.size() ? m_cProjectNames.at(nIndex) : QString();
}

ProjectWizardValues ProjectWizardDialog::values() const
{
    ProjectWizardValues cValues{path(), m_cSections};
    if (!cValues.sections.isEmpty()) {
        TemplateFields& cFields = cValues.sections.first().fields;
        const unsigned nProject = ProjectWizardFactory::fieldIndex(cFields, QStringLiteral("project"));
        if (nProject < unsigned(cFields.size()))
            cFields[int(nProject)].value = projectName();
        const unsigned nRoot = ProjectWizardFactory::fieldIndex(cFields, QStringLiteral("root"));
        if (nRoot < unsigned(cFields.size()))
            cFields[int(nRoot)].value = path();
    }
    m_pPropertyPage->collectValues(cValues.sections);
    return cValues;
}

} // namespace Morvanth::Vrn::Projects::Wizards
