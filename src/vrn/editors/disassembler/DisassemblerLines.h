#pragma once

#include "vrn/editors/disassembler/DisassemblerLine.h"

#include <vector>

namespace Morvanth::Vrn::Editors {

// The window of disassembled lines a disassembler editor shows. A group is an instruction line with the
// lines without address directly before it.
class DisassemblerLines
{
public:
    int count() const { return int(m_cLines.size()); }
    // Clamped to the lines; an empty line for an empty cache.
    DisassemblerLine at(int in_nIndex) const;
    // The line itself; the index must be inside the cache.
    const DisassemblerLine& lineAt(int in_nIndex) const { return m_cLines[size_t(in_nIndex)]; }
    void append(const DisassemblerLine& in_cLine);
    void appendAll(const DisassemblerLines& in_cOther);
    void clear();
    // Inside the cache: from the first address up to, not including, the last line's address.
    bool bound(quint64 in_nAddress) const;
    // The first instruction line holding the address (-1 for none), or the start of its group.
    int indexOf(quint64 in_nAddress, bool in_bGroupStart) const;
    // The first line of the group of the first instruction at or after the index; -1 for none.
    int groupStart(int in_nIndex) const;
    bool firstAddressFrom(int in_nIndex, quint64* out_pAddress) const;
    quint64 firstAddress() const;
    quint64 lastAddress() const;
    // The end of the first instruction at or after the index; the end address without one.
    quint64 addressAfter(int in_nIndex) const;
    quint64 lengthAt(int in_nIndex) const;
    // Below 0 counts as 0; at or past the last line means the last line and sets the end address.
    void setAddress(int in_nIndex, quint64 in_nAddress, quint64 in_nLength);
    void setInstructionSet(int in_nIndex, int in_nSet);
    // The instruction set of the first instruction at or after the index; -1 for none.
    int instructionSetFrom(int in_nIndex) const;
    quint64 endAddress() const { return m_nEndAddress; }
    // Whether both show the same text: lines of the same texts, with an address at the same ones and the same
    // addresses.
    bool sameText(const DisassemblerLines& in_cOther) const;

private:
    // The first instruction line at or after the index; -1 for none.
    int firstInstruction(int in_nIndex) const;
    int clamped(int in_nIndex) const;

    std::vector<DisassemblerLine> m_cLines;
    quint64 m_nEndAddress = 0;
};

} // namespace Morvanth::Vrn::Editors
