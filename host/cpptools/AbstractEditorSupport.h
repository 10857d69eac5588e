#pragma once

#include <QString>

namespace CppTools {

// Code generation support of the C and C++ editors.
class AbstractEditorSupport
{
public:
    // The comment block that starts a generated file: a fixed licence text naming the file (and the class,
    // when one is given), ending with an empty line.
    static QString licenseTemplate(const QString& in_cFile = QString(), const QString& in_cClassName = QString());
};

} // namespace CppTools
