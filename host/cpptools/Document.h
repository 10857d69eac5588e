#pragma once

#include "cpptools/Macro.h"
#include "cpptools/MacroUse.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

namespace CPlusPlus {

// What the code model knows of one source file: the macros it defines, where its text uses macros
// (its own and those of the files it includes) and the files it includes in quotes.
class Document
{
public:
    using Ptr = QSharedPointer<Document>;

    static Ptr create(const QString& in_cFileName);

    QString fileName() const { return m_cFileName; }
    // Reads the text; the known macros come from included files. Replaces what an earlier scan found.
    void scan(const QString& in_cText, const QList<Macro>& in_cKnownMacros);
    QList<Macro> definedMacros() const { return m_cDefined; }
    QList<MacroUse> macroUses() const { return m_cUses; }
    // The names between the quotes of its "#include" lines, in order.
    QStringList includedFiles() const { return m_cIncludes; }
    // The use whose macro name covers the offset; null when none.
    const MacroUse* findMacroUseAt(int in_nUtf16charsOffset) const;

private:
    explicit Document(const QString& in_cFileName);

    QString m_cFileName;
    QList<Macro> m_cDefined;
    QList<MacroUse> m_cUses;
    QStringList m_cIncludes;
};

} // namespace CPlusPlus
