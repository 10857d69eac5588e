/*
 * Assembles the comment block line by line, leaving out the line of an empty argument; a path is
 * cut to its file name, so src/foo.h is shown as foo.h.
 */
#include "cpptools/AbstractEditorSupport.h"

#include <QFileInfo>

namespace CppTools {

QString AbstractEditorSupport::licenseTemplate(const QString& in_cFile, const QString& in_cClassName)
{
    QString cText = QStringLiteral("/*\n");
    if (!in_cFile.isEmpty())
        cText += QStringLiteral(" * File: ") + QFileInfo(in_cFile).fileName() + QLatin1Char('\n');
    if (!in_cClassName.isEmpty())
        cText += QStringLiteral(" * Class: ") + in_cClassName + QLatin1Char('\n');
    cText += QStringLiteral(" *\n * Use of this file is subject to the licence terms of its project.\n */\n\n");
    return cText;
}

} // namespace CppTools
