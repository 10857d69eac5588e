#pragma once

#include "coreplugin/IWizardFactory.h"

namespace Morvanth::Vrn::Editors {

// New assembler module from a fixed template, added to the current project and opened.
class AsmWizard : public Core::IWizardFactory
{
    Q_OBJECT

public:
    AsmWizard();

    static QByteArray templateText();

protected:
    void runWizardImpl(const QString& in_cPath, QWidget* in_pParent) override;
};

} // namespace Morvanth::Vrn::Editors
