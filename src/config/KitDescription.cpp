#include "config/KitDescription.h"

#include "config/KitFileCache.h"
#include "config/KitFiles.h"
#include "config/KitLoadScope.h"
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

MergeType mergeType(const char* in_pValue)
{
    std::string value(in_pValue);
    for (char& c : value)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (value == "move" || value == "merge" || value == "overwrite")
        return MergeType::Merge;
    return value == "replace" ? MergeType::Replace : MergeType::Add;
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

    void noteFile(const std::string& in_cPath);
    void noteFolder(const std::string& in_cFolder, const std::vector<std::string>& in_cFiles);
    const tinyxml2::XMLDocument* source(const std::string& in_cPath);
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
    noteFile(sdkPath);
    tree.reset(DevkitManager::loadFile(sdkPath, locks, &cache));
    destination = tree ? tree->root() : nullptr;
    if (!destination) {
        tree.reset();
        return;
    }
    if (const tinyxml2::XMLDocument* custom = source(customPath)) {
        XMLElement* element = destination->InsertEndChild(tree->NewElement("custom"))->ToElement();
        mergeExtension(*tree, rootOf(*custom), element);
    }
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
        if (!tree) {
            noteFile(path);
            tree.reset(DevkitManager::loadFile(path, locks, &cache));
            destination = tree ? tree->root() : nullptr;
        } else if (const tinyxml2::XMLDocument* document = source(path)) {
            mergeExtension(*tree, rootOf(*document), destination);
        }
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

// Prints and compares the merged dump unless this process or the dump's stamp shows that it already holds this
// load's tree; a dump found holding it is stamped when the load scope allows.
void updateMergeDump(const KitLoad& in_cLoad)
{
    const std::string path = mergeDumpPath(in_cLoad.folder);
    MergeDumpMemo& memo = MergeDumpMemo::shared();
    if (!in_cLoad.stampsKnown) {
        memo.forget(path);
        writeMergeDump(*in_cLoad.tree, path);
        return;
    }
    if (memo.holds(path, in_cLoad.inputs))
        return;
    const std::string digest = MergeDumpStamp::digest(in_cLoad.inputs);
    MergeDumpMemo::Stamp held;
    if (MergeDumpStamp::holds(path, digest, held)) {
        memo.keep(path, in_cLoad.inputs, held);
        return;
    }
    held = MergeDumpMemo::Stamp();
    writeMergeDump(*in_cLoad.tree, path, &held);
    if (!held.known || !memo.settled(in_cLoad.newestInput, held)) {
        memo.forget(path);
        return;
    }
    const KitLoadScope* scope = KitLoadScope::current();
    memo.keep(path, in_cLoad.inputs, scope && scope->stampsDumps() ? MergeDumpStamp::store(path, digest, held) : held);
}

DevkitManager::XMLdocument* mergeKit(DevkitManager& in_cManager, DevkitManager::LockList& in_cLocks,
                                     const std::string& in_cFolder, KitFileCache& in_cCache)
{
    KitLoad load{in_cManager, in_cLocks, in_cCache, in_cFolder, joinPath(in_cFolder, "sdk.xml"),
                 joinPath(in_cFolder, "custom.xml"), nullptr, nullptr, {}, 0, true};
    load.loadMain();
    load.readExtensionFolders();
    if (!load.tree)
        return nullptr;
    updateMergeDump(load);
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
    if (!in_pSource || !in_pDestination)
        return;
    for (const XMLNode* node = in_pSource->FirstChild(); node; node = node->NextSibling()) {
        const XMLElement* element = node->ToElement();
        const char* value = element ? element->Attribute(kType) : nullptr;
        const MergeType type = value ? mergeType(value) : MergeType::Add;
        if (type != MergeType::Add) {
            if (XMLElement* match = findMatch(in_pDestination, element)) {
                if (type == MergeType::Merge) {
                    mergeExtension(in_cDocument, element, match);
                    continue;
                }
                in_pDestination->DeleteChild(match);
            }
        }
        XMLNode* copy = in_pDestination->InsertEndChild(node->ShallowClone(&in_cDocument));
        if (element) {
            if (value)
                copy->ToElement()->DeleteAttribute(kType);
            mergeExtension(in_cDocument, element, copy->ToElement());
        }
    }
}

} // namespace Morvanth::Config
