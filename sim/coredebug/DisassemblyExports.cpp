// Disassembly of the core's program memory and the instruction-set list.

#include "CoreDebugExports.h"
#include "CoreDebugLibrary.h"
#include "Isa.h"
#include "LastError.h"
#include "LogicalAddress.h"

#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Sim::CoreConnection;
using Sim::CoreDebugLibrary;
using Sim::DebugInfo;
using Sim::LastError;
using Sim::LoadedSymbols;
using Sim::LogicalAddress;
using Sim::Processor;
using Sim::SymbolItem;
using Sim::SymbolStore;

namespace Morvanth {
namespace Device {

namespace {

// Each instruction is one word of this many bytes. Window steps, alignment and the recorded
// lengths follow from it, but readWords and addInstruction spell out four bytes by hand and must
// change along with it.
const uint32_t s_nWordSize = 4;
// The position in this array is the instruction-set number callers pass, so entries may be
// appended but not reordered.
const InstructionSet s_cInstructionSets[] = {{"sim32", int(s_nWordSize)}};

// What a disassembly result points into, kept until cd_disassemble_free.
struct DisassemblyRecords
{
    // The array handed to the caller; its data pointer is taken after the last block is added,
    // because growth may move the elements.
    std::vector<DisassemblyBlock> blocks;
    // Entry n belongs to block n, as it does in sourceTexts and sourceLines, so startBlock must
    // extend all four containers together.
    std::deque<std::vector<DisassemblyInstruction>> instructions;
    std::deque<std::vector<const char*>> sourceTexts;
    std::deque<std::vector<int>> sourceLines;
    // In a deque, push_back leaves the existing elements where they are, so the c_str pointers
    // already stored in the records stay valid while more texts follow. A vector would move the
    // strings, and short ones keep their characters inside the moved object.
    std::deque<std::string> texts;
    std::deque<std::vector<uint8_t>> bytes;
};

// Guards s_cResults. disassemble takes it while holding the symbol store's mutex, so code that
// holds this one must not go on to take the store's.
std::mutex s_cMutex;
std::map<const void*, std::unique_ptr<DisassemblyRecords>> s_cResults; // by block array

int refuse(const char* in_pFunction, int in_nCode, const std::string& in_cText)
{
    return LastError::set(in_nCode, std::string(in_pFunction) + ": " + in_cText);
}

// One instruction word of the window, with the source row it belongs to (null without one).
struct Word
{
    uint32_t address = 0;
    uint32_t value = 0;
    // Filled in after the words are read; disassemble holds the store's mutex from that lookup
    // until the records are built.
    const DebugInfo::Line* line = nullptr;
    LoadedSymbols* file = nullptr;
};

// The words from in_nFirst on, at most in_nCount, while the program memory can be read.
std::vector<Word> readWords(CoreConnection& in_cConnection, uint64_t in_nFirst, uint32_t in_nCount)
{
    std::vector<Word> cWords;
    // The 64-bit counter lets the loop end at the top of the address space: after 0xfffffffc it
    // becomes 0x100000000 and fails the test, where a 32-bit one would wrap to 0 and read on.
    for (uint64_t nAddress = in_nFirst; cWords.size() < in_nCount && nAddress <= 0xffffffffull - 3;
         nAddress += s_nWordSize) {
        uint8_t aBytes[s_nWordSize];
        if (!in_cConnection.runner().read(Processor::ProgramSpace, uint32_t(nAddress), aBytes, s_nWordSize))
            break;
        Word cWord;
        cWord.address = uint32_t(nAddress);
        // Program words are little-endian: the bytes 78 56 34 12 give 0x12345678.
        cWord.value = uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24;
        cWords.push_back(cWord);
    }
    return cWords;
}

// The first readable address of the backward window that ends just before in_nEnd.
uint64_t backwardStart(CoreConnection& in_cConnection, uint64_t in_nEnd, uint32_t in_nCount)
{
    uint64_t nStart = in_nEnd;
    uint8_t aBytes[s_nWordSize];
    // Walks down word by word until the count is reached, address 0 is reached or a read fails.
    // With an end of 0x20 and a count of 3 it returns 0x14; if nothing below is readable it
    // returns the end itself, which makes the window empty.
    for (uint32_t n = 0; n < in_nCount && nStart >= s_nWordSize; ++n) {
        if (!in_cConnection.runner().read(Processor::ProgramSpace, uint32_t(nStart - s_nWordSize), aBytes, s_nWordSize))
            break;
        nStart -= s_nWordSize;
    }
    return nStart;
}

// Line in_nLine (from 1) of a source file; empty when it cannot be read.
const std::string& sourceLine(std::map<std::string, std::vector<std::string>>& io_cFiles, const std::string& in_cPath,
                              uint32_t in_nLine)
{
    static const std::string s_cNone;
    auto it = io_cFiles.find(in_cPath);
    // Each file is read once per build. An unreadable one is stored as an empty list, so it is not
    // opened again for every row.
    if (it == io_cFiles.end()) {
        std::vector<std::string> cLines;
        std::ifstream cFile(in_cPath);
        for (std::string cLine; std::getline(cFile, cLine);)
            cLines.push_back(cLine);
        it = io_cFiles.emplace(in_cPath, std::move(cLines)).first;
    }
    // The reference points into the map or to the static empty string, so it outlives the call as
    // long as the map does.
    return in_nLine >= 1 && in_nLine <= it->second.size() ? it->second[in_nLine - 1] : s_cNone;
}

// The unit of a word as a key: words of one key share a block.
std::pair<LoadedSymbols*, uint32_t> unitKey(const Word& in_cWord)
{
    // A word without a source row gets unit 0; the file is part of the key because unit numbers
    // are compared within one symbol file only.
    return {in_cWord.file, in_cWord.line ? in_cWord.line->unit : 0};
}

// Turns the words of one window into blocks in two passes: the first fills the containers of a
// DisassemblyRecords, the second sets the pointers between them once nothing grows any more. It
// caches source files for its own lifetime, which is a single disassemble call.
class RecordBuilder
{
public:
    RecordBuilder(CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore, bool in_bMixed, int in_nSet)
        : m_cLibrary(in_cLibrary), m_cStore(in_cStore), m_bMixed(in_bMixed), m_nSet(in_nSet)
    {
    }

    // Blocks split where the unit changes, and in mixed mode where a source row starts.
    std::unique_ptr<DisassemblyRecords> build(const std::vector<Word>& in_cWords)
    {
        auto pRecords = std::make_unique<DisassemblyRecords>();
        for (size_t n = 0; n < in_cWords.size(); ++n) {
            const Word& cWord = in_cWords[n];
            const bool bRowStart = m_bMixed && cWord.line && cWord.line->line && cWord.line->address == cWord.address;
            if (n == 0 || bRowStart || unitKey(cWord) != unitKey(in_cWords[n - 1]))
                startBlock(*pRecords, cWord, bRowStart);
            addInstruction(*pRecords, cWord);
        }
        // The inner vectors are complete now, so their data pointers are final; taken earlier,
        // they could dangle after the next push_back.
        for (size_t n = 0; n < pRecords->blocks.size(); ++n) {
            DisassemblyBlock& cBlock = pRecords->blocks[n];
            cBlock.instructions = pRecords->instructions[n].data();
            cBlock.instructionCount = int(pRecords->instructions[n].size());
            cBlock.sourceTexts = pRecords->sourceTexts[n].empty() ? nullptr : pRecords->sourceTexts[n].data();
            cBlock.sourceLines = pRecords->sourceLines[n].empty() ? nullptr : pRecords->sourceLines[n].data();
            cBlock.sourceLineCount = int(pRecords->sourceLines[n].size());
        }
        return pRecords;
    }

private:
    void startBlock(DisassemblyRecords& io_cRecords, const Word& in_cWord, bool in_bRowStart)
    {
        DisassemblyBlock cBlock{};
        // Registered as a fixed address: a release that does not ask for fixed ones fails on it,
        // and it lives until cd_disassemble_free.
        cBlock.address = LogicalAddress::create(m_cLibrary.ledger(), in_cWord.address, Processor::ProgramSpace, true);
        io_cRecords.blocks.push_back(cBlock);
        io_cRecords.instructions.emplace_back();
        io_cRecords.sourceTexts.emplace_back();
        io_cRecords.sourceLines.emplace_back();
        if (!in_bRowStart)
            return;
        const SymbolItem* pUnit = in_cWord.file->unitItem(in_cWord.line->unit);
        const std::string cPath = pUnit ? m_cStore.physicalPath(*pUnit) : std::string();
        // Without a path or a readable line the text is empty, but the line number is still
        // recorded, so both arrays keep the same length.
        io_cRecords.texts.push_back(cPath.empty() ? std::string() : sourceLine(m_cFiles, cPath, in_cWord.line->line));
        io_cRecords.sourceTexts.back().push_back(io_cRecords.texts.back().c_str());
        io_cRecords.sourceLines.back().push_back(int(in_cWord.line->line));
    }

    void addInstruction(DisassemblyRecords& io_cRecords, const Word& in_cWord)
    {
        // Splits the word back into the byte order it had in memory. The deque keeps this small
        // vector in place, so the pointer taken from it below stays valid.
        io_cRecords.bytes.push_back({uint8_t(in_cWord.value), uint8_t(in_cWord.value >> 8),
                                     uint8_t(in_cWord.value >> 16), uint8_t(in_cWord.value >> 24)});
        io_cRecords.texts.push_back(Sim::Isa::disassemble(in_cWord.value, in_cWord.address));
        DisassemblyInstruction cInstruction{};
        cInstruction.length = int(s_nWordSize);
        cInstruction.bytes = io_cRecords.bytes.back().data();
        cInstruction.byteCount = int(s_nWordSize);
        // -1 leaves the choice to the library, which reports set 0.
        cInstruction.instructionSet = m_nSet < 0 ? 0 : m_nSet;
        cInstruction.text = io_cRecords.texts.back().c_str();
        io_cRecords.instructions.back().push_back(cInstruction);
    }

    CoreDebugLibrary& m_cLibrary;
    SymbolStore& m_cStore;
    const bool m_bMixed;
    const int m_nSet;
    std::map<std::string, std::vector<std::string>> m_cFiles;
};

// A window of in_nCount instructions from the start forward, or ending just before it backward. 24 when
// the program memory ends before the window is full, 31 for mixed mode without symbol files.
int disassemble(const char* in_pName, void* in_pHandle, const void* in_pStart, uint32_t in_nCount, bool in_bMixed,
                int in_nSet, Disassembly* out_pResult, bool in_bBackward)
{
    return simConnectionCall(in_pName, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        if (!out_pResult || in_nCount == 0)
            return refuse(in_pName, CD_ERR_INVALID_PARAMETER, out_pResult ? "an empty window" : "no result pointer");
        // Accepts -1 for the default and the indices of s_cInstructionSets.
        if (in_nSet < -1 || in_nSet >= int(sizeof(s_cInstructionSets) / sizeof(s_cInstructionSets[0])))
            return refuse(in_pName, CD_ERR_UNDETERMINED_INSTRUCTION_SET, "no instruction set " + std::to_string(in_nSet));
        const LogicalAddress* pStart = LogicalAddress::find(in_cLibrary.ledger(), in_pStart);
        if (!pStart)
            return refuse(in_pName, CD_ERR_INVALID_HANDLE, "not a live logical address");
        if (pStart->space != Processor::ProgramSpace)
            return refuse(in_pName, CD_ERR_INVALID_PARAMETER, "not a program address");
        SymbolStore& cStore = in_cLibrary.symbols();
        // Held until the result is complete, because the words refer to the store's rows and files
        // throughout the build.
        std::lock_guard<std::mutex> cLock(cStore.mutex());
        if (in_bMixed && cStore.files(in_pHandle).empty())
            return refuse(in_pName, CD_ERR_NO_SYMBOLS_LOADED, "mixed mode needs a symbol file");
        // Instructions start at multiples of 4: an address inside one means that one.
        const uint64_t nStart = pStart->value - pStart->value % s_nWordSize;
        // A start of 0x106 is treated as 0x104; backward, the window then ends with the word at
        // 0x100.
        const uint64_t nFirst = in_bBackward ? backwardStart(in_cConnection, nStart, in_nCount) : nStart;
        // Backward, only the words found readable are requested: a count of 8 with 3 readable
        // words below the start gives 3, and the shortfall is reported at the end.
        const uint32_t nWanted = in_bBackward ? uint32_t((nStart - nFirst) / s_nWordSize) : in_nCount;
        std::vector<Word> cWords = readWords(in_cConnection, nFirst, nWanted);
        // Nothing has been allocated or registered yet, so this refusal leaves the caller nothing
        // to free.
        if (cWords.empty())
            return refuse(in_pName, CD_ERR_INVALID_ADDRESS, "no program memory there");
        for (Word& cWord : cWords)
            cWord.line = cStore.lineAt(in_pHandle, cWord.address, &cWord.file);
        std::unique_ptr<DisassemblyRecords> pRecords = RecordBuilder(in_cLibrary, cStore, in_bMixed, in_nSet).build(cWords);
        out_pResult->blocks = pRecords->blocks.data();
        out_pResult->count = int(pRecords->blocks.size());
        // The ledger entry is what cd_disassemble_free checks and removes, and it makes an unfreed
        // result count as outstanding.
        in_cLibrary.ledger().add("disassembly", pRecords.get());
        {
            std::lock_guard<std::mutex> cResults(s_cMutex);
            // Moving the unique_ptr does not move the records, so the pointers in the caller's
            // result stay valid. The key is unique among live results, since at least one word
            // means at least one block.
            s_cResults[out_pResult->blocks] = std::move(pRecords);
        }
        // A short window is still a result: it is filled in and registered, and must be freed like
        // a full one.
        if (cWords.size() < in_nCount)
            return LastError::set(CD_WINDOW_SHORT, std::string(in_pName) + ": the program memory ends inside the window");
        return int(CD_OK);
    });
}

} // namespace

int cd_disassemble_forward(void* in_pHandle, const void* in_pStart, uint32_t in_nCount, bool in_bMixed,
                           int in_nInstructionSet, Disassembly* in_pResult)
{
    return disassemble(__func__, in_pHandle, in_pStart, in_nCount, in_bMixed, in_nInstructionSet, in_pResult, false);
}

int cd_disassemble_backward(void* in_pHandle, const void* in_pStart, uint32_t in_nCount, bool in_bMixed,
                            int in_nInstructionSet, Disassembly* in_pResult)
{
    return disassemble(__func__, in_pHandle, in_pStart, in_nCount, in_bMixed, in_nInstructionSet, in_pResult, true);
}

// Finds the records by the block pointer in the result, so the caller must leave that pointer
// unchanged. Success clears the result, which makes a second free of the same structure a refusal.
int cd_disassemble_free(Disassembly* in_pResult)
{
    return simCall(__func__, [&](CoreDebugLibrary& in_cLibrary) {
        std::unique_ptr<DisassemblyRecords> pRecords;
        {
            std::lock_guard<std::mutex> cResults(s_cMutex);
            auto it = in_pResult ? s_cResults.find(in_pResult->blocks) : s_cResults.end();
            // The entry leaves the ledger and the map under one lock, so of two concurrent frees
            // only one gets the records.
            if (it != s_cResults.end() && in_cLibrary.ledger().remove("disassembly", it->second.get())) {
                pRecords = std::move(it->second);
                s_cResults.erase(it);
            }
        }
        if (!pRecords)
            return refuse("cd_disassemble_free", CD_ERR_INVALID_HANDLE, "not a disassembly of this library, or freed already");
        // The block addresses are separate allocations that the records do not delete, so they are
        // released here, before the records go.
        for (const DisassemblyBlock& cBlock : pRecords->blocks)
            LogicalAddress::release(in_cLibrary.ledger(), cBlock.address, true);
        *in_pResult = Disassembly{nullptr, 0};
        return int(CD_OK);
    });
}

// The list is static: the caller gets a pointer to it and has nothing to free.
int cd_instruction_sets_list_get(void* in_pHandle, const InstructionSet** in_pList, uint32_t* in_pCount)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary&, CoreConnection&) {
        if (!in_pList || !in_pCount)
            return refuse("cd_instruction_sets_list_get", CD_ERR_INVALID_PARAMETER, "no result pointer");
        *in_pList = s_cInstructionSets;
        *in_pCount = uint32_t(sizeof(s_cInstructionSets) / sizeof(s_cInstructionSets[0]));
        return int(CD_OK);
    });
}

} // namespace Device
} // namespace Morvanth
