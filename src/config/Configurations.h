#pragma once

#include "config/DevkitTypes.h"
#include "config/UriList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Morvanth::Config {

// The installed kits as the plug-in sees them: one record per kit with copies of its description entries,
// read through the kit functions at every reload and answered from memory afterwards. GUI thread only.
class Configurations
{
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    struct Kit
    {
        char path[256];
        // info.next points to the first element of dependencies, or is null.
        DK_INFO info;
        // Copies of the kit's extension records, linked through next; shared by copies of the record.
        std::shared_ptr<DK_INFO[]> dependencies;
        bool enumerate;
        // (path below "kit://plugins/debug/system/", full URI) of each debug-system component.
        Pairs components;
        UriList doc;
        UriList plugins;
        UriList commands;
        UriList configurations;
        UriList deprecatedConfigurations;
        UriList allConfigurations;
    };
    using KitList = std::vector<Kit*>;

    static Configurations* instance();
    // False when there was no instance.
    static bool release();

    Configurations(const Configurations&) = delete;
    Configurations& operator=(const Configurations&) = delete;
    virtual ~Configurations();

    int configure(const std::string& in_cDatabasePath, const std::string& in_cCompatibility,
                  bool in_bVerifyKitChecksums);
    // DK_OK, else the code of dk_list_kits (no kits then) or of dk_free_kit_list.
    int reloadKits();
    // True when the set of kit folders changed.
    bool refresh();
    bool setRoots(const Pairs& in_cRoots);
    // The new or updated kit; null for a folder without a readable or with an incompatible kit.
    Kit* addKit(const std::string& in_cFolder);
    bool removeKit(Kit* in_pKit);
    int testCompatibility(const std::string& in_cFolder) const;

    // Every kit (all) or the usable ones, in list order; valid until the list changes.
    const KitList& kits(bool in_bAll);
    Kit* findKit(const std::string& in_cIdentity) const;
    Kit* findKitByPath(const std::string& in_cFolder) const;
    bool installedKitFolders(std::vector<std::string>& out_cFolders) const;
    void markKitsForEnumeration();
    bool isUsable(const Kit& in_cKit) const;

    static std::string uriValue(const UriList& in_cList, const std::string& in_cUri);
    static std::vector<std::string> childUris(const UriList& in_cList, const std::string& in_cPrefix);
    // kit:///a -> kit://a, kit://a//b -> kit://a/b.
    static std::string normalizeUri(const std::string& in_cUri);

    const DK_LIST* roots() const;
    const std::string& databasePath() const { return m_cDatabasePath; }
    const std::string& compatibility() const { return m_cCompatibility; }
    bool verifyKitChecksums() const { return m_bVerifyKitChecksums; }

protected:
    Configurations();

private:
    Kit* buildKit(const DK_KIT& in_cRecord);
    void collectUris(DK_HANDLE in_pHandle, const char* in_pPattern, UriList& out_cList);
    static void collectComponents(Kit& io_cKit);
    void disambiguateNames(const Kit& in_cKit);
    void clearCaches();

    static Configurations* s_pInstance;

    // (alias, folder) pairs in one DK_LIST block, or null.
    std::unique_ptr<std::uint64_t[]> m_pRoots;
    std::string m_cCompatibility;
    std::string m_cDatabasePath;
    std::vector<std::unique_ptr<Kit>> m_cKits;
    KitList m_cAllKits;
    KitList m_cUsableKits;
    bool m_bVerifyKitChecksums = true;
};

} // namespace Morvanth::Config
