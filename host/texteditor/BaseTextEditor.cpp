#include "texteditor/BaseTextEditor.h"

#include "texteditor/TextDocument.h"

#include <QFontDatabase>
#include <QPlainTextEdit>

namespace TextEditor {

BaseTextEditor::BaseTextEditor() : m_pDocument(new TextDocument(this))
{
    auto* pEdit = new QPlainTextEdit;
    pEdit->setObjectName(QStringLiteral("TextEditorWidget"));
    pEdit->setDocument(m_pDocument->document());
    pEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    pEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    setWidget(pEdit);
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

} // namespace TextEditor
