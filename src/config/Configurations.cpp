/*
 * Keeps the kits found under the roots and the devices their enumerator programs report.
 * loadKits() rebuilds the kit list from one listing: each record is checked and opened, or taken
 * from a stored load, and the results are then placed in listing order, where duplicates and equal
 * names are settled. Configuring, refreshing, changing roots and removing a kit all end in that
 * rebuild, which destroys the previous Kit objects, so pointers to them must not be kept across
 * these calls. During a background load instance() blocks every thread but the loading one. Device
 * scans run one thread per kit and are merged after all of them have ended.
 */
#include "config/Configurations.h"

#include "common/FileFunctions.h"
#include "config/DevkitFunctions.h"
#include "config/DevkitManager.h"
#include "config/ElementText.h"
#include "config/EnumeratorOutput.h"
#include "config/KitDisposal.h"
#include "config/KitLoadScope.h"
#include "config/KitRecordCache.h"
#include "config/PairList.h"
#include "config/RootsScope.h"
#include "config/WinDevkitManager.h"
#include "device/KitSessions.h"
#include "device/ManualDeviceList.h"
#include "platform/HelperProgram.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

using Morvanth::Common::File::equalsNoCase;
using Morvanth::Device::DeviceEntry;

namespace Morvanth::Config {

namespace {

const char g_pSystemPrefix[] = "kit://plugins/debug/system/";
const char g_pSystem[] = "kit://plugins/debug/system";
const char g_pDeviceComponent[] = "kit://plugins/debug/system/device";
// Milliseconds. The wait applies to the run and once more after a kill, so one enumerator can hold
// its thread for about twice as long.
const int g_nEnumeratorWait = 5000;

// Set on the thread that loads the kits in the background.
thread_local bool t_bLoaderThread = false;
// Any one of these makes a kit unusable, even when its checksums are valid.
const std::uint16_t g_nUnusableFlags = DK_FLAG_NO_DEFINITION | DK_FLAG_ID_MISSING | DK_FLAG_INCOMPATIBLE
                                       | DK_FLAG_DUPLICATE;

// One block holding the DK_LIST of the root aliases.
std::unique_ptr<std::uint64_t[]> makeRootList(const Configurations::Pairs& in_cPairs)
{
    // The size is rounded up to whole 64-bit words, so 17 bytes take (17 + 7) / 8 = 3 words.
    // Allocating words also aligns the block for the list's 64-bit count, and the trailing
    // parentheses zero it.
    std::unique_ptr<std::uint64_t[]> block(new std::uint64_t[(pairListBytes(in_cPairs) + 7) / 8]());
    fillPairList(block.get(), in_cPairs);
    return block;
}

// The text after the last '/'; the whole path when it has none.
std::string lastComponent(const char* in_pPath)
{
    const char* slash = std::strrchr(in_pPath, '/');
    return slash ? std::string(slash + 1) : std::string(in_pPath);
}

bool isContinuationByte(char in_cByte)
{
    // UTF-8 bytes of the form 10xxxxxx continue a character. "ké" and "kè" share the bytes 6B C3
    // and differ in the third; as that third byte is a continuation, sharedEnds() steps front back
    // from 2 to 1 and keeps the letter whole.
    return (static_cast<unsigned char>(in_cByte) & 0xC0) == 0x80;
}

// Numbers of leading (k) and trailing (l) characters that every text shares, counted together in passes.
void sharedEnds(const std::vector<std::string>& in_cTexts, std::size_t& out_nFront, std::size_t& out_nBack)
{
    std::size_t front = 0;
    std::size_t back = 0;
    bool frontOpen = true;
    bool backOpen = true;
    const std::string& first = in_cTexts.front();
    // "kit-1.0-x" and "kit-2.0-x" grow both counts for four passes and stop at front 4 and back 4.
    // The two ends may overlap: "aa" and "aaa" give front 2 and back 2, which the caller has to
    // allow for.
    while (front < first.size()) {
        // An end that has met a difference stays closed while the other goes on; the loop stops
        // once neither grows.
        bool grew = false;
        if (frontOpen) {
            frontOpen = std::all_of(in_cTexts.begin(), in_cTexts.end(), [&](const std::string& in_cText) {
                return in_cText.size() > front && in_cText[front] == first[front];
            });
            if (frontOpen) {
                ++front;
                grew = true;
            }
        }
        if (backOpen) {
            backOpen = std::all_of(in_cTexts.begin(), in_cTexts.end(), [&](const std::string& in_cText) {
                return in_cText.size() > back
                       && in_cText[in_cText.size() - 1 - back] == first[first.size() - 1 - back];
            });
            if (backOpen) {
                ++back;
                grew = true;
            }
        }
        if (!grew)
            break;
    }
    // Both ends are counted in characters: a shared lead byte of two different characters stays in the part.
    while (front > 0 && front < first.size() && isContinuationByte(first[front]))
        --front;
    while (back > 0 && isContinuationByte(first[first.size() - back]))
        --back;
    out_nFront = front;
    out_nBack = back;
}

bool isComponent(const std::string& in_cRest)
{
    // The word has to fill the whole first segment: "device" and "device/x" are left out,
    // "devices" is a component.
    for (const char* word : {"protected", "device", "defaults"}) {
        const std::size_t size = std::strlen(word);
        if (in_cRest.compare(0, size, word) == 0 && (in_cRest.size() == size || in_cRest[size] == '/'))
            return false;
    }
    return true;
}

// As the kit record reads its target: in any letter case.
bool is64BitKit(const Configurations::Kit& in_cKit)
{
    return equalsNoCase(in_cKit.info.target, "amd64");
}

// What the program printed on its standard output; empty when it did not start. A program that has not ended
// within the wait is killed, and what it printed until then is returned.
QByteArray programOutput(const QString& in_cProgram, const QStringList& in_cArguments)
{
    QProcess process;
    // With null devices the program finds its input at an end at once, and its error output cannot
    // fill a pipe that nobody reads.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(in_cProgram, in_cArguments, QIODevice::ReadOnly);
    // waitForFinished() also returns false for a program that did not start or has already ended,
    // so the state tells whether there is anything to kill.
    if (!process.waitForFinished(g_nEnumeratorWait) && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(g_nEnumeratorWait);
    }
    return process.readAllStandardOutput();
}

std::size_t sharedLength(const std::string& in_cA, const std::string& in_cB)
{
    const std::size_t size = std::min(in_cA.size(), in_cB.size());
    return std::size_t(std::mismatch(in_cA.begin(), in_cA.begin() + std::ptrdiff_t(size), in_cB.begin()).first
                       - in_cA.begin());
}

std::string lowerCase(std::string in_cText)
{
    UriList::toLowerCase(in_cText);
    return in_cText;
}

} // namespace

Configurations* Configurations::s_pInstance = nullptr;

Configurations::Configurations() = default;

Configurations::~Configurations()
{
    // The loading thread works on this object, and destroying a std::thread that is still joinable
    // would end the program, so it is joined before any member goes.
    endLoad();
    KitDisposal::dispose(std::move(m_cKits));
}

Configurations* Configurations::instance()
{
    if (!s_pInstance)
        s_pInstance = new Configurations;
    // Callers get the object with its kits loaded. The loading thread passes through waitForLoad()
    // without blocking, as it would otherwise wait for itself.
    if (s_pInstance->m_bLoading.load(std::memory_order_acquire))
        s_pInstance->waitForLoad();
    return s_pInstance;
}

bool Configurations::isLoading()
{
    // Reads the flag without going through instance(), so asking does not wait for the load.
    return s_pInstance && s_pInstance->m_bLoading.load(std::memory_order_acquire);
}

int Configurations::loadWaiters()
{
    return s_pInstance ? s_pInstance->m_nLoadWaiters.load(std::memory_order_acquire) : 0;
}

void Configurations::configureInBackground(const std::string& in_cDatabasePath, const std::string& in_cCompatibility,
                                           bool in_bVerifyKitChecksums, std::function<void()> in_cLoaded,
                                           std::function<void()> in_cBefore,
                                           std::function<bool(const Configurations&)> in_cAfter)
{
    // An earlier loader still reads the members set below, and assigning a new thread to a
    // joinable one would end the program.
    endLoad();
    m_cDatabasePath = in_cDatabasePath;
    m_cCompatibility = in_cCompatibility;
    m_bVerifyKitChecksums = in_bVerifyKitChecksums;
    m_bKeepsLoads = true;
    // Set before the thread exists, so no caller of instance() can get the object between the
    // start of the thread and the start of the load.
    m_bLoading.store(true, std::memory_order_release);
    m_cLoader = std::thread([this, cLoaded = std::move(in_cLoaded), cBefore = std::move(in_cBefore),
                             cAfter = std::move(in_cAfter)] {
        t_bLoaderThread = true;
        if (cBefore)
            cBefore();
        // in_cAfter sees the loaded kits before the waiting threads do, and asks for another load
        // by returning true. Without it, one load is made.
        do
            loadKits(true);
        while (cAfter && cAfter(*this));
        {
            // The flag is cleared under the mutex. Otherwise a waiter could test it, find it still
            // set, and go to sleep just after the notification had passed.
            const std::lock_guard<std::mutex> lock(m_cLoadMutex);
            m_bLoading.store(false, std::memory_order_release);
        }
        m_cLoadEnded.notify_all();
        // Runs on the loading thread after the waiters were released, so other threads may already
        // be using the kits.
        if (cLoaded)
            cLoaded();
    });
}

// The loading thread itself goes on.
void Configurations::waitForLoad()
{
    if (t_bLoaderThread)
        return;
    std::unique_lock<std::mutex> lock(m_cLoadMutex);
    // Raised before sleeping, so loadWaiters() can show that some thread is blocked on the load.
    m_nLoadWaiters.fetch_add(1, std::memory_order_acq_rel);
    m_cLoadEnded.wait(lock, [this] { return !m_bLoading.load(std::memory_order_acquire); });
    m_nLoadWaiters.fetch_sub(1, std::memory_order_acq_rel);
}

void Configurations::endLoad()
{
    // After a join the thread is no longer joinable, so a repeated call does nothing.
    if (m_cLoader.joinable())
        m_cLoader.join();
}

bool Configurations::release()
{
    if (!s_pInstance)
        return false;
    // The destructor waits for a running load first. A later instance() creates a new object that
    // has to be configured again.
    delete s_pInstance;
    s_pInstance = nullptr;
    return true;
}

const DK_LIST* Configurations::roots() const
{
    // Null when no roots are set, which is also the state after setRoots() with an empty list.
    return reinterpret_cast<const DK_LIST*>(m_pRoots.get());
}

int Configurations::configure(const std::string& in_cDatabasePath, const std::string& in_cCompatibility,
                              bool in_bVerifyKitChecksums)
{
    m_cDatabasePath = in_cDatabasePath;
    m_cCompatibility = in_cCompatibility;
    m_bVerifyKitChecksums = in_bVerifyKitChecksums;
    // Loads on the calling thread. The load store is used here just when configureInBackground()
    // has run on this object before.
    return loadKits(true);
}

namespace {

// Kept outside the object, so the count goes on when the instance is released and created anew. It
// is atomic because the background load raises it while other threads may read it.
std::atomic<std::uint64_t> g_nRevision{0};

} // namespace

std::string Configurations::loadCompatibility()
{
    return s_pInstance ? s_pInstance->m_cCompatibility : std::string();
}

bool Configurations::loadVerifiesChecksums()
{
    // Without an instance the stricter answer is given: checksums are verified.
    return !s_pInstance || s_pInstance->m_bVerifyKitChecksums;
}

std::uint64_t Configurations::revision()
{
    return g_nRevision.load();
}

void Configurations::clearCaches()
{
    // A caller that remembers the revision can tell by a changed number that the kit lists it took
    // are out of date.
    ++g_nRevision;
    m_cAllKits.clear();
    m_cUsableKits.clear();
}

// The listing, the compatibility checks and the opening share what they read: each kit is merged once.
int Configurations::reloadKits()
{
    return loadKits(false);
}

int Configurations::loadKits(bool in_bConfiguring)
{
    const KitLoadScope scope(in_bConfiguring);
    // The old kits go before anything is read, so when the listing fails its result is returned
    // and the kit list stays empty.
    m_cKits.clear();
    clearCaches();
    // Reloads pass false and so work without the store; stored results serve configuring loads
    // alone.
    const std::unique_ptr<KitLoadStore> store = in_bConfiguring && m_bKeepsLoads ? loadStore() : nullptr;
    // The slow part, each kit on its own as soon as its record is read: the check and the kit as if it were new.
    struct Opened
    {
        int compatibility;
        std::unique_ptr<Kit> kit;
    };
    std::mutex openedMutex;
    // Keyed by the address of the record, which the pass over the finished list below uses to find
    // its opened kit again.
    std::unordered_map<const DK_KIT*, Opened> opened;
    const auto open = [&](DK_KIT* in_pRecord) {
        Opened kit;
        // A path as long as the record's field may have been cut: such kits are not stored (see listKits).
        KitLoadStore* kitStore = std::strlen(in_pRecord->path) + 1 < sizeof in_pRecord->path ? store.get() : nullptr;
        if (const KitLoadStore::Entry* stored = kitStore ? kitStore->find(in_pRecord->path) : nullptr) {
            // A stored entry stands in for both slow calls, the compatibility check and the
            // opening.
            kit = {stored->compatibility, storedKit(*in_pRecord, *stored)};
        } else {
            kit = {dk_check_compatibility(roots(), in_pRecord->path, m_cCompatibility.c_str(), m_bVerifyKitChecksums),
                   openKit(*in_pRecord)};
            if (kitStore)
                kitStore->noteOpened(in_pRecord->path, openingOf(kit.compatibility, kit.kit.get()));
        }
        // The lock covers the map alone. The check and the opening are done before it is taken, so
        // openings on different threads do not wait for each other.
        const std::lock_guard<std::mutex> lock(openedMutex);
        opened[in_pRecord] = std::move(kit);
    };
    DK_KIT* list = nullptr;
    int result = DK_FAILED;
    {
        DevkitManager& manager = WinDevkitManager::instance();
        const RootsScope rootsScope(manager, roots());
        result = manager.listKits(&list, open, store.get());
    }
    if (store)
        store->save();
    if (result != DK_OK)
        return result;
    std::vector<DK_KIT*> records;
    for (DK_KIT* record = list; record; record = record->next)
        records.push_back(record);
    for (DK_KIT* record : records) {
        // A record that was not opened gets an entry without a kit here, and placeKit() adds
        // nothing for it.
        Opened& kit = opened[record];
        // The flag is cleared as well as set, so the fresh check replaces whatever the record
        // carried before.
        if (kit.compatibility == DK_INCOMPATIBLE)
            record->info.flags |= DK_FLAG_INCOMPATIBLE;
        else
            record->info.flags &= std::uint16_t(~DK_FLAG_INCOMPATIBLE);
        // All the other records are compared before this one is placed, so its flags are complete
        // when placeKit() copies them. Two records of one identity mark each other, unless either
        // has DK_FLAG_NOT_AMD64.
        for (DK_KIT* other : records) {
            if (other == record || !equalsNoCase(other->info.uri, record->info.uri)
                || ((other->info.flags | record->info.flags) & DK_FLAG_NOT_AMD64))
                continue;
            other->info.flags |= DK_FLAG_DUPLICATE;
            record->info.flags |= DK_FLAG_DUPLICATE;
        }
        placeKit(*record, [&kit] { return std::move(kit.kit); });
    }
    // The kits no longer need the list: kitOf() copied each record and its chain of extensions.
    return dk_free_kit_list(&list);
}

Configurations::Kit* Configurations::buildKit(const DK_KIT& in_cRecord)
{
    return placeKit(in_cRecord, [this, &in_cRecord] { return openKit(in_cRecord); });
}

// The first kit of an identity stays; a kit of a listed folder takes the new flags.
Configurations::Kit* Configurations::placeKit(const DK_KIT& in_cRecord, const std::function<std::unique_ptr<Kit>()>& in_cOpen)
{
    // When two records share an identity the second is dropped here, and the first keeps the
    // duplicate flag it got in loadKits(), which makes it unusable.
    for (const auto& kit : m_cKits)
        if (equalsNoCase(kit->info.uri, in_cRecord.info.uri))
            return nullptr;
    for (const auto& kit : m_cKits) {
        if (std::strcmp(kit->path, in_cRecord.path) == 0) {
            kit->info.flags = in_cRecord.info.flags;
            return kit.get();
        }
    }
    // Called after both searches, so buildKit() does not open a kit that is already listed. A null
    // result, from a kit that cannot be opened, leaves the list unchanged.
    std::unique_ptr<Kit> kit = in_cOpen();
    if (!kit)
        return nullptr;
    // The flags must be set and the kit must be in the list before the names are compared, because
    // disambiguateNames() gathers the usable kits from m_cKits.
    kit->info.flags = in_cRecord.info.flags;
    m_cKits.push_back(std::move(kit));
    const Kit& added = *m_cKits.back();
    disambiguateNames(added);
    return m_cKits.back().get();
}

// The record and the lists of the kit, read through the kit functions; null when it cannot be opened.
std::unique_ptr<Configurations::Kit> Configurations::openKit(const DK_KIT& in_cRecord) const
{
    const DK_HANDLE handle = dk_open(roots(), in_cRecord.path);
    if (handle == DK_INVALID_HANDLE)
        return nullptr;
    std::unique_ptr<Kit> kit = kitOf(in_cRecord);
    collectUris(handle, "kit://doc/*", kit->doc);
    collectUris(handle, "kit://plugins/*", kit->plugins);
    collectUris(handle, "kit://commands/*", kit->commands);
    collectUris(handle, "kit://configurations/", kit->configurations);
    collectUris(handle, "kit://configurations/deprecated/*", kit->deprecatedConfigurations);
    collectUris(handle, "kit://configurations/*", kit->allConfigurations);
    dk_close(handle);
    // The components are picked from the plugin list, so that list has to be filled first.
    collectComponents(*kit);
    return kit;
}

namespace {

std::array<UriList Configurations::Kit::*, 6> listsOfKit()
{
    // The order is part of the stored form. openingOf() writes the lists in this order and
    // storedKit() finds them by index, so reordering them would put stored URIs into the wrong
    // lists.
    return {&Configurations::Kit::doc,           &Configurations::Kit::plugins,
            &Configurations::Kit::commands,      &Configurations::Kit::configurations,
            &Configurations::Kit::deprecatedConfigurations, &Configurations::Kit::allConfigurations};
}

} // namespace

std::unique_ptr<Configurations::Kit> Configurations::storedKit(const DK_KIT& in_cRecord, const KitLoadStore::Entry& in_cEntry)
{
    // A failed opening is stored too, and gives null again without another try.
    if (!in_cEntry.opened)
        return nullptr;
    std::unique_ptr<Kit> kit = kitOf(in_cRecord);
    const auto lists = listsOfKit();
    KitLoadStore::forEachPair(in_cEntry.lists, [&](std::size_t in_nList, std::string_view in_cUri, std::string_view in_cValue) {
        ((*kit).*lists[in_nList]).append(std::string(in_cUri), std::string(in_cValue));
    });
    // Components are not stored, since they follow from the plugin list.
    collectComponents(*kit);
    return kit;
}

KitLoadStore::Opened Configurations::openingOf(int in_nCompatibility, const Kit* in_pKit)
{
    KitLoadStore::Opened opened;
    opened.compatibility = in_nCompatibility;
    opened.opened = in_pKit != nullptr;
    // For a kit that could not be opened, the lists stay empty and just the compatibility result
    // is noted.
    if (in_pKit)
        for (UriList Kit::*list : listsOfKit())
            opened.lists.push_back(((*in_pKit).*list).pairs());
    return opened;
}

std::unique_ptr<KitLoadStore> Configurations::loadStore() const
{
    // The store lies beside the database: "/data/kits.db" leads to "/data/kitload.cache". A path
    // without a slash names no folder, and the load then runs without a store.
    const std::size_t slash = m_cDatabasePath.find_last_of('/');
    if (slash == std::string::npos)
        return nullptr;
    // The context gathers the settings the results depend on: compatibility text, checksum switch
    // and roots. The zero bytes keep the parts apart, so "ab" and "c" do not read the same as "a"
    // and "bc".
    std::string context = m_cCompatibility;
    context += '\0';
    context += m_bVerifyKitChecksums ? 'V' : 'N';
    const DK_LIST* list = roots();
    // Each list entry is a pair of texts, so a count of 3 means 6 items.
    for (std::uint64_t i = 0; list && i < 2 * list->count; ++i) {
        context += '\0';
        context += list->items[i];
    }
    auto store = std::make_unique<KitLoadStore>(m_cDatabasePath.substr(0, slash + 1) + "kitload.cache", context,
                                                KitRecordCache::shared().margin());
    store->load();
    return store;
}

// The kit's record with its extension records, without lists.
std::unique_ptr<Configurations::Kit> Configurations::kitOf(const DK_KIT& in_cRecord)
{
    auto kit = std::make_unique<Kit>();
    std::memcpy(kit->path, in_cRecord.path, sizeof kit->path);
    // The forced zero ends the path inside its field even when the record filled the field
    // completely.
    kit->path[sizeof kit->path - 1] = '\0';
    kit->info = in_cRecord.info;
    // The copied pointer leads into the record's own chain, which is freed with the listing, so
    // the chain is rebuilt from copies below.
    kit->info.next = nullptr;
    kit->enumerate = true;
    std::size_t count = 0;
    for (const DK_INFO* extension = in_cRecord.info.next; extension; extension = extension->next)
        ++count;
    if (count > 0) {
        // The extensions are counted first so that one array holds them all and the links into it
        // stay valid. With two of them, info.next points to element 0, element 0 to element 1, and
        // element 1 to null.
        kit->dependencies.reset(new DK_INFO[count]());
        std::size_t i = 0;
        for (const DK_INFO* extension = in_cRecord.info.next; extension; extension = extension->next, ++i) {
            kit->dependencies[i] = *extension;
            kit->dependencies[i].next = i + 1 < count ? &kit->dependencies[i + 1] : nullptr;
        }
        kit->info.next = &kit->dependencies[0];
    }
    return kit;
}

// What dk_find lists, taken without a pair-list block in between.
void Configurations::collectUris(DK_HANDLE in_pHandle, const char* in_pPattern, UriList& out_cList)
{
    out_cList.clear();
    DevkitManager::PairList pairs;
    // On failure the list is left empty, as it was cleared above.
    if (DevkitManager::findPairs(static_cast<DevkitManager::XMLdocument*>(in_pHandle), in_pPattern, pairs) != DK_OK)
        return;
    out_cList.reserve(pairs.size());
    for (auto& pair : pairs)
        out_cList.append(std::move(pair.first), std::move(pair.second));
}

void Configurations::collectComponents(Kit& io_cKit)
{
    // The array size includes the terminating zero, which is not part of the prefix.
    const std::size_t prefixSize = sizeof g_pSystemPrefix - 1;
    for (const auto& pair : io_cKit.plugins) {
        if (pair.first.compare(0, prefixSize, g_pSystemPrefix) != 0)
            continue;
        std::string rest = pair.first.substr(prefixSize);
        if (isComponent(rest))
            io_cKit.components.emplace_back(std::move(rest), pair.first);
    }
}

// Usable kits of one name (ignoring case) become "name|part", part being what tells their folder names apart.
void Configurations::disambiguateNames(const Kit& in_cKit)
{
    std::vector<Kit*> group;
    for (const auto& kit : m_cKits)
        if (isUsable(*kit) && equalsNoCase(kit->info.name, in_cKit.info.name))
            group.push_back(kit.get());
    // A name that one usable kit alone carries stays as it is.
    if (group.size() < 2)
        return;
    std::vector<std::string> components;
    for (const Kit* kit : group)
        components.push_back(lastComponent(kit->path));
    std::size_t front = 0;
    std::size_t back = 0;
    sharedEnds(components, front, back);
    for (std::size_t i = 0; i < group.size(); ++i) {
        const std::string& component = components[i];
        const std::size_t rest = component.size() - front;
        // Where the shared ends overlap, the back is not cut off, since the unsigned subtraction
        // would wrap. For "aa" and "aaa", with front 2 and back 2, the parts are "" and "a".
        const std::string part = component.substr(front, rest >= back ? rest - back : rest);
        const std::string name = group[i]->info.name;
        // Two kits named "Gdk" in the folders "gdk_7.1" and "gdk_7.2" share the front "gdk_7." and
        // become "Gdk|1" and "Gdk|2". A part added earlier is cut at the last '|'; without one,
        // rfind() gives npos and the whole name stays.
        copyText(group[i]->info.name, name.substr(0, name.rfind('|')) + "|" + part);
    }
}

bool Configurations::isUsable(const Kit& in_cKit) const
{
    // The valid flag counts only while checksums are verified; the unusable flags count in either
    // case.
    return (!m_bVerifyKitChecksums || (in_cKit.info.flags & DK_FLAG_VALID))
           && !(in_cKit.info.flags & g_nUnusableFlags);
}

bool Configurations::refresh()
{
    // The paths are copied as text because the reload destroys the kits they belong to.
    std::vector<std::string> before;
    for (const auto& kit : m_cKits)
        before.emplace_back(kit->path);
    reloadKits();
    // placeKit() keeps each path once, so equal counts and no new path mean the same set of kits.
    // Changed flags, names or order do not count as a change.
    if (before.size() != m_cKits.size())
        return true;
    for (const auto& kit : m_cKits)
        if (std::find(before.begin(), before.end(), kit->path) == before.end())
            return true;
    return false;
}

bool Configurations::setRoots(const Pairs& in_cRoots)
{
    m_pRoots.reset();
    if (!in_cRoots.empty())
        m_pRoots = makeRootList(in_cRoots);
    // The list of root aliases must be in place before the reload, which reads it through roots().
    // The result tells whether the set of kit folders changed.
    return refresh();
}

Configurations::Kit* Configurations::addKit(const std::string& in_cFolder)
{
    const KitLoadScope scope;
    DK_KIT* record = nullptr;
    if (dk_get_kit(roots(), in_cFolder.c_str(), &record) != DK_OK) {
        dk_free_kit(&record);
        return nullptr;
    }
    if (dk_check_compatibility(nullptr, record->path, m_cCompatibility.c_str(), m_bVerifyKitChecksums)
        == DK_INCOMPATIBLE) {
        dk_free_kit(&record);
        return nullptr;
    }
    // The folder is registered before the kit is built, so a null result does not mean that
    // nothing was added: buildKit() also gives null for an identity that is already listed.
    dk_add_kit(record->path);
    Kit* kit = buildKit(*record);
    dk_free_kit(&record);
    // kits() fills a cached list when it is empty, so one filled earlier would go on without the
    // new kit.
    clearCaches();
    return kit;
}

bool Configurations::removeKit(Kit* in_pKit)
{
    if (!in_pKit)
        return false;
    // The path is read before the kit is erased. After this method the caller's pointer is dead in
    // any case, since the reload replaces all kits.
    dk_remove_kit(in_pKit->path);
    const auto it = std::find_if(m_cKits.begin(), m_cKits.end(),
                                 [in_pKit](const std::unique_ptr<Kit>& in_pOwned) { return in_pOwned.get() == in_pKit; });
    if (it != m_cKits.end()) {
        m_cKits.erase(it);
        clearCaches();
    }
    reloadKits();
    return true;
}

int Configurations::testCompatibility(const std::string& in_cFolder) const
{
    return dk_check_compatibility(roots(), in_cFolder.c_str(), m_cCompatibility.c_str(), m_bVerifyKitChecksums);
}

const Configurations::KitList& Configurations::kits(bool in_bAll)
{
    KitList& cache = in_bAll ? m_cAllKits : m_cUsableKits;
    // Filled on the first request after a clearing. The returned reference stays bound to the
    // cached list, whose contents change with the next reload.
    if (cache.empty()) {
        for (const auto& kit : m_cKits)
            if (in_bAll || isUsable(*kit))
                cache.push_back(kit.get());
    }
    return cache;
}

Configurations::Kit* Configurations::findKit(const std::string& in_cIdentity) const
{
    // An empty identity finds nothing, even if a kit with an empty URI is listed.
    if (in_cIdentity.empty())
        return nullptr;
    for (const auto& kit : m_cKits)
        if (equalsNoCase(kit->info.uri, in_cIdentity))
            return kit.get();
    return nullptr;
}

Configurations::Kit* Configurations::findKitByPath(const std::string& in_cFolder) const
{
    for (const auto& kit : m_cKits)
        if (equalsNoCase(kit->path, in_cFolder))
            return kit.get();
    return nullptr;
}

bool Configurations::installedKitFolders(std::vector<std::string>& out_cFolders) const
{
    DK_LIST* list = nullptr;
    if (dk_list_installed(&list) != DK_OK)
        return false;
    out_cFolders.clear();
    // The folder is the second text of each pair: entry 0 gives item 1, entry 1 gives item 3.
    for (std::uint64_t i = 0; i < list->count; ++i)
        out_cFolders.emplace_back(list->items[2 * i + 1]);
    dk_free_list(&list);
    // False stands for a failed listing as well as for no installed kits; on failure the caller's
    // vector is left as it was.
    return !out_cFolders.empty();
}

void Configurations::markKitsForEnumeration()
{
    for (const auto& kit : m_cKits)
        kit->enumerate = true;
}

const Configurations::DeviceList& Configurations::devices(bool in_bRefresh, bool in_bAll,
                                                         const std::string& in_cIdentity)
{
    const std::vector<Kit*> selected = kitsToScan(in_bRefresh, in_cIdentity);
    // With nothing to scan, the devices of earlier scans are returned unchanged.
    if (!selected.empty()) {
        if (in_bRefresh && in_cIdentity.empty()) {
            m_cAllDevices.clear();
            m_c64BitDevices.clear();
        } else {
            // This branch is reached with an identity, for which kitsToScan() selects at most one
            // kit, so the front element is the whole selection. Devices of other kits stay listed.
            dropKitDevices(selected.front()->info.uri);
        }
        scanKits(selected);
    }
    return in_bAll ? m_cAllDevices : m_c64BitDevices;
}

// With an identity only the first kit that has it byte for byte, and that only when refreshing or marked.
std::vector<Configurations::Kit*> Configurations::kitsToScan(bool in_bRefresh, const std::string& in_cIdentity) const
{
    std::vector<Kit*> selected;
    for (const auto& kit : m_cKits) {
        if (in_cIdentity.empty()) {
            // Without an identity the enumerate marks are not looked at; a refresh takes all kits.
            if (in_bRefresh)
                selected.push_back(kit.get());
        } else if (in_cIdentity == kit->info.uri) {
            if (in_bRefresh || kit->enumerate)
                selected.push_back(kit.get());
            break;
        }
    }
    return selected;
}

void Configurations::scanKits(const std::vector<Kit*>& in_cKits)
{
    const QString appFolder = applicationFolder();
    // Each thread fills its own element, so no lock is needed. The vector has its full size before
    // the first thread starts, which keeps the references to its elements valid.
    std::vector<DeviceList> found(in_cKits.size());
    std::vector<std::thread> threads;
    threads.reserve(in_cKits.size());
    for (std::size_t i = 0; i < in_cKits.size(); ++i)
        threads.emplace_back([this, &appFolder, kit = in_cKits[i], &devices = found[i]] {
            runEnumerator(kit, appFolder, devices);
        });
    for (std::thread& thread : threads)
        thread.join();
    // Merging after the joins keeps the devices in kit order, whichever enumerator ended first.
    // Devices of a 64-bit kit go into both lists.
    for (std::size_t i = 0; i < in_cKits.size(); ++i) {
        m_cAllDevices.insert(m_cAllDevices.end(), found[i].begin(), found[i].end());
        if (is64BitKit(*in_cKits[i]))
            m_c64BitDevices.insert(m_c64BitDevices.end(), found[i].begin(), found[i].end());
    }
}

// Only lines naming this kit (in any letter case) are kept, under the kit's own identity.
void Configurations::runEnumerator(Kit* in_pKit, const QString& in_cAppFolder, DeviceList& out_cDevices) const
{
    // Cleared before the run, so a kit whose enumerator reports nothing is not scanned again until
    // it is marked anew or a refresh is asked for.
    in_pKit->enumerate = false;
    QStringList arguments{QString::fromStdString(m_cDatabasePath), QString::fromUtf8(in_pKit->path),
                          QString::fromStdString(m_cCompatibility),
                          m_bVerifyKitChecksums ? QStringLiteral("true") : QStringLiteral("false")};
    QString program;
    if (is64BitKit(*in_pKit)) {
        program = Platform::helperProgramPath(in_cAppFolder, QStringLiteral("lumaro64/lumaro64"));
    } else {
        program = Platform::helperProgramPath(in_cAppFolder, QStringLiteral("lumaro/lumaro"));
        Platform::x86Command(in_cAppFolder, program, arguments);
    }
    DeviceList listed;
    EnumeratorOutput::read(programOutput(program, arguments), listed);
    const auto foreign = std::remove_if(listed.begin(), listed.end(), [in_pKit](const DeviceEntry& in_cDevice) {
        return !equalsNoCase(in_cDevice.kit, in_pKit->info.uri);
    });
    listed.erase(foreign, listed.end());
    if (listed.empty())
        return;
    // Asked after the check for an empty list, which spares opening a session for a kit without
    // devices.
    const bool ready2 = hasReady2(*in_pKit);
    for (DeviceEntry& device : listed) {
        // dropKitDevices() compares identities byte for byte, so a device kept in the enumerator's
        // letter case would be missed on the next scan of this kit.
        copyText(device.kit, in_pKit->info.uri);
        if (ready2)
            device.options |= Device::DEVICE_OPTION_READY2;
        out_cDevices.push_back(device);
    }
}

// Whether the kit's device-control library has dc_signal_debugger_ready2.
bool Configurations::hasReady2(const Kit& in_cKit) const
{
    const int64_t session =
        ds_open(roots(), in_cKit.path, m_cCompatibility.c_str(), m_bVerifyKitChecksums ? 1 : 0, g_pSystem);
    if (session == -1)
        return false;
    Device::DEVICE_CONTROL* table = nullptr;
    // The table is read only after the call reported success, and the answer is reduced to a bool
    // before the session that supplied the table is closed.
    const bool ready2 = ds_get_device_control(session, g_pDeviceComponent, &table) == Device::DS_DONE
                        && table->dc_signal_debugger_ready2;
    ds_close(session);
    return ready2;
}

QString Configurations::applicationFolder() const
{
    // A folder set in m_cApplicationFolder takes precedence over the one the application runs
    // from.
    return m_cApplicationFolder.empty() ? QCoreApplication::applicationDirPath()
                                        : QString::fromStdString(m_cApplicationFolder);
}

void Configurations::dropKitDevices(const std::string& in_cIdentity)
{
    for (DeviceList* list : {&m_cAllDevices, &m_c64BitDevices}) {
        const auto dropped = std::remove_if(list->begin(), list->end(), [&in_cIdentity](const DeviceEntry& in_cDevice) {
            return in_cIdentity == in_cDevice.kit;
        });
        list->erase(dropped, list->end());
    }
}

std::string Configurations::bestDeviceUri(const std::string& in_cWanted, bool in_bRefresh, bool in_bAll,
                                          const std::string& in_cIdentity)
{
    const DeviceEntry* best = nullptr;
    std::size_t bestLength = 0;
    for (const DeviceEntry& device : devices(in_bRefresh, in_bAll, in_cIdentity)) {
        if (in_cWanted == device.uri)
            return in_cWanted;
        const std::size_t length = sharedLength(device.uri, in_cWanted);
        if (!best || length > bestLength) {
            best = &device;
            bestLength = length;
        }
    }
    return best ? std::string(best->uri) : std::string();
}

bool Configurations::testConnection(const std::string& in_cKitFolder, const std::string& in_cDeviceUri,
                                    std::string* out_pReason) const
{
    std::string reason;
    const int64_t session = ds_open(roots(), in_cKitFolder.c_str(), m_cCompatibility.c_str(),
                                    m_bVerifyKitChecksums ? 1 : 0, g_pSystem);
    Device::DEVICE_CONTROL* table = nullptr;
    bool connected = false;
    if (session == -1) {
        reason = "the kit could not be opened";
    } else if (ds_get_device_control(session, g_pDeviceComponent, &table) != Device::DS_DONE) {
        reason = "the kit's device-control library could not be loaded";
    } else {
        void* handle = nullptr;
        connected = table->dc_connect(in_cDeviceUri.c_str(), &handle) == Device::DC_OK;
        const char* text = nullptr;
        // The comma in the second condition fetches the library's error text before testing it; a
        // null or empty text falls through to the general reason.
        if (connected)
            table->dc_disconnect(handle);
        else if (table->dc_get_last_error(&text), text && *text)
            reason = text;
        else
            reason = "the kit's device-control library gave no reason";
    }
    // The session stays open until here because the function table in use was obtained through it.
    if (session != -1)
        ds_close(session);
    // On success the reason is an empty text. Callers that do not want it pass null.
    if (out_pReason)
        *out_pReason = reason;
    return connected;
}

bool Configurations::addDevice(const DeviceEntry& in_cDevice)
{
    // The stored list is changed first, and the device is listed and announced only when that
    // worked. The result code stays in m_nManualDeviceResult for either outcome.
    m_nManualDeviceResult = ds_add_manual_device(m_cDatabasePath.c_str(), &in_cDevice);
    if (m_nManualDeviceResult != Device::DS_DEVICE_DONE)
        return false;
    m_cAllDevices.push_back(in_cDevice);
    notifyListeners(0, in_cDevice);
    return true;
}

// The listeners hear of the manual entry (not one the library found under the same URI) while it is still
// listed.
bool Configurations::removeDevice(const std::string& in_cIdentity, const std::string& in_cUri)
{
    m_nManualDeviceResult =
        ds_remove_manual_device(m_cDatabasePath.c_str(), in_cIdentity.c_str(), lowerCase(in_cUri).c_str());
    if (m_nManualDeviceResult != Device::DS_DEVICE_DONE)
        return false;
    const auto manualEntry = [&](const DeviceEntry& in_cDevice) {
        return !(in_cDevice.options & Device::DEVICE_OPTION_DISCOVERED) && equalsNoCase(in_cDevice.kit, in_cIdentity)
               && equalsNoCase(in_cDevice.uri, in_cUri);
    };
    auto it = std::find_if(m_cAllDevices.begin(), m_cAllDevices.end(), manualEntry);
    // The stored entry is gone even if no scan had listed it, so this counts as success and no
    // listener is called.
    if (it == m_cAllDevices.end())
        return true;
    notifyListeners(1, *it);
    // A listener may have changed the list.
    it = std::find_if(m_cAllDevices.begin(), m_cAllDevices.end(), manualEntry);
    if (it != m_cAllDevices.end())
        m_cAllDevices.erase(it);
    return true;
}

bool Configurations::manualDeviceListWhole() const
{
    return ds_device_list_whole(m_cDatabasePath.c_str());
}

void Configurations::addDeviceListener(DeviceListener in_pListener, void* in_pContext)
{
    const std::pair<DeviceListener, void*> listener(in_pListener, in_pContext);
    // A listener is identified by function and context together, so one function may be registered
    // for several contexts, and adding the same pair again has no effect.
    if (std::find(m_cListeners.begin(), m_cListeners.end(), listener) == m_cListeners.end())
        m_cListeners.push_back(listener);
}

void Configurations::removeDeviceListener(DeviceListener in_pListener, void* in_pContext)
{
    const auto it = std::find(m_cListeners.begin(), m_cListeners.end(), std::make_pair(in_pListener, in_pContext));
    if (it != m_cListeners.end())
        m_cListeners.erase(it);
}

// On a copy of the listeners, so that a listener may add or remove listeners.
void Configurations::notifyListeners(int in_nRemoved, const DeviceEntry& in_cDevice) const
{
    // A listener removed during the round is still called in it, so its context has to stay valid
    // until the round ends.
    const auto listeners = m_cListeners;
    for (const auto& listener : listeners)
        listener.first(listener.second, in_nRemoved, &in_cDevice);
}

std::string Configurations::normalizeUri(const std::string& in_cUri)
{
    const std::size_t first = in_cUri.find("//");
    if (first == std::string::npos)
        return in_cUri;
    std::string uri = in_cUri.substr(0, first + 2);
    for (std::size_t i = first + 2; i < in_cUri.size(); ++i)
        if (in_cUri[i] != '/' || uri.back() != '/')
            uri += in_cUri[i];
    return uri;
}

std::string Configurations::uriValue(const UriList& in_cList, const std::string& in_cUri)
{
    std::string key = normalizeUri(in_cUri);
    // findLowerCase() expects the key in lower case. A missing URI and one with an empty value
    // both give an empty text.
    UriList::toLowerCase(key);
    const UriList::Pair* pair = in_cList.findLowerCase(key);
    return pair ? pair->second : std::string();
}

std::vector<std::string> Configurations::childUris(const UriList& in_cList, const std::string& in_cPrefix)
{
    std::vector<std::string> children;
    for (const auto& pair : in_cList) {
        const std::string& uri = pair.first;
        const std::size_t slash = uri.size() > in_cPrefix.size() ? uri.find('/', in_cPrefix.size()) : std::string::npos;
        std::string text = slash == std::string::npos ? uri : uri.substr(0, slash);
        // A text is compared with the last one added, so repeats are dropped where they follow
        // each other in the list. This happens before the sorting.
        if (text.find(in_cPrefix) != std::string::npos && (children.empty() || children.back() != text))
            children.push_back(std::move(text));
    }
    std::sort(children.begin(), children.end());
    return children;
}

} // namespace Morvanth::Config
