#pragma once

#include "debugger/engine/SourceBreakpoint.h"

namespace Morvanth::Debugger {

// Starts (start true) or ends a trace at a source line.
class SourceTracepoint : public SourceBreakpoint
{
    Q_OBJECT

public:
    SourceTracepoint(int in_nStart, const BreakpointIcons* in_pIcons, const TextBuilder& in_cTextBuilder);
    SourceTracepoint(const SourceTracepoint& in_cOther);

    int resourceType() const override;
    QString toString() const override;
    Breakpoint* clone() const override;
    const QIcon& stateIcon() const override;
    QString kindName() const override;

private:
    bool m_bStart;
};

} // namespace Morvanth::Debugger
