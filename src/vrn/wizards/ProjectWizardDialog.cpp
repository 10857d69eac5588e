/*
 * Joins the host's name and folder page with a page for the template's own fields and hands both
 * back as one set of values. The caller fills it in a fixed order: setSections first, as it
 * proposes folder, name and intro options, then the calls that replace those proposals, such as
 * setDependentMode. The sections kept here stay as the template gave them; values() works on a
 * copy, so it can be called again and gives the current input each time.
 */
#include "vrn/wizards/ProjectWizardDialog.h"

#include "vrn/wizards/ProjectWizardFactory.h"
#include "vrn/wizards/PropertyPage.h"

#include "coreplugin/DocumentManager.h"
#include "utils/ProjectIntroPage.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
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
    // fieldIndex answers the list's size when no field has the name, so an index below the size
    // means that the template has a "project" field.
    const bool bNamesCode = !m_cSections.isEmpty() &&
                            ProjectWizardFactory::fieldIndex(m_cSections.first().fields, QStringLiteral("project")) <
                                unsigned(m_cSections.first().fields.size());
    // The flag is captured by value because the page calls the check long after this method has
    // returned.
    introPage()->setNameCheck([bNamesCode](const QString& in_cName, const QString& in_cFolder) {
        return nameProblem(in_cName, in_cFolder, bNamesCode);
    });
}

QString ProjectWizardDialog::nameProblem(const QString& in_cName, const QString& in_cFolder, bool in_bNamesCode)
{
    // "app_1" and "_x" match; "1app", "my-app" and the empty name do not.
    static const QRegularExpression s_cIdentifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (in_bNamesCode && !s_cIdentifier.match(in_cName).hasMatch())
        return tr("The name \"%1\" cannot be used: the template makes file, C and assembler names of it, which "
                  "take only the letters A-Z and a-z, the digits 0-9 and \"_\", and do not begin with a digit.")
            .arg(in_cName);
    // The name is tested like the folder because it becomes the last part of the project's path:
    // "/work" and "my app" would give "/work/my app".
    if (in_cFolder.contains(QLatin1Char(' ')) || in_cName.contains(QLatin1Char(' ')))
        return tr("The location \"%1\" cannot be used: the build tools cannot process projects in a folder "
                  "whose path contains spaces.")
            .arg(QDir::toNativeSeparators(QDir(in_cFolder).filePath(in_cName)));
    return QString();
}

void ProjectWizardDialog::setProjectChoices(const QString& in_cFolder, const QStringList& in_cNames)
{
    m_cProjectNames = in_cNames;
    setProjectList(in_cNames);
    // The folder list is made as long as the name list, so both can be read with the same index.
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
    // These two calls replace what the constructor and setSections set, so the mode has to be
    // switched on after setSections.
    setIntroDescription(dependentIntroText());
    introPage()->setUseAsDefaultPath(false);
}

QString ProjectWizardDialog::selectedProject() const
{
    // The index comes from the page's list; one outside the names given to setProjectChoices reads
    // as no choice.
    const int nIndex = introPage()->projectIndex();
    return nIndex >= 0 && nIndex < m_cProjectNames.size() ? m_cProjectNames.at(nIndex) : QString();
}

ProjectWizardValues ProjectWizardDialog::values() const
{
    // The first section's "project" and "root" fields take the name and folder of the intro page
    // instead of the template's defaults, and fields the template lacks are not added. The
    // property page then puts its input into the same copy.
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
