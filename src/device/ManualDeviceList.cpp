/*
 * Keeps hand-entered devices in an XML file and changes them by reading the list, editing it in
 * memory and writing the file anew. Plain reading is lenient: a file that does not load counts as
 * an empty list. Adding and removing go through readForChange instead, which stops when the file
 * is there but does not load. Uris are lowered on reading, and the comparisons rely on that.
 */
#include "device/ManualDeviceList.h"

#include "common/Document.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

using Morvanth::Device::DeviceEntry;
using Morvanth::Device::DeviceListEntry;

namespace {

const char* const s_aNoKeyElements[] = {nullptr};
const char* const s_aKeyAttributes[] = {"id", nullptr};

// Changes only A to Z, whatever the locale, so the bytes of other characters stay as they are:
// "USB:A1" becomes "usb:a1".
std::string lowerCase(std::string in_cText)
{
    for (char& c : in_cText)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return in_cText;
}

// The fields of a DeviceEntry, also when one fills its whole array without a NUL.
std::string field(const char* in_pText, size_t in_nSize)
{
    // A kit of 128 characters without a NUL gives a string of 128; built from the pointer alone it
    // would read past the array.
    return std::string(in_pText, strnlen(in_pText, in_nSize));
}

// Null when the child is missing or holds no text, so callers have one value to test.
const char* childText(const tinyxml2::XMLElement* in_pDevice, const char* in_pName)
{
    const tinyxml2::XMLElement* pChild = in_pDevice->FirstChildElement(in_pName);
    return pChild ? pChild->GetText() : nullptr;
}

bool readDevice(const tinyxml2::XMLElement* in_pDevice, const char* in_pKit, std::vector<DeviceListEntry>& in_cEntries)
{
    const char* pKit = childText(in_pDevice, "kit");
    const char* pUri = childText(in_pDevice, "uri");
    const char* pDescription = childText(in_pDevice, "description");
    if (!pKit || !pUri || !pDescription || !*pKit || !*pUri)
        return false;
    // Kit names must match exactly, in case too; a null filter lets every kit pass.
    if (in_pKit && std::strcmp(pKit, in_pKit) != 0)
        return false;
    DeviceListEntry cEntry;
    cEntry.kit = pKit;
    // Lowered here so that a uri typed into the file with capitals still matches the lower-case
    // uris it is compared with.
    cEntry.uri = lowerCase(pUri);
    cEntry.description = pDescription;
    in_cEntries.push_back(cEntry);
    return true;
}

// The devices of the file to change; false when it is there but could not be read whole: the hand-entered
// devices it holds are not written over.
bool readForChange(const char* in_pDatabasePath, std::vector<DeviceListEntry>& out_cEntries)
{
    const std::string cPath = ds_device_list_path(in_pDatabasePath);
    // Opening only asks whether the file is there. ds_read_device_list below takes a file that
    // does not load for an empty list, so the difference has to be found here.
    if (std::FILE* pFile = std::fopen(cPath.c_str(), "rb")) {
        std::fclose(pFile);
        Morvanth::XML::Document cDocument(s_aNoKeyElements, s_aKeyAttributes);
        if (cDocument.LoadFile(cPath.c_str()) != tinyxml2::XML_SUCCESS)
            return false;
    } else if (errno != ENOENT) {
        // The file cannot be opened for another reason, such as missing read permission. Only
        // ENOENT means that there is no list yet.
        return false;
    }
    // No kit filter: the write that follows replaces the whole file, so the devices of the other
    // kits must be in the list too.
    return ds_read_device_list(in_pDatabasePath, nullptr, out_cEntries);
}

void addText(tinyxml2::XMLElement* in_pParent, const char* in_pName, const std::string& in_cText)
{
    in_pParent->InsertNewChildElement(in_pName)->SetText(in_cText.c_str());
}

} // namespace

std::string ds_device_list_path(const char* in_pDatabasePath)
{
    if (!in_pDatabasePath)
        return std::string();
    std::string cPath(in_pDatabasePath);
    // The last ".xml" and whatever follows it is cut: "/db/kits.xml" gives "/db/kits.devices.xml".
    // A path without it just gets the ending added.
    const size_t nSuffix = cPath.rfind(".xml");
    if (nSuffix != std::string::npos)
        cPath.erase(nSuffix);
    return cPath + "." + "devices" + ".xml";
}

bool ds_device_list_whole(const char* in_pDatabasePath)
{
    std::vector<DeviceListEntry> cEntries;
    // A missing file counts as whole, since readForChange then returns true with an empty list.
    return in_pDatabasePath && readForChange(in_pDatabasePath, cEntries);
}

bool ds_read_device_list(const char* in_pDatabasePath, const char* in_pKit, std::vector<DeviceListEntry>& in_cEntries)
{
    if (!in_pDatabasePath)
        return false;
    Morvanth::XML::Document cDocument(s_aNoKeyElements, s_aKeyAttributes);
    if (cDocument.LoadFile(ds_device_list_path(in_pDatabasePath).c_str()) != tinyxml2::XML_SUCCESS)
        return true;
    const tinyxml2::XMLElement* pDevices = cDocument.FirstChildElement("devices");
    if (!pDevices)
        return false;
    for (const tinyxml2::XMLElement* pDevice = pDevices->FirstChildElement("device"); pDevice;
         pDevice = pDevice->NextSiblingElement("device"))
        readDevice(pDevice, in_pKit, in_cEntries);
    return true;
}

bool ds_write_device_list(const char* in_pDatabasePath, const std::vector<DeviceListEntry>& in_cEntries)
{
    if (!in_pDatabasePath)
        return false;
    Morvanth::XML::Document cDocument(s_aNoKeyElements, s_aKeyAttributes);
    cDocument.SetBOM(true);
    // The declaration must be the first node, so it goes in before the root element.
    cDocument.InsertEndChild(cDocument.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    tinyxml2::XMLElement* pDevices = cDocument.NewElement("devices");
    cDocument.InsertEndChild(pDevices);
    for (size_t i = 0; i < in_cEntries.size(); ++i) {
        tinyxml2::XMLElement* pDevice = pDevices->InsertNewChildElement("device");
        // The ids are mere positions, given anew at each write, and readDevice does not look at
        // them. After the first of three devices is removed, the former 1 and 2 are written as 0
        // and 1.
        pDevice->SetAttribute("id", std::to_string(i).c_str());
        addText(pDevice, "kit", in_cEntries[i].kit);
        addText(pDevice, "uri", in_cEntries[i].uri);
        addText(pDevice, "description", in_cEntries[i].description);
    }
    return cDocument.SaveFile(ds_device_list_path(in_pDatabasePath).c_str()) == tinyxml2::XML_SUCCESS;
}

int ds_add_manual_device(const char* in_pDatabasePath, const DeviceEntry* in_pDevice)
{
    using namespace Morvanth::Device;
    if (!in_pDatabasePath || !in_pDevice)
        return DS_DEVICE_BAD_ARGUMENT;
    std::vector<DeviceListEntry> cEntries;
    if (!readForChange(in_pDatabasePath, cEntries))
        return DS_DEVICE_FILE_ERROR;
    DeviceListEntry cEntry;
    cEntry.kit = field(in_pDevice->kit, sizeof(in_pDevice->kit));
    cEntry.uri = field(in_pDevice->uri, sizeof(in_pDevice->uri));
    cEntry.description = field(in_pDevice->description, sizeof(in_pDevice->description));
    // Listed uris were lowered on reading, so the new one is lowered for the comparison. The entry
    // itself is written as given and lowered at its next reading. The same uri under another kit
    // is no duplicate.
    const std::string cUri = lowerCase(cEntry.uri);
    for (const DeviceListEntry& cListed : cEntries)
        if (cListed.kit == cEntry.kit && cListed.uri == cUri)
            return DS_DEVICE_LISTED;
    cEntries.push_back(cEntry);
    return ds_write_device_list(in_pDatabasePath, cEntries) ? DS_DEVICE_DONE : DS_DEVICE_FILE_ERROR;
}

int ds_remove_manual_device(const char* in_pDatabasePath, const char* in_pKit, const char* in_pUri)
{
    using namespace Morvanth::Device;
    if (!in_pDatabasePath || !in_pKit || !in_pUri)
        return DS_DEVICE_BAD_ARGUMENT;
    std::vector<DeviceListEntry> cEntries;
    if (!readForChange(in_pDatabasePath, cEntries))
        return DS_DEVICE_FILE_ERROR;
    for (auto it = cEntries.begin(); it != cEntries.end(); ++it) {
        // Returning right after the erase matters, as it invalidates the iterator. If the file
        // lists a device twice, one call removes the first only.
        if (it->kit == in_pKit && it->uri == in_pUri) {
            cEntries.erase(it);
            return ds_write_device_list(in_pDatabasePath, cEntries) ? DS_DEVICE_DONE : DS_DEVICE_FILE_ERROR;
        }
    }
    return DS_DEVICE_NOT_LISTED;
}
