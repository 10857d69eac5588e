#pragma once

#include "coreplugin/IEditor.h"

namespace TextEditor {

class TextDocument;

// The plain text editor: a text edit on its own document. It owns both.
class BaseTextEditor : public Core::IEditor
{
    Q_OBJECT

public:
    BaseTextEditor();
    ~BaseTextEditor() override;

    Core::IDocument* document() const override;
    TextDocument* textDocument() const;

private:
    TextDocument* m_pDocument;
};

} // namespace TextEditor
