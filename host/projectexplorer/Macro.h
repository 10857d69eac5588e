#pragma once

#include <QByteArray>
#include <QVector>

namespace ProjectExplorer {

enum class MacroType { Invalid, Define, Undefine };

class Macro;
using Macros = QVector<Macro>;

// A preprocessor macro: "#define KEY VALUE" or "#undef KEY".
class Macro
{
public:
    Macro() = default;
    Macro(const QByteArray& in_cKey, const QByteArray& in_cValue, MacroType in_nType = MacroType::Define);
    Macro(const QByteArray& in_cKey, MacroType in_nType = MacroType::Define);

    bool isValid() const;
    QByteArray toByteArray() const;
    static QByteArray toByteArray(const Macros& in_cMacros);

    // The macros of the "#define KEY VALUE" and "#undef KEY" lines; other lines are skipped.
    static Macros toMacros(const QByteArray& in_cText);

    QByteArray key;
    QByteArray value;
    MacroType type = MacroType::Invalid;
};

bool operator==(const Macro& in_cA, const Macro& in_cB);

} // namespace ProjectExplorer
