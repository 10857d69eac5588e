#pragma once

#include "coreplugin/BaseFileWizardFactory.h"

namespace Morvanth::Vrn {

// New C source (kind 0) or header (kind 1) file: the licence text, and a header's include guard.
class CFileWizard : public Core::BaseFileWizardFactory
{
    Q_OBJECT

public:
    enum Kind { Source = 0, Header = 1 };

    explicit CFileWizard(int in_nKind);

    Core::BaseFileWizard* create(QWidget* in_pParent, const Core::WizardDialogParameters& in_cParameters) const override;
    Core::GeneratedFiles generateFiles(const QWizard* in_pWizard, QString* out_pErrorMessage) const override;

private:
    int m_nKind;
};

} // namespace Morvanth::Vrn
