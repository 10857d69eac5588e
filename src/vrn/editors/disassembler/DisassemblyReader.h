#pragma once

#include "device/CoreDebug.h"
#include "vrn/editors/disassembler/DisassemblerLines.h"

#include <QStringList>

#include <string>

namespace Morvanth::Debugger {
class CoreServices;
}

namespace Morvanth::Vrn::Editors {

// Reads windows of disassembly of one core through the engine's core-debug table and formats them as
// lines of a disassembler editor.
class DisassemblyReader
{
public:
    DisassemblyReader(Morvanth::Debugger::CoreServices* in_pServices, const std::string& in_cCore);

    // Appends a window of in_nCount (the library's unit) from the address, forward or ending there.
    // False when the core cannot be disassembled (out_pMessage gets the library's text) or when any
    // formatting call failed (the first failure is reported; the lines formatted stay).
    bool fetchDisassembler(DisassemblerLines& io_cLines, quint64 in_nAddress, bool in_bBackward, uint in_nCount,
                           bool in_bMixedMode, int in_nInstructionSet, QString* out_pMessage = nullptr);
    // Replaced by the core's instruction sets in the library's order; false when there are none.
    bool instructionSetNames(QStringList& io_cNames);
    // A program address of the core for the caller to free; null.
    const void* createProgramAddress(quint64 in_nValue);
    // The cache as the editor shows it: a core with short addresses shows fewer address digits.
    QString displayText(const DisassemblerLines& in_cLines);
    // The address digits a core with short addresses leaves out of the column.
    int addressCut();
    // The digits left out for addresses of that many bytes: none for sizes outside 1 to 3.
    static int addressCut(uint32_t in_nAddressSize);
    // The lines as shown with that many leading characters of each left out.
    static QString textWithCut(const DisassemblerLines& in_cLines, int in_nCut);

    // Twice the largest byte count of the result's instructions that have bytes, each count bounded.
    static int hexWidth(const Morvanth::Device::Disassembly& in_cResult);
    // The bytes in groups of the unit width (up to 4 bytes when the width is outside 1 to 4 or unknown),
    // padded to the hex width, then the instruction's text.
    static QString instructionText(const Morvanth::Device::DisassemblyInstruction& in_cInstruction,
                                   const Morvanth::Device::InstructionSet* in_pSets, uint in_nSets, int in_nHexWidth);
    // The header line of a source file: the name between dashes, 80 characters wide.
    static QString fileHeader(const QString& in_cName);
    // A source line: its number (when not 0) and its text.
    static QString sourceText(int in_nLine, const char* in_pText);
    // The line's address column: 8 or more hexadecimal digits and a blank, or 4 blanks without address;
    // its length (at most 17).
    static int addressColumn(char* out_pColumn, const DisassemblerLine& in_cLine);

private:
    // The library call of a window, retried without mixed mode when the library cannot give it.
    int disassemble(Morvanth::Device::CORE_DEBUG* in_pApi, void* in_pHandle, const void* in_pStart, bool in_bBackward,
                    uint in_nCount, bool in_bMixedMode, int in_nSet, Morvanth::Device::Disassembly* out_pResult);
    // The file the last block named and its shown name; the name is built again only when a block's texts differ.
    struct BlockFile
    {
        std::string key;
        QString name;
    };

    // Appends the lines of one block while the cache has fewer than in_nEnd; false when a library call failed.
    bool appendBlock(DisassemblerLines& io_cLines, Morvanth::Device::CORE_DEBUG* in_pApi, void* in_pHandle,
                     const Morvanth::Device::DisassemblyBlock& in_cBlock, BlockFile& io_cPrevious, int in_nHexWidth,
                     int in_nEnd);
    // Remembers the first failed call and reports it; false.
    bool failed(Morvanth::Device::CORE_DEBUG* in_pApi, const char* in_pFunction);

    Morvanth::Debugger::CoreServices* m_pServices;
    std::string m_cCore;
    const Morvanth::Device::InstructionSet* m_pSets = nullptr;
    uint32_t m_nSets = 0;
    bool m_bFailed = false;
};

} // namespace Morvanth::Vrn::Editors
