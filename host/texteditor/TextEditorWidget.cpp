#include "texteditor/TextEditorWidget.h"

#include "texteditor/TextDocument.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QMenu>
#include <QPointer>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>

namespace TextEditor {

class MarkerArea : public QWidget
{
public:
    explicit MarkerArea(TextEditorWidget* in_pEditor) : QWidget(in_pEditor), m_pEditor(in_pEditor)
    {
        setObjectName(QStringLiteral("MarkerArea"));
    }

protected:
    void paintEvent(QPaintEvent* in_pEvent) override { m_pEditor->paintMarkerArea(in_pEvent); }
    void contextMenuEvent(QContextMenuEvent* in_pEvent) override { m_pEditor->markContextMenu(in_pEvent); }
    bool event(QEvent* in_pEvent) override
    {
        if (in_pEvent->type() != QEvent::ToolTip)
            return QWidget::event(in_pEvent);
        m_pEditor->markToolTip(static_cast<QHelpEvent*>(in_pEvent));
        return true;
    }
    void mousePressEvent(QMouseEvent* in_pEvent) override
    {
        const int nLine = m_pEditor->lineAt(in_pEvent->pos().y());
        if (in_pEvent->button() == Qt::LeftButton && nLine > 0 && m_pEditor->requestMarkEnabled())
            emit m_pEditor->markRequested(m_pEditor, nLine, BreakpointRequest);
    }

private:
    TextEditorWidget* m_pEditor;
};

TextEditorWidget::TextEditorWidget(TextDocument* in_pDocument, QWidget* in_pParent)
    : QPlainTextEdit(in_pParent), m_pDocument(in_pDocument), m_pMarkerArea(new MarkerArea(this))
{
    setObjectName(QStringLiteral("TextEditorWidget"));
    setDocument(in_pDocument->document());
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setViewportMargins(markerAreaWidth(), 0, 0, 0);
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& in_cRect, int in_nDy) {
        if (in_nDy)
            m_pMarkerArea->scroll(0, in_nDy);
        else
            m_pMarkerArea->update(0, in_cRect.y(), m_pMarkerArea->width(), in_cRect.height());
    });
    connect(in_pDocument, &TextDocument::marksChanged, this, [this] {
        updateHighlights();
        m_pMarkerArea->update();
    });
    connect(in_pDocument->document(), &QTextDocument::contentsChanged, this, &TextEditorWidget::updateHighlights);
}

int TextEditorWidget::markerAreaWidth() const
{
    return fontMetrics().height() + 4;
}

void TextEditorWidget::gotoLine(int in_nLine, int in_nColumn, bool in_bCenterLine, bool)
{
    const int nBlock = qBound(0, in_nLine - 1, document()->blockCount() - 1);
    const QTextBlock cBlock = document()->findBlockByNumber(nBlock);
    QTextCursor cCursor(cBlock);
    cCursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, qBound(0, in_nColumn, cBlock.length() - 1));
    setTextCursor(cCursor);
    if (in_bCenterLine)
        centerCursor();
    else
        ensureCursorVisible();
}

int TextEditorWidget::currentLine() const
{
    return textCursor().blockNumber() + 1;
}

int TextEditorWidget::lineAt(int in_nY) const
{
    for (QTextBlock cBlock = firstVisibleBlock(); cBlock.isValid(); cBlock = cBlock.next()) {
        const QRectF cRect = blockBoundingGeometry(cBlock).translated(contentOffset());
        if (cRect.top() > in_nY)
            break;
        if (in_nY < cRect.bottom())
            return cBlock.blockNumber() + 1;
    }
    return 0;
}

void TextEditorWidget::resizeEvent(QResizeEvent* in_pEvent)
{
    QPlainTextEdit::resizeEvent(in_pEvent);
    const QRect cArea = contentsRect();
    m_pMarkerArea->setGeometry(QRect(cArea.left(), cArea.top(), markerAreaWidth(), cArea.height()));
}

void TextEditorWidget::paintMarkerArea(QPaintEvent* in_pEvent)
{
    QPainter cPainter(m_pMarkerArea);
    cPainter.fillRect(in_pEvent->rect(), palette().color(QPalette::Window));
    const int nSize = markerAreaWidth() - 4;
    const QList<TextMark*> cMarks = m_pDocument->marks();
    for (QTextBlock cBlock = firstVisibleBlock(); cBlock.isValid(); cBlock = cBlock.next()) {
        const QRectF cRect = blockBoundingGeometry(cBlock).translated(contentOffset());
        if (cRect.top() > in_pEvent->rect().bottom())
            break;
        // Lower priorities first, so that the highest is drawn on top.
        for (int nPriority = TextMark::LowPriority; nPriority <= TextMark::HighPriority; ++nPriority)
            for (const TextMark* pMark : cMarks)
                if (pMark->priority() == nPriority && pMark->lineNumber() == cBlock.blockNumber() + 1)
                    pMark->icon().paint(&cPainter, QRect(2, int(cRect.top()), nSize, nSize));
    }
}

void TextEditorWidget::updateHighlights()
{
    QList<QTextEdit::ExtraSelection> cSelections;
    for (const TextMark* pMark : m_pDocument->marks()) {
        if (!pMark->isLineHighlighted())
            continue;
        QTextEdit::ExtraSelection cSelection;
        cSelection.format.setBackground(QColor(255, 240, 150));
        cSelection.format.setProperty(QTextFormat::FullWidthSelection, true);
        cSelection.cursor = QTextCursor(document()->findBlockByNumber(pMark->lineNumber() - 1));
        cSelections.append(cSelection);
    }
    setExtraSelections(cSelections);
}

// The receivers may close the editor while the menu is open: the widget is held by a guard.
void TextEditorWidget::markContextMenu(QContextMenuEvent* in_pEvent)
{
    const int nLine = lineAt(in_pEvent->pos().y());
    if (nLine <= 0)
        return;
    QMenu cMenu;
    const QPointer<TextEditorWidget> pSelf(this);
    emit markContextMenuRequested(this, nLine, &cMenu);
    if (pSelf && !cMenu.actions().isEmpty())
        cMenu.exec(in_pEvent->globalPos());
}

void TextEditorWidget::markToolTip(QHelpEvent* in_pEvent)
{
    const int nLine = lineAt(in_pEvent->pos().y());
    if (nLine > 0)
        emit tooltipRequested(in_pEvent->globalPos(), nLine);
}

bool TextEditorWidget::textToolTip(QHelpEvent* in_pEvent)
{
    bool bHandled = false;
    emit tooltipOverrideRequested(this, in_pEvent->globalPos(), cursorForPosition(in_pEvent->pos()).position(),
                                  &bHandled);
    return bHandled;
}

bool TextEditorWidget::viewportEvent(QEvent* in_pEvent)
{
    if (in_pEvent->type() == QEvent::ToolTip && textToolTip(static_cast<QHelpEvent*>(in_pEvent)))
        return true;
    return QPlainTextEdit::viewportEvent(in_pEvent);
}

} // namespace TextEditor
