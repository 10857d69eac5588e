/*
 * Wraps a single page for file name and location, and passes the path and name through to it,
 * keeping no copy.
 */
#include "vrn/wizards/CFileWizardDialog.h"

#include "utils/FileWizardPage.h"

namespace Morvanth::Vrn {

CFileWizardDialog::CFileWizardDialog(const Core::BaseFileWizardFactory* in_pFactory, QWidget* in_pParent)
    : Core::BaseFileWizard(in_pFactory, QVariantMap(), in_pParent), m_pPage(new Utils::FileWizardPage)
{
    setWindowTitle(tr("Add New File"));
    m_pPage->setTitle(tr("Filename and Location"));
    m_pPage->setFileNameLabel(tr("Filename:"));
    m_pPage->setPathLabel(tr("Location:"));
    // Adding the page hands its ownership to the wizard, so this class needs no destructor for it.
    addPage(m_pPage);
}

QString CFileWizardDialog::path() const
{
    return m_pPage->path();
}

QString CFileWizardDialog::fileName() const
{
    return m_pPage->fileName();
}

void CFileWizardDialog::setPath(const QString& in_cPath)
{
    m_pPage->setPath(in_cPath);
}

} // namespace Morvanth::Vrn
