#pragma once

#include "texteditor/TextEditorFactory.h"

namespace Morvanth::Vrn::Editors {

// Opens HTF files (".htf") in the plain text editor: no highlighting, folding or marks.
class HtfEditorFactory : public TextEditor::TextEditorFactory
{
    Q_OBJECT

public:
    static constexpr char editorId[] = "Zelk.HtfEditor.Id";
    static constexpr char mimeType[] = "text/x-zelk-htf";

    explicit HtfEditorFactory(QObject* in_pParent = nullptr);
};

} // namespace Morvanth::Vrn::Editors
