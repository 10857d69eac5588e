/*
 * Describes a breakpoint on data access: an address range and the read and write flags that
 * trigger it, on top of what the base breakpoint holds. setRange() and setAccess() call
 * keyChanged() after storing, as isEqual() compares these fields. The core name is left out of
 * that comparison, so setCoreName() just stores it.
 */
#include "debugger/engine/DataBreakpoint.h"

namespace Morvanth::Debugger {

DataBreakpoint::DataBreakpoint(const std::string& in_cCoreName, const BreakpointIcons* in_pIcons)
    : Breakpoint(in_pIcons), m_cCoreName(in_cCoreName), m_nStart(0), m_nLast(0), m_bRead(false), m_bWrite(false)
{
}

// Members are copied one by one for clone(), so a new member must be added here too or clones
// would lose it.
DataBreakpoint::DataBreakpoint(const DataBreakpoint& in_cOther)
    : Breakpoint(in_cOther), m_cCoreName(in_cOther.m_cCoreName), m_nStart(in_cOther.m_nStart),
      m_nLast(in_cOther.m_nLast), m_bRead(in_cOther.m_bRead), m_bWrite(in_cOther.m_bWrite)
{
}

bool DataBreakpoint::isEqual(const Breakpoint* in_pOther) const
{
    // The cast gives null for a null pointer or another breakpoint type, so both compare as not
    // equal.
    auto pOther = qobject_cast<const DataBreakpoint*>(in_pOther);
    return pOther && Breakpoint::isEqual(pOther) && m_nStart == pOther->m_nStart && m_nLast == pOther->m_nLast &&
           m_bRead == pOther->m_bRead && m_bWrite == pOther->m_bWrite;
}

int DataBreakpoint::resourceType() const
{
    return ResourceType::Data;
}

QString DataBreakpoint::toString() const
{
    QString cTrigger;
    // With both flags set the untranslated text reads ReadWrite.
    if (m_bRead)
        cTrigger += tr("Read");
    if (m_bWrite)
        cTrigger += tr("Write");
    if (cTrigger.isEmpty())
        cTrigger = tr("None");
    return tr("0x%1-%2!Trigger:%3").arg(hex(m_nStart), hex(m_nLast), cTrigger);
}

Breakpoint* DataBreakpoint::clone() const
{
    return new DataBreakpoint(*this);
}

int DataBreakpoint::kind() const
{
    return Kind::Data;
}

QString DataBreakpoint::kindName() const
{
    return tr("Data");
}

void DataBreakpoint::setCoreName(const std::string& in_cCoreName)
{
    m_cCoreName = in_cCoreName;
}

std::uint64_t DataBreakpoint::startAddress() const
{
    return m_nStart;
}

std::uint64_t DataBreakpoint::lastAddress() const
{
    return m_nLast;
}

void DataBreakpoint::setRange(std::uint64_t in_nStart, std::uint64_t in_nLast)
{
    m_nStart = in_nStart;
    m_nLast = in_nLast;
    keyChanged();
}

bool DataBreakpoint::isRead() const
{
    return m_bRead;
}

bool DataBreakpoint::isWrite() const
{
    return m_bWrite;
}

void DataBreakpoint::setAccess(bool in_bRead, bool in_bWrite)
{
    m_bRead = in_bRead;
    m_bWrite = in_bWrite;
    keyChanged();
}

const std::string& DataBreakpoint::coreName() const
{
    return m_cCoreName;
}

} // namespace Morvanth::Debugger
