/*
 * Decides whether the kit in a folder suits a caller's uuid. When verifying, check tests the kit
 * folder's checksums first, then merges the tree, compares the uuids and tests the extension
 * folders found through the tree. All steps share one file cache and one lock list, so locks met
 * earlier narrow what is tested later.
 */
#include "config/KitCompatibility.h"

#include "config/ElementText.h"
#include "config/KitChecksum.h"
#include "config/KitDescription.h"
#include "config/KitFileCache.h"
#include "config/RootsScope.h"
#include "config/XMLdocument.h"

#include <cctype>
#include <cstring>
#include <memory>

using tinyxml2::XMLElement;

namespace Morvanth::Config {

namespace {

bool equalsUpperCase(const std::string& in_cLeft, const char* in_pRight)
{
    if (in_cLeft.size() != std::strlen(in_pRight))
        return false;
    // The casts keep bytes above 0x7f from reaching toupper as negative values, for which it is
    // undefined.
    for (std::size_t i = 0; i < in_cLeft.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(in_cLeft[i]))
            != std::toupper(static_cast<unsigned char>(in_pRight[i])))
            return false;
    return true;
}

int matchUuid(const DevkitManager::XMLdocument& in_cTree, const char* in_pUuid)
{
    if (!in_pUuid)
        return DK_OK;
    const XMLElement* list = in_cTree.root()->FirstChildElement("id");
    list = list ? list->FirstChildElement("compatibility") : nullptr;
    for (const XMLElement* uuid = list ? list->FirstChildElement("uuid") : nullptr; uuid;
         uuid = uuid->NextSiblingElement("uuid"))
        if (hasText(uuid) && equalsUpperCase(elementText(uuid), in_pUuid))
            return DK_OK;
    return DK_INCOMPATIBLE;
}

int check(DevkitManager& in_cManager, const std::string& in_cFolder, const char* in_pUuid, bool in_bVerify)
{
    DevkitManager::LockList locks;
    KitFileCache cache;
    bool ok = false;
    // A kit folder without description files also ends here, as verifyKitChecksums returns false
    // for it.
    if (in_bVerify && (!verifyKitChecksums(in_cFolder, in_cFolder, locks, ok, &cache) || !ok))
        return DK_CHECKSUM;
    const KitLoadScope::Tree tree = readKitTree(in_cManager, locks, in_cFolder, cache);
    if (!tree)
        return DK_FAILED;
    // Held back when verifying, because a failed extension folder takes precedence over
    // DK_INCOMPATIBLE.
    int result = matchUuid(*tree, in_pUuid);
    if (!in_bVerify)
        return result;
    DevkitManager::FolderList folders;
    in_cManager.extensionFolders(in_cFolder, tree.get(), folders);
    for (const std::string& folder : folders) {
        // The kit folder stays the first argument, so "./" dependencies of extension files resolve
        // against the kit.
        verifyKitChecksums(in_cFolder, folder, locks, ok, &cache);
        if (!ok)
            return DK_CHECKSUM;
    }
    return result;
}

} // namespace

int checkCompatibility(DevkitManager& in_cManager, const DK_LIST* in_pRoots, const char* in_pFolder,
                       const char* in_pUuid, bool in_bVerify)
{
    if (!in_pFolder)
        return DK_FAILED;
    // Has to be a named object: a temporary would be destroyed before check runs.
    const RootsScope roots(in_cManager, in_pRoots);
    return check(in_cManager, in_pFolder, in_pUuid, in_bVerify);
}

} // namespace Morvanth::Config
