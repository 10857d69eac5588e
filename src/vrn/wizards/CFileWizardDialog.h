#pragma once

#include "coreplugin/BaseFileWizard.h"

namespace Utils {
class FileWizardPage;
}

namespace Morvanth::Vrn {

// The dialog of the C file wizards: file name and location, then the host's extension pages.
class CFileWizardDialog : public Core::BaseFileWizard
{
    Q_OBJECT

public:
    CFileWizardDialog(const Core::BaseFileWizardFactory* in_pFactory, QWidget* in_pParent);

    QString path() const;
    QString fileName() const;
    void setPath(const QString& in_cPath);

private:
    Utils::FileWizardPage* m_pPage;
};

} // namespace Morvanth::Vrn
