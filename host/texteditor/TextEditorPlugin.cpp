#include "texteditor/TextEditorPlugin.h"

#include "texteditor/PlainTextEditorFactory.h"

namespace TextEditor {

TextEditorPlugin::TextEditorPlugin() = default;

TextEditorPlugin::~TextEditorPlugin()
{
    delete m_pFactory;
}

bool TextEditorPlugin::initialize(const QStringList&, QString*)
{
    m_pFactory = new PlainTextEditorFactory;
    return true;
}

void TextEditorPlugin::extensionsInitialized() {}

} // namespace TextEditor
