/*
 * Turns types and variables into debug records and back. write() emits one record for each type,
 * then for each variable, then the globals table; read() picks the reader by tag. The field order
 * in readType() and readVariable() mirrors write(), so the two sides must change together. Fields
 * are read without checks in between, since the reader's failure flag sticks and is tested at the
 * end of each record. References between ids are not checked while reading.
 */
#include "VariableInfo.h"

#include "ById.h"
#include "RecordReader.h"
#include "RecordWriter.h"

namespace Sim {

namespace {

// The signed value travels as its 32-bit pattern: a frame offset of -8 is written as 0xfffffff8
// and comes back as -8.
void writeLocation(RecordWriter& io_cWriter, const VariableInfo::Location& in_cLocation)
{
    io_cWriter.u32(uint32_t(in_cLocation.place)).u32(uint32_t(in_cLocation.value));
}

VariableInfo::Location readLocation(RecordReader& io_cReader)
{
    VariableInfo::Location cLocation;
    const uint32_t nPlace = io_cReader.u32();
    cLocation.value = int32_t(io_cReader.u32());
    // Only marks the record as bad; the caller's ok() test at the end turns it down.
    if (nPlace > uint32_t(VariableInfo::Place::Register))
        io_cReader.fail();
    cLocation.place = VariableInfo::Place(nPlace);
    return cLocation;
}

// The kind letters readType() accepts; a record with another letter makes read() fail as a whole.
const std::string c_cKinds = "abefmpstux";

bool readType(RecordReader& io_cReader, VariableInfo::Type& out_cType)
{
    out_cType.id = io_cReader.u32();
    const uint32_t nKind = io_cReader.u32();
    out_cType.kind = char(nKind);
    out_cType.qualifiers = io_cReader.u32();
    out_cType.size = io_cReader.u32();
    out_cType.count = io_cReader.u32();
    out_cType.target = io_cReader.u32();
    out_cType.offset = io_cReader.u32();
    out_cType.bitWidth = io_cReader.u32();
    out_cType.bitOffset = io_cReader.u32();
    out_cType.name = io_cReader.text();
    out_cType.member = io_cReader.text();
    // A bad count comes back as 0, so the loop never runs on an impossible length.
    for (uint32_t n = io_cReader.count(1); n > 0; --n)
        out_cType.members.push_back(io_cReader.u32());
    // An enumerator takes at least two words: its value and the length of a possibly empty name.
    for (uint32_t n = io_cReader.count(2); n > 0; --n) {
        VariableInfo::Enumerator cEnumerator;
        cEnumerator.value = int32_t(io_cReader.u32());
        cEnumerator.name = io_cReader.text();
        out_cType.enumerators.push_back(cEnumerator);
    }
    // The kind is tested as a full word, because the cut to char loses the upper bits: 0x161 would
    // otherwise pass as 'a'.
    return io_cReader.ok() && nKind < 128 && c_cKinds.find(char(nKind)) != std::string::npos;
}

bool readVariable(RecordReader& io_cReader, VariableInfo::Variable& out_cVariable)
{
    out_cVariable.id = io_cReader.u32();
    const uint32_t nScope = io_cReader.u32();
    out_cVariable.scope = VariableInfo::Scope(nScope);
    out_cVariable.unit = io_cReader.u32();
    out_cVariable.function = io_cReader.u32();
    out_cVariable.type = io_cReader.u32();
    out_cVariable.location = readLocation(io_cReader);
    // Four words for each range: first, end, and the location's place and value.
    for (uint32_t n = io_cReader.count(4); n > 0; --n) {
        VariableInfo::Range cRange;
        cRange.first = io_cReader.u32();
        cRange.end = io_cReader.u32();
        cRange.location = readLocation(io_cReader);
        out_cVariable.ranges.push_back(cRange);
    }
    out_cVariable.name = io_cReader.text();
    // Relies on AsmUnit being the last enumerator; a scope added after it would be rejected until
    // this bound moves.
    return io_cReader.ok() && nScope <= uint32_t(VariableInfo::Scope::AsmUnit);
}

} // namespace

void VariableInfo::write(std::vector<SymbolFile::DebugRecord>& io_cRecords) const
{
    for (const Type& cType : types) {
        RecordWriter cWriter(TagType);
        // Going through uint8_t keeps a negative char from being sign-extended over the whole
        // word.
        cWriter.u32(cType.id).u32(uint32_t(uint8_t(cType.kind))).u32(cType.qualifiers).u32(cType.size);
        cWriter.u32(cType.count).u32(cType.target).u32(cType.offset).u32(cType.bitWidth).u32(cType.bitOffset);
        cWriter.text(cType.name).text(cType.member).u32(uint32_t(cType.members.size()));
        for (uint32_t nMember : cType.members)
            cWriter.u32(nMember);
        cWriter.u32(uint32_t(cType.enumerators.size()));
        for (const Enumerator& cEnumerator : cType.enumerators)
            cWriter.u32(uint32_t(cEnumerator.value)).text(cEnumerator.name);
        io_cRecords.push_back(cWriter.record());
    }
    for (const Variable& cVariable : variables) {
        RecordWriter cWriter(TagVariable);
        cWriter.u32(cVariable.id).u32(uint32_t(cVariable.scope)).u32(cVariable.unit).u32(cVariable.function);
        cWriter.u32(cVariable.type);
        writeLocation(cWriter, cVariable.location);
        cWriter.u32(uint32_t(cVariable.ranges.size()));
        for (const Range& cRange : cVariable.ranges) {
            cWriter.u32(cRange.first).u32(cRange.end);
            writeLocation(cWriter, cRange.location);
        }
        io_cRecords.push_back(cWriter.text(cVariable.name).record());
    }
    // An empty table is still written when there are types or variables, so that reading can tell
    // an empty table from an absent one.
    if (hasGlobalsTable && !(types.empty() && variables.empty())) {
        RecordWriter cWriter(TagGlobals);
        cWriter.u32(uint32_t(globals.size()));
        for (uint32_t nId : globals)
            cWriter.u32(nId);
        io_cRecords.push_back(cWriter.record());
    }
}

// Drops the former contents first. On a malformed record it stops there, and what was read up to
// then, the bad entry included, stays in the object.
bool VariableInfo::read(const std::vector<SymbolFile::DebugRecord>& in_cRecords, std::string* out_pError)
{
    *this = VariableInfo();
    for (const SymbolFile::DebugRecord& cRecord : in_cRecords) {
        RecordReader cReader(cRecord.bytes);
        bool bOk = true;
        if (cRecord.tag == TagType) {
            types.emplace_back();
            bOk = readType(cReader, types.back());
        } else if (cRecord.tag == TagVariable) {
            variables.emplace_back();
            bOk = readVariable(cReader, variables.back());
        } else if (cRecord.tag == TagGlobals) {
            hasGlobalsTable = true;
            for (uint32_t n = cReader.count(1); n > 0; --n)
                globals.push_back(cReader.u32());
            bOk = cReader.ok();
        }
        if (!bOk) {
            if (out_pError)
                *out_pError = "malformed debug record of tag " + std::to_string(cRecord.tag);
            return false;
        }
    }
    // A file without variables needs no table to list none.
    hasGlobalsTable = hasGlobalsTable || (types.empty() && variables.empty());
    return true;
}

const VariableInfo::Type* VariableInfo::type(uint32_t in_nId) const
{
    return byId(types, in_nId);
}

const VariableInfo::Variable* VariableInfo::variable(uint32_t in_nId) const
{
    return byId(variables, in_nId);
}

int VariableInfo::lifetimeClass(Scope in_nScope)
{
    switch (in_nScope) {
    case Scope::Parameter:
    case Scope::Local:
        return 0;
    case Scope::FunctionStatic:
        return 1;
    case Scope::FileStatic:
    case Scope::AsmUnit:
        return 2;
    case Scope::Global:
        // Leaves the switch for the final return, which also covers a value outside the
        // enumeration.
        break;
    }
    return 3;
}

VariableInfo::Location VariableInfo::locationAt(const Variable& in_cVariable, uint32_t in_nAddress)
{
    // The first matching range wins if several overlap. The end is exclusive: a range from 0x10 to
    // 0x18 covers 0x17 but not 0x18, and one whose ends are equal covers nothing.
    for (const Range& cRange : in_cVariable.ranges) {
        if (in_nAddress >= cRange.first && in_nAddress < cRange.end)
            return cRange.location;
    }
    return in_cVariable.location;
}

} // namespace Sim
