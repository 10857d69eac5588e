#pragma once

#include "debugger/engine/VariableId.h"
#include "texteditor/DisplaySettings.h"
#include "vrn/debugger/CoreLocation.h"
#include "vrn/editors/PostfixExpression.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>

#include <functional>

class QPlainTextEdit;
class QTextDocument;

namespace CPlusPlus {
class Document;
}

namespace Core {
class IEditor;
}

namespace TextEditor {
class BaseTextEditor;
class TextDocument;
class TextMark;
}

namespace Morvanth::Debugger {
class Breakpoint;
}

namespace Morvanth::Vrn::Debugger {
class DebugManager;
}

namespace Morvanth::Vrn::Editors {

// Joins the source editors to the debug session: the location of the current core ("Zelk.Debugger.Mark.Location",
// its line highlighted), one mark per breakpoint at its line with code ("Zelk.Debugger.Mark.Breakpoint"), the
// editors' debugger actions, source breakpoints that follow inserted and removed lines, and the variables
// named by the text under the cursor.
class SourceAgent : public QObject
{
    Q_OBJECT

public:
    static constexpr char locationMarkId[] = "Zelk.Debugger.Mark.Location";
    static constexpr char breakpointMarkId[] = "Zelk.Debugger.Mark.Breakpoint";
    static constexpr char networkWarningId[] = "SourceAgent.NetworkFileWarning";

    explicit SourceAgent(Vrn::Debugger::DebugManager* in_pManager);
    ~SourceAgent() override;

    // Finds the location's source line (through the symbol manager when it has no file) and marks it; out
    // gets the location with its file and line. False, without a location mark, when no line is known.
    bool setLocation(const Vrn::Debugger::CoreLocation& in_cLocation, Vrn::Debugger::CoreLocation& out_cLocation);
    // Opens the location's file at its line; false when no editor opened.
    bool showFile(const Vrn::Debugger::CoreLocation& in_cLocation);
    // Draws every breakpoint's mark again in the open documents.
    void updateBreakpointMarks();
    void removeLocationMark();
    // The breakpoint marked at the line of the file; null when none.
    Morvanth::Debugger::Breakpoint* findBreakpointAt(const QString& in_cFile, int in_nLine, int in_nKind,
                                                     int in_nCategory) const;
    // The variables the expression under the position names (one per variable root that knows it, the
    // innermost scope first), expanding macro uses; the flag tells whether an '&' stands before the
    // expression (left as it was when there is no text).
    Morvanth::Debugger::VariableList variablesAtPosition(QPlainTextEdit* in_pWidget, int in_nPosition,
                                                        bool* out_pAddressOf) const;
    // The variables of every piece from the expression under the position to the line's end.
    Morvanth::Debugger::VariableList variablesToLineEnd(QPlainTextEdit* in_pWidget, int in_nPosition) const;
    // The expression under the position: the C expression that ends at the name the position touches, with
    // the members, elements and parenthesised operands before it ("p->x" on x, "s.a" on a in "s.a[1]",
    // "(&s)->m" on m, "i" in "a[i]"), macro uses expanded, blanks dropped, elements as ".[n]"; empty when the
    // position touches no name or the name ends no such expression (a call's member). The flag tells whether a
    // unary '&' stands before it.
    static QString expressionAt(const QString& in_cText, int in_nPosition, const CPlusPlus::Document* in_pDocument,
                                bool* out_pAddressOf);
    // The same for a position of a document, reading only the lines around it.
    static QString expressionInDocument(QTextDocument* in_pText, int in_nPosition,
                                        const CPlusPlus::Document* in_pDocument, bool* out_pAddressOf);
    // The expressions the text names under the position, the macro uses of the code-model document (may be
    // null) expanded; the flag as for variablesAtPosition.
    static QStringList expressionsAt(const QString& in_cText, int in_nPosition, const CPlusPlus::Document* in_pDocument,
                                     bool* out_pAddressOf);
    // The same for a position of a document, reading only the lines around it.
    static QStringList expressionsInDocument(QTextDocument* in_pText, int in_nPosition,
                                             const CPlusPlus::Document* in_pDocument, bool* out_pAddressOf);
    // One variable per variable root that knows the display name ("a.b", "p->x", "a[2]"); none for no text.
    Morvanth::Debugger::VariableList variablesFromText(const QString& in_cText) const;
    // The commands of the current source editor's cursor as they stand: nothing is read, flushed or selected.
    void updateActions();
    const Vrn::Debugger::CoreLocation& location() const { return m_cLocation; }
    TextEditor::TextMark* locationMark() const { return m_pLocationMark; }
    // The breakpoint marks, in creation order.
    QList<TextEditor::TextMark*> breakpointMarks() const;

public slots:
    void onDisplaySettingsChanged(const TextEditor::DisplaySettings& in_cSettings);
    void onEditorAboutToClose(Core::IEditor* in_pEditor);
    void onEditorOpened(Core::IEditor* in_pEditor);
    void onShowLocation();
    void onSourceCursorPositionChanged();
    void onSourceDisassembler();
    void onSourceDisassemblerNew();
    void onSourceRunTo();
    void onSourceSetPC();
    void onSourceVariable();
    void onSourceWatch();
    void onTextChanged();

private:
    // The expressions of the pieces from the start to the line end of a text that begins at the offset of
    // its document; the source gives the document's text (from, length) for macro arguments.
    static QStringList expressionsFrom(const QString& in_cText, int in_nOffset, int in_nStart, int in_nPosition,
                                       const CPlusPlus::Document* in_pDocument,
                                       const std::function<QString(int, int)>& in_fSource);
    // The found expression's text, macro uses expanded, blanks dropped, elements as ".[n]".
    static QString expressionUnder(const QString& in_cText, int in_nOffset, const PostfixExpression::Found& in_cFound,
                                   const CPlusPlus::Document* in_pDocument,
                                   const std::function<QString(int, int)>& in_fSource);
    // The lines of the document from the position's line back as far as the reader needs (it is given the
    // window's text and the position in it, and answers whether it needs text before the window's start), and on
    // to the position's line end; out the window's offset in the document.
    static QString documentWindow(QTextDocument* in_pText, int in_nPosition,
                                  const std::function<bool(const QString&, int)>& in_fNeedsMore, int* out_pOffset);
    Morvanth::Debugger::VariableList variablesOf(const QStringList& in_cExpressions) const;
    struct BreakpointMarkEntry
    {
        // The document may go without its editor closing first (shut-down); its marks are then skipped.
        QPointer<TextEditor::TextDocument> document;
        TextEditor::TextMark* mark;
        // Null once the breakpoint is gone, also when a new one was made where it lay in memory.
        QPointer<Morvanth::Debugger::Breakpoint> breakpoint;
        // The mark's line when the breakpoint last followed it: only edits since then move the breakpoint.
        int line;
    };

    void connectActions();
    TextEditor::BaseTextEditor* currentEditor() const;
    void updateLocationMark(Core::IEditor* in_pEditor);
    int locationIcon() const;
    void removeBreakpointMarks(TextEditor::TextDocument* in_pDocument);
    QSet<const Morvanth::Debugger::Breakpoint*> listedBreakpoints() const;
    static void removeMark(const QPointer<TextEditor::TextDocument>& in_pDocument, TextEditor::TextMark* in_pMark);
    // The breakpoint marks made again, the documents' signals left to the caller.
    void placeBreakpointMarks();
    // A document read again from its file moves no breakpoint; its marks are drawn again after.
    void onDocumentAboutToReload();
    void onDocumentReloaded();
    void warnOfNetworkFile(TextEditor::BaseTextEditor* in_pEditor) const;
    // The logical address of the current editor's line, through the current core's library; null for none.
    const void* breakAddressAtCursor() const;
    bool cursorAddressValue(quint64* out_pValue) const;
    void freeCursorAddress(const void* in_pAddress) const;
    void showDisassembler(bool in_bNewWindow);
    Morvanth::Debugger::VariableList variablesAtCursor(TextEditor::BaseTextEditor* in_pEditor) const;
    void selectLineVariables(TextEditor::BaseTextEditor* in_pEditor) const;
    void resolveElements(const Morvanth::Debugger::VariableId& in_cId) const;
    void selectVariables(const Morvanth::Debugger::VariableList& in_cVariables, bool in_bForce) const;
    bool isCoreViewShown(const QString& in_cPrefix, const QString& in_cCore) const;
    // The code model's document of the editor that shows the widget; null without one.
    QSharedPointer<CPlusPlus::Document> codeModelDocument(QPlainTextEdit* in_pWidget) const;

    // The agent outlives its manager.
    QPointer<Vrn::Debugger::DebugManager> m_pManager;
    Vrn::Debugger::CoreLocation m_cLocation;
    QPointer<TextEditor::TextDocument> m_pLocationDocument;
    TextEditor::TextMark* m_pLocationMark = nullptr;
    QList<BreakpointMarkEntry> m_cBreakpointMarks;
    int m_nLastLine = -1;
    int m_nReloading = 0;
    // What the cursor's last move found under it: a variable name, and one the variable lists know.
    bool m_bCursorOnVariable = false;
    bool m_bCursorVariableKnown = false;
};

} // namespace Morvanth::Vrn::Editors
