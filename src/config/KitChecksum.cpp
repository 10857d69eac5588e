/*
 * Tests description files against the MD5 digest stored inside them. verifyKitChecksums takes the
 * files of one folder from the cache, picks those to be tested and hands each to a ChecksumTest.
 * That hashes the text around the checksum element, then follows the file's dependency list,
 * reading the listed files through readDescriptionText. The lock list grows from file to file and
 * decides which files are tested, so their order matters.
 */
#include "config/KitChecksum.h"

#include "config/KitFileCache.h"
#include "config/KitFiles.h"
#include "config/KitRecordCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <tinyxml2.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_set>

using tinyxml2::XMLElement;

namespace Morvanth::Config {

namespace {

// sizeof counts the terminator, which is not part of the tag in the text.
constexpr std::size_t kOpenLength = sizeof(CHECKSUM_OPEN_TAG) - 1;
constexpr std::size_t kCloseLength = sizeof(CHECKSUM_CLOSE_TAG) - 1;

// unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser
{
    void operator()(std::FILE* in_pFile) const { std::fclose(in_pFile); }
};

// Gives different spellings of one path, such as through ".." or a symbolic link, the same key.
// canonicalFilePath is empty for a file that does not exist; the cleaned path then serves as key.
std::string fileKey(const std::string& in_cPath)
{
    const QString path = QString::fromStdString(in_cPath);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return (canonical.isEmpty() ? QDir::cleanPath(path) : canonical).toStdString();
}

const XMLElement* dependencies(const tinyxml2::XMLDocument& in_cDocument)
{
    const XMLElement* element = in_cDocument.FirstChildElement("root");
    element = element ? element->FirstChildElement("id") : nullptr;
    return element ? element->FirstChildElement("dependencies") : nullptr;
}

// One verifyFileChecksum call tree: each file is tested at most once.
class ChecksumTest
{
public:
    explicit ChecksumTest(const std::string& in_cKitFolder) : m_cKitFolder(in_cKitFolder) {}

    bool verifyFile(const std::string& in_cPath)
    {
        const std::string text = readDescriptionText(in_cPath);
        return verifyText(in_cPath, text, nullptr);
    }

    // The parsed document, when the caller has one, spares parsing the text again.
    bool verifyText(const std::string& in_cPath, const std::string& in_cText, const tinyxml2::XMLDocument* in_pParsed)
    {
        std::size_t begin = 0;
        std::size_t end = 0;
        if (!locateChecksum(in_cText, begin, end) || begin == end)
            return false;
        const std::string_view text(in_cText);
        // Both tags are left out of the hash along with the digest. In "a<checksum>XY</checksum>b"
        // begin is 11 and end is 13, so the pieces are the first 11 - 10 = 1 character, "a", and
        // everything from 13 + 11 = 24, "b".
        const std::string digest =
            checksumDigest(text.substr(0, begin - kOpenLength), text.substr(end + kCloseLength));
        // An exact comparison: upper-case digits or blanks around the stored digest make it fail.
        if (text.substr(begin, end - begin) != digest)
            return false;
        return verifyDependencies(in_cPath, in_cText, in_pParsed);
    }

private:
    bool verifyDependencies(const std::string& in_cPath, const std::string& in_cText,
                            const tinyxml2::XMLDocument* in_pParsed)
    {
        std::unique_ptr<tinyxml2::XMLDocument> parsed;
        if (!in_pParsed) {
            parsed = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
            if (parsed->Parse(in_cText.data(), in_cText.size()) != tinyxml2::XML_SUCCESS)
                return true;
            in_pParsed = parsed.get();
        }
        const XMLElement* list = dependencies(*in_pParsed);
        if (!list || !list->FirstChildElement())
            return true;
        // The file enters its own key first, so a dependency that leads back to it is not followed
        // again.
        m_cSeen.insert(fileKey(in_cPath));
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the folder is empty and
        // the entry's value is used as the path.
        const std::string folder = in_cPath.substr(0, in_cPath.rfind('/') + 1);
        for (const XMLElement* entry = list->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
            const tinyxml2::XMLNode* first = entry->FirstChild();
            if (!first || !first->ToText())
                continue;
            const std::string value = first->Value();
            // With the kit folder "/kit" and the file "/kit/x/a.xml", the entry "./b.xml" means
            // "/kit/b.xml", while "b.xml" means "/kit/x/b.xml".
            const std::string path =
                value.compare(0, 2, "./") == 0 ? m_cKitFolder + value.substr(1) : folder + value;
            // The key is entered before the file is tested, so files that depend on each other
            // cannot recurse without end. Skipping a repeat hides no failure, because the first
            // failed file ends the whole walk with false.
            if (!m_cSeen.insert(fileKey(path)).second)
                continue;
            if (!verifyFile(path))
                return false;
        }
        return true;
    }

    std::string m_cKitFolder;
    // Shared by all levels of the recursion through verifyFile.
    std::unordered_set<std::string> m_cSeen;
};

} // namespace

bool locateChecksum(std::string_view in_cText, std::size_t& in_nBegin, std::size_t& in_nEnd)
{
    const std::size_t open = in_cText.find(CHECKSUM_OPEN_TAG);
    if (open == std::string_view::npos)
        return false;
    const std::size_t close = in_cText.find(CHECKSUM_CLOSE_TAG, open + kOpenLength);
    if (close == std::string_view::npos)
        return false;
    in_nBegin = open + kOpenLength;
    in_nEnd = close;
    return true;
}

std::string normalizeLineEnds(std::string_view in_cText)
{
    std::string text(in_cText);
    normalizeLineEndsInPlace(text);
    return text;
}

void normalizeLineEndsInPlace(std::string& in_cText)
{
    char* const begin = &in_cText[0];
    const std::size_t size = in_cText.size();
    // An empty text is searched with size 0, finds nothing and returns here.
    const void* found = std::memchr(begin, '\r', size);
    if (!found)
        return;
    std::size_t write = std::size_t(static_cast<const char*>(found) - begin);
    // Each round starts at a CR and moves the stretch up to the next CR down to the write
    // position. For "a\r\nb\rc" the first round moves "\nb" to 1, the second moves "\rc" to 3, and
    // the text ends as "a\nb\rc" with length 5.
    for (std::size_t read = write; read < size;) {
        const void* next = std::memchr(begin + read + 1, '\r', size - read - 1);
        const std::size_t end = next ? std::size_t(static_cast<const char*>(next) - begin) : size;
        // begin[read] is a CR: dropped when a LF follows.
        const std::size_t from = read + 1 < size && begin[read + 1] == '\n' ? read + 1 : read;
        // Source and target can overlap, which memmove allows and memcpy does not.
        std::memmove(begin + write, begin + from, end - from);
        write += end - from;
        read = end;
    }
    in_cText.resize(write);
}

std::string readDescriptionText(const std::string& in_cPath)
{
    // Noted before the open, so a file that cannot be opened is noted too.
    KitRecordCache::Reading::note(in_cPath);
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(in_cPath.c_str(), "rb"));
    if (!file)
        return std::string();
    std::string text;
    char buffer[65536];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        text.append(buffer, count);
    normalizeLineEndsInPlace(text);
    return text;
}

// Hashing the pieces in turn gives the same digest as hashing them joined. The stored checksum is
// not part of its own input, so writing it into the element does not change the digest.
std::string checksumDigest(std::string_view in_cBefore, std::string_view in_cAfter)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(in_cBefore.data(), int(in_cBefore.size()));
    hash.addData(in_cAfter.data(), int(in_cAfter.size()));
    hash.addData(KIT_CHECKSUM_SALT, int(sizeof(KIT_CHECKSUM_SALT) - 1));
    return hash.result().toHex().toStdString();
}

bool verifyFileChecksum(const std::string& in_cKitFolder, const std::string& in_cPath)
{
    return ChecksumTest(in_cKitFolder).verifyFile(in_cPath);
}

bool verifyKitChecksums(const std::string& in_cKitFolder, const std::string& in_cFolder,
                        DevkitManager::LockList& in_cLocks, bool& in_bOk, KitFileCache* in_pCache)
{
    KitFileCache ownCache;
    KitFileCache& cache = in_pCache ? *in_pCache : ownCache;
    // Set before the early return: a folder without files gives false with in_bOk true, and the
    // caller decides whether that is a failure.
    in_bOk = true;
    const std::vector<std::string>& files = cache.descriptionFiles(in_cFolder);
    if (files.empty())
        return false;
    for (const std::string& path : files) {
        if (!in_bOk)
            break;
        if (path.find("custom.xml") != std::string::npos || path.find(".unchecked.xml") != std::string::npos)
            continue;
        const KitFileCache::File& file = cache.file(path);
        if (!file.parsed)
            continue;
        const XMLElement* root = file.document.FirstChildElement("root");
        // Collected before the condition below, so a file's own locks already count when it is
        // decided whether that file is tested.
        DevkitManager::collectLocks(root, in_cLocks);
        // Each file gets a new ChecksumTest, so keys seen for one file do not spare the next one
        // its test.
        if (in_cLocks.empty() || DevkitManager::definesLockedUri(root, "kit://", in_cLocks))
            in_bOk = ChecksumTest(in_cKitFolder).verifyText(path, file.text, &file.document);
    }
    return true;
}

} // namespace Morvanth::Config
