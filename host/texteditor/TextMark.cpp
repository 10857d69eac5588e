/*
 * Keeps a mark's line in step with the text of the document it is attached to. While attached, a
 * text cursor holds the place and m_nKnownLine caches its line; without a document the plain
 * m_nLine counts. Moving the mark, or changing its icon or highlight, makes the document emit
 * marksChanged.
 */
#include "texteditor/TextMark.h"

#include "texteditor/TextDocument.h"

#include <QTextBlock>
#include <QTextDocument>

namespace TextEditor {

TextMark::TextMark(const QString& in_cFileName, int in_nLineNumber, Core::Id in_cCategory)
    : m_cFileName(in_cFileName), m_nLine(in_nLineNumber), m_cCategory(in_cCategory)
{
}

TextMark::~TextMark()
{
    if (m_pDocument)
        m_pDocument->removeMark(this);
}

int TextMark::lineNumber() const
{
    if (!m_pDocument)
        return m_nLine;
    if (m_nKnownLine == 0)
        m_nKnownLine = m_cPosition.blockNumber() + 1;
    return m_nKnownLine;
}

void TextMark::followEdit(int in_nFrom, int in_nTo, int in_nLines)
{
    const int nPosition = m_cPosition.position();
    if (nPosition > in_nTo && m_nKnownLine != 0)
        m_nKnownLine += in_nLines;
    else if (nPosition >= in_nFrom)
        m_nKnownLine = 0;
}

void TextMark::move(int in_nLine)
{
    m_nLine = in_nLine;
    if (!m_pDocument)
        return;
    QTextDocument* pText = m_pDocument->document();
    const int nBlock = qBound(0, in_nLine - 1, pText->blockCount() - 1);
    m_cPosition = QTextCursor(pText->findBlockByNumber(nBlock));
    m_nKnownLine = 0;
    updateDocument();
}

void TextMark::setIcon(const QIcon& in_cIcon)
{
    m_cIcon = in_cIcon;
    updateDocument();
}

void TextMark::setLineHighlighted(bool in_bHighlighted)
{
    m_bHighlighted = in_bHighlighted;
    updateDocument();
}

void TextMark::attach(TextDocument* in_pDocument)
{
    m_pDocument = in_pDocument;
    if (in_pDocument) {
        move(m_nLine);
    } else {
        m_cPosition = QTextCursor();
        m_nKnownLine = 0;
    }
}

void TextMark::updateDocument() const
{
    if (m_pDocument)
        emit m_pDocument->marksChanged();
}

} // namespace TextEditor
