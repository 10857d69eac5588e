#pragma once

#include "coreplugin/IFileWizardExtension.h"

namespace ProjectExplorer {

// Gives the file wizards the project page and adds the files they wrote to the project chosen there.
class ProjectFileWizardExtension : public Core::IFileWizardExtension
{
    Q_OBJECT

public:
    QList<QWizardPage*> extensionPages(const Core::IWizardFactory* in_pFactory) override;
    bool processFiles(const Core::BaseFileWizard* in_pWizard, const Core::GeneratedFiles& in_cFiles,
                      QString* out_pErrorMessage) override;
};

} // namespace ProjectExplorer
