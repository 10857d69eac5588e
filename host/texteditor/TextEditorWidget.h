#pragma once

#include "texteditor/TextMark.h"

#include <QPlainTextEdit>

class QContextMenuEvent;
class QHelpEvent;
class QMenu;

namespace TextEditor {

class TextDocument;

// The text editor's widget: the text with a marker area on its left that shows the document's marks;
// the lines of highlighted marks are highlighted. A click into the marker area asks for a breakpoint mark
// at that line while mark requests are enabled.
class TextEditorWidget : public QPlainTextEdit
{
    Q_OBJECT

public:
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

protected:
    void resizeEvent(QResizeEvent* in_pEvent) override;
    bool viewportEvent(QEvent* in_pEvent) override;

private:
    friend class MarkerArea;
    void paintMarkerArea(QPaintEvent* in_pEvent);
    void updateHighlights();
    // The marker area's menu and tool tip, and the text's tool tip.
    void markContextMenu(QContextMenuEvent* in_pEvent);
    void markToolTip(QHelpEvent* in_pEvent);
    bool textToolTip(QHelpEvent* in_pEvent);

    TextDocument* m_pDocument;
    QWidget* m_pMarkerArea;
    bool m_bRequestMarks = false;
};

} // namespace TextEditor
