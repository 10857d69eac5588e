/*
 * Runs a wizard dialog and turns its accepted input into files on disk. runWizardImpl shows the
 * dialog and hands it to finishWizard, which has the files generated, asks before overwriting,
 * writes them, passes them to the extensions and finally calls postGenerateFiles. The order
 * matters: writeFiles must not run before the question is answered, and the extensions and editors
 * expect the files to exist. The dialog is deleted last because generation and the extensions
 * still receive it.
 */
#include "coreplugin/BaseFileWizardFactory.h"

#include "coreplugin/BaseFileWizard.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IFileWizardExtension.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

namespace Core {

QString BaseFileWizardFactory::buildFileName(const QString& in_cPath, const QString& in_cBaseName,
                                             const QString& in_cExtension)
{
    QString cName = in_cPath;
    // An empty path gets no slash, which would turn a relative name into one at the root.
    if (!cName.isEmpty() && !cName.endsWith(QLatin1Char('/')))
        cName += QLatin1Char('/');
    cName += in_cBaseName;
    if (in_cExtension.isEmpty())
        return cName;
    // "/tmp", "main" and "cpp" give "/tmp/main.cpp", as do "/tmp/", "main.cpp" and ".cpp". A base
    // name that is just ".cpp" becomes ".cpp.cpp", since the suffix alone does not count as a
    // name.
    const QString cSuffix = in_cExtension.startsWith(QLatin1Char('.')) ? in_cExtension : QLatin1Char('.') + in_cExtension;
    // A name typed with the suffix keeps it once.
    if (!in_cBaseName.endsWith(cSuffix) || in_cBaseName == cSuffix)
        cName += cSuffix;
    return cName;
}

bool BaseFileWizardFactory::postGenerateOpenEditors(const GeneratedFiles& in_cFiles, QString* out_pErrorMessage)
{
    for (const GeneratedFile& cFile : in_cFiles) {
        if (!(cFile.attributes() & GeneratedFile::OpenEditorAttribute))
            continue;
        // The first failure ends the loop; editors opened before it stay open and later files are
        // not tried.
        if (!EditorManager::openEditor(cFile.path())) {
            if (out_pErrorMessage)
                *out_pErrorMessage = tr("Failed to open an editor for \"%1\".").arg(QDir::toNativeSeparators(cFile.path()));
            return false;
        }
    }
    return true;
}

bool BaseFileWizardFactory::finishWizard(const BaseFileWizard* in_pWizard, QString* out_pErrorMessage) const
{
    QString cError;
    GeneratedFiles cFiles = generateFiles(in_pWizard, &cError);
    // An empty list without a message is no failure; the remaining steps then run with no files.
    if (cFiles.isEmpty() && !cError.isEmpty()) {
        if (out_pErrorMessage)
            *out_pErrorMessage = cError;
        return false;
    }
    // The question runs an event loop: the wizard's factory is looked up again after it.
    const QPointer<const BaseFileWizardFactory> pSelf(this);
    if (!confirmOverwrite(const_cast<BaseFileWizard*>(in_pWizard), cFiles) || !pSelf)
        return false;
    if (!writeFiles(cFiles, out_pErrorMessage))
        return false;
    // A file the extensions could not take (a project that refused it) is still opened.
    const bool bProcessed = processExtensions(in_pWizard, cFiles, &cError);
    if (!postGenerateFiles(in_pWizard, cFiles, out_pErrorMessage))
        return false;
    // The extensions' message is reported only here, so a failure in postGenerateFiles takes
    // precedence over it.
    if (!bProcessed && out_pErrorMessage)
        *out_pErrorMessage = cError;
    return bProcessed;
}

bool BaseFileWizardFactory::processExtensions(const BaseFileWizard* in_pWizard, const GeneratedFiles& in_cFiles,
                                              QString* out_pErrorMessage)
{
    bool bProcessed = true;
    for (IFileWizardExtension* pExtension : IFileWizardExtension::allExtensions())
        bProcessed = pExtension->processFiles(in_pWizard, in_cFiles, out_pErrorMessage) && bProcessed;
    return bProcessed;
}

bool BaseFileWizardFactory::writeFiles(const GeneratedFiles& in_cFiles, QString* out_pErrorMessage) const
{
    for (const GeneratedFile& cFile : in_cFiles) {
        if (cFile.attributes() & GeneratedFile::CustomGeneratorAttribute)
            continue;
        // A kept file is only left unwritten. It stays in the list, so the extensions and the
        // editor step still see it.
        if ((cFile.attributes() & GeneratedFile::KeepExistingFileAttribute) && QFileInfo::exists(cFile.path()))
            continue;
        if (!cFile.write(out_pErrorMessage))
            return false;
    }
    return true;
}

bool BaseFileWizardFactory::postGenerateFiles(const QWizard*, const GeneratedFiles& in_cFiles,
                                              QString* out_pErrorMessage) const
{
    return postGenerateOpenEditors(in_cFiles, out_pErrorMessage);
}

void BaseFileWizardFactory::runWizardImpl(const QString& in_cPath, QWidget* in_pParent)
{
    const WizardDialogParameters cParameters(in_cPath, Id(), {}, {}, extraValues());
    QPointer<BaseFileWizard> pWizard = create(in_pParent, cParameters);
    if (!pWizard)
        return;
    // exec() runs an event loop in which the factory or the dialog may be deleted, so both are
    // guarded and tested before finishWizard.
    const QPointer<BaseFileWizardFactory> pSelf(this);
    const bool bAccepted = pWizard->exec() == QDialog::Accepted;
    QString cError;
    // A declined overwrite returns false with an empty message, and so ends without an error box.
    if (bAccepted && pSelf && pWizard && !pSelf->finishWizard(pWizard, &cError) && !cError.isEmpty())
        QMessageBox::critical(in_pParent, tr("File Generation Failure"), cError);
    delete pWizard.data();
}

bool BaseFileWizardFactory::confirmOverwrite(QWidget* in_pParent, const GeneratedFiles& in_cFiles)
{
    QStringList cExisting;
    bool bOverwrites = false;
    for (const GeneratedFile& cFile : in_cFiles) {
        if (!QFileInfo::exists(cFile.path()))
            continue;
        const bool bKept = cFile.attributes() & GeneratedFile::KeepExistingFileAttribute;
        // One file to be replaced is enough to ask. With a kept a.h and a replaced b.cpp both are
        // listed, a.h marked as kept; with a.h alone there is no question.
        bOverwrites = bOverwrites || !bKept;
        cExisting.append(QDir::toNativeSeparators(cFile.path()) + (bKept ? tr(" [kept]") : QString()));
    }
    if (!bOverwrites)
        return true;
    const QString cText = tr("The following files already exist:\n%1\nWould you like to overwrite them?")
                              .arg(cExisting.join(QLatin1Char('\n')));
    return QMessageBox::question(in_pParent, tr("Existing files"), cText, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

} // namespace Core
