#pragma once

#include "debugger/engine/VariableId.h"
#include "vrn/debugger/CoreLocation.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QPlainTextEdit;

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

// The debug mode's marks in source editors: the location of the current core ("Zelk.Debugger.Mark.Location",
// its line highlighted) and one mark per breakpoint at its line with code ("Zelk.Debugger.Mark.Breakpoint").
class SourceAgent : public QObject
{
    Q_OBJECT

public:
    static constexpr char locationMarkId[] = "Zelk.Debugger.Mark.Location";
    static constexpr char breakpointMarkId[] = "Zelk.Debugger.Mark.Breakpoint";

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
    // The variables under the position; the flag tells whether an '&' stands before the name.
    Morvanth::Debugger::VariableList variablesAtPosition(QPlainTextEdit* in_pWidget, int in_nPosition,
                                                        bool* out_pAddressOf) const;
    const Vrn::Debugger::CoreLocation& location() const { return m_cLocation; }
    TextEditor::TextMark* locationMark() const { return m_pLocationMark; }
    // The breakpoint marks, in creation order.
    QList<TextEditor::TextMark*> breakpointMarks() const;

public slots:
    void onEditorOpened(Core::IEditor* in_pEditor);
    void onEditorsClosed(const QList<Core::IEditor*>& in_cEditors);
    void onSourceCursorPositionChanged();
    void onShowLocation();

private:
    struct BreakpointMarkEntry
    {
        TextEditor::TextDocument* document;
        TextEditor::TextMark* mark;
        Morvanth::Debugger::Breakpoint* breakpoint;
    };

    void updateLocationMark(Core::IEditor* in_pEditor);
    int locationIcon() const;
    void removeBreakpointMarks(TextEditor::TextDocument* in_pDocument);
    bool breakAddressAtCursor(quint64* out_pValue) const;

    // The agent outlives its manager.
    QPointer<Vrn::Debugger::DebugManager> m_pManager;
    Vrn::Debugger::CoreLocation m_cLocation;
    TextEditor::TextDocument* m_pLocationDocument = nullptr;
    TextEditor::TextMark* m_pLocationMark = nullptr;
    QList<BreakpointMarkEntry> m_cBreakpointMarks;
};

} // namespace Morvanth::Vrn::Editors
