/*
 * Holds a core name, a code address and a symbol text, and compares, prints and clones itself from
 * them. Core name and address take part in equality, so their setters end in keyChanged(), which
 * passes the change on to the watcher. The symbol is display text and changes without notice.
 */
#include "debugger/engine/AddressBreakpoint.h"

namespace Morvanth::Debugger {

AddressBreakpoint::AddressBreakpoint(const std::string& in_cCoreName, const BreakpointIcons* in_pIcons)
    : Breakpoint(in_pIcons), m_cCoreName(in_cCoreName), m_nAddress(0)
{
}

AddressBreakpoint::AddressBreakpoint(const AddressBreakpoint& in_cOther)
    : Breakpoint(in_cOther), m_cCoreName(in_cOther.m_cCoreName), m_nAddress(in_cOther.m_nAddress),
      m_cSymbol(in_cOther.m_cSymbol)
{
}

bool AddressBreakpoint::isEqual(const Breakpoint* in_pOther) const
{
    // The cast gives null for a breakpoint of another class or for null. A tracepoint passes it
    // and is told apart by the resource type in the base comparison.
    auto pOther = qobject_cast<const AddressBreakpoint*>(in_pOther);
    return pOther && Breakpoint::isEqual(pOther) && m_nAddress == pOther->m_nAddress &&
           m_cCoreName == pOther->m_cCoreName;
}

int AddressBreakpoint::resourceType() const
{
    return ResourceType::Program;
}

QString AddressBreakpoint::toString() const
{
    QString cSymbol = m_cSymbol.empty() ? tr("[symbolic information unavailable]")
                                        : QString::fromStdString(m_cSymbol);
    // Address 0x1a2b with padding 8 and symbol main reads 0x00001a2b!main.
    return tr("0x%1!").arg(hex(m_nAddress)) + cSymbol;
}

Breakpoint* AddressBreakpoint::clone() const
{
    return new AddressBreakpoint(*this);
}

int AddressBreakpoint::kind() const
{
    return Kind::Address;
}

QString AddressBreakpoint::kindName() const
{
    return tr("Address");
}

void AddressBreakpoint::setCoreName(const std::string& in_cCoreName)
{
    m_cCoreName = in_cCoreName;
    keyChanged();
}

std::uint64_t AddressBreakpoint::address() const
{
    return m_nAddress;
}

void AddressBreakpoint::setAddress(std::uint64_t in_nAddress)
{
    m_nAddress = in_nAddress;
    keyChanged();
}

const std::string& AddressBreakpoint::coreName() const
{
    return m_cCoreName;
}

const std::string& AddressBreakpoint::symbol() const
{
    return m_cSymbol;
}

void AddressBreakpoint::setSymbol(const std::string& in_cSymbol)
{
    m_cSymbol = in_cSymbol;
}

} // namespace Morvanth::Debugger
