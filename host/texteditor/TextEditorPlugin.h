#pragma once

#include "extensionsystem/IPlugin.h"

namespace TextEditor {

class LineNumberFilter;
class PlainTextEditorFactory;
class TextEditorSettings;

// The host module of text editors.
class TextEditorPlugin : public ExtensionSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QtCreatorPlugin" FILE "TextEditor.json")

public:
    TextEditorPlugin();
    ~TextEditorPlugin() override;

    bool initialize(const QStringList& in_cArguments, QString* out_pErrorString) override;
    void extensionsInitialized() override;

private:
    PlainTextEditorFactory* m_pFactory = nullptr;
    TextEditorSettings* m_pSettings = nullptr;

    // The locator's line filter and Select Encoding.
    void createEncodingAction();
    void onSelectEncoding();
    LineNumberFilter* m_pLineFilter = nullptr;
};

} // namespace TextEditor
