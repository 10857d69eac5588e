#include "config/KitDescription.h"

#include "config/KitFiles.h"
#include "config/XMLdocument.h"

#include <tinyxml2.h>

#include <memory>
#include <unordered_set>

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace Morvanth::Config {

namespace {

enum class MergeType { Add, Merge, Replace };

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

// The first child of the destination with the element's name whose attribute values equal the element's,
// position by position.
XMLElement* findMatch(XMLElement* in_pDestination, const XMLElement* in_pElement)
{
    for (XMLElement* candidate = in_pDestination->FirstChildElement(in_pElement->Name()); candidate;
         candidate = candidate->NextSiblingElement(in_pElement->Name()))
        if (candidate->ShallowEqual(in_pElement))
            return candidate;
    return nullptr;
}

bool isSkipped(const std::string& in_cPath, const std::string& in_cSdk, const std::string& in_cCustom)
{
    return in_cPath == in_cSdk || in_cPath == in_cCustom || in_cPath.find(".unchecked.xml") != std::string::npos;
}

struct KitLoad
{
    DevkitManager& manager;
    DevkitManager::LockList& locks;
    std::string folder;
    std::string sdkPath;
    std::string customPath;
    std::unique_ptr<DevkitManager::XMLdocument> tree;
    XMLElement* destination = nullptr;

    void loadMain();
    void readFolder(const std::string& in_cFolder);
    void readExtensionFolders();
};

void KitLoad::loadMain()
{
    tree.reset(DevkitManager::loadFile(sdkPath, locks));
    destination = tree ? tree->root() : nullptr;
    if (!destination) {
        tree.reset();
        return;
    }
    std::unique_ptr<DevkitManager::XMLdocument> custom(DevkitManager::loadFile(customPath, locks));
    if (!custom)
        return;
    XMLElement* element = destination->InsertEndChild(tree->NewElement("custom"))->ToElement();
    mergeExtension(*tree, custom->root(), element);
}

void KitLoad::readFolder(const std::string& in_cFolder)
{
    for (const std::string& path : listDescriptionFiles(in_cFolder)) {
        if (isSkipped(path, sdkPath, customPath))
            continue;
        if (tree && !destination)
            return;
        std::unique_ptr<DevkitManager::XMLdocument> document(DevkitManager::loadFile(path, locks));
        if (!document)
            continue;
        if (!tree) {
            tree = std::move(document);
            destination = tree->root();
        } else if (XMLElement* source = document->root()) {
            mergeExtension(*tree, source, destination);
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

} // namespace

DevkitManager::XMLdocument* loadKit(DevkitManager& in_cManager, DevkitManager::LockList& in_cLocks,
                                    const std::string& in_cFolder)
{
    KitLoad load{in_cManager, in_cLocks, in_cFolder, joinPath(in_cFolder, "sdk.xml"),
                 joinPath(in_cFolder, "custom.xml"), nullptr, nullptr};
    load.loadMain();
    load.readExtensionFolders();
    if (!load.tree)
        return nullptr;
    load.tree->SaveFile(mergeDumpPath(in_cFolder).c_str(), true);
    return load.destination ? load.tree.release() : nullptr;
}

void mergeExtension(tinyxml2::XMLDocument& in_cDocument, XMLElement* in_pSource, XMLElement* in_pDestination)
{
    if (!in_pSource || !in_pDestination)
        return;
    for (XMLNode* node = in_pSource->FirstChild(); node; node = node->NextSibling()) {
        XMLElement* element = node->ToElement();
        MergeType type = MergeType::Add;
        if (const char* value = element ? element->Attribute("type") : nullptr) {
            type = mergeType(value);
            element->DeleteAttribute("type");
        }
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
        if (element)
            mergeExtension(in_cDocument, element, copy->ToElement());
    }
}

} // namespace Morvanth::Config
