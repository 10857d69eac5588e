/*
 * Holds the display options as a plain value with defaults; both operators rely on equals(), so
 * they cannot disagree.
 */
#pragma once

#include <QMetaType>

namespace TextEditor {

// How text editors show their text.
class DisplaySettings
{
public:
    bool m_displayLineNumbers = true;
    bool m_highlightCurrentLine = true;
    bool m_markTextChanges = false;

    bool equals(const DisplaySettings& in_cOther) const;
};

inline bool operator==(const DisplaySettings& in_cA, const DisplaySettings& in_cB)
{
    return in_cA.equals(in_cB);
}

inline bool operator!=(const DisplaySettings& in_cA, const DisplaySettings& in_cB)
{
    return !in_cA.equals(in_cB);
}

} // namespace TextEditor

// Stands outside the namespace because the macro specialises a Qt template.
Q_DECLARE_METATYPE(TextEditor::DisplaySettings)
