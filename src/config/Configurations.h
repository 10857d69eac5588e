#pragma once

#include "config/DevkitTypes.h"
#include "config/KitLoadStore.h"
#include "config/UriList.h"
#include "device/DeviceEntry.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Morvanth::Config {

// The installed kits as the plug-in sees them: one record per kit with copies of its description entries,
// read through the kit functions at every reload and answered from memory afterwards; and the devices the
// kits reach, listed by the enumerator programs and cached. GUI thread only.
class Configurations
{
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    using DeviceEntry = Device::DeviceEntry;
    using DeviceList = std::vector<DeviceEntry>;
    // Called with the context, 0 for an added device or 1 for a removed one, and the device.
    using DeviceListener = void (*)(void* in_pContext, int in_nRemoved, const DeviceEntry* in_pDevice);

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
    // As configure, on a thread of its own, which calls in_cBefore first and in_cLoaded at the end; after each
    // load, in_cAfter answering true loads again. Until the end instance() waits for the load on every other
    // thread.
    void configureInBackground(const std::string& in_cDatabasePath, const std::string& in_cCompatibility,
                               bool in_bVerifyKitChecksums, std::function<void()> in_cLoaded,
                               std::function<void()> in_cBefore = {},
                               std::function<bool(const Configurations&)> in_cAfter = {});
    // True while a load in the background runs; does not wait for it.
    static bool isLoading();
    // How many threads wait in instance() for the load in the background now.
    static int loadWaiters();
    // The compatibility text and the checksum switch of the kits, set when a load begins: unlike instance(),
    // these do not wait for the load. Without a kit model: empty, and true as a new one verifies them.
    static std::string loadCompatibility();
    static bool loadVerifiesChecksums();
    // Counts the changes of the kit list in the process, reloads included: whatever was read of the kits
    // before a change may be out of date.
    static std::uint64_t revision();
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

    // The devices of every kit (all) or of the kits whose target is "amd64". With refresh, the kit named by
    // in_cIdentity (every kit when it is empty) is scanned again; without it, only a named kit that is marked
    // for enumeration. A scan replaces that kit's devices only. Valid until the lists change.
    const DeviceList& devices(bool in_bRefresh, bool in_bAll, const std::string& in_cIdentity);
    // The URI of the first device of that list whose URI equals in_cWanted, else of the first one sharing
    // the longest beginning with it; empty for an empty list.
    std::string bestDeviceUri(const std::string& in_cWanted, bool in_bRefresh, bool in_bAll,
                              const std::string& in_cIdentity);
    // True when the kit's device-control library connected the device; else out_pReason says why, in the
    // library's words where it gives them.
    bool testConnection(const std::string& in_cKitFolder, const std::string& in_cDeviceUri,
                        std::string* out_pReason = nullptr) const;
    // Manual devices: false when the manual device list refused or could not be changed.
    bool addDevice(const DeviceEntry& in_cDevice);
    bool removeDevice(const std::string& in_cIdentity, const std::string& in_cUri);
    // The manual device list's answer (a Device::ManualDeviceResult) to the last addDevice or removeDevice.
    int manualDeviceResult() const { return m_nManualDeviceResult; }
    // False when the manual device list file is there but cannot be read whole (no manual device is listed).
    bool manualDeviceListWhole() const;
    void addDeviceListener(DeviceListener in_pListener, void* in_pContext);
    void removeDeviceListener(DeviceListener in_pListener, void* in_pContext);
    // The IDE's program folder, whose lumaro64 and lumaro folders hold the enumerator programs; empty (the
    // default) takes the running program's folder.
    void setApplicationFolder(const std::string& in_cFolder) { m_cApplicationFolder = in_cFolder; }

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
    Kit* placeKit(const DK_KIT& in_cRecord, const std::function<std::unique_ptr<Kit>()>& in_cOpen);
    std::unique_ptr<Kit> openKit(const DK_KIT& in_cRecord) const;
    static std::unique_ptr<Kit> kitOf(const DK_KIT& in_cRecord);
    // The kit as the store holds its opening; null when it did not open.
    static std::unique_ptr<Kit> storedKit(const DK_KIT& in_cRecord, const KitLoadStore::Entry& in_cEntry);
    static KitLoadStore::Opened openingOf(int in_nCompatibility, const Kit* in_pKit);
    // The file beside the device database that keeps the start-up loads' readings (see KitLoadStore).
    std::unique_ptr<KitLoadStore> loadStore() const;
    static void collectUris(DK_HANDLE in_pHandle, const char* in_pPattern, UriList& out_cList);
    static void collectComponents(Kit& io_cKit);
    void disambiguateNames(const Kit& in_cKit);
    void clearCaches();
    // reloadKits; a configuring load may also stamp the merged dumps (see KitLoadScope).
    int loadKits(bool in_bConfiguring);
    std::vector<Kit*> kitsToScan(bool in_bRefresh, const std::string& in_cIdentity) const;
    // One enumerator per kit, each on a thread of its own; their devices are appended in kit order.
    void scanKits(const std::vector<Kit*>& in_cKits);
    // Runs on a worker thread: appends the devices the enumerator program lists for the kit.
    void runEnumerator(Kit* in_pKit, const QString& in_cAppFolder, DeviceList& out_cDevices) const;
    bool hasReady2(const Kit& in_cKit) const;
    QString applicationFolder() const;
    void dropKitDevices(const std::string& in_cIdentity);
    void notifyListeners(int in_nRemoved, const DeviceEntry& in_cDevice) const;
    void waitForLoad();
    void endLoad();

    static Configurations* s_pInstance;

    std::thread m_cLoader;
    std::atomic<bool> m_bLoading{false};
    std::atomic<int> m_nLoadWaiters{0};
    std::mutex m_cLoadMutex;
    std::condition_variable m_cLoadEnded;

    std::vector<std::pair<DeviceListener, void*>> m_cListeners;
    // (alias, folder) pairs in one DK_LIST block, or null.
    std::unique_ptr<std::uint64_t[]> m_pRoots;
    std::string m_cCompatibility;
    std::string m_cDatabasePath;
    int m_nManualDeviceResult = 0;
    DeviceList m_cAllDevices;
    DeviceList m_c64BitDevices;
    std::vector<std::unique_ptr<Kit>> m_cKits;
    KitList m_cAllKits;
    KitList m_cUsableKits;
    bool m_bVerifyKitChecksums = true;
    // Loads in the background at start-up keep what they read for the next start.
    bool m_bKeepsLoads = false;
    std::string m_cApplicationFolder;
};

} // namespace Morvanth::Config
