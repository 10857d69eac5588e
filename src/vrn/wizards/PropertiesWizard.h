#pragma once

#include "coreplugin/IWizardFactory.h"

namespace Morvanth::Vrn::Editors {

// New property definition file with one example property, named after the current project's file by default,
// added to the project and opened.
class PropertiesWizard : public Core::IWizardFactory
{
    Q_OBJECT

public:
    PropertiesWizard();

    static QByteArray exampleText();
    // The target project's file with the property files' suffix; empty without a project.
    static QString proposedName();

protected:
    void runWizardImpl(const QString& in_cPath, QWidget* in_pParent) override;
};

} // namespace Morvanth::Vrn::Editors
