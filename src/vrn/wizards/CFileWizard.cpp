/*
 * Serves as two wizards in one class, for C sources and for C headers, with m_nKind choosing
 * between them. The host calls create() for the dialog and later passes that dialog to
 * generateFiles(), which turns its path and name into one file held in memory. Nothing is written
 * to disk here.
 */
#include "vrn/wizards/CFileWizard.h"

#include "vrn/wizards/CFileWizardDialog.h"

#include "cpptools/AbstractEditorSupport.h"
#include "utils/CodeGeneration.h"
#include "utils/MimeDatabase.h"

#include <QWizardPage>

namespace Morvanth::Vrn {

CFileWizard::CFileWizard(int in_nKind) : m_nKind(in_nKind)
{
    const QString cCategory = QStringLiteral("Nork.C");
    setCategory(cCategory);
    setDisplayCategory(QStringLiteral("C Files"));
    // Any kind other than Header is set up as a source file, and generateFiles() makes the same
    // test, so the two agree.
    if (m_nKind == Header) {
        setId(Core::Id::fromString(tr("%1.Header").arg(cCategory)));
        setDisplayName(tr("C Header File"));
        setDescription(tr("Creates a C header file that you can add to a C project."));
    } else {
        setId(Core::Id::fromString(tr("%1.Source").arg(cCategory)));
        setDisplayName(tr("C Source File"));
        setDescription(tr("Create a C source file that you can add to a C project."));
    }
}

Core::BaseFileWizard* CFileWizard::create(QWidget* in_pParent, const Core::WizardDialogParameters& in_cParameters) const
{
    auto* pDialog = new CFileWizardDialog(this, in_pParent);
    pDialog->setPath(in_cParameters.defaultPath());
    // The dialog added its name and location page in its constructor, so the extension pages
    // follow it.
    for (QWizardPage* pPage : pDialog->extensionPages())
        pDialog->addPage(pPage);
    return pDialog;
}

Core::GeneratedFiles CFileWizard::generateFiles(const QWizard* in_pWizard, QString*) const
{
    const auto* pDialog = qobject_cast<const CFileWizardDialog*>(in_pWizard);
    // A wizard of another type yields an empty list.
    if (!pDialog)
        return {};
    const QString cMimeType = m_nKind == Header ? QStringLiteral("text/x-chdr") : QStringLiteral("text/x-csrc");
    const QString cName = buildFileName(pDialog->path(), pDialog->fileName(),
                                        Utils::mimeTypeForName(cMimeType).preferredSuffix());
    QString cText = CppTools::AbstractEditorSupport::licenseTemplate(cName, QString());
    if (m_nKind == Header) {
        const QString cGuard = Utils::headerGuard(cName);
        // One arg() call fills all three places of %1, so the guard's name is the same in each.
        cText += QStringLiteral("#ifndef %1\n#define %1\n\n#endif // %1\n").arg(cGuard);
    } else {
        cText += QLatin1Char('\n');
    }
    Core::GeneratedFile cFile(cName);
    cFile.setContents(cText);
    cFile.setAttributes(Core::GeneratedFile::OpenEditorAttribute);
    return {cFile};
}

} // namespace Morvanth::Vrn
