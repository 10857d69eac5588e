#include "config/KitFileCache.h"

#include "config/KitChecksum.h"
#include "config/KitFiles.h"
#include "config/KitRecordCache.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

namespace Morvanth::Config {

namespace {

// After a failed open: a file that is not there needs no stat to say so.
MergeDumpMemo::Stamp missingStamp(const std::string& in_cPath)
{
    if (errno != ENOENT && errno != ENOTDIR)
        return MergeDumpMemo::stampOf(in_cPath);
    MergeDumpMemo::Stamp missing;
    missing.known = true;
    return missing;
}

// The file's text with line ends normalised, and its stamp from before it was read.
void readFile(const std::string& in_cPath, KitFileCache::File& out_cFile)
{
    const int descriptor = ::open(in_cPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        out_cFile.stamp = missingStamp(in_cPath);
        KitRecordCache::Reading::note(in_cPath, out_cFile.stamp);
        return;
    }
    out_cFile.stamp = MergeDumpMemo::stampOf(descriptor);
    KitRecordCache::Reading::note(in_cPath, out_cFile.stamp);
    std::string& text = out_cFile.text;
    // One byte more than the size, so that a file that has grown needs no second call to be noticed.
    std::size_t used = 0;
    text.resize(std::size_t(std::max<std::int64_t>(out_cFile.stamp.size, 0)) + 1);
    for (;;) {
        if (used == text.size())
            text.resize(text.size() * 2);
        const ssize_t count = ::read(descriptor, &text[used], text.size() - used);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        used += std::size_t(count);
    }
    ::close(descriptor);
    text.resize(used);
    normalizeLineEndsInPlace(text);
}

} // namespace

const KitFileCache::File& KitFileCache::file(const std::string& in_cPath)
{
    std::unique_ptr<File>& entry = m_cFiles[in_cPath];
    if (!entry) {
        entry = std::make_unique<File>();
        readFile(in_cPath, *entry);
        entry->parsed = !entry->text.empty()
                        && entry->document.Parse(entry->text.data(), entry->text.size()) == tinyxml2::XML_SUCCESS;
    }
    return *entry;
}

const std::vector<std::string>& KitFileCache::descriptionFiles(const std::string& in_cFolder)
{
    auto it = m_cListings.find(in_cFolder);
    if (it == m_cListings.end())
        it = m_cListings.emplace(in_cFolder, listDescriptionFiles(in_cFolder)).first;
    return it->second;
}

} // namespace Morvanth::Config
