#pragma once

#include "coreplugin/Id.h"

#include <QIcon>
#include <QString>
#include <QTextCursor>

namespace TextEditor {

class TextDocument;

// What a click in an editor's marker area asks for.
enum TextMarkRequestKind { BreakpointRequest, BookmarkRequest, TaskMarkRequest };

// An icon in the marker area of the editors of a document, at a line. Once added to a document the mark
// moves with the text; deleting it takes it out of its document.
class TextMark
{
public:
    enum Priority { LowPriority, NormalPriority, HighPriority };

    TextMark(const QString& in_cFileName, int in_nLineNumber, Core::Id in_cCategory);
    virtual ~TextMark();
    TextMark(const TextMark&) = delete;
    TextMark& operator=(const TextMark&) = delete;

    QString fileName() const { return m_cFileName; }
    // The line (from 1) the mark stands at now.
    int lineNumber() const;
    // Moves the mark to a line of its document (clamped to the document's lines).
    void move(int in_nLine);
    Core::Id category() const { return m_cCategory; }
    QIcon icon() const { return m_cIcon; }
    void setIcon(const QIcon& in_cIcon);
    QString toolTip() const { return m_cToolTip; }
    void setToolTip(const QString& in_cToolTip) { m_cToolTip = in_cToolTip; }
    Priority priority() const { return m_nPriority; }
    void setPriority(Priority in_nPriority) { m_nPriority = in_nPriority; }
    // The editors highlight the whole line of the mark.
    bool isLineHighlighted() const { return m_bHighlighted; }
    void setLineHighlighted(bool in_bHighlighted);
    TextDocument* document() const { return m_pDocument; }

private:
    friend class TextDocument;
    void attach(TextDocument* in_pDocument);
    void updateDocument() const;
    // After an edit from in_nFrom to in_nTo (its end now) that added in_nLines lines (fewer than 0: removed):
    // a mark past the edit keeps its known line moved by that many, one inside it looks its line up again.
    void followEdit(int in_nFrom, int in_nTo, int in_nLines);

    QString m_cFileName;
    int m_nLine;
    Core::Id m_cCategory;
    QIcon m_cIcon;
    QString m_cToolTip;
    Priority m_nPriority = NormalPriority;
    bool m_bHighlighted = false;
    TextDocument* m_pDocument = nullptr;
    QTextCursor m_cPosition;
    // The line at m_cPosition, while known (0: looked up at the next request).
    mutable int m_nKnownLine = 0;
};

} // namespace TextEditor
