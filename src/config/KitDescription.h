#pragma once

#include "config/DevkitManager.h"
#include "config/KitLoadScope.h"

#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace Morvanth::Config {

// The merged description tree of a kit folder ("sdk.xml", "custom.xml" and the files of the extension
// folders it names), or null when no readable description with <root> exists. The extension paths
// are resolved with the manager's root alias list. The caller owns the result. A cache shared by
// several loads spares reading the same files again. Within a KitLoadScope, a
// tree that the scope already merged is handed over instead.
DevkitManager::XMLdocument* loadKit(DevkitManager& in_cManager, DevkitManager::LockList& in_cLocks,
                                    const std::string& in_cFolder, KitFileCache* in_pCache = nullptr);
// What a record of the folder reads of its tree (DevkitManager::readInfo, extensionFolders): a tree that the
// KitLoadScope hands over as for loadKit; else, when in_bPartsFirst and the folder's merged dump is known to hold its
// whole tree, a tree of only those parts (the dump is left as it is); else the whole tree, the dump updated as by
// loadKit. in_bPartsFirst only saves work when the dump is likely current, the tree read is the same either way.
DevkitManager::XMLdocument* loadRecordTree(DevkitManager& in_cManager, DevkitManager::LockList& in_cLocks,
                                           const std::string& in_cFolder, KitFileCache& in_cCache,
                                           bool in_bPartsFirst = true);
// The same tree to read only: within a KitLoadScope each folder is merged once and shared by the readers.
KitLoadScope::Tree readKitTree(DevkitManager& in_cManager, DevkitManager::LockList& in_cLocks,
                               const std::string& in_cFolder, KitFileCache& in_cCache);

// Merges the children of the source element into the destination element, following each element's
// "type" attribute (which never reaches the destination); new nodes are created in the given document.
void mergeExtension(tinyxml2::XMLDocument& in_cDocument, const tinyxml2::XMLElement* in_pSource,
                    tinyxml2::XMLElement* in_pDestination);

} // namespace Morvanth::Config
