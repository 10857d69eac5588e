/*
 * Turns a core's program image into a flat byte sequence and back, and moves it to and from disk.
 * save() writes what serialize() produces, and load() hands the file's bytes to parse(), which
 * reads the fields in exactly the order serialize() put them. Numbers go through put32() and
 * Reader::take32(), so the format doesn't depend on the host's byte order. addWords() fills
 * sections in memory with the same byte order.
 */
#include "FlashImage.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace Sim {

namespace {

const char s_cMagic[4] = {'Z', 'F', 'L', 'S'};

void put32(std::vector<uint8_t>& in_cBytes, uint32_t in_nValue)
{
    for (int i = 0; i < 4; ++i)
        in_cBytes.push_back(static_cast<uint8_t>(in_nValue >> (8 * i)));
}

// A bounds-checked cursor over the bytes. It holds a reference, so the vector has to outlive it. A
// failed take leaves the position where it was.
class Reader
{
public:
    explicit Reader(const std::vector<uint8_t>& in_cBytes) : m_cBytes(in_cBytes) {}

    bool take32(uint32_t& in_nValue)
    {
        // The position never exceeds the size, so this subtraction can't wrap. Adding the count to
        // the position instead could overflow for a huge length field.
        if (m_cBytes.size() - m_nPosition < 4)
            return false;
        in_nValue = 0;
        for (int i = 0; i < 4; ++i)
            in_nValue |= uint32_t(m_cBytes[m_nPosition + i]) << (8 * i);
        m_nPosition += 4;
        return true;
    }

    bool take(size_t in_nCount, std::vector<uint8_t>& in_cOut)
    {
        if (m_cBytes.size() - m_nPosition < in_nCount)
            return false;
        in_cOut.assign(m_cBytes.begin() + m_nPosition, m_cBytes.begin() + m_nPosition + in_nCount);
        m_nPosition += in_nCount;
        return true;
    }

private:
    const std::vector<uint8_t>& m_cBytes;
    size_t m_nPosition = 0;
};

// Stores the reason if the caller wants one and returns false, so that a failure is a single
// return statement.
bool fail(std::string* in_pError, const std::string& in_cText)
{
    if (in_pError)
        *in_pError = in_cText;
    return false;
}

} // namespace

std::string FlashImage::fileName(const std::string& in_cCore)
{
    return in_cCore + ".flash";
}

std::string FlashImage::path(const std::string& in_cBoardFolder, const std::string& in_cCore)
{
    return (fs::path(in_cBoardFolder) / fileName(in_cCore)).string();
}

std::vector<uint8_t> FlashImage::serialize() const
{
    std::vector<uint8_t> cBytes(s_cMagic, s_cMagic + 4);
    put32(cBytes, Version);
    put32(cBytes, entry);
    put32(cBytes, static_cast<uint32_t>(signature.size()));
    cBytes.insert(cBytes.end(), signature.begin(), signature.end());
    put32(cBytes, static_cast<uint32_t>(sections.size()));
    for (const Section& cSection : sections) {
        put32(cBytes, cSection.space);
        put32(cBytes, cSection.address);
        put32(cBytes, static_cast<uint32_t>(cSection.bytes.size()));
        cBytes.insert(cBytes.end(), cSection.bytes.begin(), cSection.bytes.end());
    }
    return cBytes;
}

bool FlashImage::parse(const std::vector<uint8_t>& in_cBytes, std::string* in_pError)
{
    // The size is tested first because std::equal would read four bytes regardless of the vector's
    // length.
    if (in_cBytes.size() < 4 || !std::equal(s_cMagic, s_cMagic + 4, in_cBytes.begin()))
        return fail(in_pError, "not a flash image");
    Reader cReader(in_cBytes);
    std::vector<uint8_t> cSkip;
    uint32_t nVersion = 0, nLength = 0, nCount = 0;
    // Steps over the four magic bytes just compared.
    cReader.take(4, cSkip);
    if (!cReader.take32(nVersion) || nVersion != Version)
        return fail(in_pError, "unknown flash image version");
    // Everything is collected in a local image and moved into this object only at the end, so a
    // failed parse leaves the current contents unchanged.
    FlashImage cImage;
    std::vector<uint8_t> cSignature;
    if (!cReader.take32(cImage.entry) || !cReader.take32(nLength) || !cReader.take(nLength, cSignature) ||
        !cReader.take32(nCount))
        return fail(in_pError, "truncated flash image");
    cImage.signature.assign(cSignature.begin(), cSignature.end());
    // Nothing is reserved from the count in the file: an exaggerated count ends at the first
    // section that can't be read, not in a huge allocation.
    for (uint32_t i = 0; i < nCount; ++i) {
        Section cSection;
        uint32_t nSize = 0;
        if (!cReader.take32(cSection.space) || !cReader.take32(cSection.address) || !cReader.take32(nSize) ||
            !cReader.take(nSize, cSection.bytes))
            return fail(in_pError, "truncated flash image");
        cImage.sections.push_back(std::move(cSection));
    }
    *this = std::move(cImage);
    return true;
}

bool FlashImage::load(const std::string& in_cPath, std::string* in_pError)
{
    std::ifstream cFile(in_cPath, std::ios::binary);
    if (!cFile)
        return fail(in_pError, "cannot open " + in_cPath);
    const std::vector<uint8_t> cBytes((std::istreambuf_iterator<char>(cFile)), std::istreambuf_iterator<char>());
    return parse(cBytes, in_pError);
}

bool FlashImage::save(const std::string& in_cPath, std::string* in_pError) const
{
    // The temporary file sits beside the target because a rename replaces atomically only within
    // one file system. The process id keeps two processes from writing the same temporary file.
    const std::string cTemporary = in_cPath + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream cFile(cTemporary, std::ios::binary | std::ios::trunc);
        const std::vector<uint8_t> cBytes = serialize();
        cFile.write(reinterpret_cast<const char*>(cBytes.data()), static_cast<std::streamsize>(cBytes.size()));
        // Flushing pushes buffered bytes out now, so that a write error shows up before the old
        // image is replaced. The enclosing block then closes the file ahead of the rename.
        if (!cFile.flush())
            return fail(in_pError, "cannot write " + cTemporary);
    }
    std::error_code cError;
    fs::rename(cTemporary, in_cPath, cError);
    if (cError) {
        fs::remove(cTemporary, cError);
        return fail(in_pError, "cannot replace " + in_cPath);
    }
    return true;
}

void FlashImage::addWords(uint32_t in_nSpace, uint32_t in_nAddress, const std::vector<uint32_t>& in_cWords)
{
    Section* pSection = nullptr;
    // A section qualifies if it ends exactly at the address: one at 0x100 holding 8 bytes accepts
    // words for 0x108. Of several that qualify, the last is extended.
    for (Section& cSection : sections)
        if (cSection.space == in_nSpace && cSection.address + cSection.bytes.size() == in_nAddress)
            pSection = &cSection;
    if (!pSection) {
        sections.push_back(Section{in_nSpace, in_nAddress, {}});
        // Taken after the push_back, which may move the sections; the vector doesn't grow again
        // while the pointer is in use.
        pSection = &sections.back();
    }
    // Lowest byte first, so 0x11223344 is stored as 44 33 22 11.
    for (uint32_t nWord : in_cWords)
        for (int i = 0; i < 4; ++i)
            pSection->bytes.push_back(static_cast<uint8_t>(nWord >> (8 * i)));
}

} // namespace Sim
