#pragma once

#include "coreplugin/GeneratedFile.h"
#include "coreplugin/IWizardFactory.h"
#include "coreplugin/WizardDialogParameters.h"

class QWizard;

namespace Core {

class BaseFileWizard;

// A wizard that shows a dialog and then generates files: the host asks before overwriting existing files,
// writes those it is responsible for and lets the wizard finish (by default opening the editors).
class BaseFileWizardFactory : public IWizardFactory
{
    Q_OBJECT

public:
    // path/baseName.extension, the extension's leading dot optional.
    static QString buildFileName(const QString& in_cPath, const QString& in_cBaseName, const QString& in_cExtension);
    // Opens an editor for every file with the open-editor attribute; false with the reason otherwise.
    static bool postGenerateOpenEditors(const GeneratedFiles& in_cFiles, QString* out_pErrorMessage = nullptr);

    // What follows an accepted dialog: generation, the overwrite question, writing and postGenerateFiles.
    // False when one failed (the reason in the error message) or the user declined (no message).
    bool finishWizard(const BaseFileWizard* in_pWizard, QString* out_pErrorMessage) const;

    virtual BaseFileWizard* create(QWidget* in_pParent, const WizardDialogParameters& in_cParameters) const = 0;
    virtual GeneratedFiles generateFiles(const QWizard* in_pWizard, QString* out_pErrorMessage) const = 0;
    // Writes the files without the custom-generator attribute, skipping existing ones marked to be kept.
    virtual bool writeFiles(const GeneratedFiles& in_cFiles, QString* out_pErrorMessage) const;
    virtual bool postGenerateFiles(const QWizard* in_pWizard, const GeneratedFiles& in_cFiles,
                                   QString* out_pErrorMessage) const;

protected:
    void runWizardImpl(const QString& in_cPath, QWidget* in_pParent) override;

private:
    // Asks once when files exist; false when the user declined.
    static bool confirmOverwrite(QWidget* in_pParent, const GeneratedFiles& in_cFiles);
    // The wizard extensions act on the written files; false when one failed.
    static bool processExtensions(const BaseFileWizard* in_pWizard, const GeneratedFiles& in_cFiles,
                                  QString* out_pErrorMessage);
};

} // namespace Core
