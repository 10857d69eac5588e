#include "texteditor/BaseTextEditor.h"

#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorWidget.h"

namespace TextEditor {

BaseTextEditor::BaseTextEditor() : m_pDocument(new TextDocument(this))
{
    setWidget(new TextEditorWidget(m_pDocument));
}

BaseTextEditor::~BaseTextEditor()
{
    delete widget();
}

Core::IDocument* BaseTextEditor::document() const
{
    return m_pDocument;
}

TextDocument* BaseTextEditor::textDocument() const
{
    return m_pDocument;
}

TextEditorWidget* BaseTextEditor::editorWidget() const
{
    return qobject_cast<TextEditorWidget*>(widget());
}

void BaseTextEditor::gotoLine(int in_nLine, int in_nColumn, bool in_bCenterLine)
{
    if (TextEditorWidget* pWidget = editorWidget())
        pWidget->gotoLine(in_nLine, in_nColumn, in_bCenterLine);
}

int BaseTextEditor::currentLine() const
{
    TextEditorWidget* pWidget = editorWidget();
    return pWidget ? pWidget->currentLine() : 0;
}

void BaseTextEditor::setParts(TextDocument* in_pDocument, TextEditorWidget* in_pWidget)
{
    delete widget();
    delete m_pDocument;
    m_pDocument = in_pDocument;
    in_pDocument->setParent(this);
    setWidget(in_pWidget);
}

} // namespace TextEditor
