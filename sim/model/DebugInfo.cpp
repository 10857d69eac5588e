/*
 * Converts the source information between in-memory vectors and tagged debug records, and answers
 * look-ups on those vectors. write() and read() mirror each other field by field, so a change in
 * the order or width of a field has to be made in both. read() ends by sorting the line table, on
 * which lineAt() and addressesOf() depend; code that fills the public line vector directly has to
 * keep it ascending itself. The other look-ups scan in stored order.
 */
#include "DebugInfo.h"

#include "ById.h"
#include "RecordReader.h"
#include "RecordWriter.h"

#include <algorithm>

namespace Sim {

void DebugInfo::write(std::vector<SymbolFile::DebugRecord>& io_cRecords) const
{
    for (const Folder& cFolder : folders)
        io_cRecords.push_back(RecordWriter(TagFolder).u32(cFolder.id).text(cFolder.path).record());
    for (const Unit& cUnit : units)
        io_cRecords.push_back(
            RecordWriter(TagUnit).u32(cUnit.id).u32(cUnit.folder).u32(cUnit.includer).text(cUnit.path).record());
    // An empty table produces no record at all, and read() then simply leaves the lines empty.
    if (!lines.empty()) {
        RecordWriter cLines(TagLines);
        cLines.u32(uint32_t(lines.size()));
        for (const Line& cLine : lines)
            cLines.u32(cLine.address).u32(cLine.unit).u32(cLine.line);
        io_cRecords.push_back(cLines.record());
    }
    for (const Function& cFunction : functions)
        io_cRecords.push_back(RecordWriter(TagFunction)
                                  .u32(cFunction.id)
                                  .u32(cFunction.unit)
                                  .u32(cFunction.first)
                                  .u32(cFunction.end)
                                  .u32(cFunction.line)
                                  .text(cFunction.name)
                                  .record());
}

// Drops the previous contents first. On a false return the vectors keep what was read before the
// bad record, with the lines still unsorted.
bool DebugInfo::read(const std::vector<SymbolFile::DebugRecord>& in_cRecords, std::string* out_pError)
{
    *this = DebugInfo();
    for (const SymbolFile::DebugRecord& cRecord : in_cRecords) {
        RecordReader cReader(cRecord.bytes);
        switch (cRecord.tag) {
        case TagFolder: {
            Folder cFolder;
            cFolder.id = cReader.u32();
            cFolder.path = cReader.text();
            folders.push_back(cFolder);
            break;
        }
        case TagUnit: {
            Unit cUnit;
            cUnit.id = cReader.u32();
            cUnit.folder = cReader.u32();
            cUnit.includer = cReader.u32();
            cUnit.path = cReader.text();
            units.push_back(cUnit);
            break;
        }
        case TagLines: {
            const uint32_t nCount = cReader.u32();
            // A row takes 12 bytes, three 32-bit words. The product is formed in 64 bits because a
            // count of 0x15555556 would wrap to 8 in 32 bits and pass. The count word itself is
            // not included here, so a slightly short table still gets through and is caught by the
            // reader's ok() check.
            if (uint64_t(nCount) * 12 > cRecord.bytes.size()) {
                if (out_pError)
                    *out_pError = "a line table longer than its record";
                return false;
            }
            for (uint32_t n = 0; n < nCount && cReader.ok(); ++n) {
                Line cLine;
                cLine.address = cReader.u32();
                cLine.unit = cReader.u32();
                cLine.line = cReader.u32();
                lines.push_back(cLine);
            }
            break;
        }
        case TagFunction: {
            Function cFunction;
            cFunction.id = cReader.u32();
            cFunction.unit = cReader.u32();
            cFunction.first = cReader.u32();
            cFunction.end = cReader.u32();
            cFunction.line = cReader.u32();
            cFunction.name = cReader.text();
            functions.push_back(cFunction);
            break;
        }
        default:
            // Goes straight to the next record, past the ok() check, since nothing was read from
            // this one.
            continue;
        }
        if (!cReader.ok()) {
            if (out_pError)
                *out_pError = "a debug record of tag " + std::to_string(cRecord.tag) + " is cut short";
            return false;
        }
    }
    // Several line tables may have been appended one after another, so order is established across
    // all of them. The sort has to be stable: rows at one address keep their file order, and
    // lineAt() picks the last of them.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.address < b.address; });
    return true;
}

const DebugInfo::Folder* DebugInfo::folder(uint32_t in_nId) const
{
    return byId(folders, in_nId);
}

const DebugInfo::Unit* DebugInfo::unit(uint32_t in_nId) const
{
    return byId(units, in_nId);
}

const DebugInfo::Function* DebugInfo::function(uint32_t in_nId) const
{
    return byId(functions, in_nId);
}

// The end is exclusive: with functions at 0x100 to 0x120 and 0x120 to 0x140, address 0x120 belongs
// to the second. Where ranges overlap the first stored one wins. The pointer goes into the vector
// and dies when that changes.
const DebugInfo::Function* DebugInfo::functionAt(uint32_t in_nAddress) const
{
    for (const Function& cFunction : functions)
        if (in_nAddress >= cFunction.first && in_nAddress < cFunction.end)
            return &cFunction;
    return nullptr;
}

const DebugInfo::Function* DebugInfo::findFunction(const std::string& in_cName) const
{
    for (const Function& cFunction : functions)
        if (cFunction.name == in_cName)
            return &cFunction;
    return nullptr;
}

const DebugInfo::Line* DebugInfo::lineAt(uint32_t in_nAddress) const
{
    // The last row at or below the address: of two rows at one address the later one holds.
    auto it = std::upper_bound(lines.begin(), lines.end(), in_nAddress,
                               [](uint32_t in_nValue, const Line& in_cLine) { return in_nValue < in_cLine.address; });
    // With rows at 0x100 and 0x104, address 0x0ff has no row below it, while 0x106 steps back to
    // the row at 0x104.
    if (it == lines.begin())
        return nullptr;
    --it;
    return it->line ? &*it : nullptr;
}

std::vector<uint32_t> DebugInfo::addressesOf(uint32_t in_nUnit, uint32_t in_nLine) const
{
    std::vector<uint32_t> cAddresses;
    // Comparing with the last address kept is enough to drop duplicates, because equal addresses
    // are adjacent in the sorted table.
    for (const Line& cLine : lines)
        if (cLine.unit == in_nUnit && cLine.line == in_nLine &&
            (cAddresses.empty() || cAddresses.back() != cLine.address))
            cAddresses.push_back(cLine.address);
    return cAddresses;
}

// A file included by several units can have an entry for each of them, so one path may yield
// several ids.
std::vector<uint32_t> DebugInfo::unitsWithPath(const std::string& in_cPath) const
{
    std::vector<uint32_t> cIds;
    for (const Unit& cUnit : units)
        if (cUnit.path == in_cPath)
            cIds.push_back(cUnit.id);
    return cIds;
}

} // namespace Sim
