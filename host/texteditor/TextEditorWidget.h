#pragma once

#include "coreplugin/Id.h"
#include "texteditor/TextMark.h"
#include "utils/CommentDefinition.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QVector>

class QContextMenuEvent;
class QHelpEvent;
class QMenu;
class QPainter;

namespace TextEditor {

class TextDocument;

// The text editor's widget: the text with a marker area on its left that shows the document's marks;
// the lines of highlighted marks are highlighted. A click into the marker area asks for a breakpoint mark
// at that line while mark requests are enabled.
class TextEditorWidget : public QPlainTextEdit
{
    Q_OBJECT

public:
    // Without a document the widget waits for setTextDocument.
    explicit TextEditorWidget(TextDocument* in_pDocument, QWidget* in_pParent = nullptr);

    TextDocument* textDocument() const { return m_pDocument; }
    // Line from 1, column from 0; a line outside the text goes to its nearest end.
    void gotoLine(int in_nLine, int in_nColumn = 0, bool in_bCenterLine = true, bool in_bAnimate = false);
    int currentLine() const;
    void setRequestMarkEnabled(bool in_bEnabled) { m_bRequestMarks = in_bEnabled; }
    bool requestMarkEnabled() const { return m_bRequestMarks; }
    // The marker area's width, and the line (from 1) at a height in the viewport; 0 below the last line.
    int markerAreaWidth() const;
    int lineAt(int in_nY) const;

    // Editor factories' options.
    void setTextDocument(TextDocument* in_pDocument);
    void setCommentDefinition(const Utils::CommentDefinition& in_cDefinition) { m_cCommentDefinition = in_cDefinition; }
    const Utils::CommentDefinition& commentDefinition() const { return m_cCommentDefinition; }
    void setMarksVisible(bool in_bVisible);
    bool marksVisible() const { return m_bMarksVisible; }
    void setCodeFoldingSupported(bool in_bSupported) { m_bCodeFolding = in_bSupported; }
    bool codeFoldingSupported() const { return m_bCodeFolding; }
    void setParenthesesMatchingEnabled(bool in_bEnabled) { m_bParenthesesMatching = in_bEnabled; }
    bool isParenthesesMatchingEnabled() const { return m_bParenthesesMatching; }
    // A highlighter for C and assembler by the file's MIME type.
    void setGenericHighlighting(bool in_bEnabled);
    // Line numbers and the current line's highlight follow the display settings; a widget can hide its numbers.
    bool lineNumbersVisible() const;
    void setLineNumbersVisible(bool in_bVisible);
    // Whole lines the viewport shows.
    int rowCount() const;
    // The menu of the action container, followed by the edit actions; shown at the event's position.
    void showDefaultContextMenu(QContextMenuEvent* in_pEvent, Core::Id in_cMenuContextId);

public slots:
    // Line comments on or off for the selected lines, in the comment style of the editor.
    virtual void unCommentSelection();

signals:
    void markRequested(TextEditor::TextEditorWidget* in_pWidget, int in_nLine, TextEditor::TextMarkRequestKind in_eKind);
    // A right-click into the marker area: receivers add their actions to the menu, shown afterwards when
    // it has any.
    void markContextMenuRequested(TextEditor::TextEditorWidget* in_pWidget, int in_nLine, QMenu* in_pMenu);
    // The pointer rests on the marker area at the line.
    void tooltipRequested(const QPoint& in_cGlobalPos, int in_nLine);
    // The pointer rests on the text at the position; a receiver that shows its own tip sets handled, else
    // the widget's own tip is shown.
    void tooltipOverrideRequested(TextEditor::TextEditorWidget* in_pWidget, const QPoint& in_cGlobalPos,
                                  int in_nPosition, bool* inout_pHandled);
    // The widget got the keyboard focus.
    void focusIn();

protected:
    // C sources show the code model's context menu.
    void contextMenuEvent(QContextMenuEvent* in_pEvent) override;
    void resizeEvent(QResizeEvent* in_pEvent) override;
    bool viewportEvent(QEvent* in_pEvent) override;
    void focusInEvent(QFocusEvent* in_pEvent) override;

private:
    friend class MarkerArea;
    // A mark at its line, in the order the margin paints them.
    struct MarkSpot
    {
        int line;
        int priority;
        const TextMark* mark;
    };
    // What the margin shows of a mark.
    struct MarkIcon
    {
        int line;
        int priority;
        qint64 icon;
        bool operator==(const MarkIcon& in_cOther) const
        {
            return line == in_cOther.line && priority == in_cOther.priority && icon == in_cOther.icon;
        }
    };
    bool holdsCursor(const QTextCursor& in_cCursor) const;
    // The text read again from its file: the cursor and the view stay where they were.
    void keepPlace();
    void restorePlace();
    void paintMarkerArea(QPaintEvent* in_pEvent);
    QVector<MarkSpot> markSpots() const;
    QVector<MarkIcon> markIcons() const;
    // Repaints the margin's lines whose marks differ from those it was last told of.
    void updateChangedMarkLines();
    void updateMarkerLine(int in_nLine);
    // Line numbers, the current line's highlight and their settings.
    void addDisplayFeatures();
    int iconColumnWidth() const;
    int lineNumberWidth() const;
    void paintLineNumbers(QPainter* in_pPainter, const QRect& in_cRect);
    QList<QTextEdit::ExtraSelection> currentLineSelection() const;
    void updateMarkerAreaWidth();
    void updateHighlights();
    bool holdsSelections(const QList<QTextEdit::ExtraSelection>& in_cSelections) const;
    // The marker area's menu and tool tip, and the text's tool tip.
    void markContextMenu(QContextMenuEvent* in_pEvent);
    void markToolTip(QHelpEvent* in_pEvent);
    bool textToolTip(QHelpEvent* in_pEvent);

    TextDocument* m_pDocument;
    QWidget* m_pMarkerArea;
    bool m_bRequestMarks = false;
    Utils::CommentDefinition m_cCommentDefinition;
    bool m_bMarksVisible = true;
    bool m_bLineNumbers = true;
    bool m_bCodeFolding = false;
    bool m_bParenthesesMatching = false;
    // The icons as the margin was last told of them.
    QVector<MarkIcon> m_cMarkIcons;
    bool m_bMarkIconsStale = false;
    // Shared with the other widgets on the document.
    QPointer<class GenericHighlighter> m_pHighlighter;
    // Where the cursor (line and column from 0) and the view were before a reload.
    struct Place
    {
        int line = 0;
        int column = 0;
        int top = 0;
        int left = 0;
    } m_cPlace;
};

} // namespace TextEditor
