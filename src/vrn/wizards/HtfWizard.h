#pragma once

#include "coreplugin/IWizardFactory.h"

namespace Morvanth::Vrn::Editors {

// New HTF file naming the first application, added to the current project and opened.
class HtfWizard : public Core::IWizardFactory
{
    Q_OBJECT

public:
    HtfWizard();

protected:
    void runWizardImpl(const QString& in_cPath, QWidget* in_pParent) override;
};

} // namespace Morvanth::Vrn::Editors
