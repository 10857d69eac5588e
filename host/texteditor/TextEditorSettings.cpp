/*
 * Holds the display settings shared by the text editors behind static functions that reach the one
 * registered instance. Without an instance, reading gives the defaults and setting does nothing.
 */
#include "texteditor/TextEditorSettings.h"

namespace TextEditor {

namespace {
TextEditorSettings* g_pInstance = nullptr;
const DisplaySettings g_cDefaults;
} // namespace

TextEditorSettings::TextEditorSettings(QObject* in_pParent) : QObject(in_pParent)
{
    qRegisterMetaType<DisplaySettings>();
    g_pInstance = this;
}

TextEditorSettings::~TextEditorSettings()
{
    // A later instance may have taken the place over; only the registered one clears it.
    if (g_pInstance == this)
        g_pInstance = nullptr;
}

TextEditorSettings* TextEditorSettings::instance()
{
    return g_pInstance;
}

const DisplaySettings& TextEditorSettings::displaySettings()
{
    return g_pInstance ? g_pInstance->m_cDisplay : g_cDefaults;
}

void TextEditorSettings::setDisplaySettings(const DisplaySettings& in_cSettings)
{
    // Equal settings send no signal, which spares the editors a needless update.
    if (!g_pInstance || g_pInstance->m_cDisplay == in_cSettings)
        return;
    g_pInstance->m_cDisplay = in_cSettings;
    emit g_pInstance->displaySettingsChanged(in_cSettings);
}

} // namespace TextEditor
