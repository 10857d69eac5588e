/*
 * Turns appended pieces into one sequential stream on a file descriptor and reports the offset at
 * which each piece starts. Small pieces gather in a 64 KiB buffer, while process memory and
 * patches flush that buffer first and go straight to the descriptor. m_nPosition counts buffered
 * bytes as well as written ones, so offsets are known before the data reaches the file. start()
 * has to come first, with the descriptor at file offset zero for the offsets to match, and a final
 * flush() pushes out the rest.
 */
#include "vrn/plugin/crash/DumpFile.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/syscall.h>
#include <unistd.h>

namespace Morvanth {
namespace Vrn {
namespace Plugin {

namespace {

constexpr size_t c_nPage = 4096;

} // namespace

void DumpFile::start(int in_nFd)
{
    m_nFd = in_nFd;
    m_bOk = in_nFd >= 0;
    m_nPosition = 0;
    m_nBuffered = 0;
}

bool DumpFile::ok() const
{
    return m_bOk;
}

uint32_t DumpFile::position() const
{
    return m_nPosition;
}

bool DumpFile::writeRaw(const void* in_pData, size_t in_nSize)
{
    const char* pData = static_cast<const char*>(in_pData);
    while (m_bOk && in_nSize > 0) {
        const ssize_t nWritten = ::write(m_nFd, pData, in_nSize);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0) {
            m_bOk = false;
            break;
        }
        pData += nWritten;
        in_nSize -= size_t(nWritten);
    }
    return m_bOk;
}

bool DumpFile::flush()
{
    if (m_nBuffered > 0)
        writeRaw(m_aBuffer, m_nBuffered);
    m_nBuffered = 0;
    return m_bOk;
}

// A null in_pData stands for in_nSize zero bytes, which is how reserve() works. The position moves
// on at once, while the bytes may wait in the buffer until it is full or flush() runs.
uint32_t DumpFile::append(const void* in_pData, size_t in_nSize)
{
    const uint32_t nRva = m_nPosition;
    if (!m_bOk)
        return nRva;
    // Offsets are 32-bit; comparing with the room left cannot wrap, whereas adding the size to the
    // position could.
    if (in_nSize > std::numeric_limits<uint32_t>::max() - m_nPosition) {
        m_bOk = false;
        return nRva;
    }
    const unsigned char* pData = static_cast<const unsigned char*>(in_pData);
    m_nPosition += uint32_t(in_nSize);
    while (in_nSize > 0 && m_bOk) {
        if (m_nBuffered == c_nBufferSize)
            flush();
        size_t nChunk = c_nBufferSize - m_nBuffered;
        if (nChunk > in_nSize)
            nChunk = in_nSize;
        for (size_t i = 0; i < nChunk; ++i)
            m_aBuffer[m_nBuffered + i] = pData ? pData[i] : 0;
        m_nBuffered += nChunk;
        if (pData)
            pData += nChunk;
        in_nSize -= nChunk;
    }
    return nRva;
}

uint32_t DumpFile::reserve(size_t in_nSize)
{
    return append(nullptr, in_nSize);
}

void DumpFile::align(size_t in_nAlignment)
{
    // The outer modulo turns a full step into none: with alignment 8, position 13 gives 3 and
    // position 16 gives 0. in_nAlignment must not be zero.
    const size_t nPad = (in_nAlignment - m_nPosition % in_nAlignment) % in_nAlignment;
    reserve(nPad);
}

uint32_t DumpFile::appendMemory(uintptr_t in_nAddress, size_t in_nSize)
{
    const uint32_t nRva = m_nPosition;
    // Buffered pieces must reach the file first, since the memory below bypasses the buffer.
    if (!flush() || in_nSize > std::numeric_limits<uint32_t>::max() - m_nPosition) {
        m_bOk = false;
        return nRva;
    }
    // write() reports unreadable source memory as EFAULT instead of faulting. It is called through syscall: the
    // memory is raw process memory (stacks with their red zones too), which a sanitizer's write() would check.
    static const unsigned char s_aZeros[c_nPage] = {};
    uintptr_t nAddress = in_nAddress;
    size_t nLeft = in_nSize;
    while (m_bOk && nLeft > 0) {
        // Chunks end at page boundaries, so an unreadable page is zero-filled alone: from 0x1f80
        // the first chunk is at most 0x80 bytes.
        size_t nChunk = c_nPage - nAddress % c_nPage;
        if (nChunk > nLeft)
            nChunk = nLeft;
        ssize_t nWritten = ::syscall(SYS_write, m_nFd, reinterpret_cast<const void*>(nAddress), nChunk);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten < 0 && errno == EFAULT) {
            if (!writeRaw(s_aZeros, nChunk))
                break;
            nWritten = ssize_t(nChunk);
        } else if (nWritten <= 0) {
            m_bOk = false;
            break;
        }
        nAddress += size_t(nWritten);
        nLeft -= size_t(nWritten);
    }
    m_nPosition += uint32_t(in_nSize);
    return nRva;
}

uint32_t DumpFile::appendFile(const char* in_pPath, uint32_t& out_nSize)
{
    const uint32_t nRva = m_nPosition;
    out_nSize = 0;
    const int nFd = ::open(in_pPath, O_RDONLY | O_CLOEXEC);
    if (nFd < 0)
        return nRva;
    unsigned char aChunk[1024];
    for (;;) {
        const ssize_t nRead = ::read(nFd, aChunk, sizeof(aChunk));
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead <= 0 || !m_bOk)
            break;
        append(aChunk, size_t(nRead));
        out_nSize += uint32_t(nRead);
    }
    ::close(nFd);
    return nRva;
}

// Meant for bytes that were already appended, so the range has to end at or below m_nPosition. The
// seek back to the end keeps later appends in order.
void DumpFile::writeAt(uint32_t in_nRva, const void* in_pData, size_t in_nSize)
{
    if (!flush())
        return;
    if (::lseek(m_nFd, off_t(in_nRva), SEEK_SET) < 0) {
        m_bOk = false;
        return;
    }
    writeRaw(in_pData, in_nSize);
    if (::lseek(m_nFd, off_t(m_nPosition), SEEK_SET) < 0)
        m_bOk = false;
}

} // namespace Plugin
} // namespace Vrn
} // namespace Morvanth
