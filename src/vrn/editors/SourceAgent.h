#pragma once

#include "debugger/engine/VariableId.h"
#include "vrn/debugger/DebugLocation.h"

#include <QObject>

class QPlainTextEdit;

namespace Morvanth::Debugger {
class Breakpoint;
}

namespace Morvanth::Vrn::Debugger {
class DebugManager;
}

namespace Morvanth::Vrn::Editors {

// The debug mode's marks in source editors: the location of the current core and the breakpoints. Source
// editors with marks do not exist yet, so nothing is shown: no location is found, no breakpoint is marked.
class SourceAgent : public QObject
{
    Q_OBJECT

public:
    explicit SourceAgent(Vrn::Debugger::DebugManager* in_pManager);
    ~SourceAgent() override;

    // Looks up the location's source line and marks it; false (and out unchanged) when none is known.
    bool setLocation(const Vrn::Debugger::DebugLocation& in_cLocation, Vrn::Debugger::DebugLocation& out_cLocation);
    // Opens the location's file at its line; false when no editor is open.
    bool showFile(const Vrn::Debugger::DebugLocation& in_cLocation);
    void updateBreakpointMarks();
    void removeLocationMark();
    // The breakpoint marked at the line of the file; null when none.
    Morvanth::Debugger::Breakpoint* findBreakpointAt(const QString& in_cFile, int in_nLine, int in_nKind,
                                                     int in_nCategory) const;
    // The variables under the position; the flag tells whether an '&' stands before the name.
    Morvanth::Debugger::VariableList variablesAtPosition(QPlainTextEdit* in_pWidget, int in_nPosition,
                                                        bool* out_pAddressOf) const;

public slots:
    void onSourceCursorPositionChanged();

private:
    Vrn::Debugger::DebugManager* m_pManager;
};

} // namespace Morvanth::Vrn::Editors
