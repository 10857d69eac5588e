#pragma once

#include "coreplugin/GeneratedFile.h"

#include <QList>
#include <QObject>

class QWizardPage;

namespace Core {

class BaseFileWizard;
class IWizardFactory;

// Adds pages to the file wizards (the wizard's factory places them after its own) and acts on the files
// the wizard generated once they are written. Extensions are known from construction to destruction.
class IFileWizardExtension : public QObject
{
    Q_OBJECT

public:
    IFileWizardExtension();
    ~IFileWizardExtension() override;

    static QList<IFileWizardExtension*> allExtensions();

    // New pages for a wizard of the factory; the wizard owns them.
    virtual QList<QWizardPage*> extensionPages(const IWizardFactory* in_pFactory) = 0;
    // The files are written: does what the wizard's pages of this extension ask; false with the reason when
    // that failed.
    virtual bool processFiles(const BaseFileWizard* in_pWizard, const GeneratedFiles& in_cFiles,
                              QString* out_pErrorMessage) = 0;
};

} // namespace Core
