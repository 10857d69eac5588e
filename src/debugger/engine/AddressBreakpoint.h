#pragma once

#include "debugger/engine/Breakpoint.h"

#include <cstdint>
#include <string>

namespace Morvanth::Debugger {

// A program breakpoint at one code address of one core; the symbol is the function name shown after it.
class AddressBreakpoint : public Breakpoint
{
    Q_OBJECT

public:
    AddressBreakpoint(const std::string& in_cCoreName, const BreakpointIcons* in_pIcons);
    // Always a plain address breakpoint, also from a tracepoint.
    AddressBreakpoint(const AddressBreakpoint& in_cOther);

    bool isEqual(const Breakpoint* in_pOther) const override;
    int resourceType() const override;
    QString toString() const override;
    Breakpoint* clone() const override;
    int kind() const override;
    QString kindName() const override;
    virtual void setCoreName(const std::string& in_cCoreName);

    std::uint64_t address() const;
    void setAddress(std::uint64_t in_nAddress);
    const std::string& coreName() const;
    const std::string& symbol() const;
    void setSymbol(const std::string& in_cSymbol);

private:
    std::string m_cCoreName;
    std::uint64_t m_nAddress;
    std::string m_cSymbol;
};

} // namespace Morvanth::Debugger
