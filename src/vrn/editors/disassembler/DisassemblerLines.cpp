/*
 * Stores disassembled lines in display order and answers address questions about them. Lines
 * without address (headers, source text) lie between instructions, so most lookups first go
 * through firstInstruction() to the next line that has one. The end address is kept apart from the
 * lines: append() and setAddress() move it on, and clear() resets it.
 */
#include "vrn/editors/disassembler/DisassemblerLines.h"

#include <algorithm>

namespace Morvanth::Vrn::Editors {

DisassemblerLine DisassemblerLines::at(int in_nIndex) const
{
    return m_cLines.empty() ? DisassemblerLine() : m_cLines[size_t(clamped(in_nIndex))];
}

void DisassemblerLines::append(const DisassemblerLine& in_cLine)
{
    m_cLines.push_back(in_cLine);
    // Text lines leave the end alone: after an instruction at 0x100 of length 4 and a source line,
    // it stays 0x104.
    if (in_cLine.hasAddress)
        m_nEndAddress = in_cLine.address + in_cLine.length;
}

void DisassemblerLines::appendAll(const DisassemblerLines& in_cOther)
{
    for (const DisassemblerLine& cLine : in_cOther.m_cLines)
        append(cLine);
}

void DisassemblerLines::clear()
{
    m_cLines.clear();
    m_nEndAddress = 0;
}

// With instructions at 0x100, 0x104 and 0x108 as the last line, 0x107 is inside and 0x108 is not,
// although indexOf() finds 0x108.
bool DisassemblerLines::bound(quint64 in_nAddress) const
{
    return !m_cLines.empty() && firstAddress() <= in_nAddress && in_nAddress < m_cLines.back().address;
}

int DisassemblerLines::indexOf(quint64 in_nAddress, bool in_bGroupStart) const
{
    for (size_t n = 0; n < m_cLines.size(); ++n) {
        const DisassemblerLine& cLine = m_cLines[n];
        // The range is half open: an instruction at 0x100 of length 4 holds 0x103 but not 0x104.
        // The lines need not be sorted, as all are scanned.
        if (cLine.hasAddress && cLine.address <= in_nAddress && in_nAddress < cLine.address + cLine.length)
            return in_bGroupStart ? groupStart(int(n)) : int(n);
    }
    return -1;
}

int DisassemblerLines::groupStart(int in_nIndex) const
{
    const int nInstruction = firstInstruction(in_nIndex);
    if (nInstruction == -1)
        return -1;
    for (int n = nInstruction - 1; n >= 0; --n)
        if (m_cLines[size_t(n)].hasAddress)
            return n + 1;
    return 0;
}

int DisassemblerLines::instructionSetFrom(int in_nIndex) const
{
    const int nInstruction = firstInstruction(in_nIndex);
    return nInstruction == -1 ? -1 : m_cLines[size_t(nInstruction)].instructionSet;
}

bool DisassemblerLines::firstAddressFrom(int in_nIndex, quint64* out_pAddress) const
{
    const int nInstruction = firstInstruction(in_nIndex);
    if (nInstruction == -1)
        return false;
    *out_pAddress = m_cLines[size_t(nInstruction)].address;
    return true;
}

quint64 DisassemblerLines::firstAddress() const
{
    // Stays 0 when no line has an address.
    quint64 nAddress = 0;
    firstAddressFrom(0, &nAddress);
    return nAddress;
}

quint64 DisassemblerLines::lastAddress() const
{
    return m_cLines.empty() ? 0 : m_cLines.back().address;
}

quint64 DisassemblerLines::addressAfter(int in_nIndex) const
{
    const int nInstruction = firstInstruction(in_nIndex);
    if (nInstruction == -1)
        return m_nEndAddress;
    const DisassemblerLine& cLine = m_cLines[size_t(nInstruction)];
    return cLine.address + cLine.length;
}

quint64 DisassemblerLines::lengthAt(int in_nIndex) const
{
    // An empty cache gives 1, the default length of a line.
    return at(in_nIndex).length;
}

void DisassemblerLines::setAddress(int in_nIndex, quint64 in_nAddress, quint64 in_nLength)
{
    if (m_cLines.empty())
        return;
    const int nLast = count() - 1;
    const int nIndex = std::min(std::max(in_nIndex, 0), nLast);
    if (in_nIndex >= nLast)
        m_nEndAddress = in_nAddress + in_nLength;
    DisassemblerLine& cLine = m_cLines[size_t(nIndex)];
    cLine.hasAddress = true;
    cLine.address = in_nAddress;
    cLine.length = in_nLength;
}

void DisassemblerLines::setInstructionSet(int in_nIndex, int in_nSet)
{
    if (!m_cLines.empty())
        m_cLines[size_t(clamped(in_nIndex))].instructionSet = in_nSet;
}

bool DisassemblerLines::sameText(const DisassemblerLines& in_cOther) const
{
    if (m_cLines.size() != in_cOther.m_cLines.size())
        return false;
    for (size_t n = 0; n < m_cLines.size(); ++n) {
        const DisassemblerLine& cLine = m_cLines[n];
        const DisassemblerLine& cOther = in_cOther.m_cLines[n];
        // Length and instruction set are not compared, since neither appears in the displayed
        // text; an address counts only on lines that have one.
        if (cLine.hasAddress != cOther.hasAddress || (cLine.hasAddress && cLine.address != cOther.address)
            || cLine.text != cOther.text)
            return false;
    }
    return true;
}

int DisassemblerLines::firstInstruction(int in_nIndex) const
{
    for (size_t n = size_t(std::max(in_nIndex, 0)); n < m_cLines.size(); ++n)
        if (m_cLines[n].hasAddress)
            return int(n);
    return -1;
}

int DisassemblerLines::clamped(int in_nIndex) const
{
    // Gives -1 for an empty cache, so callers must rule that out before using the result as an
    // index.
    return std::min(std::max(in_nIndex, 0), count() - 1);
}

} // namespace Morvanth::Vrn::Editors
