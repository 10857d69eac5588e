/*
 * Shows a text document with a margin for mark icons and line numbers, and highlights the current
 * line and marked lines. The margin is a child widget that hands its painting and mouse events
 * back to the editor, which maps heights to lines through lineAt. Changes of marks, text, cursor
 * and settings arrive as signals and end in updateHighlights, updateMarkerAreaWidth or a repaint
 * of the margin. To repaint little, the widget remembers the icons it last compared and refreshes
 * just the lines that differ. Around a reload it stores and restores the cursor and scroll
 * position.
 */
#include "texteditor/TextEditorWidget.h"

#include "texteditor/TextDocument.h"
#include "texteditor/GenericHighlighter.h"
#include "texteditor/TextEditorSettings.h"

#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QtMath>

#include <algorithm>
#include <utility>

namespace TextEditor {

namespace {

// The marks from the first on that share its line and priority: side by side in the icon column, each kept
// whole (a higher priority's marks are drawn later, over them). Returns the mark after them.
template <typename Iterator>
Iterator paintMarkGroup(QPainter* in_pPainter, Iterator in_itFirst, Iterator in_itEnd, int in_nTop, int in_nSize)
{
    // The range must not be empty: the first mark matches itself, so the count below is at least 1
    // and the division holds.
    const auto itEnd = std::find_if(in_itFirst, in_itEnd, [in_itFirst](const auto& in_cSpot) {
        return in_cSpot.line != in_itFirst->line || in_cSpot.priority != in_itFirst->priority;
    });
    const int nCount = int(itEnd - in_itFirst);
    // Three marks in 16 pixels get 5 each, at x 2, 7 and 12. With more marks than pixels the width
    // stays at 1 rather than falling to 0.
    const int nWidth = qMax(1, in_nSize / nCount);
    for (int i = 0; i < nCount; ++i)
        in_itFirst[i].mark->icon().paint(in_pPainter, QRect(2 + i * nWidth, in_nTop, nWidth, in_nSize));
    return itEnd;
}

} // namespace

// The margin left of the text. It keeps no state but the editor, its parent, and turns events into
// calls on it. Its top is level with the viewport's, as the top viewport margin is 0, so a y
// position here can go to lineAt unchanged.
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
        // Tooltip events count as handled even where no line is hit, so they do not travel on to
        // the parent editor.
        if (in_pEvent->type() != QEvent::ToolTip)
            return QWidget::event(in_pEvent);
        m_pEditor->markToolTip(static_cast<QHelpEvent*>(in_pEvent));
        return true;
    }
    void mousePressEvent(QMouseEvent* in_pEvent) override
    {
        // The line is 0 below the last line of text, and a click there requests nothing.
        const int nLine = m_pEditor->lineAt(in_pEvent->pos().y());
        if (in_pEvent->button() == Qt::LeftButton && nLine > 0 && m_pEditor->requestMarkEnabled())
            emit m_pEditor->markRequested(m_pEditor, nLine, BreakpointRequest);
    }

private:
    TextEditorWidget* m_pEditor;
};

TextEditorWidget::TextEditorWidget(TextDocument* in_pDocument, QWidget* in_pParent)
    : QPlainTextEdit(in_pParent), m_pDocument(nullptr), m_pMarkerArea(new MarkerArea(this))
{
    setObjectName(QStringLiteral("TextEditorWidget"));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setViewportMargins(markerAreaWidth(), 0, 0, 0);
    // A scroll moves the margin's pixels along with the text; any other update repaints the strip
    // beside the changed rectangle.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& in_cRect, int in_nDy) {
        if (in_nDy)
            m_pMarkerArea->scroll(0, in_nDy);
        else
            m_pMarkerArea->update(0, in_cRect.y(), m_pMarkerArea->width(), in_cRect.height());
    });
    if (in_pDocument)
        setTextDocument(in_pDocument);
    addDisplayFeatures();
}

void TextEditorWidget::setTextDocument(TextDocument* in_pDocument)
{
    if (m_pDocument)
        disconnect(m_pDocument, nullptr, this, nullptr);
    m_pDocument = in_pDocument;
    setDocument(in_pDocument->document());
    connect(in_pDocument, &TextDocument::marksChanged, this, [this] {
        updateHighlights();
        updateChangedMarkLines();
    });
    // The two belong together: the place is stored before a reload replaces the text and is put
    // back once the new text is there.
    connect(in_pDocument, &Core::IDocument::aboutToReload, this, &TextEditorWidget::keepPlace);
    connect(in_pDocument, &Core::IDocument::reloadFinished, this, &TextEditorWidget::restorePlace);
    // Queued, so the highlights are rebuilt after the edit is complete and not in the midst of it.
    connect(in_pDocument->document(), &QTextDocument::contentsChanged, this, &TextEditorWidget::updateHighlights,
            Qt::QueuedConnection);
    // An edit moves marks without telling: the next change of marks repaints the whole margin.
    connect(in_pDocument->document(), &QTextDocument::contentsChange, this, [this] { m_bMarkIconsStale = true; });
    updateHighlights();
    updateMarkerAreaWidth();
    // The starting point for the next comparison. Without it the first change of marks would be
    // compared with the icons of the previous document.
    m_cMarkIcons = markIcons();
    m_bMarkIconsStale = false;
    m_pMarkerArea->update();
}

int TextEditorWidget::markerAreaWidth() const
{
    return iconColumnWidth() + lineNumberWidth();
}

void TextEditorWidget::gotoLine(int in_nLine, int in_nColumn, bool in_bCenterLine, bool)
{
    // Lines count from 1 and columns from 0, and both are clamped. A block's length includes its
    // separator, so for the line abc it is 4, and column 10 becomes 3, the end of the text.
    const int nBlock = qBound(0, in_nLine - 1, document()->blockCount() - 1);
    const QTextBlock cBlock = document()->findBlockByNumber(nBlock);
    QTextCursor cCursor(cBlock);
    cCursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, qBound(0, in_nColumn, cBlock.length() - 1));
    // Even when the cursor is left alone, the scrolling below still takes place.
    if (!holdsCursor(cCursor))
        setTextCursor(cCursor);
    if (in_bCenterLine)
        centerCursor();
    else
        ensureCursorVisible();
}

void TextEditorWidget::keepPlace()
{
    const QTextCursor cCursor = textCursor();
    // Line and column are stored rather than the absolute position, which would shift with a
    // change of length in any earlier line.
    m_cPlace = {cCursor.blockNumber(), cCursor.positionInBlock(), verticalScrollBar()->value(),
                horizontalScrollBar()->value()};
}

// Clamped to the text as it is now.
void TextEditorWidget::restorePlace()
{
    const QTextBlock cBlock = document()->findBlockByNumber(qBound(0, m_cPlace.line, document()->blockCount() - 1));
    QTextCursor cCursor(cBlock);
    cCursor.setPosition(cBlock.position() + qBound(0, m_cPlace.column, cBlock.length() - 1));
    setTextCursor(cCursor);
    // The scroll bars come last, because setting the cursor may scroll the view to make it
    // visible.
    verticalScrollBar()->setValue(m_cPlace.top);
    horizontalScrollBar()->setValue(m_cPlace.left);
}

// Setting the cursor the widget already holds repaints its line and scrolls it into view sideways. Without
// focus (no blink to restart) and with the line in view, unscrolled sideways, it would change nothing else.
bool TextEditorWidget::holdsCursor(const QTextCursor& in_cCursor) const
{
    const QTextCursor cHeld = textCursor();
    if (hasFocus() || cHeld.position() != in_cCursor.position() || cHeld.anchor() != in_cCursor.anchor()
        || cHeld.verticalMovementX() != in_cCursor.verticalMovementX()
        || cHeld.keepPositionOnInsert() != in_cCursor.keepPositionOnInsert()
        || cHeld.visualNavigation() != in_cCursor.visualNavigation() || horizontalScrollBar()->value() != 0)
        return false;
    const QRect cCursor = cursorRect();
    // Room that must be left to the right of the cursor: with an average character width of 8 it
    // is 26 pixels. A cursor nearer to the edge counts as not held, so it is set again.
    const int nMargin = 2 * fontMetrics().averageCharWidth() + 10;
    return cCursor.top() >= 0 && cCursor.bottom() < viewport()->height()
           && cCursor.right() + nMargin < viewport()->width();
}

int TextEditorWidget::currentLine() const
{
    return textCursor().blockNumber() + 1;
}

int TextEditorWidget::lineAt(int in_nY) const
{
    // Walks down from the first visible block and stops once a block begins below the position. A
    // hidden block has no height, so it can't match and is passed over. The result counts from 1;
    // 0 means there is no line at that height.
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
    // The viewport margins only reserve the space; the margin widget has to be laid over it by
    // hand whenever the size changes.
    const QRect cArea = contentsRect();
    m_pMarkerArea->setGeometry(QRect(cArea.left(), cArea.top(), markerAreaWidth(), cArea.height()));
}

void TextEditorWidget::paintMarkerArea(QPaintEvent* in_pEvent)
{
    QPainter cPainter(m_pMarkerArea);
    cPainter.fillRect(in_pEvent->rect(), palette().color(QPalette::Window));
    paintLineNumbers(&cPainter, in_pEvent->rect());
    if (!m_pDocument || !m_bMarksVisible)
        return;
    // The column is the font height plus 4 while marks are visible, so a font 16 pixels high gives
    // a column of 20 and icons of 16.
    const int nSize = iconColumnWidth() - 4;
    const QVector<MarkSpot> cSpots = markSpots();
    auto it = cSpots.cbegin();
    for (QTextBlock cBlock = firstVisibleBlock(); cBlock.isValid(); cBlock = cBlock.next()) {
        const QRectF cRect = blockBoundingGeometry(cBlock).translated(contentOffset());
        if (cRect.top() > in_pEvent->rect().bottom())
            break;
        const int nLine = cBlock.blockNumber() + 1;
        it = std::lower_bound(it, cSpots.cend(), nLine,
                              [](const MarkSpot& in_cSpot, int in_nLine) { return in_cSpot.line < in_nLine; });
        // One round paints one priority of the line; the next higher priority follows and covers
        // it.
        while (it != cSpots.cend() && it->line == nLine)
            it = paintMarkGroup(&cPainter, it, cSpots.cend(), int(cRect.top()), nSize);
    }
}

// By line, then lower priorities first (the highest is drawn on top), then in the document's order.
QVector<TextEditorWidget::MarkSpot> TextEditorWidget::markSpots() const
{
    QVector<MarkSpot> cSpots;
    if (!m_pDocument)
        return cSpots;
    const QList<TextMark*> cMarks = m_pDocument->marks();
    cSpots.reserve(cMarks.size());
    for (const TextMark* pMark : cMarks)
        cSpots.append({pMark->lineNumber(), pMark->priority(), pMark});
    // The sort must be stable, or marks of equal line and priority could change places from one
    // paint to the next.
    std::stable_sort(cSpots.begin(), cSpots.end(), [](const MarkSpot& in_cA, const MarkSpot& in_cB) {
        return in_cA.line != in_cB.line ? in_cA.line < in_cB.line : in_cA.priority < in_cB.priority;
    });
    return cSpots;
}

QVector<TextEditorWidget::MarkIcon> TextEditorWidget::markIcons() const
{
    const QVector<MarkSpot> cSpots = markSpots();
    QVector<MarkIcon> cIcons;
    cIcons.reserve(cSpots.size());
    // The cache key stands for the icon's contents, so a mark whose icon was exchanged shows up as
    // changed although its line and priority are the same.
    for (const MarkSpot& cSpot : cSpots)
        cIcons.append({cSpot.line, cSpot.priority, cSpot.mark->icon().cacheKey()});
    return cIcons;
}

// Both lists are sorted by line: each line's run of icons is compared with the line's run in the other.
void TextEditorWidget::updateChangedMarkLines()
{
    // Stores the new icons and hands back the old ones, so the next call compares with the state
    // seen here.
    const QVector<MarkIcon> cOld = std::exchange(m_cMarkIcons, markIcons());
    // After an edit the remembered line numbers may no longer match what is on screen, so a
    // comparison by line would miss places. The whole margin is repainted once and the flag is
    // cleared.
    if (std::exchange(m_bMarkIconsStale, false)) {
        m_pMarkerArea->update();
        return;
    }
    const QVector<MarkIcon>& cNew = m_cMarkIcons;
    auto itOld = cOld.cbegin();
    auto itNew = cNew.cbegin();
    while (itOld != cOld.cend() || itNew != cNew.cend()) {
        const int nLine = itNew == cNew.cend() || (itOld != cOld.cend() && itOld->line < itNew->line) ? itOld->line
                                                                                                      : itNew->line;
        const auto other = [nLine](const MarkIcon& in_cIcon) { return in_cIcon.line != nLine; };
        const auto itOldEnd = std::find_if(itOld, cOld.cend(), other);
        const auto itNewEnd = std::find_if(itNew, cNew.cend(), other);
        // The form with both ends also compares the lengths, so an icon added to or removed from a
        // line counts as a difference.
        if (!std::equal(itOld, itOldEnd, itNew, itNewEnd))
            updateMarkerLine(nLine);
        itOld = itOldEnd;
        itNew = itNewEnd;
    }
}

// A line not laid out yet repaints the whole margin.
void TextEditorWidget::updateMarkerLine(int in_nLine)
{
    const QTextBlock cBlock = document()->findBlockByNumber(in_nLine - 1);
    const QRectF cRect = cBlock.isValid() ? blockBoundingGeometry(cBlock).translated(contentOffset()) : QRectF();
    if (cRect.isEmpty()) {
        m_pMarkerArea->update();
        return;
    }
    const int nTop = int(cRect.top()) - 1;
    // An icon can be taller than its line, so the larger height counts, with a pixel to spare
    // above and below. A line of 16.4 and a column of 20 pixels give 22.
    const int nHeight = qMax(qCeil(cRect.height()), iconColumnWidth()) + 2;
    m_pMarkerArea->update(0, nTop, m_pMarkerArea->width(), nHeight);
}

void TextEditorWidget::updateHighlights()
{
    QList<QTextEdit::ExtraSelection> cSelections = currentLineSelection();
    for (const TextMark* pMark : m_pDocument ? m_pDocument->marks() : QList<TextMark*>()) {
        if (!pMark->isLineHighlighted())
            continue;
        QTextEdit::ExtraSelection cSelection;
        cSelection.format.setBackground(QColor(255, 240, 150));
        cSelection.format.setProperty(QTextFormat::FullWidthSelection, true);
        // The cursor selects no text; the full width property makes the background cover the whole
        // line.
        cSelection.cursor = QTextCursor(document()->findBlockByNumber(pMark->lineNumber() - 1));
        cSelections.append(cSelection);
    }
    if (!holdsSelections(cSelections))
        setExtraSelections(cSelections);
}

// Selections set again as they are repaint their lines when two of them begin at one place.
bool TextEditorWidget::holdsSelections(const QList<QTextEdit::ExtraSelection>& in_cSelections) const
{
    const QList<QTextEdit::ExtraSelection> cHeld = extraSelections();
    // The comparison goes by position in the list, so the same selections in another order count
    // as different and are set again.
    if (cHeld.size() != in_cSelections.size())
        return false;
    for (int i = 0; i < cHeld.size(); ++i) {
        const QTextCursor& cOld = cHeld.at(i).cursor;
        const QTextCursor& cNew = in_cSelections.at(i).cursor;
        if (cOld.position() != cNew.position() || cOld.anchor() != cNew.anchor()
            || cHeld.at(i).format != in_cSelections.at(i).format)
            return false;
    }
    return true;
}

// The receivers may close the editor while the menu is open: the widget is held by a guard.
void TextEditorWidget::markContextMenu(QContextMenuEvent* in_pEvent)
{
    const int nLine = lineAt(in_pEvent->pos().y());
    if (nLine <= 0)
        return;
    // The menu lives on the stack: receivers fill it during the signal and must not keep the
    // pointer. If none adds an entry, no menu appears.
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
    // Stays false when no receiver sets it, and the event then takes its normal course. Receivers
    // get a character position in the document here, whereas the margin's tooltip signal carries a
    // line.
    bool bHandled = false;
    emit tooltipOverrideRequested(this, in_pEvent->globalPos(), cursorForPosition(in_pEvent->pos()).position(),
                                  &bHandled);
    return bHandled;
}

bool TextEditorWidget::viewportEvent(QEvent* in_pEvent)
{
    // Handled at the viewport, because cursorForPosition expects viewport coordinates.
    if (in_pEvent->type() == QEvent::ToolTip && textToolTip(static_cast<QHelpEvent*>(in_pEvent)))
        return true;
    return QPlainTextEdit::viewportEvent(in_pEvent);
}

void TextEditorWidget::focusInEvent(QFocusEvent* in_pEvent)
{
    QPlainTextEdit::focusInEvent(in_pEvent);
    emit focusIn();
}

void TextEditorWidget::addDisplayFeatures()
{
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TextEditorWidget::updateHighlights,
            Qt::QueuedConnection);
    // Another digit in the line count needs a wider margin.
    connect(this, &QPlainTextEdit::blockCountChanged, this, &TextEditorWidget::updateMarkerAreaWidth);
    if (TextEditorSettings* pSettings = TextEditorSettings::instance())
        connect(pSettings, &TextEditorSettings::displaySettingsChanged, this, [this] {
            updateMarkerAreaWidth();
            updateHighlights();
        });
}

int TextEditorWidget::iconColumnWidth() const
{
    // With marks hidden, 2 pixels remain as a gap before the line numbers.
    return m_bMarksVisible ? fontMetrics().height() + 4 : 2;
}

bool TextEditorWidget::lineNumbersVisible() const
{
    // Both the widget's own switch and the shared setting must be on.
    return m_bLineNumbers && TextEditorSettings::displaySettings().m_displayLineNumbers;
}

void TextEditorWidget::setLineNumbersVisible(bool in_bVisible)
{
    m_bLineNumbers = in_bVisible;
    updateMarkerAreaWidth();
    m_pMarkerArea->update();
}

int TextEditorWidget::lineNumberWidth() const
{
    if (!lineNumbersVisible())
        return 0;
    // Wide enough for the last line's number: with digits 8 pixels wide, 999 lines need 30 pixels
    // and 1000 lines need 38.
    const int nDigits = QString::number(qMax(1, blockCount())).size();
    return fontMetrics().horizontalAdvance(QLatin1Char('9')) * nDigits + 6;
}

void TextEditorWidget::updateMarkerAreaWidth()
{
    // Called for each change of the line count, though the width seldom changes; leaving early
    // avoids laying out the viewport again.
    if (viewportMargins().left() == markerAreaWidth())
        return;
    setViewportMargins(markerAreaWidth(), 0, 0, 0);
    const QRect cArea = contentsRect();
    m_pMarkerArea->setGeometry(QRect(cArea.left(), cArea.top(), markerAreaWidth(), cArea.height()));
}

void TextEditorWidget::setMarksVisible(bool in_bVisible)
{
    m_bMarksVisible = in_bVisible;
    updateMarkerAreaWidth();
    m_pMarkerArea->update();
}

// Numbers right-aligned after the icon column, the current line's in bold.
void TextEditorWidget::paintLineNumbers(QPainter* in_pPainter, const QRect& in_cRect)
{
    if (!lineNumbersVisible())
        return;
    const int nLeft = iconColumnWidth();
    // Of the 6 spare pixels in the column, 4 stay free between the numbers and the text.
    const int nWidth = lineNumberWidth() - 4;
    const int nCurrent = textCursor().blockNumber();
    in_pPainter->setPen(palette().color(QPalette::Disabled, QPalette::Text));
    for (QTextBlock cBlock = firstVisibleBlock(); cBlock.isValid(); cBlock = cBlock.next()) {
        const QRectF cRect = blockBoundingGeometry(cBlock).translated(contentOffset());
        if (cRect.top() > in_cRect.bottom())
            break;
        // Hidden blocks and those above the area to paint are skipped, not taken as the end, since
        // blocks to be painted may follow.
        if (!cBlock.isVisible() || cRect.bottom() < in_cRect.top())
            continue;
        // Starts from the widget's font for each number, so the bold of the current line does not
        // carry over to the next.
        QFont cFont = font();
        cFont.setBold(cBlock.blockNumber() == nCurrent);
        in_pPainter->setFont(cFont);
        in_pPainter->drawText(QRect(nLeft, int(cRect.top()), nWidth, fontMetrics().height()), Qt::AlignRight,
                              QString::number(cBlock.blockNumber() + 1));
    }
}

QList<QTextEdit::ExtraSelection> TextEditorWidget::currentLineSelection() const
{
    if (!TextEditorSettings::displaySettings().m_highlightCurrentLine)
        return {};
    QTextEdit::ExtraSelection cSelection;
    cSelection.format.setBackground(palette().color(QPalette::AlternateBase));
    cSelection.format.setProperty(QTextFormat::FullWidthSelection, true);
    cSelection.cursor = textCursor();
    // With a selection of several lines left in the cursor, the highlight would cover them all
    // instead of the cursor's line.
    cSelection.cursor.clearSelection();
    return {cSelection};
}

int TextEditorWidget::rowCount() const
{
    // Counts whole rows: a viewport 330 pixels high with a line spacing of 16 holds 20. A spacing
    // of 0 gives 0 rather than a division by zero.
    const int nLine = fontMetrics().lineSpacing();
    return nLine > 0 ? viewport()->height() / nLine : 0;
}

void TextEditorWidget::showDefaultContextMenu(QContextMenuEvent* in_pEvent, Core::Id in_cMenuContextId)
{
    QMenu cMenu;
    // An unknown menu id gives no container, and the menu then has the standard entries alone.
    // Adding an existing action does not pass on its ownership, so the container keeps its actions
    // when this menu goes.
    if (Core::ActionContainer* pContainer = Core::ActionManager::actionContainer(in_cMenuContextId)) {
        for (QAction* pAction : pContainer->menu()->actions())
            cMenu.addAction(pAction);
        cMenu.addSeparator();
    }
    // The standard actions belong to this menu, so it must live until exec returns and can be
    // deleted only then.
    QMenu* pStandard = createStandardContextMenu();
    for (QAction* pAction : pStandard->actions())
        cMenu.addAction(pAction);
    cMenu.exec(in_pEvent->globalPos());
    delete pStandard;
}

void TextEditorWidget::unCommentSelection()
{
    // The qualifier is needed: without it the name would find this method and not the free
    // function.
    Utils::unCommentSelection(this, m_cCommentDefinition);
}

void TextEditorWidget::setGenericHighlighting(bool in_bEnabled)
{
    delete m_pHighlighter;
    if (!in_bEnabled || !m_pDocument)
        return;
    // The highlighter is a child of the text document, so a second widget on the same document
    // finds the first one's and takes it, instead of having the text formatted twice.
    m_pHighlighter = m_pDocument->document()->findChild<GenericHighlighter*>(QString(), Qt::FindDirectChildrenOnly);
    if (m_pHighlighter)
        return;
    m_pHighlighter = new GenericHighlighter(m_pDocument->document());
    auto follow = [this] {
        if (m_pHighlighter && m_pDocument)
            m_pHighlighter->setLanguage(GenericHighlighter::languageForFile(m_pDocument->filePath().toString()));
    };
    connect(m_pDocument, &Core::IDocument::filePathChanged, m_pHighlighter, follow);
    // The signal covers later changes of the path; the present path gets its language here.
    follow();
}

void TextEditorWidget::contextMenuEvent(QContextMenuEvent* in_pEvent)
{
    // The language is derived from the file path at each request, so a document renamed to another
    // type gets the fitting menu at the next click.
    if (m_pDocument
        && GenericHighlighter::languageForFile(m_pDocument->filePath().toString()) == GenericHighlighter::C)
        showDefaultContextMenu(in_pEvent, Core::Id("CppEditor.ContextMenu"));
    else
        QPlainTextEdit::contextMenuEvent(in_pEvent);
}

} // namespace TextEditor
