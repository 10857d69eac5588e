#pragma once

#include "config/DevkitManager.h"

#include "platform/Registry.h"
#include "platform/RegistryKey.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>

namespace Platform {
class RegistryWatch;
}

namespace Morvanth::Config {

// The kits installed in the registry: HKEY_CURRENT_USER "SOFTWARE" then "Tarnwick\SDK", in the 32-bit or the
// 64-bit view. One sub-key per kit, named after its identity without "kitres://", with the string values
// "BuildNum", "BuildType", "InstallDir" (the folder with '\'), "Name", "Platform" ("ext_win_32" or
// "ext_win_64"), "Size", "Version" and the relative path and file version of each of the kit's low-level
// libraries ("DorvexRelPath"/"DorvexVersion", "Dorvex32RelPath"/"Dorvex32Version",
// "Dorvex64RelPath"/"Dorvex64Version"). A kit whose target is "x86" goes to the 32-bit view, any other to
// the 64-bit view. Listing a view takes the entries whose "Platform" contains "win_32" or "win_64".
//
// The file version of a library is Platform::libraryFileVersion's; the version a kit declares for one of
// its libraries is the text of kit://id/file_versions/<relative path>, e.g.
// <id><file_versions><file name="tools\dorvex_dev\win64\dorvex.dll">2.1.0.7</file></file_versions></id>.
class WinDevkitManager : public DevkitManager
{
public:
    WinDevkitManager();
    ~WinDevkitManager() override;

    // The manager of the process, created on first use and never destroyed.
    static WinDevkitManager& instance();

    bool listInstalled(bool in_b32BitView, PairList& io_cPairs) override;
    bool registerKit(const std::string& in_cFolder) override;
    std::intptr_t watch() override;
    bool prune() override;
    bool unregisterKit(const std::string& in_cFolder) override;
    bool unwatch(std::intptr_t in_nHandle) override;
    bool hasChanged(std::intptr_t in_nHandle) override;

    // The SDK key of a view, created when missing (in_bCreate); not open on failure or when it is missing.
    static Platform::RegistryKey openSdkKey(bool in_b32BitView, bool in_bCreate = true);
    static Platform::RegistryKey openViewKey(Platform::Registry::Root in_nRoot, const QString& in_cSubKey,
                                             bool in_b32BitView, bool in_bCreate = true);
    // The SDK key of a view for reading: not open, with out_bReadable true, when the store is readable but
    // has no such key.
    static Platform::RegistryKey readSdkKey(bool in_b32BitView, bool& out_bReadable);
    // Empty when the value is missing or longer than 260 UTF-16 units.
    static QString readString(const Platform::RegistryKey& in_cKey, const QString& in_cName);
    // The same for a value among values read before.
    static QString valueText(const QVector<Platform::RegistryKey::Value>& in_cValues, const QString& in_cName);
    static bool writeString(const Platform::RegistryKey& in_cKey, const QString& in_cName, const QString& in_cText);
    // Writes the relative path, then the library's file version when it has one; true when it had one.
    static bool writeDllVersion(const Platform::RegistryKey& in_cKey, XMLdocument* in_pKit, const QString& in_cFolder,
                                const QString& in_cRelativePath, const QString& in_cPathName,
                                const QString& in_cVersionName);
    static bool folderExists(const QString& in_cPath);

private:
    // The kit's record read strictly with no roots; false when the kit cannot be read.
    bool readKit(const std::string& in_cFolder, std::unique_ptr<XMLdocument>& out_pKit, DK_INFO& out_cInfo);
    static bool writeEntry(const Platform::RegistryKey& in_cKey, XMLdocument* in_pKit, const std::string& in_cFolder,
                           const DK_INFO& in_cInfo, bool in_b32BitView);

    // Entries added or removed, and values changed, with the install folders of both views when it was (re)armed:
    // a value change counts only when it moved a kit to another folder.
    struct KitWatch
    {
        std::unique_ptr<Platform::RegistryWatch> names;
        std::unique_ptr<Platform::RegistryWatch> values;
        PairList folders;
    };
    PairList installedFolders();

    std::mutex m_cWatchMutex;
    std::map<std::intptr_t, KitWatch> m_cWatches;
    std::intptr_t m_nLastWatch = 0;
};

} // namespace Morvanth::Config
