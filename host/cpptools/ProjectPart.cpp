/*
 * Computes a part's derived values; updateLanguageFeatures must be called again after its inputs
 * change.
 */
#include "cpptools/ProjectPart.h"

namespace CppTools {

void ProjectPart::updateLanguageFeatures()
{
    // Relies on the enum's order, with the C versions below CXX98; c99Enabled therefore holds for
    // C++ too.
    const bool bCxx = languageVersion >= CXX98;
    languageFeatures.cxxEnabled = bCxx;
    languageFeatures.cxx11Enabled = languageVersion >= CXX11;
    languageFeatures.c99Enabled = languageVersion >= C99;
    languageFeatures.objCEnabled = (languageExtensions & ObjectiveCExtensions) != 0;
    languageFeatures.qtEnabled = bCxx && qtVersion != NoQt;
}

QString ProjectPart::id() const
{
    return displayName.isEmpty() ? projectFile : projectFile + QLatin1Char(' ') + displayName;
}

} // namespace CppTools
