/*
 * Lists what a kit folder holds and keeps the folder's merged dump up to date. The two listing
 * functions note the folder with KitRecordCache::Reading before they look into it. For the dump,
 * the file's present bytes are read first and the tree is printed against them through PrintMatch;
 * only when they differ is the tree printed again into memory, written to a temporary file and
 * renamed over the old one. PrintMatch and withCrLf must treat line ends alike, or an unchanged
 * dump would be rewritten each time.
 */
#include "config/KitFiles.h"

#include "common/FileFunctions.h"
#include "config/KitRecordCache.h"
#include "platform/ProgramName.h"

#include <QDir>
#include <QCoreApplication>

#include <tinyxml2.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Morvanth::Config {

namespace {
// The folder without a final '/', so that the listed paths read folder + '/' + name.
std::string withoutFinalSlash(const std::string& in_cFolder)
{
    // "/a/kit/" becomes "/a/kit", while a lone "/" is kept, since cutting it would leave an empty
    // path. A single slash is removed at most.
    return in_cFolder.size() > 1 && in_cFolder.back() == '/' ? in_cFolder.substr(0, in_cFolder.size() - 1)
                                                              : in_cFolder;
}
} // namespace

std::string joinPath(const std::string& in_cFolder, const std::string& in_cName)
{
    // An empty folder takes the second way and gives "/name", a path from the root and not a
    // relative one.
    if (!in_cFolder.empty() && in_cFolder.back() == '/')
        return in_cFolder + in_cName;
    return in_cFolder + '/' + in_cName;
}

std::vector<std::string> listDescriptionFiles(const std::string& in_cFolder)
{
    KitRecordCache::Reading::note(in_cFolder);
    std::vector<std::string> files;
    Common::File::findFiles(withoutFinalSlash(in_cFolder), "*.xml", files);
    return files;
}

std::vector<std::string> listSubFolders(const std::string& in_cFolder)
{
    KitRecordCache::Reading::note(in_cFolder);
    std::vector<std::string> folders;
    Common::File::listFolders(withoutFinalSlash(in_cFolder), folders);
    return folders;
}

std::string mergeDumpPath(const std::string& in_cFolder)
{
    return joinPath(in_cFolder, Platform::programBaseName().toStdString() + ".merge.chk");
}

namespace {

// The printed text with each line feed written as CR LF.
std::string withCrLf(const char* in_pText, std::size_t in_nSize)
{
    std::string data;
    // One sixteenth of extra room covers the added CRs when lines average sixteen characters or
    // more; with shorter lines the string grows as needed.
    data.reserve(in_nSize + in_nSize / 16);
    for (std::size_t begin = 0; begin < in_nSize;) {
        const void* found = std::memchr(in_pText + begin, '\n', in_nSize - begin);
        const std::size_t end = found ? std::size_t(static_cast<const char*>(found) - in_pText) : in_nSize;
        data.append(in_pText + begin, end - begin);
        // A line feed that already follows a CR gets no second one: "a\nb" and "a\r\nb" both come
        // out as "a\r\nb". The last piece, with no line feed after it, adds nothing.
        if (end < in_nSize)
            data.append(end > 0 && in_pText[end - 1] == '\r' ? "\n" : "\r\n");
        begin = end + 1;
    }
    return data;
}

// Compares what it prints, each line feed as CR LF, with a text, without keeping the print.
class PrintMatch : public tinyxml2::XMLPrinter
{
public:
    explicit PrintMatch(const std::string& in_cText) : m_cText(in_cText) {}
    // The whole text must be used up as well, so a file that merely begins with the print does not
    // match.
    bool matches() const { return m_bSame && m_nAt == m_cText.size(); }

protected:
    void Write(const char* in_pData, std::size_t in_nSize) override
    {
        // Most pieces are short (marks, names, values): byte by byte costs less than looking for line feeds.
        if (in_nSize < kShortPiece) {
            for (std::size_t i = 0; m_bSame && i < in_nSize; ++i)
                take(in_pData[i]);
            return;
        }
        while (m_bSame && in_nSize > 0) {
            const void* found = std::memchr(in_pData, '\n', in_nSize);
            const std::size_t length = found ? std::size_t(static_cast<const char*>(found) - in_pData) : in_nSize;
            if (length > 0) {
                // The length is tested before memcmp, which keeps the comparison inside the held
                // text.
                m_bSame = m_nAt + length <= m_cText.size() && std::memcmp(m_cText.data() + m_nAt, in_pData, length) == 0;
                m_nAt += length;
                // Kept across calls, because a CR may end one piece and its line feed begin the
                // next; take() must see it before the line feed is handled.
                m_cLast = in_pData[length - 1];
            }
            if (!found)
                return;
            take('\n');
            in_pData += length + 1;
            in_nSize -= length + 1;
        }
    }

    void Putc(char in_cChar) override { take(in_cChar); }

    void Print(const char* in_pFormat, ...) override
    {
        va_list arguments;
        va_start(arguments, in_pFormat);
        char text[512];
        const int length = std::vsnprintf(text, sizeof text, in_pFormat, arguments);
        va_end(arguments);
        // A print that fails or does not fit the buffer counts as a difference: the cost is a
        // rewrite, not a stale dump taken for current.
        if (length < 0 || std::size_t(length) >= sizeof text)
            m_bSame = false;
        else
            Write(text, std::size_t(length));
    }

private:
    static constexpr std::size_t kShortPiece = 32;

    // A printed character; a line feed is expected as CR LF.
    void take(char in_cChar)
    {
        if (in_cChar == '\n' && m_cLast != '\r')
            expect('\r');
        expect(in_cChar);
        m_cLast = in_cChar;
    }

    void expect(char in_cChar)
    {
        // The position moves on even after a mismatch, so it means something only while m_bSame
        // holds; the order of the tests keeps the index in range.
        m_bSame = m_bSame && m_nAt < m_cText.size() && m_cText[m_nAt] == in_cChar;
        ++m_nAt;
    }

    const std::string& m_cText;
    std::size_t m_nAt = 0;
    char m_cLast = '\0';
    bool m_bSame = true;
};

// The file's whole content and its stamp from before it was read; false when it cannot be read.
bool readHeld(const std::string& in_cPath, std::string& out_cText, MergeDumpMemo::Stamp& out_cStamp)
{
    std::FILE* file = std::fopen(in_cPath.c_str(), "rb");
    if (!file)
        return false;
    out_cStamp = MergeDumpMemo::stampOf(fileno(file));
    // The spare byte lets a file of the stamped size end without filling the buffer: 100 bytes get
    // room for 101. If it does fill, the loop doubles it to 202, so fread is not asked for zero
    // bytes, which would look like the end.
    out_cText.resize(std::size_t(std::max<std::int64_t>(out_cStamp.size, 0)) + 1);
    std::size_t used = 0;
    for (std::size_t count; (count = std::fread(&out_cText[used], 1, out_cText.size() - used, file)) > 0;) {
        used += count;
        if (used == out_cText.size())
            out_cText.resize(2 * used);
    }
    std::fclose(file);
    out_cText.resize(used);
    return true;
}

} // namespace

bool writeMergeDump(const tinyxml2::XMLDocument& in_cDocument, const std::string& in_cPath,
                    MergeDumpMemo::Stamp* out_pHeld)
{
    std::string held;
    MergeDumpMemo::Stamp stamp;
    if (readHeld(in_cPath, held, stamp)) {
        PrintMatch match(held);
        in_cDocument.Print(&match);
        if (match.matches()) {
            if (out_pHeld)
                *out_pHeld = stamp;
            return true;
        }
    }
    tinyxml2::XMLPrinter printer;
    in_cDocument.Print(&printer);
    // CStrSize counts the terminating null, which must not reach the file.
    const std::string data = withCrLf(printer.CStr(), std::size_t(printer.CStrSize() - 1));
    static std::atomic<unsigned> s_nWrites{0};
    // The process id separates programs and the atomic counter separates threads, so two writers
    // of one dump do not share a temporary file.
    const std::string temporary = in_cPath + "." + std::to_string(QCoreApplication::applicationPid()) + "."
                                  + std::to_string(++s_nWrites) + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail only then. The rename comes last, so the old dump stays
    // until the new one is complete.
    if (std::fclose(file) == 0 && written && std::rename(temporary.c_str(), in_cPath.c_str()) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}

} // namespace Morvanth::Config
