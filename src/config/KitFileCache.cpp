#include "config/KitFileCache.h"

#include "config/KitChecksum.h"
#include "config/KitFiles.h"

namespace Morvanth::Config {

const KitFileCache::File& KitFileCache::file(const std::string& in_cPath)
{
    std::unique_ptr<File>& entry = m_cFiles[in_cPath];
    if (!entry) {
        entry = std::make_unique<File>();
        entry->text = readDescriptionText(in_cPath);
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
