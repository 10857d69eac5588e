#pragma once

#include "debugger/engine/Breakpoint.h"

#include <cstdint>
#include <string>

namespace Morvanth::Debugger {

// Stops on a read or write access within an address range (last address included) of one core.
class DataBreakpoint : public Breakpoint
{
    Q_OBJECT

public:
    DataBreakpoint(const std::string& in_cCoreName, const BreakpointIcons* in_pIcons);
    DataBreakpoint(const DataBreakpoint& in_cOther);

    // The core name is not compared.
    bool isEqual(const Breakpoint* in_pOther) const override;
    int resourceType() const override;
    QString toString() const override;
    Breakpoint* clone() const override;
    int kind() const override;
    QString kindName() const override;
    virtual void setCoreName(const std::string& in_cCoreName);

    std::uint64_t startAddress() const;
    std::uint64_t lastAddress() const;
    void setRange(std::uint64_t in_nStart, std::uint64_t in_nLast);
    bool isRead() const;
    bool isWrite() const;
    void setAccess(bool in_bRead, bool in_bWrite);
    const std::string& coreName() const;

private:
    std::string m_cCoreName;
    std::uint64_t m_nStart;
    std::uint64_t m_nLast;
    bool m_bRead;
    bool m_bWrite;
};

} // namespace Morvanth::Debugger
