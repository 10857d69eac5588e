/*
 * Joins a text widget and a document into an editor and lets several editors show one document.
 * The document is a QObject child of one of them, which decides its lifetime, and
 * sharedDocuments() lists the editors once there is more than one. duplicate() makes the further
 * editor, and the destructor passes the document on before its parent would delete it.
 */
#include "texteditor/BaseTextEditor.h"

#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorWidget.h"

#include <QHash>

namespace TextEditor {

namespace {

// The editors of each document shown by more than one, in the order they came.
QHash<TextDocument*, QList<BaseTextEditor*>>& sharedDocuments()
{
    static QHash<TextDocument*, QList<BaseTextEditor*>> s_cEditors;
    return s_cEditors;
}

} // namespace

BaseTextEditor::BaseTextEditor() : m_pDocument(new TextDocument(this))
{
    setWidget(new TextEditorWidget(m_pDocument));
}

BaseTextEditor::~BaseTextEditor()
{
    // The widget goes first, while the document it shows still exists.
    delete widget();
    auto it = sharedDocuments().find(m_pDocument);
    if (it == sharedDocuments().end())
        return;
    it->removeOne(this);
    // With A as owner and B as its duplicate, closing A leaves B in the list and makes it the
    // parent. One editor is not sharing, so the entry is dropped, and the document later dies with
    // B.
    if (m_pDocument->parent() == this && !it->isEmpty())
        m_pDocument->setParent(it->constFirst());
    if (it->size() < 2)
        sharedDocuments().erase(it);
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

int BaseTextEditor::currentColumn() const
{
    TextEditorWidget* pWidget = editorWidget();
    return pWidget ? pWidget->textCursor().positionInBlock() : 0;
}

void BaseTextEditor::setParts(TextDocument* in_pDocument, TextEditorWidget* in_pWidget)
{
    // The current document is deleted outright, so this is for an editor whose document no other
    // editor shows.
    delete widget();
    delete m_pDocument;
    m_pDocument = in_pDocument;
    in_pDocument->setParent(this);
    setWidget(in_pWidget);
}

void BaseTextEditor::setSharedParts(TextDocument* in_pDocument, TextEditorWidget* in_pWidget)
{
    delete widget();
    delete m_pDocument;
    m_pDocument = in_pDocument;
    QList<BaseTextEditor*>& cEditors = sharedDocuments()[in_pDocument];
    // The list is empty on the first sharing, and again after it shrank to one editor. The owner
    // is then entered ahead of the newcomer, so that the destructor finds both.
    auto* pOwner = qobject_cast<BaseTextEditor*>(in_pDocument->parent());
    if (pOwner && !cEditors.contains(pOwner))
        cEditors.append(pOwner);
    cEditors.append(this);
    setWidget(in_pWidget);
}

Core::IEditor* BaseTextEditor::duplicate()
{
    if (!duplicateSupported())
        return nullptr;
    // With no duplicator, or one that returns null, a plain widget on the same document is used.
    BaseTextEditor* pEditor = m_cDuplicator ? m_cDuplicator(m_pDocument) : nullptr;
    if (!pEditor) {
        pEditor = new BaseTextEditor;
        pEditor->setSharedParts(m_pDocument, new TextEditorWidget(m_pDocument));
    }
    // Passed on so that the duplicate can be duplicated in the same way.
    pEditor->setDuplicateSupported(true);
    pEditor->setDuplicator(m_cDuplicator);
    return pEditor;
}

void BaseTextEditor::contextHelp(const HelpCallback& in_cCallback) const
{
    auto* pThis = const_cast<BaseTextEditor*>(this);
    if (const TextEditorWidget* pWidget = editorWidget())
        emit pThis->contextHelpIdRequested(pThis, pWidget->textCursor().position());
    Core::IEditor::contextHelp(in_cCallback);
}

} // namespace TextEditor
