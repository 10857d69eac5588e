#include "UserSettings.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <sys/stat.h>

namespace Morvanth {
namespace Common {
namespace File {

namespace {

const char* const s_keyElements[] = {nullptr};
const char* const s_keyAttributes[] = {"name", nullptr};
// Children looked through one by one before an element's items are indexed by name.
const int s_nIndexedFrom = 32;

tinyxml2::XMLElement* namedChild(tinyxml2::XMLElement* in_pParent, const char* in_pElement, const char* in_pName)
{
    for (tinyxml2::XMLElement* pChild = in_pParent->FirstChildElement(in_pElement); pChild;
         pChild = pChild->NextSiblingElement(in_pElement)) {
        const char* pName = pChild->Attribute("name");
        if (pName && std::strcmp(pName, in_pName) == 0)
            return pChild;
    }
    return nullptr;
}

// Nothing to lose: no file, or an empty one.
bool isAbsentOrEmpty(const std::string& in_cPath)
{
    struct stat cInfo;
    return ::stat(in_cPath.c_str(), &cInfo) != 0 || (S_ISREG(cInfo.st_mode) && cInfo.st_size == 0);
}

// A whole base-10 number of type T; anything else, out of range included, is 0.
template <typename T>
T toNumber(const std::string& in_cText)
{
    T nValue = 0;
    const char* pEnd = in_cText.data() + in_cText.size();
    const auto cResult = std::from_chars(in_cText.data(), pEnd, nValue);
    if (cResult.ec != std::errc() || cResult.ptr != pEnd)
        return 0;
    return nValue;
}

} // namespace

UserSettings::UserSettings()
    : m_cDocument(s_keyElements, s_keyAttributes, true, tinyxml2::PRESERVE_WHITESPACE, false)
    , m_pGroup(nullptr)
    , m_bChanged(false)
{
}

UserSettings::~UserSettings()
{
    save();
}

bool UserSettings::open(const char* in_pName, const char* in_pGroup)
{
    // Changes to a file opened before are written before the tree is reloaded.
    save();
    m_bChanged = false;
    m_pGroup = nullptr;
    m_cProblem.clear();
    m_cItemIndexes.clear();
    m_cPath = std::string(in_pName ? in_pName : "") + ".settings";

    tinyxml2::XMLElement* pRoot = nullptr;
    const tinyxml2::XMLError nLoaded = m_cDocument.LoadFile(m_cPath.c_str());
    if (nLoaded == tinyxml2::XML_SUCCESS) {
        pRoot = m_cDocument.FirstChildElement("settings");
    } else if (isAbsentOrEmpty(m_cPath)) {
        startFile();
        pRoot = m_cDocument.FirstChildElement("settings");
    } else {
        // A damaged file stays as it is: its content is the user's, and nothing is read from it.
        m_cProblem = XML::Document::errorText(nLoaded);
        if (m_cDocument.ErrorLineNum() > 0)
            m_cProblem += " at line " + std::to_string(m_cDocument.ErrorLineNum());
        m_cDocument.Clear();
        return false;
    }
    if (!pRoot) {
        m_cProblem = "it has no \"settings\" element";
        return false;
    }

    const char* pGroup = in_pGroup ? in_pGroup : "";
    m_pGroup = namedChild(pRoot, "group", pGroup);
    if (!m_pGroup) {
        m_pGroup = pRoot->InsertNewChildElement("group");
        m_pGroup->SetAttribute("name", pGroup);
        m_bChanged = true;
    }
    return true;
}

bool UserSettings::isOpen() const
{
    return m_cDocument.RootElement() != nullptr;
}

bool UserSettings::getString(const std::string& in_cKey, std::string& out_cValue) const
{
    const tinyxml2::XMLElement* pItem = lookUp(in_cKey);
    const tinyxml2::XMLText* pText = pItem && pItem->FirstChild() ? pItem->FirstChild()->ToText() : nullptr;
    if (!pText)
        return false;
    out_cValue = pText->Value();
    return true;
}

bool UserSettings::setString(const std::string& in_cKey, const std::string& in_cValue)
{
    tinyxml2::XMLElement* pItem = findItem(m_pGroup, in_cKey, true);
    if (!pItem)
        return false;
    tinyxml2::XMLText* pText = pItem->FirstChild() ? pItem->FirstChild()->ToText() : nullptr;
    if (!pText) {
        pItem->InsertEndChild(m_cDocument.NewText(in_cValue.c_str()));
        m_bChanged = true;
    } else if (in_cValue != pText->Value()) {
        pText->SetValue(in_cValue.c_str());
        m_bChanged = true;
    }
    return true;
}

bool UserSettings::setBool(const std::string& in_cKey, bool in_bValue)
{
    return setString(in_cKey, in_bValue ? "true" : "false");
}

bool UserSettings::setInt(const std::string& in_cKey, int in_nValue)
{
    return setString(in_cKey, std::to_string(in_nValue));
}

bool UserSettings::setUInt64(const std::string& in_cKey, std::uint64_t in_nValue)
{
    return setString(in_cKey, std::to_string(in_nValue));
}

bool UserSettings::getBool(const std::string& in_cKey) const
{
    std::string cValue;
    return getString(in_cKey, cValue) && cValue == "true";
}

bool UserSettings::getInt(const std::string& in_cKey, int& out_nValue) const
{
    std::string cValue;
    if (!getString(in_cKey, cValue) || cValue.empty())
        return false;
    out_nValue = toNumber<int>(cValue);
    return true;
}

bool UserSettings::getUInt64(const std::string& in_cKey, std::uint64_t& out_nValue) const
{
    std::string cValue;
    if (!getString(in_cKey, cValue) || cValue.empty())
        return false;
    out_nValue = toNumber<std::uint64_t>(cValue);
    return true;
}

bool UserSettings::remove(const std::string& in_cKey)
{
    tinyxml2::XMLElement* pItem = lookUp(in_cKey);
    if (!pItem || !pItem->Parent())
        return false;
    pItem->Parent()->DeleteChild(pItem);
    m_cItemIndexes.clear();
    m_bChanged = true;
    return true;
}

bool UserSettings::childKeys(const std::string& in_cKey, std::vector<std::string>& out_cKeys) const
{
    const size_t nSlash = in_cKey.rfind('/');
    if (nSlash == std::string::npos)
        return false;
    const std::string cParent = in_cKey.substr(0, nSlash);
    const tinyxml2::XMLElement* pItem = lookUp(cParent);
    if (!pItem)
        return false;
    for (const tinyxml2::XMLElement* pChild = pItem->FirstChildElement(); pChild; pChild = pChild->NextSiblingElement()) {
        if (const char* pName = pChild->Attribute("name"))
            out_cKeys.push_back(cParent + "/" + pName);
    }
    return !out_cKeys.empty();
}

std::vector<int> UserSettings::entryNumbers(const std::string& in_cKey, int in_nCount, int in_nLimit) const
{
    std::vector<int> cNumbers;
    const tinyxml2::XMLElement* pItem = lookUp(in_cKey);
    for (const tinyxml2::XMLElement* pChild = pItem ? pItem->FirstChildElement("item") : nullptr; pChild;
         pChild = pChild->NextSiblingElement("item")) {
        const char* pName = pChild->Attribute("name");
        const std::string cName = pName ? pName : "";
        const int nNumber = toNumber<int>(cName);
        if (nNumber >= 0 && nNumber < in_nCount && std::to_string(nNumber) == cName)
            cNumbers.push_back(nNumber);
    }
    std::sort(cNumbers.begin(), cNumbers.end());
    cNumbers.erase(std::unique(cNumbers.begin(), cNumbers.end()), cNumbers.end());
    if (int(cNumbers.size()) > std::max(in_nLimit, 0))
        cNumbers.resize(std::max(in_nLimit, 0));
    return cNumbers;
}

tinyxml2::XMLElement* UserSettings::findItem(tinyxml2::XMLElement* in_pElement, const std::string& in_cKey, bool in_bCreate)
{
    tinyxml2::XMLElement* pElement = in_pElement;
    size_t nStart = 0;
    while (pElement) {
        const size_t nSlash = in_cKey.find('/', nStart);
        const std::string cHead = in_cKey.substr(nStart, nSlash == std::string::npos ? std::string::npos : nSlash - nStart);
        tinyxml2::XMLElement* pItem = childItem(pElement, cHead);
        if (!pItem && in_bCreate) {
            pItem = pElement->InsertNewChildElement("item");
            pItem->SetAttribute("name", cHead.c_str());
            const auto it = m_cItemIndexes.find(pElement);
            if (it != m_cItemIndexes.end())
                it->second.emplace(cHead.c_str(), pItem);
            m_bChanged = true;
        }
        if (nSlash == std::string::npos)
            return pItem;
        pElement = pItem;
        nStart = nSlash + 1;
    }
    return nullptr;
}

tinyxml2::XMLElement* UserSettings::childItem(tinyxml2::XMLElement* in_pParent, const std::string& in_cName)
{
    auto it = m_cItemIndexes.find(in_pParent);
    if (it == m_cItemIndexes.end()) {
        tinyxml2::XMLElement* pChild = in_pParent->FirstChildElement("item");
        for (int n = 0; pChild && n < s_nIndexedFrom; pChild = pChild->NextSiblingElement("item"), ++n) {
            const char* pName = pChild->Attribute("name");
            if (pName && std::strcmp(pName, in_cName.c_str()) == 0)
                return pChild;
        }
        if (!pChild)
            return nullptr;
        ItemIndex cIndex;
        for (pChild = in_pParent->FirstChildElement("item"); pChild; pChild = pChild->NextSiblingElement("item")) {
            if (const char* pName = pChild->Attribute("name"))
                cIndex.emplace(pName, pChild);
        }
        it = m_cItemIndexes.emplace(in_pParent, std::move(cIndex)).first;
    }
    const auto itItem = it->second.find(in_cName.c_str());
    return itItem == it->second.end() ? nullptr : itItem->second;
}

tinyxml2::XMLElement* UserSettings::lookUp(const std::string& in_cKey) const
{
    // Without creation, findItem changes nothing.
    return const_cast<UserSettings*>(this)->findItem(m_pGroup, in_cKey, false);
}

void UserSettings::startFile()
{
    m_cDocument.Clear();
    m_cItemIndexes.clear();
    m_cDocument.SetBOM(true);
    m_cDocument.InsertFirstChild(m_cDocument.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    m_cDocument.InsertEndChild(m_cDocument.NewElement("settings"));
    m_bChanged = true;
}

void UserSettings::save()
{
    if (m_bChanged && !m_cPath.empty())
        m_cDocument.SaveFile(m_cPath.c_str());
}

} // namespace File
} // namespace Common
} // namespace Morvanth
