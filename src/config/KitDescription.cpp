#include "config/KitDescription.h"

#include "config/KitFileCache.h"
#include "config/KitFiles.h"
#include "config/KitLoadScope.h"
#include "config/KitRecordCache.h"
#include "config/MergeDumpMemo.h"
#include "config/MergeDumpStamp.h"
#include "config/XMLdocument.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>

using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace Morvanth::Config {

namespace {

enum class MergeType { Add, Merge, Replace };

constexpr char kType[] = "type";

// The value equals the lower-case name, ignoring ASCII case.
bool isType(const char* in_pValue, const char* in_pName)
{
    for (; *in_pName; ++in_pValue, ++in_pName) {
        const char c = *in_pValue >= 'A' && *in_pValue <= 'Z' ? char(*in_pValue - 'A' + 'a') : *in_pValue;
        if (c != *in_pName)
            return false;
    }
    return *in_pValue == '\0';
}

MergeType mergeType(const char* in_pValue)
{
    if (isType(in_pValue, "move") || isType(in_pValue, "merge") || isType(in_pValue, "overwrite"))
        return MergeType::Merge;
    return isType(in_pValue, "replace") ? MergeType::Replace : MergeType::Add;
}

const XMLAttribute* nextAttribute(const XMLAttribute* in_pAttribute)
{
    while (in_pAttribute && std::strcmp(in_pAttribute->Name(), kType) == 0)
        in_pAttribute = in_pAttribute->Next();
    return in_pAttribute;
}

// Same element name, same number of attributes and equal values position by position (names are not
// compared); the source element's "type" attribute does not count.
bool shallowEqual(const XMLElement* in_pCandidate, const XMLElement* in_pElement)
{
    if (std::strcmp(in_pCandidate->Name(), in_pElement->Name()) != 0)
        return false;
    const XMLAttribute* a = in_pCandidate->FirstAttribute();
    const XMLAttribute* b = nextAttribute(in_pElement->FirstAttribute());
    for (; a && b; a = a->Next(), b = nextAttribute(b->Next()))
        if (std::strcmp(a->Value(), b->Value()) != 0)
            return false;
    return !a && !b;
}

XMLElement* findMatch(XMLElement* in_pDestination, const XMLElement* in_pElement)
{
    for (XMLElement* candidate = in_pDestination->FirstChildElement(in_pElement->Name()); candidate;
         candidate = candidate->NextSiblingElement(in_pElement->Name()))
        if (shallowEqual(candidate, in_pElement))
            return candidate;
    return nullptr;
}

bool isSkipped(const std::string& in_cPath, const std::string& in_cSdk, const std::string& in_cCustom)
{
    return in_cPath == in_cSdk || in_cPath == in_cCustom || in_cPath.find(".unchecked.xml") != std::string::npos;
}

const XMLElement* rootOf(const tinyxml2::XMLDocument& in_cDocument)
{
    return in_cDocument.FirstChildElement("root");
}

// The children of an element that a record of the tree reads (DevkitManager::readInfo and extensionFolders),
// ended by a null name; children null: the whole element. Merging compares an element with those of the same
// name only, so these elements merge alike with or without the others.
struct Part
{
    const char* name;
    const Part* children;
};

constexpr Part kElementOnly[] = {{nullptr, nullptr}};
constexpr Part kConfigurationParts[] = {{"deprecated", nullptr}, {"configuration", kElementOnly}, {nullptr, nullptr}};
constexpr Part kPluginParts[] = {{"extensions", nullptr}, {nullptr, nullptr}};
constexpr Part kRecordParts[] = {{"id", nullptr},
                                 {"ext_id", nullptr},
                                 {"info", nullptr},
                                 {"ext_info", nullptr},
                                 {"custom", nullptr},
                                 {"configurations", kConfigurationParts},
                                 {"plugins", kPluginParts},
                                 {nullptr, nullptr}};

// The part of in_pParts that the node is; null when the node is left out.
const Part* partOf(const Part* in_pParts, const XMLNode* in_pNode)
{
    const XMLElement* element = in_pNode->ToElement();
    if (!element)
        return nullptr;
    for (const Part* part = in_pParts; part->name; ++part)
        if (std::strcmp(part->name, element->Name()) == 0)
            return part;
    return nullptr;
}

// Merges as mergeExtension does; with parts, only those children are merged.
void mergeParts(tinyxml2::XMLDocument& in_cDocument, const XMLElement* in_pSource, XMLElement* in_pDestination,
                const Part* in_pParts)
{
    if (!in_pSource || !in_pDestination)
        return;
    for (const XMLNode* node = in_pSource->FirstChild(); node; node = node->NextSibling()) {
        const Part* part = in_pParts ? partOf(in_pParts, node) : nullptr;
        if (in_pParts && !part)
            continue;
        const Part* children = part ? part->children : nullptr;
        const XMLElement* element = node->ToElement();
        const char* value = element ? element->Attribute(kType) : nullptr;
        const MergeType type = value ? mergeType(value) : MergeType::Add;
        if (type != MergeType::Add) {
            if (XMLElement* match = findMatch(in_pDestination, element)) {
                if (type == MergeType::Merge) {
                    mergeParts(in_cDocument, element, match, children);
                    continue;
                }
                in_pDestination->DeleteChild(match);
            }
        }
        XMLNode* copy = in_pDestination->InsertEndChild(node->ShallowClone(&in_cDocument));
        if (element) {
            if (value)
                copy->ToElement()->DeleteAttribute(kType);
            mergeParts(in_cDocument, element, copy->ToElement(), children);
        }
    }
}

// Copies the children of the source element that the parts name (every child without parts), as they are.
void copyParts(tinyxml2::XMLDocument& in_cDocument, const XMLNode* in_pSource, XMLNode* in_pDestination,
               const Part* in_pParts)
{
    for (const XMLNode* node = in_pSource->FirstChild(); node; node = node->NextSibling()) {
        const Part* part = in_pParts ? partOf(in_pParts, node) : nullptr;
        if (in_pParts && !part)
            continue;
        XMLNode* copy = in_pDestination->InsertEndChild(node->ShallowClone(&in_cDocument));
        copyParts(in_cDocument, node, copy, part ? part->children : nullptr);
    }
}

struct KitLoad
{
    DevkitManager& manager;
    DevkitManager::LockList& locks;
    KitFileCache& cache;
    std::string folder;
    std::string sdkPath;
    std::string customPath;
    std::unique_ptr<DevkitManager::XMLdocument> tree;
    XMLElement* destination = nullptr;
    // Everything read, in order: what the merged tree depends on.
    std::string inputs;
    std::int64_t newestInput = 0;
    bool stampsKnown = true;
    // Set: the tree holds only what a record reads (see Part).
    const Part* parts = nullptr;

    void noteFile(const std::string& in_cPath);
    void noteFolder(const std::string& in_cFolder, const std::vector<std::string>& in_cFiles);
    const tinyxml2::XMLDocument* source(const std::string& in_cPath);
    void loadFirst(const std::string& in_cPath);
    void loadMain();
    void readFolder(const std::string& in_cFolder);
    void readExtensionFolders();
};

void KitLoad::noteFile(const std::string& in_cPath)
{
    const MergeDumpMemo::Stamp& stamp = cache.file(in_cPath).stamp;
    inputs += 'F';
    inputs += in_cPath;
    inputs += '\0';
    stamp.appendTo(inputs);
    newestInput = std::max(newestInput, stamp.newest());
    stampsKnown = stampsKnown && stamp.known;
}

void KitLoad::noteFolder(const std::string& in_cFolder, const std::vector<std::string>& in_cFiles)
{
    inputs += 'D';
    inputs += in_cFolder;
    inputs += '\0';
    for (const std::string& path : in_cFiles) {
        inputs += path;
        inputs += '\0';
    }
    inputs += '\1';
}

// A description file to merge, with its locks added.
const tinyxml2::XMLDocument* KitLoad::source(const std::string& in_cPath)
{
    noteFile(in_cPath);
    const KitFileCache::File& file = cache.file(in_cPath);
    if (!file.parsed)
        return nullptr;
    DevkitManager::collectLocks(rootOf(file.document), locks);
    return &file.document;
}

void KitLoad::loadMain()
{
    loadFirst(sdkPath);
    if (!destination) {
        tree.reset();
        return;
    }
    if (const tinyxml2::XMLDocument* custom = source(customPath)) {
        XMLElement* element = destination->InsertEndChild(tree->NewElement("custom"))->ToElement();
        mergeExtension(*tree, rootOf(*custom), element);
    }
}

// The first description file read becomes the tree, as DevkitManager::loadFile gives it.
void KitLoad::loadFirst(const std::string& in_cPath)
{
    noteFile(in_cPath);
    if (!parts) {
        tree.reset(DevkitManager::loadFile(in_cPath, locks, &cache));
    } else if (const KitFileCache::File& file = cache.file(in_cPath); file.parsed) {
        tree = std::make_unique<DevkitManager::XMLdocument>(in_cPath);
        const XMLElement* root = rootOf(file.document);
        DevkitManager::collectLocks(root, locks);
        if (root)
            copyParts(*tree, root, tree->InsertEndChild(tree->NewElement("root")), parts);
    }
    destination = tree ? tree->root() : nullptr;
}

void KitLoad::readFolder(const std::string& in_cFolder)
{
    const std::vector<std::string>& files = cache.descriptionFiles(in_cFolder);
    noteFolder(in_cFolder, files);
    for (const std::string& path : files) {
        if (isSkipped(path, sdkPath, customPath))
            continue;
        if (tree && !destination)
            return;
        if (!tree)
            loadFirst(path);
        else if (const tinyxml2::XMLDocument* document = source(path))
            mergeParts(*tree, rootOf(*document), destination, parts);
    }
}

void KitLoad::readExtensionFolders()
{
    DevkitManager::FolderList folders;
    std::unordered_set<std::string> visited;
    if (!tree)
        folders.push_back(folder);
    for (bool worked = true; worked;) {
        worked = false;
        manager.extensionFolders(folder, tree.get(), folders);
        for (std::size_t i = 0; i < folders.size(); ++i) {
            if (!visited.insert(folders[i]).second)
                continue;
            worked = true;
            readFolder(folders[i]);
        }
    }
}

// True when this process or the dump's stamp shows that the dump already holds this load's tree; a dump found so by
// its stamp is remembered. out_cDigest receives the inputs' digest when it was needed.
bool dumpHolds(const KitLoad& in_cLoad, const std::string& in_cPath, std::string& out_cDigest)
{
    MergeDumpMemo& memo = MergeDumpMemo::shared();
    KitRecordCache::Reading::noteOutputs({in_cPath});
    if (!in_cLoad.stampsKnown)
        return false;
    if (memo.holds(in_cPath, in_cLoad.inputs))
        return true;
    out_cDigest = MergeDumpStamp::digest(in_cLoad.inputs);
    MergeDumpMemo::Stamp held;
    if (!MergeDumpStamp::holds(in_cPath, out_cDigest, held))
        return false;
    memo.keep(in_cPath, in_cLoad.inputs, held);
    return true;
}

// Prints and compares the merged dump unless this process or the dump's stamp shows that it already holds this
// load's tree; a dump found holding it is stamped when the load scope allows.
void updateMergeDump(const KitLoad& in_cLoad)
{
    const std::string path = mergeDumpPath(in_cLoad.folder);
    MergeDumpMemo& memo = MergeDumpMemo::shared();
    std::string digest;
    if (dumpHolds(in_cLoad, path, digest))
        return;
    if (!in_cLoad.stampsKnown) {
        memo.forget(path);
        writeMergeDump(*in_cLoad.tree, path);
        return;
    }
    MergeDumpMemo::Stamp held;
    writeMergeDump(*in_cLoad.tree, path, &held);
    if (!held.known || !memo.settled(in_cLoad.newestInput, held)) {
        memo.forget(path);
        return;
    }
    const KitLoadScope* scope = KitLoadScope::current();
    memo.keep(path, in_cLoad.inputs, scope && scope->stampsDumps() ? MergeDumpStamp::store(path, digest, held) : held);
}

// With parts, the tree holds only those when the dump is known to hold the whole tree; otherwise the whole tree is
// merged and the dump updated.
DevkitManager::XMLdocument* mergeKit(DevkitManager& in_cManager, DevkitManager::LockList& in_cLocks,
                                     const std::string& in_cFolder, KitFileCache& in_cCache,
                                     const Part* in_pParts = nullptr)
{
    KitLoad load{in_cManager, in_cLocks, in_cCache, in_cFolder, joinPath(in_cFolder, "sdk.xml"),
                 joinPath(in_cFolder, "custom.xml"), nullptr, nullptr, {}, 0, true, in_pParts};
    load.loadMain();
    load.readExtensionFolders();
    if (!load.tree)
        return nullptr;
    if (!in_pParts) {
        updateMergeDump(load);
    } else {
        std::string digest;
        if (!dumpHolds(load, mergeDumpPath(in_cFolder), digest))
            return mergeKit(in_cManager, in_cLocks, in_cFolder, in_cCache);
    }
    return load.destination ? load.tree.release() : nullptr;
}

} // namespace

DevkitManager::XMLdocument* loadKit(DevkitManager& in_cManager, DevkitManager::LockList& in_cLocks,
                                    const std::string& in_cFolder, KitFileCache* in_pCache)
{
    KitLoadScope* scope = KitLoadScope::current();
    if (DevkitManager::XMLdocument* tree = scope ? scope->take(in_cManager, in_cFolder, in_cLocks) : nullptr)
        return tree;
    KitFileCache ownCache;
    return mergeKit(in_cManager, in_cLocks, in_cFolder, in_pCache ? *in_pCache : ownCache);
}

DevkitManager::XMLdocument* loadRecordTree(DevkitManager& in_cManager, DevkitManager::LockList& in_cLocks,
                                           const std::string& in_cFolder, KitFileCache& in_cCache, bool in_bPartsFirst)
{
    KitLoadScope* scope = KitLoadScope::current();
    if (DevkitManager::XMLdocument* tree = scope ? scope->take(in_cManager, in_cFolder, in_cLocks) : nullptr)
        return tree;
    return mergeKit(in_cManager, in_cLocks, in_cFolder, in_cCache, in_bPartsFirst ? kRecordParts : nullptr);
}

KitLoadScope::Tree readKitTree(DevkitManager& in_cManager, DevkitManager::LockList& in_cLocks,
                               const std::string& in_cFolder, KitFileCache& in_cCache)
{
    KitLoadScope* scope = KitLoadScope::current();
    if (!scope)
        return KitLoadScope::Tree(mergeKit(in_cManager, in_cLocks, in_cFolder, in_cCache));
    return scope->kit(in_cManager, in_cFolder, in_cLocks, [&](DevkitManager::LockList& out_cLocks) {
        return mergeKit(in_cManager, out_cLocks, in_cFolder, in_cCache);
    });
}

void mergeExtension(tinyxml2::XMLDocument& in_cDocument, const XMLElement* in_pSource, XMLElement* in_pDestination)
{
    mergeParts(in_cDocument, in_pSource, in_pDestination, nullptr);
}

} // namespace Morvanth::Config
