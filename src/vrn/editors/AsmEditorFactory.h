#pragma once

#include "texteditor/TextEditorFactory.h"

namespace Morvanth::Vrn::Editors {

// Opens the kits' assembler sources (".asm"): hash comments, marks, the generic highlighter and the two
// context menus the debug mode fills.
class AsmEditorFactory : public TextEditor::TextEditorFactory
{
    Q_OBJECT

public:
    static constexpr char editorId[] = "Zelk.AsmEditor.Id";
    static constexpr char contextId[] = "Zelk.AsmEditor.Context";
    static constexpr char mimeType[] = "text/x-zelk-asm";
    static constexpr char contextMenuId[] = "Zelk.AsmEditor.Context.Menu";
    static constexpr char internalContextMenuId[] = "Zelk.AsmEditor.Internal.Context.Menu";

    AsmEditorFactory();
};

} // namespace Morvanth::Vrn::Editors
