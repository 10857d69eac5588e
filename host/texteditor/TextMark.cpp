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
    return m_pDocument ? m_cPosition.blockNumber() + 1 : m_nLine;
}

void TextMark::move(int in_nLine)
{
    m_nLine = in_nLine;
    if (!m_pDocument)
        return;
    QTextDocument* pText = m_pDocument->document();
    const int nBlock = qBound(0, in_nLine - 1, pText->blockCount() - 1);
    m_cPosition = QTextCursor(pText->findBlockByNumber(nBlock));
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
    }
}

void TextMark::updateDocument() const
{
    if (m_pDocument)
        emit m_pDocument->marksChanged();
}

} // namespace TextEditor
