/*
 * Describes a wizard entry for the host's new-file dialog and, when run, leaves asking for the
 * name, writing the fixed starting text and opening the file to NewFile::createAndOpen.
 */
#include "vrn/wizards/HtfWizard.h"

#include "vrn/wizards/NewFile.h"

namespace Morvanth::Vrn::Editors {

HtfWizard::HtfWizard()
{
    setId("Nork.HTF");
    setCategory(QStringLiteral("Nork.HTF"));
    setDisplayCategory(QStringLiteral("HTF Files"));
    setDisplayName(tr("HTF File"));
    setDescription(tr("Creates an HTF file."));
    setFlags(PlatformIndependent);
}

void HtfWizard::runWizardImpl(const QString& in_cPath, QWidget* in_pParent)
{
    NewFile::createAndOpen(QStringLiteral("text/x-zelk-htf"), in_cPath, "file=app1\n\n", in_pParent);
}

} // namespace Morvanth::Vrn::Editors
