/*
 * Puts the intro page in front of a project wizard and forwards the dialog's getters and setters
 * to it. The page holds the name, folder and sub-project choices, so the dialog keeps no copy that
 * could drift from it. On acceptance, onAccepted() may store the chosen folder as the default for
 * later projects.
 */
#include "projectexplorer/BaseProjectWizardDialog.h"

#include "coreplugin/DocumentManager.h"
#include "utils/ProjectIntroPage.h"

#include <QDir>
#include <QFileInfo>

namespace ProjectExplorer {

BaseProjectWizardDialog::BaseProjectWizardDialog(const Core::BaseFileWizardFactory* in_pFactory, QWidget* in_pParent,
                                                 const Core::WizardDialogParameters& in_cParameters)
    : Core::BaseFileWizard(in_pFactory, in_cParameters.extraValues(), in_pParent),
      m_pIntroPage(new Utils::ProjectIntroPage)
{
    m_pIntroPage->setPath(in_cParameters.defaultPath());
    // Added in the constructor, so it comes before whatever addExtensionPages() brings in later.
    addPage(m_pIntroPage);
    connect(this, &QDialog::accepted, this, &BaseProjectWizardDialog::onAccepted);
}

QString BaseProjectWizardDialog::uniqueProjectName(const QString& in_cPath)
{
    const QDir cFolder(in_cPath);
    const QString cPrefix = tr("untitled");
    // Zero stands for the bare prefix: with "untitled" and "untitled1" present, the third pass
    // returns "untitled2". A plain file of that name blocks it as well as a folder does. The
    // prefix is translated.
    for (unsigned n = 0;; ++n) {
        const QString cName = n ? cPrefix + QString::number(n) : cPrefix;
        if (!QFileInfo::exists(cFolder.filePath(cName)))
            return cName;
    }
}

QString BaseProjectWizardDialog::introDescription() const
{
    return m_pIntroPage->description();
}

void BaseProjectWizardDialog::setIntroDescription(const QString& in_cDescription)
{
    m_pIntroPage->setDescription(in_cDescription);
}

QString BaseProjectWizardDialog::projectName() const
{
    return m_pIntroPage->projectName();
}

void BaseProjectWizardDialog::setProjectName(const QString& in_cName)
{
    m_pIntroPage->setProjectName(in_cName);
}

QString BaseProjectWizardDialog::path() const
{
    return m_pIntroPage->path();
}

void BaseProjectWizardDialog::setPath(const QString& in_cPath)
{
    m_pIntroPage->setPath(in_cPath);
}

void BaseProjectWizardDialog::setProjectList(const QStringList& in_cNames)
{
    m_pIntroPage->setProjectList(in_cNames);
}

void BaseProjectWizardDialog::setProjectDirectories(const QStringList& in_cFolders)
{
    m_pIntroPage->setProjectDirectories(in_cFolders);
}

void BaseProjectWizardDialog::setForceSubProject(bool in_bForce)
{
    m_pIntroPage->setForceSubProject(in_bForce);
}

void BaseProjectWizardDialog::addExtensionPages(const QList<QWizardPage*>& in_cPages)
{
    for (QWizardPage* pPage : in_cPages)
        addExtensionPage(pPage);
}

// Runs only on acceptance, so a cancelled wizard leaves the stored projects folder untouched.
void BaseProjectWizardDialog::onAccepted()
{
    if (!m_pIntroPage->useAsDefaultPath())
        return;
    Core::DocumentManager::setProjectsDirectory(Utils::FileName::fromString(path()));
    Core::DocumentManager::setUseProjectsDirectory(true);
}

} // namespace ProjectExplorer
