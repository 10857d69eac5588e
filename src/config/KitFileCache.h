#pragma once

#include "config/MergeDumpMemo.h"

#include <tinyxml2.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Morvanth::Config {

// The description files read during one kit operation, so that each file is read, parsed and
// listed once however often merging, extension records and checksum passes come back to it.
// Cached documents are only read, never changed.
class KitFileCache
{
public:
    struct File
    {
        std::string text;                // line ends normalised; empty when unreadable
        tinyxml2::XMLDocument document{true, tinyxml2::PRESERVE_WHITESPACE};
        bool parsed = false;
        MergeDumpMemo::Stamp stamp;      // taken before the text was read
    };

    // The file, read and parsed on first use.
    const File& file(const std::string& in_cPath);
    // listDescriptionFiles of the folder, listed on first use.
    const std::vector<std::string>& descriptionFiles(const std::string& in_cFolder);

private:
    std::unordered_map<std::string, std::unique_ptr<File>> m_cFiles;
    std::unordered_map<std::string, std::vector<std::string>> m_cListings;
};

} // namespace Morvanth::Config
