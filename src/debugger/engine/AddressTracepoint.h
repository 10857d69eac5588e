#pragma once

#include "debugger/engine/AddressBreakpoint.h"

namespace Morvanth::Debugger {

// Starts (start true) or ends a trace at one code address.
class AddressTracepoint : public AddressBreakpoint
{
    Q_OBJECT

public:
    AddressTracepoint(int in_nStart, const std::string& in_cCoreName, const BreakpointIcons* in_pIcons);
    AddressTracepoint(const AddressTracepoint& in_cOther);

    int resourceType() const override;
    QString toString() const override;
    Breakpoint* clone() const override;
    const QIcon& stateIcon() const override;
    QString kindName() const override;

private:
    bool m_bStart;
};

} // namespace Morvanth::Debugger
