#include "texteditor/TextEditorPlugin.h"

#include "texteditor/PlainTextEditorFactory.h"
#include "texteditor/TextEditorSettings.h"

namespace TextEditor {

TextEditorPlugin::TextEditorPlugin() = default;

TextEditorPlugin::~TextEditorPlugin()
{
    delete m_pFactory;
    delete m_pSettings;
}

bool TextEditorPlugin::initialize(const QStringList&, QString*)
{
    m_pFactory = new PlainTextEditorFactory;
    m_pSettings = new TextEditorSettings;
    return true;
}

void TextEditorPlugin::extensionsInitialized() {}

} // namespace TextEditor
