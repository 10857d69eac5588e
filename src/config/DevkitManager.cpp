/*
 * Reads the XML descriptions of kits and their extensions into plain C records, and owns the
 * blocks that leave through the C interface. kitInfo answers from the record cache or calls
 * readKit, which loads the tree, fills the record, checks the checksums and calls itself through
 * readExtensions for the extension folders. listKits does this for the installed folders in
 * parallel and chains the records in list order. Blocks live in pools with a mutex each and are
 * recognised by address. Reading leaves a tree unchanged; getInfo alone writes the defaults back,
 * through TreeDefaults.
 */
#include "config/DevkitManager.h"

#include "common/FileFunctions.h"
#include "common/Parallel.h"
#include "config/ElementText.h"
#include "config/KitChecksum.h"
#include "config/KitDescription.h"
#include "config/KitFileCache.h"
#include "config/KitFiles.h"
#include "config/KitLoadScope.h"
#include "config/KitLoadStore.h"
#include "config/KitRecordCache.h"
#include "config/MergeDumpMemo.h"
#include "config/PairList.h"
#include "config/RootsScope.h"
#include "config/XMLdocument.h"
#include "vrn/plugin/DebugLog.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <sys/stat.h>

using Morvanth::Common::File::equalsNoCase;
using tinyxml2::XMLElement;

// Callers of the C interface see these records as raw memory, so a changed field size or order has
// to stop the build. The offsets add up: version at 1080 and build at 1084 take four bytes each,
// build_text starts at 1088 and its 256 bytes end at next, 1344.
static_assert(offsetof(DK_INFO, group) == 128 && offsetof(DK_INFO, name) == 256 && offsetof(DK_INFO, file) == 768);
static_assert(offsetof(DK_INFO, target) == 1024 && offsetof(DK_INFO, build_time) == 1072);
static_assert(offsetof(DK_INFO, flags) == 1076 && offsetof(DK_INFO, version) == 1080 && offsetof(DK_INFO, build) == 1084);
static_assert(offsetof(DK_INFO, build_text) == 1088 && offsetof(DK_INFO, next) == 1344);
static_assert(offsetof(DK_KIT, info) == 256);
#if UINTPTR_MAX == UINT64_MAX
// With 8-byte pointers the record ends at 1344 + 8 = 1352, and behind the 256 bytes of path the
// kit's own next lies at 256 + 1352 = 1608.
static_assert(sizeof(DK_INFO) == 1352 && offsetof(DK_KIT, next) == 1608);
static_assert(sizeof(DK_LIST) == 16);
#endif

namespace Morvanth::Config {

namespace {

// Changes ASCII letters alone, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through unharmed.
std::string lowerCase(std::string in_cText)
{
    std::transform(in_cText.begin(), in_cText.end(), in_cText.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return in_cText;
}


// A text with '@' counts as not given: readNameAndBuild puts a default in its place, as for an
// empty one.
bool hasAt(const std::string& in_cText)
{
    return in_cText.find('@') != std::string::npos;
}

// A null parent gives null, so lookups can be nested, as in child(child(custom, "id"), "uuid"),
// with one test at the end.
template<typename Element>
Element* child(Element* in_pParent, const char* in_pName)
{
    return in_pParent ? in_pParent->FirstChildElement(in_pName) : nullptr;
}

// Unlike child, this needs a parent that is not null.
template<typename Element>
Element* childOrOther(Element* in_pParent, const char* in_pName, const char* in_pOther)
{
    Element* element = in_pParent->FirstChildElement(in_pName);
    return element ? element : in_pParent->FirstChildElement(in_pOther);
}

// Finds or creates: an existing element is returned where it stands, and in_bAppend matters for a
// new one only.
XMLElement* firstChild(XMLElement* in_pParent, const char* in_pName, bool in_bAppend)
{
    if (XMLElement* element = in_pParent->FirstChildElement(in_pName))
        return element;
    XMLElement* element = in_pParent->GetDocument()->NewElement(in_pName);
    return in_bAppend ? in_pParent->InsertEndChild(element)->ToElement()
                      : in_pParent->InsertFirstChild(element)->ToElement();
}

// The name of the folder that holds a file: the text between the path's last two '/'.
std::string folderName(const std::string& in_cFile)
{
    // "/opt/ext/a.xml" gives "ext" and "ext/a.xml" gives "ext" too, as the name then begins at 0.
    // "a.xml" and "/a.xml" give an empty name; the test for 0 also keeps last - 1 from wrapping
    // around.
    const std::size_t last = in_cFile.rfind('/');
    if (last == std::string::npos || last == 0)
        return std::string();
    const std::size_t before = in_cFile.rfind('/', last - 1);
    const std::size_t begin = before == std::string::npos ? 0 : before + 1;
    return in_cFile.substr(begin, last - begin);
}

// Wants text in uuid, version, build and target, and at least one of devkit_group and devkit,
// neither of them empty when present. A devkit_group asks for build_time as well; a devkit alone
// does not. The block itself must not be null.
bool idBlockComplete(const XMLElement* in_pId)
{
    const XMLElement* group = in_pId->FirstChildElement("devkit_group");
    const XMLElement* devkit = in_pId->FirstChildElement("devkit");
    return hasText(in_pId->FirstChildElement("uuid")) && hasText(in_pId->FirstChildElement("version"))
           && hasText(in_pId->FirstChildElement("build")) && hasText(in_pId->FirstChildElement("target"))
           && (group || devkit) && (!group || hasText(group)) && (!devkit || hasText(devkit))
           && (!group || hasText(in_pId->FirstChildElement("build_time")));
}

std::uint32_t packVersion(const std::string& in_cText)
{
    int parts[4] = {0, 0, 0, 0};
    std::sscanf(in_cText.c_str(), "%i.%i.%i.%i", &parts[0], &parts[1], &parts[2], &parts[3]);
    std::uint32_t version = 0;
    for (int part : parts)
        version = (version << 8) | std::uint32_t(std::clamp(part, 0, 255));
    return version;
}

// A text that does not begin with a number gives 0, which inheritFromKit takes as not set.
std::uint32_t readUnsigned(const std::string& in_cText)
{
    unsigned int value = 0;
    std::sscanf(in_cText.c_str(), "%u", &value);
    return value;
}

// Seconds since the epoch as the file's time in milliseconds gives them (0 for a missing file), without local
// time conversions, each of which looks at the time zone file again.
std::string modificationTime(const std::string& in_cFile)
{
    struct stat64 status;
    const std::int64_t milliseconds = stat64(in_cFile.c_str(), &status) == 0
                                          ? std::int64_t(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000
                                          : 0;
    // The division drops the fraction: 12 s and 999000000 ns make 12999 ms and then 12.
    const std::int64_t seconds = milliseconds / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(seconds));
    return text;
}

} // namespace

// What reading a record adds to or removes from its tree: the blocks missing in a lenient read, the
// defaults given to name, description and build, the configuration that a deprecated one redefines.
struct TreeDefaults
{
    // The index ties the three arrays together: given[i] and texts[i] belong to the element
    // names[i].
    static constexpr const char* names[3] = {"name", "description", "build"};
    bool idMissing = false;
    bool infoMissing = false;
    bool given[3] = {false, false, false};
    std::string texts[3];
    // Points into the tree that was read, so it holds only while that tree lives and keeps the
    // element.
    const XMLElement* redefined = nullptr;

    // Notes the default given to the info block's element in_nIndex and answers it.
    std::string give(int in_nIndex, const std::string& in_cText)
    {
        given[in_nIndex] = true;
        texts[in_nIndex] = in_cText;
        return in_cText;
    }
    void apply(DevkitManager::XMLdocument& io_cTree) const;
};

// Must get the very tree that the defaults were read from, with a root: the redefined
// configuration is deleted as a child of that tree. If readInfo gave up early, nothing is noted;
// the info block found here may then be null, and no step below touches it.
void TreeDefaults::apply(DevkitManager::XMLdocument& io_cTree) const
{
    XMLElement* root = io_cTree.root();
    if (idMissing)
        root->InsertFirstChild(io_cTree.NewElement("ext_id"));
    XMLElement* infoBlock = infoMissing ? root->InsertFirstChild(io_cTree.NewElement("ext_info"))->ToElement()
                                        : childOrOther(root, "info", "ext_info");
    // A missing name becomes the first element of the block, a missing description or build the
    // last. An element that is there, with an unusable text, keeps its place and gets the new
    // text.
    for (int i = 0; i < 3; ++i)
        if (given[i])
            firstChild(infoBlock, names[i], i > 0)->SetText(texts[i].c_str());
    if (redefined)
        root->FirstChildElement("configurations")->DeleteChild(const_cast<XMLElement*>(redefined));
}

namespace {

// Takes name, description and build from the info block, which may be null, and falls back on the
// folder's name, a fixed text and the file's time. Each fallback is noted in io_cDefaults, so that
// getInfo can put the same texts into the tree.
void readNameAndBuild(const XMLElement* in_pInfoBlock, const std::string& in_cFile, DK_INFO* in_pInfo,
                      TreeDefaults& io_cDefaults)
{
    std::string texts[3];
    for (int i = 0; i < 3; ++i) {
        texts[i] = elementText(child(in_pInfoBlock, TreeDefaults::names[i]));
        if (texts[i].empty() || hasAt(texts[i]))
            texts[i] = io_cDefaults.give(i, i == 0   ? folderName(in_cFile)
                                            : i == 1 ? std::string("Generic Extension")
                                                     : modificationTime(in_cFile));
    }
    copyText(in_pInfo->build_text, texts[2]);
    copyText(in_pInfo->name, texts[0]);
    copyText(in_pInfo->description, texts[1]);
}

// A missing block reads as an empty one.
void readIdBlock(const XMLElement* in_pId, DK_INFO* in_pInfo)
{
    const XMLElement* target = child(in_pId, "target");
    // readInfo sets the flag beforehand and this is the one place here that takes it back, so a
    // missing target leaves it set.
    if (target && equalsNoCase(elementText(target), "amd64"))
        in_pInfo->flags &= ~DK_FLAG_NOT_AMD64;
    if (target)
        copyText(in_pInfo->target, elementText(target));
    if (const XMLElement* fsprefix = child(in_pId, "fsprefix"); hasText(fsprefix))
        copyText(in_pInfo->fsprefix, elementText(fsprefix));
    if (const XMLElement* filter = child(in_pId, "filter"); hasText(filter))
        copyText(in_pInfo->filter, elementText(filter));
    const std::string version = elementText(child(in_pId, "version"));
    const std::string buildTime = elementText(child(in_pId, "build_time"));
    // The three numbers are taken together or not at all: without a version or a build time they
    // all stay 0, and an extension then inherits them from its kit.
    if (!version.empty() && !buildTime.empty()) {
        in_pInfo->version = packVersion(version);
        in_pInfo->build = readUnsigned(elementText(child(in_pId, "build")));
        in_pInfo->build_time = readUnsigned(buildTime);
    }
}

void readIdentity(const XMLElement* in_pRoot, const XMLElement* in_pId, DK_INFO* in_pInfo)
{
    std::string identity;
    if (const XMLElement* uuid = child(in_pId, "uuid"); hasText(uuid))
        identity = lowerCase("kitres://" + elementText(uuid));
    if (const XMLElement* custom = in_pRoot->FirstChildElement("custom")) {
        in_pInfo->flags |= DK_FLAG_CUSTOM;
        if (const XMLElement* uuid = child(child(custom, "id"), "uuid"); hasText(uuid))
            identity = lowerCase(identity + ":" + elementText(uuid));
        // Puts the custom name in front of the one already in the record, as "custom : name";
        // readNameAndBuild must therefore have run before.
        if (const XMLElement* name = child(child(custom, "info"), "name"))
            copyText(in_pInfo->name, elementText(name) + " : " + in_pInfo->name);
    }
    copyText(in_pInfo->uri, identity);
    if (const XMLElement* group = child(in_pId, "devkit_group"); hasText(group))
        copyText(in_pInfo->group, lowerCase("kitres://" + elementText(group)));
    // Comes after devkit_group on purpose of order: when both have text, devkit overwrites the
    // group.
    if (const XMLElement* devkit = child(in_pId, "devkit"); hasText(devkit))
        copyText(in_pInfo->group, lowerCase("kitres://" + elementText(devkit)));
}

// The first configuration that a deprecated one of the same name redefines; null when there is none.
const XMLElement* redefinedConfiguration(const XMLElement* in_pRoot)
{
    const XMLElement* configurations = in_pRoot->FirstChildElement("configurations");
    const XMLElement* deprecated = child(configurations, "deprecated");
    if (!deprecated)
        return nullptr;
    // The deprecated ones lead the search: the first of them whose name also stands directly below
    // configurations decides, and the current element of that name is the answer. Elements without
    // a name are passed over on both sides.
    for (const XMLElement* old = deprecated->FirstChildElement("configuration"); old;
         old = old->NextSiblingElement("configuration")) {
        const char* name = old->Attribute("name");
        if (!name)
            continue;
        for (const XMLElement* current = configurations->FirstChildElement("configuration"); current;
             current = current->NextSiblingElement("configuration")) {
            const char* currentName = current->Attribute("name");
            if (currentName && std::strcmp(currentName, name) == 0)
                return current;
        }
    }
    return nullptr;
}

// Own text wins unless it is empty or contains '@', the same test that readNameAndBuild makes. The
// size is that of the destination.
void inheritText(char* in_pOwn, const char* in_pKit, std::size_t in_nSize)
{
    if (in_pOwn[0] == '\0' || std::strchr(in_pOwn, '@'))
        copyText(in_pOwn, in_nSize, in_pKit);
}

// Fills what the extension leaves open from its kit; a 0 in build_time, version or build means
// open. Has to run before belongsToKit: an extension that names no group takes over the kit's and
// so passes that test.
void inheritFromKit(DK_INFO* in_pExtension, const DK_INFO* in_pKit)
{
    inheritText(in_pExtension->group, in_pKit->group, sizeof in_pExtension->group);
    if (in_pExtension->target[0] == '\0' || std::strchr(in_pExtension->target, '@')) {
        copyText(in_pExtension->target, in_pKit->target);
        in_pExtension->flags &= ~DK_FLAG_NOT_AMD64;
    }
    inheritText(in_pExtension->fsprefix, in_pKit->fsprefix, sizeof in_pExtension->fsprefix);
    inheritText(in_pExtension->filter, in_pKit->filter, sizeof in_pExtension->filter);
    if (in_pExtension->build_time == 0)
        in_pExtension->build_time = in_pKit->build_time;
    if (in_pExtension->version == 0)
        in_pExtension->version = in_pKit->version;
    if (in_pExtension->build == 0)
        in_pExtension->build = in_pKit->build;
}

// An extension may name the kit itself or the group that the kit is in.
bool belongsToKit(const DK_INFO* in_pExtension, const DK_INFO* in_pKit)
{
    return equalsNoCase(in_pExtension->group, in_pKit->uri) || equalsNoCase(in_pExtension->group, in_pKit->group);
}

// A relative path that leaves the folder it is joined to.
bool leavesFolder(const std::string& in_cText)
{
    // Cleaning first makes the test see the whole path: "a/../../b" becomes "../b" and leaves,
    // "a/../b" becomes "b" and stays. A folder called "..b" stays too, as the slash is part of the
    // test.
    const QString clean = QDir::cleanPath(QString::fromStdString(in_cText));
    return clean == QLatin1String("..") || clean.startsWith(QLatin1String("../"));
}

// A path that does not exist has no canonical form and stands for itself.
std::string folderKey(const std::string& in_cFolder)
{
    const QString canonical = QFileInfo(QString::fromStdString(in_cFolder)).canonicalFilePath();
    return canonical.isEmpty() ? in_cFolder : canonical.toStdString();
}

// A folder whose record is being read. Folders of the same key (folderKey) are the same file on disk: the key,
// which resolves every component of the path, is made only for two folders that one stat each finds alike.
class FolderMark
{
public:
    explicit FolderMark(const std::string& in_cPath) : m_cPath(in_cPath), m_cStamp(MergeDumpMemo::stampOf(in_cPath)) {}

    bool sameAs(FolderMark& io_cOther)
    {
        // A negative size marks a path that was not found. Its device and inode say nothing then,
        // and the keys have to decide.
        const bool exist = m_cStamp.size >= 0 && io_cOther.m_cStamp.size >= 0;
        if (exist && (m_cStamp.device != io_cOther.m_cStamp.device || m_cStamp.inode != io_cOther.m_cStamp.inode))
            return false;
        return key() == io_cOther.key();
    }

private:
    // Made at the first call and kept, so a mark compared with several others resolves its path
    // once.
    const std::string& key()
    {
        if (!m_bKeyed)
            m_cKey = folderKey(m_cPath);
        m_bKeyed = true;
        return m_cKey;
    }

    std::string m_cPath;
    MergeDumpMemo::Stamp m_cStamp;
    std::string m_cKey;
    bool m_bKeyed = false;
};

// A kept record as a reading gives it: the extension records are new blocks of the manager.
int handOut(DevkitManager& in_cManager, const KitRecordCache::Record& in_cRecord, DevkitManager::LockList& in_cLocks,
            DK_INFO* in_pInfo)
{
    using Pool = DevkitManager::Pool;
    // The first record goes into the caller's block and the others into new blocks, so the caller
    // can release the chain like one that was just read.
    DK_INFO* tail = in_pInfo;
    for (std::size_t i = 0; i < in_cRecord.infos.size(); ++i) {
        auto* info =
            i == 0 ? in_pInfo : static_cast<DK_INFO*>(in_cManager.allocate(Pool::ExtensionRecords, sizeof(DK_INFO)));
        *info = in_cRecord.infos[i];
        // The copied pointer still names a block of the reading that was kept, which has an owner
        // of its own; the chain is tied anew from the fresh blocks.
        info->next = nullptr;
        if (i > 0)
            tail = tail->next = info;
    }
    // Replaces the caller's locks instead of adding to them. That loses nothing, as kept records
    // serve only readings that start without locks.
    in_cLocks = in_cRecord.locks;
    return in_cRecord.result;
}

KitRecordCache::Record recordOf(int in_nResult, const DK_INFO& in_cInfo, const DevkitManager::LockList& in_cLocks)
{
    KitRecordCache::Record record;
    record.result = in_nResult;
    // Flattens the chain into copies in the same order, so the record outlives the blocks; handOut
    // turns it back into a chain.
    for (const DK_INFO* info = &in_cInfo; info; info = info->next)
        record.infos.push_back(*info);
    record.locks = in_cLocks;
    return record;
}

// A stored kit handed out as kitInfo gives it, and kept for this process's later readings of the folder.
int takeStored(DevkitManager& in_cManager, const KitLoadStore::Entry& in_cStored, const std::string& in_cKey,
               DevkitManager::LockList& in_cLocks, DK_INFO* in_pInfo)
{
    KitRecordCache::Outputs outputs;
    for (const auto& output : in_cStored.outputs)
        outputs.push_back(output.first);
    KitRecordCache::shared().seed(in_cKey, in_cStored.record, in_cStored.inputs, outputs);
    return handOut(in_cManager, in_cStored.record, in_cLocks, in_pInfo);
}

} // namespace

DevkitManager::DevkitManager() = default;

// Frees what callers never gave back. No lock is taken: no other thread may use the manager any
// more.
DevkitManager::~DevkitManager()
{
    for (ResultPool& pool : m_cPools)
        for (void* block : pool.blocks)
            std::free(block);
}

DevkitManager::ResultPool& DevkitManager::pool(Pool in_nPool) const
{
    return m_cPools[static_cast<std::size_t>(in_nPool)];
}

// The block is zeroed, and callers rely on it: a new record has empty texts and a null next. A
// size of 0 still takes one byte, so the result is never null; a failed allocation throws.
void* DevkitManager::allocate(Pool in_nPool, std::size_t in_nBytes)
{
    void* block = std::calloc(1, in_nBytes ? in_nBytes : 1);
    if (!block)
        throw std::bad_alloc();
    ResultPool& target = pool(in_nPool);
    const std::lock_guard<std::mutex> lock(target.mutex);
    target.blocks.insert(block);
    return block;
}

// Whoever erases the address frees the block, so of two threads releasing the same block one gets
// false. The erasing comes before the free: once freed, the address may be given out again by
// allocate in another thread, and its new entry must not be the one erased here.
bool DevkitManager::release(Pool in_nPool, void* in_pBlock)
{
    ResultPool& target = pool(in_nPool);
    {
        const std::lock_guard<std::mutex> lock(target.mutex);
        if (target.blocks.erase(in_pBlock) == 0)
            return false;
    }
    std::free(in_pBlock);
    return true;
}

// Compares addresses and does not read the block, so any pointer may be asked about. Null is in no
// pool.
bool DevkitManager::holds(Pool in_nPool, const void* in_pBlock) const
{
    const ResultPool& target = pool(in_nPool);
    const std::lock_guard<std::mutex> lock(target.mutex);
    return target.blocks.count(const_cast<void*>(in_pBlock)) != 0;
}

std::size_t DevkitManager::blockCount(Pool in_nPool) const
{
    const ResultPool& target = pool(in_nPool);
    const std::lock_guard<std::mutex> lock(target.mutex);
    return target.blocks.size();
}

// The caller owns the tree. With a cache the file's text comes from there but is parsed into a
// tree of its own, so changes to it stay private. Null means unreadable or unparsable, and the
// locks are then unchanged.
DevkitManager::XMLdocument* DevkitManager::loadFile(const std::string& in_cPath, LockList& in_cLocks,
                                                    KitFileCache* in_pCache)
{
    auto document = std::make_unique<XMLdocument>(in_cPath);
    if (in_pCache) {
        // Parsing the text again costs less than copying the parsed document node by node.
        const KitFileCache::File& file = in_pCache->file(in_cPath);
        if (!file.parsed || document->parse(file.text) != tinyxml2::XML_SUCCESS)
            return nullptr;
    } else if (document->load() != tinyxml2::XML_SUCCESS) {
        return nullptr;
    }
    collectLocks(document->root(), in_cLocks);
    return document.release();
}

// Adds to the list, leaving out (name, URI) pairs it already has. The answer tells whether there
// are locks at all, including those from earlier files.
bool DevkitManager::collectLocks(const XMLElement* in_pRoot, LockList& in_cLocks)
{
    const XMLElement* locks = in_pRoot ? in_pRoot->FirstChildElement("locks") : nullptr;
    for (const XMLElement* lock = locks ? locks->FirstChildElement() : nullptr; lock;
         lock = lock->NextSiblingElement()) {
        // The URI counts only when it is the lock's first child; a lock that begins with anything
        // but text is skipped.
        const tinyxml2::XMLNode* first = lock->FirstChild();
        const char* uri = first && first->ToText() ? first->Value() : "";
        if (!uri || !*uri)
            continue;
        const char* name = lock->Attribute("name");
        std::pair<std::string, std::string> entry(name ? name : "", uri);
        if (std::find(in_cLocks.begin(), in_cLocks.end(), entry) == in_cLocks.end())
            in_cLocks.push_back(std::move(entry));
    }
    return !in_cLocks.empty();
}

bool DevkitManager::definesLockedUri(const XMLElement* in_pElement, const std::string& in_cPrefix,
                                     const LockList& in_cLocks)
{
    if (!in_pElement)
        return false;
    for (const XMLElement* element = in_pElement->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        std::string uri = in_cPrefix;
        if (uri.empty() || uri.back() != '/')
            uri += '/';
        const char* name = element->Attribute("name");
        uri += name ? name : element->Name();
        for (const auto& lock : in_cLocks)
            if (lock.second == uri)
                return true;
        if (definesLockedUri(element, uri, in_cLocks))
            return true;
    }
    return false;
}

std::string DevkitManager::extensionPath(const std::string& in_cFolder, const std::string& in_cText) const
{
    if (in_cText.compare(0, 2, "./") == 0)
        return in_cFolder + in_cText.substr(1);
    if (t_pRoots) {
        for (std::uint64_t i = 0; i < t_pRoots->count; ++i) {
            const std::string prefix = std::string(t_pRoots->items[2 * i]) + "://";
            if (in_cText.compare(0, prefix.size(), prefix) == 0)
                return std::string(t_pRoots->items[2 * i + 1]) + "/" + in_cText.substr(prefix.size());
        }
    }
    if (in_cText.find("://") != std::string::npos)
        return std::string();
    const bool absolute = !in_cText.empty() && in_cText.front() == '/';
    const std::string candidate = absolute ? in_cText : joinPath(in_cFolder, in_cText);
    if (absolute || leavesFolder(in_cText)) {
        // The answer depends on what is on disk here, so the path is noted before it is tested,
        // even if the directory turns out to be missing.
        KitRecordCache::Reading::note(candidate);
        return QFileInfo(QString::fromStdString(candidate)).isDir() ? candidate : std::string();
    }
    return candidate;
}

// Collects the folders named in the description, each followed by its sub-folders; this order
// becomes the order of the extension records. The answer tells whether the list has entries,
// including those it had on entry, so it can be true for a null tree.
bool DevkitManager::extensionFolders(const std::string& in_cFolder, const XMLdocument* in_pDocument,
                                     FolderList& in_cFolders) const
{
    const XMLElement* root = in_pDocument ? in_pDocument->root() : nullptr;
    const XMLElement* extensions = root ? root->FirstChildElement("plugins") : nullptr;
    extensions = extensions ? extensions->FirstChildElement("extensions") : nullptr;
    if (!extensions)
        return !in_cFolders.empty();
    // One folder named two ways ("./ext", "./ext/") is read once.
    const auto add = [&in_cFolders](const std::string& in_cPath) {
        const std::string cPath = QDir::cleanPath(QString::fromStdString(in_cPath)).toStdString();
        if (std::find(in_cFolders.begin(), in_cFolders.end(), cPath) == in_cFolders.end())
            in_cFolders.push_back(cPath);
    };
    for (const XMLElement* path = extensions->FirstChildElement("path"); path;
         path = path->NextSiblingElement("path")) {
        if (!hasText(path))
            continue;
        const std::string candidate = extensionPath(in_cFolder, elementText(path));
        if (candidate.empty())
            continue;
        add(candidate);
        for (const std::string& subFolder : listSubFolders(candidate))
            add(subFolder);
    }
    return !in_cFolders.empty();
}

// The one reading that changes its tree. The defaults are also written when the id block was
// incomplete and the result is DK_CORRUPTED, since the record was filled in that case too.
int DevkitManager::getInfo(XMLdocument* in_pTree, bool in_bStrict, DK_INFO* in_pInfo)
{
    TreeDefaults defaults;
    const int result = readInfo(in_pTree, in_bStrict, in_pInfo, defaults);
    if (in_pTree && in_pTree->root())
        defaults.apply(*in_pTree);
    return result;
}

// Drops the defaults instead of writing them back: readKit uses this on trees that others may be
// holding as well.
int DevkitManager::readInfo(const XMLdocument* in_pTree, bool in_bStrict, DK_INFO* in_pInfo)
{
    TreeDefaults defaults;
    return readInfo(in_pTree, in_bStrict, in_pInfo, defaults);
}

// A strict read, used for kits, demands an id and an info block; a lenient one, used for
// extensions, takes missing blocks as empty and notes them. The order of the steps matters, as
// readIdentity builds on the name and readIdBlock on a flag set before. The early returns leave a
// zeroed record with its flags and, if there was a tree, its file.
int DevkitManager::readInfo(const XMLdocument* in_pTree, bool in_bStrict, DK_INFO* in_pInfo,
                            TreeDefaults& out_cDefaults)
{
    std::memset(in_pInfo, 0, sizeof *in_pInfo);
    // No tree is DK_FAILED and a bad one DK_CORRUPTED. readExtensions relies on the difference:
    // the first is skipped, the second costs the kit its valid flag.
    if (!in_pTree) {
        in_pInfo->flags = DK_FLAG_NO_DEFINITION;
        return DK_FAILED;
    }
    const std::string& file = in_pTree->path();
    copyText(in_pInfo->file, file);
    const XMLElement* root = in_pTree->root();
    if (!root) {
        in_pInfo->flags |= DK_FLAG_ID_MISSING;
        ZELK_TRACE("DevkitManager::getInfo() -> corrupted -> missing <%s> -> %s", "root", file.c_str());
        return DK_CORRUPTED;
    }
    const XMLElement* id = childOrOther(root, "id", "ext_id");
    if (!id && in_bStrict) {
        in_pInfo->flags |= DK_FLAG_ID_MISSING;
        ZELK_TRACE("DevkitManager::getInfo() -> corrupted -> missing id block -> %s", file.c_str());
        return DK_CORRUPTED;
    }
    const XMLElement* infoBlock = childOrOther(root, "info", "ext_info");
    if (!infoBlock && in_bStrict) {
        in_pInfo->flags |= DK_FLAG_ID_MISSING;
        ZELK_TRACE("DevkitManager::getInfo() -> corrupted -> missing info block -> %s", file.c_str());
        return DK_CORRUPTED;
    }
    out_cDefaults.idMissing = !id;
    out_cDefaults.infoMissing = !infoBlock;
    int result = DK_OK;
    // Does not return: the record is still filled as far as the texts go, and the result reports
    // the gap. In a strict read the id block is known to be there by now.
    if (in_bStrict && !idBlockComplete(id)) {
        in_pInfo->flags |= DK_FLAG_ID_MISSING;
        ZELK_TRACE("DevkitManager::getInfo() -> corrupted -> missing mandatory fields in id block -> %s",
                   file.c_str());
        result = DK_CORRUPTED;
    }
    // Assumed until readIdBlock finds the target "amd64".
    in_pInfo->flags |= DK_FLAG_NOT_AMD64;
    readNameAndBuild(infoBlock, file, in_pInfo, out_cDefaults);
    readIdBlock(id, in_pInfo);
    readIdentity(root, id, in_pInfo);
    out_cDefaults.redefined = redefinedConfiguration(root);
    if (out_cDefaults.redefined)
        in_pInfo->flags |= DK_FLAG_DEPRECATED_REDEFINED;
    in_pInfo->next = nullptr;
    return result;
}

// One kitInfo call: the files it has read, and the folders whose records are being read (a folder met
// again while its own extensions are read is not read a second time).
struct DevkitManager::KitReading
{
    KitFileCache cache;
    std::vector<FolderMark> folders;
    // The kit's own merged dump was known to be current: its extensions' dumps likely are too (see loadRecordTree).
    bool dumpsCurrent = false;
};

// A reading that starts with locks depends on them: only one without is kept.
int DevkitManager::kitInfo(const std::string& in_cFolder, LockList& in_cLocks, bool in_bStrict, DK_INFO* in_pInfo)
{
    if (!in_cLocks.empty()) {
        KitReading reading;
        return readKit(in_cFolder, in_cLocks, in_bStrict, in_pInfo, reading);
    }
    KitRecordCache& records = KitRecordCache::shared();
    const std::string key = recordKey(in_cFolder, in_bStrict);
    KitRecordCache::Record record;
    if (records.find(key, record))
        return handOut(*this, record, in_cLocks, in_pInfo);
    // Has to exist before the first file is touched, so that the notes made during the reading are
    // gathered in it; keep gets them along with the record.
    const KitRecordCache::Reading noted;
    KitRecordCache::Reading::note(in_cFolder);
    KitReading reading;
    const int result = readKit(in_cFolder, in_cLocks, in_bStrict, in_pInfo, reading);
    // Failures are passed to keep like successes. The chain is copied, since its blocks now belong
    // to the caller.
    record.result = result;
    for (const DK_INFO* info = in_pInfo; info; info = info->next)
        record.infos.push_back(*info);
    record.locks = in_cLocks;
    records.keep(key, std::move(record), noted);
    return result;
}

// The folder as given, the strictness and the root aliases of the calling thread.
std::string DevkitManager::recordKey(const std::string& in_cFolder, bool in_bStrict) const
{
    // Zero bytes part the pieces, as no path or alias can contain one and different inputs cannot
    // run together into the same key. A strict read of "/k" with the root pair ("r", "/base") has
    // the pieces "/k", "S", "r" and "/base".
    std::string key = in_cFolder;
    key += '\0';
    key += in_bStrict ? 'S' : 'L';
    for (std::uint64_t i = 0; t_pRoots && i < t_pRoots->count; ++i) {
        key += '\0';
        key += t_pRoots->items[2 * i];
        key += '\0';
        key += t_pRoots->items[2 * i + 1];
    }
    return key;
}

// Reads one folder, be it the kit, when no folders are marked yet, or an extension below it. The
// marks form a stack of the folders on the way down, so a circle of extensions ends with
// DK_FAILED, which readExtensions skips without harm to the kit. A result other than DK_OK returns
// before checksums and extensions, hence without chained records.
int DevkitManager::readKit(const std::string& in_cFolder, LockList& in_cLocks, bool in_bStrict, DK_INFO* in_pInfo,
                           KitReading& in_cReading)
{
    FolderMark mark(in_cFolder);
    std::vector<FolderMark>& folders = in_cReading.folders;
    if (std::any_of(folders.begin(), folders.end(), [&mark](FolderMark& io_cRead) { return io_cRead.sameAs(mark); }))
        return DK_FAILED;
    // Only a kit's own tree is shared: the compatibility check and the opening ask for it again.
    KitFileCache& files = in_cReading.cache;
    KitLoadScope::Tree tree = folders.empty() ? readKitTree(*this, in_cLocks, in_cFolder, files)
                                              : KitLoadScope::Tree(loadRecordTree(*this, in_cLocks, in_cFolder, files,
                                                                                in_cReading.dumpsCurrent));
    if (!tree)
        return DK_FAILED;
    // Asked after the kit's own tree was loaded, and for the kit alone; the extensions below take
    // over the answer.
    if (folders.empty())
        in_cReading.dumpsCurrent = MergeDumpMemo::shared().knows(mergeDumpPath(in_cFolder));
    const int result = readInfo(tree.get(), in_bStrict, in_pInfo);
    if (result != DK_OK)
        return result;
    bool ok = false;
    const bool found = verifyKitChecksums(in_cFolder, in_cFolder, in_cLocks, ok, &files);
    // Exactly one of the two flags is set. Checksums that were not found count as changed, like
    // wrong ones.
    in_pInfo->flags |= found && ok ? DK_FLAG_VALID : DK_FLAG_CHANGED;
    FolderList extensions;
    extensionFolders(in_cFolder, tree.get(), extensions);
    // The folder names are copied out by now, so the tree is let go before the descent and not
    // held through the whole recursion.
    tree.reset();
    // The mark must be on the stack while the extensions are read and off it afterwards, so that a
    // sibling folder may name this one again.
    folders.push_back(std::move(mark));
    readExtensions(extensions, in_cLocks, in_pInfo, in_cReading);
    folders.pop_back();
    return result;
}

// Reads the folders in order and chains the accepted records behind the kit's. One bad extension
// spoils the whole set: "spoiled" is remembered during the loop and applied to the full chain at
// the end. Locks found on the way accumulate in in_cLocks and are in force for the folders that
// follow.
void DevkitManager::readExtensions(const FolderList& in_cFolders, LockList& in_cLocks, DK_INFO* in_pKit,
                                   KitReading& in_cReading)
{
    bool spoiled = false;
    DK_INFO* tail = in_pKit;
    for (const std::string& folder : in_cFolders) {
        auto* record = static_cast<DK_INFO*>(allocate(Pool::ExtensionRecords, sizeof(DK_INFO)));
        const int result = readKit(folder, in_cLocks, false, record, in_cReading);
        if (result != DK_OK) {
            // DK_FAILED means nothing was readable there or the folder is already being read, and
            // leaves the kit as it was. The record has no chain after a failure, so releasing it
            // alone is enough.
            if (!spoiled && result != DK_FAILED) {
                in_pKit->flags &= ~DK_FLAG_VALID;
                spoiled = true;
            }
            release(Pool::ExtensionRecords, record);
            continue;
        }
        // The kit's own folder list already holds the folders that an extension names.
        releaseChain(record->next);
        record->next = nullptr;
        inheritFromKit(record, in_pKit);
        // Stands before the group test, so a changed extension counts even if its record is
        // dropped below.
        if (!spoiled && (record->flags & DK_FLAG_CHANGED))
            spoiled = true;
        if (!belongsToKit(record, in_pKit)) {
            release(Pool::ExtensionRecords, record);
            continue;
        }
        tail->next = record;
        tail = record;
        // A valid kit takes over the extension's flags and stays valid only if the extension is:
        // VALID joined with VALID and CUSTOM gives both, joined with CUSTOM alone it gives CUSTOM.
        // Once VALID is gone, later extensions pass on no more flags.
        if (in_pKit->flags & DK_FLAG_VALID)
            in_pKit->flags = std::uint16_t((in_pKit->flags & ~DK_FLAG_VALID) | record->flags);
    }
    // Done after the loop because records chained before the spoiling one have to lose the flag
    // too.
    if (spoiled)
        for (DK_INFO* info = in_pKit; info; info = info->next)
            info->flags &= ~DK_FLAG_VALID;
}

// Takes null as an empty chain. Each successor is read before its record is freed.
void DevkitManager::releaseChain(DK_INFO* in_pInfo)
{
    while (in_pInfo) {
        DK_INFO* next = in_pInfo->next;
        release(Pool::ExtensionRecords, in_pInfo);
        in_pInfo = next;
    }
}

// The test comes first because the extension chain is read from the record, which must not happen
// with a pointer that is not held. Extension records are in a pool of their own, whichever pool
// the kit is in; the kit's own next is not followed.
bool DevkitManager::releaseKit(Pool in_nPool, DK_KIT* in_pKit)
{
    if (!holds(in_nPool, in_pKit))
        return false;
    releaseChain(in_pKit->info.next);
    return release(in_nPool, in_pKit);
}

XMLElement* DevkitManager::resolveUri(XMLElement* in_pRoot, const std::string& in_cUri)
{
    static const std::string scheme = "kit://";
    const std::size_t at = in_cUri.find(scheme);
    std::size_t begin = at == std::string::npos ? 0 : at + scheme.size();
    XMLElement* element = in_pRoot;
    while (begin < in_cUri.size() && element) {
        std::size_t end = in_cUri.find('/', begin);
        if (end == std::string::npos)
            end = in_cUri.size();
        const std::string segment = in_cUri.substr(begin, end - begin);
        begin = end + 1;
        if (segment == "*")
            continue;
        XMLElement* next = element->FirstChildElement(segment.c_str());
        for (XMLElement* child = next ? nullptr : element->FirstChildElement(); child && !next;
             child = child->NextSiblingElement()) {
            const char* name = child->Attribute("name");
            if (name && segment == name)
                next = child;
        }
        element = next;
    }
    return element;
}

namespace {

// The children's pairs, their URIs being io_cPrefix and the name; io_cPrefix is left as it was.
void appendChildren(std::string& io_cPrefix, bool in_bRecursive, const XMLElement* in_pElement,
                    DevkitManager::PairList& io_cPairs)
{
    const std::size_t size = io_cPrefix.size();
    for (const XMLElement* child = in_pElement->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* name = child->Attribute("name");
        io_cPrefix.resize(size);
        io_cPrefix += name ? name : child->Name();
        const bool text = hasText(child);
        if (!in_bRecursive) {
            io_cPairs.emplace_back(io_cPrefix, text ? trimmed(child->FirstChild()->Value()) : std::string("*"));
            continue;
        }
        if (text)
            io_cPairs.emplace_back(io_cPrefix, trimmed(child->FirstChild()->Value()));
        if (child->FirstChildElement()) {
            io_cPrefix += '/';
            appendChildren(io_cPrefix, true, child, io_cPairs);
        }
    }
    io_cPrefix.resize(size);
}

} // namespace

// A '*' at the end of the base asks for the recursive walk and is cut off before the base serves
// as prefix.
void DevkitManager::listChildren(const std::string& in_cBase, const XMLElement* in_pElement, PairList& io_cPairs)
{
    if (!in_pElement)
        return;
    const bool recursive = !in_cBase.empty() && in_cBase.back() == '*';
    std::string prefix = recursive ? in_cBase.substr(0, in_cBase.size() - 1) : in_cBase;
    appendChildren(prefix, recursive, in_pElement, io_cPairs);
}

int DevkitManager::findPairs(XMLdocument* in_pTree, const std::string& in_cPattern, PairList& out_cPairs)
{
    if (!in_pTree)
        return DK_NULL_HANDLE;
    XMLElement* root = in_pTree->root();
    if (!root) {
        ZELK_TRACE("DevkitManager::find() -> corrupted -> missing <%s>", "root");
        return DK_CORRUPTED;
    }
    std::string base = in_cPattern;
    const bool recursive = !base.empty() && base.back() == '*';
    if (recursive)
        base.pop_back();
    if (base.empty() || base.back() != '/')
        base += '/';
    XMLElement* element = resolveUri(root, in_cPattern);
    if (recursive)
        base += '*';
    listChildren(base, element, out_cPairs);
    return out_cPairs.empty() ? DK_EMPTY : DK_OK;
}

// The caller's pointer is written on DK_OK only, so there is nothing to free after another result.
int DevkitManager::find(XMLdocument* in_pTree, const std::string& in_cPattern, DK_LIST** out_pList)
{
    PairList pairs;
    const int result = findPairs(in_pTree, in_cPattern, pairs);
    if (result == DK_OK)
        *out_pList = makeList(pairs);
    return result;
}

int DevkitManager::getValue(XMLdocument* in_pTree, const std::string& in_cUri, char** out_pValue)
{
    if (!in_pTree)
        return DK_NULL_HANDLE;
    XMLElement* root = in_pTree->root();
    if (!root)
        return DK_CORRUPTED;
    const XMLElement* element = resolveUri(root, in_cUri);
    // Stands for a missing element; one that is there but has no text goes on and yields a text of
    // its own.
    if (!element)
        return DK_NOT_FOUND;
    const std::string text = elementText(element);
    // The extra byte is for the terminating zero, which the copy includes: "abc" takes 4 bytes.
    auto* value = static_cast<char*>(allocate(Pool::Texts, text.size() + 1));
    std::memcpy(value, text.c_str(), text.size() + 1);
    *out_pValue = value;
    return DK_OK;
}

// The whole list is sized beforehand and lies in one block, so a single release frees it.
DK_LIST* DevkitManager::makeList(const PairList& in_cPairs)
{
    return fillPairList(allocate(Pool::PairLists, pairListBytes(in_cPairs)), in_cPairs);
}

// The kits are read side by side, each on the roots and load scope of the caller.
int DevkitManager::listKits(DK_KIT** out_pKits, const RecordRead& in_cRead, KitLoadStore* in_pStore)
{
    PairList installed;
    listInstalled(true, installed);
    listInstalled(false, installed);
    if (installed.empty())
        return DK_EMPTY;
    // One slot per installed folder: the threads write to different slots and need no lock, and
    // the result keeps the installed order whichever kit is ready first.
    std::vector<DK_KIT*> records(installed.size(), nullptr);
    // Roots and load scope belong to the calling thread, so they are fetched here and put in force
    // again inside each task.
    const DK_LIST* roots = t_pRoots;
    KitLoadScope* scope = KitLoadScope::current();
    Common::forEachIndex(installed.size(), [&](std::size_t in_nIndex) {
        const RootsScope rootsScope(*this, roots);
        const KitLoadScope::Use use(scope);
        const std::string& folder = installed[in_nIndex].second;
        auto* record = static_cast<DK_KIT*>(allocate(Pool::KitLists, sizeof(DK_KIT)));
        // A folder that does not fit into path with its terminating zero, 256 characters or more,
        // is read without the store.
        KitLoadStore* store = folder.size() < sizeof record->path ? in_pStore : nullptr;
        LockList locks;
        std::optional<KitRecordCache::Reading> reading;
        int result = DK_FAILED;
        // A stored entry replaces the reading altogether. The key is built for a strict read, as
        // kitInfo is called below, so later readings of the folder find it.
        if (const KitLoadStore::Entry* stored = store ? store->find(folder) : nullptr) {
            result = takeStored(*this, *stored, recordKey(folder, true), locks, &record->info);
        } else {
            // Begins before kitInfo and lasts until keep, so what in_cRead reads is noted as well
            // as what the record took.
            if (store)
                reading.emplace();
            result = kitInfo(folder, locks, true, &record->info);
        }
        // The slot stays null and the kit is left out; one unreadable kit does not fail the list.
        if (result != DK_OK) {
            releaseChain(record->info.next);
            release(Pool::KitLists, record);
            return;
        }
        copyText(record->path, folder);
        records[in_nIndex] = record;
        // Runs on the thread that read the kit, possibly at the same time as for other kits, and
        // before the record is linked to its neighbours.
        if (in_cRead)
            in_cRead(record);
        if (reading)
            store->keep(folder, recordOf(result, record->info, locks), *reading);
    });
    DK_KIT* first = nullptr;
    DK_KIT* last = nullptr;
    // Links the filled slots in order. Until something was found the caller's pointer is left as
    // it was.
    for (DK_KIT* record : records) {
        if (!record)
            continue;
        (last ? last->next : first) = record;
        last = record;
    }
    if (!first)
        return DK_EMPTY;
    *out_pKits = first;
    return DK_OK;
}

int DevkitManager::listInstalledKits(DK_LIST** out_pList)
{
    PairList installed;
    const bool read32 = listInstalled(true, installed);
    const bool read64 = listInstalled(false, installed);
    // One readable view is enough. Unlike listKits, this answers DK_OK with an empty list when a
    // view could be read but holds no kits.
    if (!read32 && !read64)
        return DK_EMPTY;
    *out_pList = makeList(installed);
    return DK_OK;
}

} // namespace Morvanth::Config
