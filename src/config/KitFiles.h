#pragma once

#include "config/MergeDumpMemo.h"

#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
}

namespace Morvanth::Config {

// folder + '/' + name, without doubling a '/' that ends the folder.
std::string joinPath(const std::string& in_cFolder, const std::string& in_cName);

// The "*.xml" files directly in a folder (any case, hidden files left out), as folder + '/' + name.
std::vector<std::string> listDescriptionFiles(const std::string& in_cFolder);
// The immediate sub-folders of a folder (hidden ones left out), as folder + '/' + name.
std::vector<std::string> listSubFolders(const std::string& in_cFolder);

// Where the merged description of the kit in a folder is written: the folder, the running
// program's base name and ".merge.chk".
std::string mergeDumpPath(const std::string& in_cFolder);

// Writes a merged description there, indented with CR LF line ends, unless the file already holds
// exactly that text. The file is replaced in one step (written beside it and renamed), but not forced
// to disk: it is written again on every load. When the file already held the text, out_pHeld (if given)
// receives its stamp from before it was read; otherwise it is left as it is.
bool writeMergeDump(const tinyxml2::XMLDocument& in_cDocument, const std::string& in_cPath,
                    MergeDumpMemo::Stamp* out_pHeld = nullptr);

} // namespace Morvanth::Config
