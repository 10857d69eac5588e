#include "config/Configurations.h"

#include "common/FileFunctions.h"
#include "config/DevkitFunctions.h"
#include "config/ElementText.h"

#include <algorithm>
#include <cstring>

using Morvanth::Common::File::equalsNoCase;

namespace Morvanth::Config {

namespace {

const char g_pSystemPrefix[] = "kit://plugins/debug/system/";
const std::uint16_t g_nUnusableFlags = DK_FLAG_NO_DEFINITION | DK_FLAG_ID_MISSING | DK_FLAG_INCOMPATIBLE
                                       | DK_FLAG_DUPLICATE;

// One block: the DK_LIST, the item pointers, then every name and folder with its terminating NUL.
std::unique_ptr<std::uint64_t[]> makeRootList(const Configurations::Pairs& in_cPairs)
{
    const std::size_t count = in_cPairs.size();
    std::size_t bytes = sizeof(DK_LIST) + 2 * count * sizeof(char*);
    for (const auto& pair : in_cPairs)
        bytes += pair.first.size() + pair.second.size() + 2;
    std::unique_ptr<std::uint64_t[]> block(new std::uint64_t[(bytes + 7) / 8]());
    auto* list = reinterpret_cast<DK_LIST*>(block.get());
    list->count = count;
    list->items = reinterpret_cast<char**>(list + 1);
    char* text = reinterpret_cast<char*>(list->items + 2 * count);
    std::size_t item = 0;
    for (const auto& pair : in_cPairs) {
        for (const std::string* part : {&pair.first, &pair.second}) {
            list->items[item++] = text;
            std::memcpy(text, part->c_str(), part->size() + 1);
            text += part->size() + 1;
        }
    }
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
    while (front < first.size()) {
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
    for (const char* word : {"protected", "device", "defaults"}) {
        const std::size_t size = std::strlen(word);
        if (in_cRest.compare(0, size, word) == 0 && (in_cRest.size() == size || in_cRest[size] == '/'))
            return false;
    }
    return true;
}

} // namespace

Configurations* Configurations::s_pInstance = nullptr;

Configurations::Configurations() = default;

Configurations::~Configurations() = default;

Configurations* Configurations::instance()
{
    if (!s_pInstance)
        s_pInstance = new Configurations;
    return s_pInstance;
}

bool Configurations::release()
{
    if (!s_pInstance)
        return false;
    delete s_pInstance;
    s_pInstance = nullptr;
    return true;
}

const DK_LIST* Configurations::roots() const
{
    return reinterpret_cast<const DK_LIST*>(m_pRoots.get());
}

int Configurations::configure(const std::string& in_cDatabasePath, const std::string& in_cCompatibility,
                              bool in_bVerifyKitChecksums)
{
    m_cDatabasePath = in_cDatabasePath;
    m_cCompatibility = in_cCompatibility;
    m_bVerifyKitChecksums = in_bVerifyKitChecksums;
    return reloadKits();
}

void Configurations::clearCaches()
{
    m_cAllKits.clear();
    m_cUsableKits.clear();
}

int Configurations::reloadKits()
{
    m_cKits.clear();
    clearCaches();
    DK_KIT* list = nullptr;
    const int result = dk_list_kits(roots(), &list);
    if (result != DK_OK)
        return result;
    std::vector<DK_KIT*> records;
    for (DK_KIT* record = list; record; record = record->next)
        records.push_back(record);
    for (DK_KIT* record : records) {
        const int compatibility =
            dk_check_compatibility(roots(), record->path, m_cCompatibility.c_str(), m_bVerifyKitChecksums);
        if (compatibility == DK_INCOMPATIBLE)
            record->info.flags |= DK_FLAG_INCOMPATIBLE;
        else
            record->info.flags &= std::uint16_t(~DK_FLAG_INCOMPATIBLE);
        for (DK_KIT* other : records) {
            if (other == record || !equalsNoCase(other->info.uri, record->info.uri)
                || ((other->info.flags | record->info.flags) & DK_FLAG_NOT_AMD64))
                continue;
            other->info.flags |= DK_FLAG_DUPLICATE;
            record->info.flags |= DK_FLAG_DUPLICATE;
        }
        buildKit(*record);
    }
    return dk_free_kit_list(&list);
}

Configurations::Kit* Configurations::buildKit(const DK_KIT& in_cRecord)
{
    for (const auto& kit : m_cKits)
        if (equalsNoCase(kit->info.uri, in_cRecord.info.uri))
            return nullptr;
    for (const auto& kit : m_cKits) {
        if (std::strcmp(kit->path, in_cRecord.path) == 0) {
            kit->info.flags = in_cRecord.info.flags;
            return kit.get();
        }
    }
    const DK_HANDLE handle = dk_open(roots(), in_cRecord.path);
    if (handle == DK_INVALID_HANDLE)
        return nullptr;

    auto kit = std::make_unique<Kit>();
    std::memcpy(kit->path, in_cRecord.path, sizeof kit->path);
    kit->path[sizeof kit->path - 1] = '\0';
    kit->info = in_cRecord.info;
    kit->info.next = nullptr;
    kit->enumerate = true;
    std::size_t count = 0;
    for (const DK_INFO* extension = in_cRecord.info.next; extension; extension = extension->next)
        ++count;
    if (count > 0) {
        kit->dependencies.reset(new DK_INFO[count]());
        std::size_t i = 0;
        for (const DK_INFO* extension = in_cRecord.info.next; extension; extension = extension->next, ++i) {
            kit->dependencies[i] = *extension;
            kit->dependencies[i].next = i + 1 < count ? &kit->dependencies[i + 1] : nullptr;
        }
        kit->info.next = &kit->dependencies[0];
    }

    collectUris(handle, "kit://doc/*", kit->doc);
    collectUris(handle, "kit://plugins/*", kit->plugins);
    collectUris(handle, "kit://commands/*", kit->commands);
    collectUris(handle, "kit://configurations/", kit->configurations);
    collectUris(handle, "kit://configurations/deprecated/*", kit->deprecatedConfigurations);
    collectUris(handle, "kit://configurations/*", kit->allConfigurations);
    dk_close(handle);
    collectComponents(*kit);

    m_cKits.push_back(std::move(kit));
    const Kit& added = *m_cKits.back();
    disambiguateNames(added);
    return m_cKits.back().get();
}

void Configurations::collectUris(DK_HANDLE in_pHandle, const char* in_pPattern, UriList& out_cList)
{
    out_cList.clear();
    DK_LIST* found = nullptr;
    if (dk_find(in_pHandle, in_pPattern, &found) != DK_OK)
        return;
    for (std::uint64_t i = 0; i < found->count; ++i)
        out_cList.append(found->items[2 * i], found->items[2 * i + 1]);
    dk_free_list(&found);
}

void Configurations::collectComponents(Kit& io_cKit)
{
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
        const std::string part = component.substr(front, rest >= back ? rest - back : rest);
        const std::string name = group[i]->info.name;
        copyText(group[i]->info.name, name.substr(0, name.rfind('|')) + "|" + part);
    }
}

bool Configurations::isUsable(const Kit& in_cKit) const
{
    return (!m_bVerifyKitChecksums || (in_cKit.info.flags & DK_FLAG_VALID))
           && !(in_cKit.info.flags & g_nUnusableFlags);
}

bool Configurations::refresh()
{
    std::vector<std::string> before;
    for (const auto& kit : m_cKits)
        before.emplace_back(kit->path);
    reloadKits();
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
    return refresh();
}

Configurations::Kit* Configurations::addKit(const std::string& in_cFolder)
{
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
    dk_add_kit(record->path);
    Kit* kit = buildKit(*record);
    dk_free_kit(&record);
    clearCaches();
    return kit;
}

bool Configurations::removeKit(Kit* in_pKit)
{
    if (!in_pKit)
        return false;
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
    if (cache.empty()) {
        for (const auto& kit : m_cKits)
            if (in_bAll || isUsable(*kit))
                cache.push_back(kit.get());
    }
    return cache;
}

Configurations::Kit* Configurations::findKit(const std::string& in_cIdentity) const
{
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
    for (std::uint64_t i = 0; i < list->count; ++i)
        out_cFolders.emplace_back(list->items[2 * i + 1]);
    dk_free_list(&list);
    return !out_cFolders.empty();
}

void Configurations::markKitsForEnumeration()
{
    for (const auto& kit : m_cKits)
        kit->enumerate = true;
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
        if (text.find(in_cPrefix) != std::string::npos && (children.empty() || children.back() != text))
            children.push_back(std::move(text));
    }
    std::sort(children.begin(), children.end());
    return children;
}

} // namespace Morvanth::Config
