/*
 * Reads a window of one core's code through the device library's C interface and turns it into
 * lines for the cache and then into the text shown. A fetch makes a logical start address,
 * disassembles from it and appends, block by block, a header when the source file changes, the
 * source lines and the instructions. Addresses stay numbers in the lines and become a text column
 * only when the display text is built. The instruction set list and the failure flag are members
 * that the helpers of a fetch read and write, so each fetch resets them before its first block.
 */
#include "vrn/editors/disassembler/DisassemblyReader.h"

#include "debugger/engine/CoreServices.h"

#include <QDir>

#include <algorithm>
#include <cstring>
#include <string_view>

using Morvanth::Device::CORE_DEBUG;
using Morvanth::Device::Disassembly;
using Morvanth::Device::DisassemblyBlock;
using Morvanth::Device::DisassemblyInstruction;
using Morvanth::Device::InstructionSet;

namespace Morvanth::Vrn::Editors {

namespace {

// The length of a file name plus the dashes on one side of it, not of the whole header.
const int s_nHeaderWidth = 80;
// The most of a library's answer that is used: bytes of an instruction, characters of a text, lines of one
// window and instruction sets.
const int s_nMaxBytes = 64;
const std::size_t s_nMaxText = 4096;
const int s_nMaxLines = 100000;
const uint32_t s_nMaxSets = 256;

// The bytes shown of an instruction: none without bytes.
int byteCount(const DisassemblyInstruction& in_cInstruction)
{
    // The library's count is signed: a negative one becomes 0 and one above 64 becomes 64, so
    // loops over the bytes keep to that range.
    return in_cInstruction.bytes ? std::clamp(in_cInstruction.byteCount, 0, s_nMaxBytes) : 0;
}

// A null text gives an empty view. The view points into the library's memory, so it must not
// outlive the answer it came from.
std::string_view boundedText(const char* in_pText)
{
    return in_pText ? std::string_view(in_pText, strnlen(in_pText, s_nMaxText)) : std::string_view();
}

QString utf8Text(const char* in_pText)
{
    const std::string_view cText = boundedText(in_pText);
    return QString::fromUtf8(cText.data(), int(cText.size()));
}

// Bytes of one group: the unit width, or up to 4 bytes when it cannot fill a 32-bit word.
int groupSize(const DisassemblyInstruction& in_cInstruction, const InstructionSet* in_pSets, uint in_nSets)
{
    int nGroup = 0;
    if (in_cInstruction.instructionSet == -1)
        nGroup = in_cInstruction.byteCount;
    else if (in_pSets && in_cInstruction.instructionSet >= 0 && uint(in_cInstruction.instructionSet) < in_nSets)
        nGroup = in_pSets[in_cInstruction.instructionSet].unitWidth;
    // The result is 1 to 4 in every case, because the caller divides by it and steps by it. A unit
    // width of 8 gives 4, and so does the 0 left by a set number outside the list.
    return nGroup >= 1 && nGroup <= 4 ? nGroup : 4;
}

// Whether the key is the first text, or the first and second joined by a slash when there is a second.
bool sameKey(const std::string& in_cKey, const char* in_pFirst, const char* in_pSecond)
{
    const std::string_view cFirst = boundedText(in_pFirst);
    if (!in_pSecond)
        return in_cKey == cFirst;
    const std::string_view cSecond = boundedText(in_pSecond);
    // Compares piece by piece without building the joined text. The size test comes first, as it
    // makes the index of the slash valid: "src" and "a.c" need a key of 3 + 1 + 3 = 7 characters.
    return in_cKey.size() == cFirst.size() + 1 + cSecond.size() && in_cKey.compare(0, cFirst.size(), cFirst) == 0
           && in_cKey[cFirst.size()] == '/' && in_cKey.compare(cFirst.size() + 1, std::string::npos, cSecond) == 0;
}

} // namespace

DisassemblyReader::DisassemblyReader(Morvanth::Debugger::CoreServices* in_pServices, const std::string& in_cCore)
    : m_pServices(in_pServices), m_cCore(in_cCore)
{
}

// The caller owns the address returned and has to release it with cd_free_logical_address. Null
// means that the core could not be reached or one of the library's calls failed.
const void* DisassemblyReader::createProgramAddress(quint64 in_nValue)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!m_pServices || !m_pServices->getCoreDebug(m_cCore, &pApi, &pHandle))
        return nullptr;
    uint32_t nSpace = uint32_t(-1);
    const void* pAddress = nullptr;
    if (pApi->cd_get_program_address_space_index(pHandle, &nSpace)
        || pApi->cd_create_logical_address(pHandle, in_nValue, 0, nSpace, &pAddress))
        return nullptr;
    return pAddress;
}

// A failed query leaves the names as they were, while an empty list clears them and also returns
// false. The order is the library's, so a name's position is the set number that groupSize looks
// up.
bool DisassemblyReader::instructionSetNames(QStringList& io_cNames)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!m_pServices || !m_pServices->getCoreDebug(m_cCore, &pApi, &pHandle))
        return false;
    const InstructionSet* pList = nullptr;
    uint32_t nCount = 0;
    if (pApi->cd_instruction_sets_list_get(pHandle, &pList, &nCount)) {
        m_pServices->reportError(pApi, "DebugManager::instructionSetNames() - cd_instruction_sets_list_get()", nullptr);
        return false;
    }
    io_cNames.clear();
    for (uint32_t n = 0; pList && n < std::min(nCount, s_nMaxSets); ++n) {
        const std::string_view cName = boundedText(pList[n].name);
        io_cNames << QString::fromLatin1(cName.data(), int(cName.size()));
    }
    return !io_cNames.isEmpty();
}

// Appends to the lines already there. False can also come after lines were appended, when a
// block's address or the final release failed. The message is written only when the disassembly
// itself fails; the other ways out leave it untouched.
bool DisassemblyReader::fetchDisassembler(DisassemblerLines& io_cLines, quint64 in_nAddress, bool in_bBackward,
                                          uint in_nCount, bool in_bMixedMode, int in_nInstructionSet,
                                          QString* out_pMessage)
{
    if (!m_pServices || !m_pServices->isCoreActive(m_cCore) || m_pServices->isCoreProtected(m_cCore))
        return false;
    const void* pStart = createProgramAddress(in_nAddress);
    if (!pStart)
        return false;
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    Disassembly cResult{nullptr, 0};
    const int nResult = m_pServices->getCoreDebug(m_cCore, &pApi, &pHandle)
                            ? disassemble(pApi, pHandle, pStart, in_bBackward, in_nCount, in_bMixedMode,
                                          in_nInstructionSet, &cResult)
                            : int(Morvanth::Device::CD_ERR_CHIP_ACCESS);
    // Released before the result is looked at, so that the error return below needs no release of
    // its own.
    if (m_pServices->getCoreDebug(m_cCore, &pApi, &pHandle))
        pApi->cd_free_logical_address(pStart);
    if (!m_pServices->getCoreDebug(m_cCore, &pApi, &pHandle))
        return false;
    if (nResult) {
        m_pServices->reportError(pApi, "Unabled to disassemble: " + std::to_string(nResult), nullptr);
        const char* pText = nullptr;
        pApi->cd_get_last_error(&pText);
        if (out_pMessage)
            *out_pMessage = QString::fromLatin1(pText);
        return false;
    }
    m_bFailed = false;
    m_pSets = nullptr;
    m_nSets = 0;
    // A missing list does not end the fetch: instructions that name a set are then shown in groups
    // of 4 bytes.
    if (pApi->cd_instruction_sets_list_get(pHandle, &m_pSets, &m_nSets)) {
        m_pServices->reportError(pApi, "DebugManager::fetchDisassembler() - cd_instruction_sets_list_get()", nullptr);
        m_pSets = nullptr;
        m_nSets = 0;
    }
    m_nSets = std::min(m_nSets, s_nMaxSets);
    // Measured over the whole result before the first line is made, so that the instruction texts
    // of all its blocks line up.
    const int nHexWidth = hexWidth(cResult);
    BlockFile cPreviousFile;
    // The limit counts from the lines already held: a cache of 200 lines may grow to 100200.
    const int nEnd = io_cLines.count() + s_nMaxLines;
    // A failed block does not stop the ones after it; m_bFailed carries the failure to the return
    // value.
    for (int n = 0; cResult.blocks && n < cResult.count && io_cLines.count() < nEnd; ++n)
        appendBlock(io_cLines, pApi, pHandle, cResult.blocks[n], cPreviousFile, nHexWidth, nEnd);
    // The lines hold their own copies of the texts, so the result can go once the last block is
    // appended.
    if (pApi->cd_disassemble_free(&cResult))
        failed(pApi, "cd_disassemble_free()");
    return !m_bFailed;
}

int DisassemblyReader::disassemble(CORE_DEBUG* in_pApi, void* in_pHandle, const void* in_pStart, bool in_bBackward,
                                   uint in_nCount, bool in_bMixedMode, int in_nSet, Disassembly* out_pResult)
{
    const auto pCall = in_bBackward ? in_pApi->cd_disassemble_backward : in_pApi->cd_disassemble_forward;
    int nResult = pCall(in_pHandle, in_pStart, in_nCount, in_bMixedMode, in_nSet, out_pResult);
    // Mixed mode needs symbols. Without them the same window is asked for again as plain code
    // instead of failing.
    if (in_bMixedMode && nResult == Morvanth::Device::CD_ERR_NO_SYMBOLS_LOADED)
        nResult = pCall(in_pHandle, in_pStart, in_nCount, false, in_nSet, out_pResult);
    // A short window counts as success, and the blocks it holds are used.
    return nResult == Morvanth::Device::CD_WINDOW_SHORT ? 0 : nResult;
}

// The instructions' addresses follow from the block's first one and their lengths, in the library's unit as
// the cache counts them.
bool DisassemblyReader::appendBlock(DisassemblerLines& io_cLines, CORE_DEBUG* in_pApi, void* in_pHandle,
                                    const DisassemblyBlock& in_cBlock, BlockFile& io_cPrevious, int in_nHexWidth,
                                    int in_nEnd)
{
    const char* pFolder = nullptr;
    const char* pFile = nullptr;
    const char* pPath = nullptr;
    // Code without source information has no header; that is no failure.
    if (in_pApi->cd_get_logical_file_path_for_code_address(in_pHandle, in_cBlock.address, &pFolder, &pFile, &pPath)
        == 0) {
        // The raw texts are compared first, which spares blocks of the same file the conversion to
        // a name.
        if (!sameKey(io_cPrevious.key, pFile ? pFolder : pPath, pFile)) {
            std::string cKey = pFile ? std::string(boundedText(pFolder)) + '/' + std::string(boundedText(pFile))
                                     : std::string(boundedText(pPath));
            const QString cName = QDir::toNativeSeparators(
                pFile ? utf8Text(pFolder) + QLatin1Char('/') + utf8Text(pFile) : utf8Text(pPath));
            // Different raw texts can give one name, as "src/a.c" and "src\a.c" do on Windows; no
            // second header is added then. The key is still updated below, so the next block
            // passes the quicker test.
            if (cName != io_cPrevious.name) {
                io_cPrevious.name = cName;
                io_cLines.append(DisassemblerLine(fileHeader(cName)));
            }
            io_cPrevious.key = std::move(cKey);
        }
    }
    for (int n = 0; in_cBlock.sourceLines && in_cBlock.sourceTexts && n < in_cBlock.sourceLineCount
                    && io_cLines.count() < in_nEnd;
         ++n)
        io_cLines.append(DisassemblerLine(sourceText(in_cBlock.sourceLines[n], in_cBlock.sourceTexts[n])));
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    // A block without instructions needs no address, so the library is not asked and nothing can
    // fail.
    const bool bAddress = in_cBlock.instructionCount == 0
                          || in_pApi->cd_get_logical_address_value(in_cBlock.address, 0, &nValue, &nSpace) == 0;
    for (int n = 0; in_cBlock.instructions && n < in_cBlock.instructionCount && io_cLines.count() < in_nEnd; ++n) {
        const DisassemblyInstruction& cInstruction = in_cBlock.instructions[n];
        io_cLines.append(DisassemblerLine(instructionText(cInstruction, m_pSets, m_nSets, in_nHexWidth)));
        // The first instruction is already appended and stays without an address; the rest of the
        // block is left out.
        if (!bAddress)
            return failed(in_pApi, "cd_get_logical_address_value()");
        io_cLines.setAddress(io_cLines.count() - 1, nValue, quint64(cInstruction.length));
        io_cLines.setInstructionSet(io_cLines.count() - 1, cInstruction.instructionSet);
        // From 0x80000000, lengths of 4 and 2 put the next instructions at 0x80000004 and
        // 0x80000006.
        nValue += uint64_t(cInstruction.length);
    }
    return true;
}

// Reports just the first failure of a fetch, so that many bad blocks do not flood the log. The
// result is false so that a caller can return it directly.
bool DisassemblyReader::failed(CORE_DEBUG* in_pApi, const char* in_pFunction)
{
    if (!m_bFailed)
        m_pServices->reportError(in_pApi, std::string("DebugManager::fetchDisassembler() - ") + in_pFunction, nullptr);
    m_bFailed = true;
    return false;
}

QString DisassemblyReader::displayText(const DisassemblerLines& in_cLines)
{
    return textWithCut(in_cLines, addressCut());
}

int DisassemblyReader::addressCut()
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    const void* pSpace = nullptr;
    if (m_pServices && m_pServices->getCoreDebug(m_cCore, &pApi, &pHandle)
        && pApi->cd_get_program_address_space(pHandle, &pSpace) == 0 && pSpace)
        return addressCut(static_cast<const Morvanth::Device::AddressSpace*>(pSpace)->addressSize);
    return 0;
}

int DisassemblyReader::addressCut(uint32_t in_nAddressSize)
{
    // Two hex digits go for each byte the address lacks of 4: a size of 2 cuts 4 characters, a
    // size of 3 cuts 2. A size of 0, or of 4 and more, cuts nothing.
    return in_nAddressSize >= 1 && in_nAddressSize < 4 ? int(4 - in_nAddressSize) * 2 : 0;
}

QString DisassemblyReader::textWithCut(const DisassemblerLines& in_cLines, int in_nCut)
{
    const int nCut = in_nCut;
    int nSize = 0;
    // The 18 covers the longest column, 16 digits and a blank, and the line break, so the appends
    // below fit the reserved space.
    for (int n = 0; n < in_cLines.count(); ++n)
        nSize += in_cLines.lineAt(n).text.size() + 18;
    QString cText;
    cText.reserve(nSize);
    char aColumn[20];
    for (int n = 0; n < in_cLines.count(); ++n) {
        const DisassemblerLine& cLine = in_cLines.lineAt(n);
        if (n)
            cText += QLatin1Char('\n');
        const int nColumn = addressColumn(aColumn, cLine);
        // The cut takes the column's first characters, then the text's.
        const int nColumnCut = std::min(nCut, nColumn);
        // A column with an address has at least 9 characters, so the cuts of up to 6 from
        // addressCut reach the text only on lines without one, whose column is 4 blanks.
        const int nTextCut = std::min(nCut - nColumnCut, int(cLine.text.size()));
        cText.append(QLatin1String(aColumn + nColumnCut, nColumn - nColumnCut));
        cText.append(cLine.text.constData() + nTextCut, cLine.text.size() - nTextCut);
    }
    return cText;
}

// Writes at most 17 characters without a terminator and returns how many, so the caller must use
// that length. Address 0x1a2b gives "00001a2b " and 9.
int DisassemblyReader::addressColumn(char* out_pColumn, const DisassemblerLine& in_cLine)
{
    static const char s_aDigits[] = "0123456789abcdef";
    if (!in_cLine.hasAddress) {
        std::fill(out_pColumn, out_pColumn + 4, ' ');
        return 4;
    }
    int nDigits = 1;
    // Starting at one digit lets address 0 show as zeros, and the bound of 16 keeps the shift at
    // 60 or less, within the 64 bits.
    while (nDigits < 16 && (in_cLine.address >> (4 * nDigits)))
        ++nDigits;
    const int nPad = std::max(0, 8 - nDigits);
    std::fill(out_pColumn, out_pColumn + nPad, '0');
    for (int n = 0; n < nDigits; ++n)
        out_pColumn[nPad + n] = s_aDigits[(in_cLine.address >> (4 * (nDigits - 1 - n))) & 0xf];
    out_pColumn[nPad + nDigits] = ' ';
    return nPad + nDigits + 1;
}

int DisassemblyReader::hexWidth(const Disassembly& in_cResult)
{
    int nWidest = 0;
    int nSeen = 0;
    for (int n = 0; in_cResult.blocks && n < in_cResult.count && nSeen < s_nMaxLines; ++n) {
        const DisassemblyBlock& cBlock = in_cResult.blocks[n];
        for (int i = 0; cBlock.instructions && i < cBlock.instructionCount && nSeen < s_nMaxLines; ++i, ++nSeen)
            nWidest = std::max(nWidest, byteCount(cBlock.instructions[i]));
    }
    return 2 * nWidest;
}

QString DisassemblyReader::instructionText(const DisassemblyInstruction& in_cInstruction,
                                           const InstructionSet* in_pSets, uint in_nSets, int in_nHexWidth)
{
    static const char s_aDigits[] = "0123456789abcdef";
    const int nGroup = groupSize(in_cInstruction, in_pSets, in_nSets);
    const int nBytes = byteCount(in_cInstruction);
    // Two digits for each byte and a blank after each group, the last one included: 4 bytes in
    // groups of 2 take 8 + 2 = 10 characters.
    const int nHex = 2 * nBytes + (nBytes + nGroup - 1) / nGroup;
    // With a widest instruction of 4 bytes the text starts at column 8 + 3 = 11, also after a
    // 2-byte instruction. Groups of 1 byte need 12 for 4 bytes and push the text on instead of
    // being cut.
    const int nPrefix = std::max(nHex, std::clamp(in_nHexWidth, 0, 2 * s_nMaxBytes) + 3);
    const int nText = int(boundedText(in_cInstruction.text).size());
    // The string starts uninitialized, so the digits, padding and text below must fill exactly
    // nPrefix + nText characters.
    QString cText(nPrefix + nText, Qt::Uninitialized);
    QChar* pOut = cText.data();
    for (int nPos = 0; nPos < nBytes; nPos += nGroup) {
        // A group reads as one little-endian word: its last byte comes first.
        for (int n = std::min(nGroup, nBytes - nPos) - 1; n >= 0; --n) {
            // Bytes 34 12 78 56 in groups of 2 read "1234 5678 ".
            const uint8_t nByte = in_cInstruction.bytes[nPos + n];
            *pOut++ = QLatin1Char(s_aDigits[nByte >> 4]);
            *pOut++ = QLatin1Char(s_aDigits[nByte & 0xf]);
        }
        *pOut++ = QLatin1Char(' ');
    }
    std::fill(pOut, pOut + (nPrefix - nHex), QLatin1Char(' '));
    pOut += nPrefix - nHex;
    for (int n = 0; n < nText; ++n)
        *pOut++ = QLatin1Char(in_cInstruction.text[n]);
    return cText;
}

QString DisassemblyReader::fileHeader(const QString& in_cName)
{
    // A name of 20 characters gets 60 dashes on each side, one of 80 or more gets none.
    const QString cDashes(std::max(s_nHeaderWidth - in_cName.size(), 0), QLatin1Char('-'));
    // Both values go into one arg call, which replaces in a single pass, so a "%1" within the name
    // stays as it is.
    return QStringLiteral("%1 %2 %1").arg(cDashes, in_cName);
}

QString DisassemblyReader::sourceText(int in_nLine, const char* in_pText)
{
    const std::string_view cBounded = boundedText(in_pText);
    const QLatin1String cText(cBounded.data(), int(cBounded.size()));
    // The number's digits from the end of the buffer on, then its sign.
    char aNumber[16];
    char* pNumber = aNumber + sizeof(aNumber);
    if (in_nLine) {
        *--pNumber = ' ';
        *--pNumber = ':';
        // Widened before qAbs, since the lowest int has no positive counterpart in an int. Its 10
        // digits, sign, colon and blank take 13 of the buffer's 16 characters.
        for (qint64 nRest = qAbs(qint64(in_nLine)); nRest; nRest /= 10)
            *--pNumber = char('0' + nRest % 10);
        if (in_nLine < 0)
            *--pNumber = '-';
    }
    const int nNumber = int(aNumber + sizeof(aNumber) - pNumber);
    QString cLine(nNumber + cText.size(), Qt::Uninitialized);
    QChar* pOut = cLine.data();
    for (int n = 0; n < nNumber; ++n)
        *pOut++ = QLatin1Char(pNumber[n]);
    for (int n = 0; n < cText.size(); ++n)
        *pOut++ = QLatin1Char(cText.data()[n]);
    return cLine;
}

} // namespace Morvanth::Vrn::Editors
