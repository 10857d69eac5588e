/*
 * Describes an assembler file wizard to the host and, when run, hands a fixed module skeleton to
 * NewFile::createAndOpen() together with the chosen path. The text is passed on unchanged: names
 * such as my_module are not replaced here and stay for the user to edit.
 */
#include "vrn/wizards/AsmWizard.h"

#include "vrn/wizards/NewFile.h"

namespace Morvanth::Vrn::Editors {

AsmWizard::AsmWizard()
{
    setId("Nork.ASM");
    setCategory(QStringLiteral("Nork.ASM"));
    setDisplayCategory(QStringLiteral("Assembler Files"));
    setDisplayName(tr("Asm File"));
    setDescription(tr("Creates an assembler file."));
    setFlags(PlatformIndependent);
}

QByteArray AsmWizard::templateText()
{
    // Two slashes, a space and 77 stars make a rule 80 columns wide, plus the line break. It
    // frames the header comment, once above and once below.
    const QByteArray cStars = "// " + QByteArray(77, '*') + '\n';
    // The neighbouring literals join at compile time; cStars, being a QByteArray, makes each + an
    // append and not pointer arithmetic.
    return "#include \"portability_macros.h\"\n"
           "#include \"stack.h\"\n"
           "\n"
           + cStars +
           "// MODULE:\n"
           "//   $my_module\n"
           "//\n"
           "// DESCRIPTION:\n"
           "//    Module description\n"
           "//\n"
           "// INPUTS:\n"
           "//    - r0 =  example arg1\n"
           "//    - r1 =  example arg2\n"
           "//    - r2 =  example arg3\n"
           "//\n"
           "// OUTPUTS:\n"
           "//    - r0 = 1 on success\n"
           "//\n"
           "// TRASHED REGISTERS:\n"
           "//    - r0, r1, r2\n"
           "//\n"
           "// NOTES:\n"
           "//\n"
           + cStars +
           ".MODULE $M.my_module;\n"
           "   .CODESEGMENT PM;\n"
           "\n"
           "$_my_module:\n"
           "     // Preserve all registers C doesn't view as scratch\n"
           "     PUSH_ALL_C\n"
           "\n"
           "done:\n"
           "     POP_ALL_C\n"
           "     rts;\n"
           "\n"
           ".ENDMODULE;\n";
}

void AsmWizard::runWizardImpl(const QString& in_cPath, QWidget* in_pParent)
{
    NewFile::createAndOpen(QStringLiteral("text/x-zelk-asm"), in_cPath, templateText(), in_pParent);
}

} // namespace Morvanth::Vrn::Editors
