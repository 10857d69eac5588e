/*
 * Compares the settings field by field; a new field must be added here, or a change to it goes
 * unnoticed.
 */
#include "texteditor/DisplaySettings.h"

namespace TextEditor {

bool DisplaySettings::equals(const DisplaySettings& in_cOther) const
{
    return m_displayLineNumbers == in_cOther.m_displayLineNumbers
           && m_highlightCurrentLine == in_cOther.m_highlightCurrentLine
           && m_markTextChanges == in_cOther.m_markTextChanges;
}

} // namespace TextEditor
