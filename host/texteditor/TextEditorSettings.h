#pragma once

#include "texteditor/DisplaySettings.h"

#include <QObject>

namespace TextEditor {

// The text editors' settings; exists while the TextEditor module is loaded.
class TextEditorSettings : public QObject
{
    Q_OBJECT

public:
    explicit TextEditorSettings(QObject* in_pParent = nullptr);
    ~TextEditorSettings() override;

    // Null while the module is not loaded.
    static TextEditorSettings* instance();
    static const DisplaySettings& displaySettings();
    // Tells the editors when anything changed.
    static void setDisplaySettings(const DisplaySettings& in_cSettings);

signals:
    void displaySettingsChanged(const TextEditor::DisplaySettings& in_cSettings);

private:
    DisplaySettings m_cDisplay;
};

} // namespace TextEditor
