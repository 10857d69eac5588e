#pragma once

#include "texteditor/TextMark.h"

#include <QPlainTextEdit>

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

protected:
    void resizeEvent(QResizeEvent* in_pEvent) override;

private:
    friend class MarkerArea;
    void paintMarkerArea(QPaintEvent* in_pEvent);
    void updateHighlights();

    TextDocument* m_pDocument;
    QWidget* m_pMarkerArea;
    bool m_bRequestMarks = false;
};

} // namespace TextEditor
