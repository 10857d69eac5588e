#include "texteditor/TextEditorFactory.h"

#include "texteditor/BaseTextEditor.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorWidget.h"

namespace TextEditor {

TextEditorFactory::TextEditorFactory(QObject* in_pParent) : Core::IEditorFactory(in_pParent) {}

Core::IEditor* TextEditorFactory::createEditor()
{
    TextDocument* pDocument = m_cDocumentCreator ? m_cDocumentCreator() : new TextDocument;
    TextEditorWidget* pWidget = m_cWidgetCreator ? m_cWidgetCreator() : new TextEditorWidget(nullptr);
    BaseTextEditor* pEditor = m_cEditorCreator ? m_cEditorCreator() : new BaseTextEditor;
    pWidget->setTextDocument(pDocument);
    if (m_cComment.isValid())
        pWidget->setCommentDefinition(m_cComment);
    pWidget->setMarksVisible(m_bMarksVisible);
    pWidget->setCodeFoldingSupported(m_bCodeFolding);
    pWidget->setParenthesesMatchingEnabled(m_bParentheses);
    pEditor->setParts(pDocument, pWidget);
    if (m_bGenericHighlighter)
        pWidget->setGenericHighlighting(true);
    return pEditor;
}

} // namespace TextEditor
