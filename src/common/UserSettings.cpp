/*
 * Keeps string values in an XML file: a "settings" root, named groups below it, and nested "item"
 * elements whose names are the parts of a '/'-separated key. attach finds or loads the tree behind
 * a path; objects opened on one path in one thread share that SharedFile through a registry of
 * weak pointers. open or openExisting must set m_pGroup before values can be read or written.
 * Setters change the tree and call markChanged; save writes the file, and the destructor and the
 * next attach call it too. renameGroups and rewriteValues work on a whole file and save it
 * themselves.
 */
#include "UserSettings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_set>

#include <sys/stat.h>

namespace Morvanth {
namespace Common {
namespace File {

namespace {

const char* const s_keyElements[] = {nullptr};
const char* const s_keyAttributes[] = {"name", nullptr};
// Children looked through one by one before an element's items are indexed by name.
const int s_nIndexedFrom = 32;

// Gives the first match; later children with the same name are not reached, and children without a
// name are passed over.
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
    if (::stat(in_cPath.c_str(), &cInfo) != 0)
        return errno == ENOENT;
    return S_ISREG(cInfo.st_mode) && cInfo.st_size == 0;
}

// A key with parts left out: a leading '/', or two in a row.
bool hasSkippedParts(const std::string& in_cKey)
{
    // "/a" and "a//b" have skipped parts, "a/" has none: a slash at the end names the value slot
    // instead.
    return !in_cKey.empty() && (in_cKey.front() == '/' || in_cKey.find("//") != std::string::npos);
}

// The file's path with its folder resolved, and the thread: the objects that share one tree.
std::string sharingKey(const std::string& in_cPath)
{
    // The folder is resolved rather than the file, which may not exist yet; if that fails, the
    // path stays as given. Without a slash, nSlash + 1 wraps round to 0 and substr takes the whole
    // name.
    const size_t nSlash = in_cPath.rfind('/');
    const std::string cFolder = nSlash == std::string::npos ? std::string(".") : in_cPath.substr(0, nSlash + 1);
    char* pReal = ::realpath(cFolder.c_str(), nullptr);
    std::string cKey = pReal ? std::string(pReal) + '/' + in_cPath.substr(nSlash + 1) : in_cPath;
    std::free(pReal);
    std::ostringstream cThread;
    // The tree has no lock of its own, so another thread gets a separate one.
    cThread << std::this_thread::get_id();
    return cThread.str() + ':' + cKey;
}

// Guards the registry, not the trees. ~SharedFile takes it as well, so the last pointer to a
// SharedFile must not be dropped while it is held: one thread would then lock the mutex twice.
std::mutex s_cSharingLock;

std::string printed(const tinyxml2::XMLDocument& in_cDocument)
{
    tinyxml2::XMLPrinter cPrinter;
    in_cDocument.Print(&cPrinter);
    return std::string(cPrinter.CStr(), size_t(cPrinter.CStrSize() > 0 ? cPrinter.CStrSize() - 1 : 0));
}

// A whole base-10 number of type T; anything else, out of range included, is 0.
template <typename T>
T toNumber(const std::string& in_cText)
{
    // from_chars stops at the first character that does not fit, so "12x" leaves cResult.ptr short
    // of pEnd and gives 0, as do an empty text and " 12".
    T nValue = 0;
    const char* pEnd = in_cText.data() + in_cText.size();
    const auto cResult = std::from_chars(in_cText.data(), pEnd, nValue);
    if (cResult.ec != std::errc() || cResult.ptr != pEnd)
        return 0;
    return nValue;
}

} // namespace

// One loaded file with its state, owned jointly by the UserSettings objects attached to it; the
// registry's weak pointers do not keep it alive. m_pGroup and the indexes point into cDocument and
// are valid just as long as their elements stay in it.
struct UserSettings::SharedFile
{
    using ItemIndex = std::unordered_map<std::string, tinyxml2::XMLElement*>;
    using Registry = std::unordered_map<std::string, std::weak_ptr<SharedFile>>;

    ~SharedFile()
    {
        std::lock_guard<std::mutex> cLock(s_cSharingLock);
        // The entry goes only if it is expired: another object may have registered a new tree
        // under this key in the meantime.
        const auto it = registry().find(cKey);
        if (it != registry().end() && it->second.expired())
            registry().erase(it);
    }

    // Callers hold s_cSharingLock.
    static Registry& registry()
    {
        static Registry s_cRegistry;
        return s_cRegistry;
    }

    std::string cKey;
    Morvanth::XML::Document cDocument{s_keyElements, s_keyAttributes, true, tinyxml2::PRESERVE_WHITESPACE, false};
    // Shared like the tree: a save by one object writes the changes of them all.
    bool bChanged = false;
    // The tree as last read from the file or written to it; empty for a tree the file does not have yet.
    std::string cStored;
    // The child items of elements with many, by name; dropped when items are removed.
    std::unordered_map<const tinyxml2::XMLElement*, ItemIndex> cItemIndexes;
};

UserSettings::UserSettings() : m_pGroup(nullptr)
{
}

UserSettings::~UserSettings()
{
    // After a failed save there is no second try here, unless a later change has cleared the flag
    // through markChanged.
    if (!m_bSaveFailed)
        save();
}

// Leaves m_pFile set on success. On false, an empty m_cProblem means that there was no file or an
// empty one and in_bCreate was false; otherwise the file could not be loaded. An earlier group is
// closed in either case.
bool UserSettings::attach(const char* in_pName, bool in_bCreate)
{
    // Changes to a file opened before are written before another is opened.
    if (!m_bSaveFailed)
        save();
    m_pFile.reset();
    m_pGroup = nullptr;
    m_bSaveFailed = false;
    m_cProblem.clear();
    m_cSaveProblem.clear();
    m_cPath = std::string(in_pName ? in_pName : "") + ".settings";

    const std::string cKey = sharingKey(m_cPath);
    {
        std::lock_guard<std::mutex> cLock(s_cSharingLock);
        const auto it = SharedFile::registry().find(cKey);
        if (it != SharedFile::registry().end())
            m_pFile = it->second.lock();
    }
    if (!m_pFile) {
        if (!in_bCreate && isAbsentOrEmpty(m_cPath))
            return false;
        auto pFile = std::make_shared<SharedFile>();
        pFile->cKey = cKey;
        if (!load(*pFile))
            return false;
        std::lock_guard<std::mutex> cLock(s_cSharingLock);
        SharedFile::registry()[cKey] = pFile;
        m_pFile = std::move(pFile);
    }
    return true;
}

bool UserSettings::open(const char* in_pName, const char* in_pGroup)
{
    if (!attach(in_pName, true))
        return false;
    tinyxml2::XMLElement* pRoot = m_pFile->cDocument.FirstChildElement("settings");
    if (!pRoot) {
        m_cProblem = "it has no \"settings\" element";
        return false;
    }

    const char* pGroup = in_pGroup ? in_pGroup : "";
    m_pGroup = namedChild(pRoot, "group", pGroup);
    // A missing group is added and marked as a change, so merely opening one can alter the file at
    // the next save.
    if (!m_pGroup) {
        m_pGroup = pRoot->InsertNewChildElement("group");
        m_pGroup->SetAttribute("name", pGroup);
        markChanged();
    }
    return true;
}

bool UserSettings::openExisting(const char* in_pName, const char* in_pGroup)
{
    bool bReadable = true;
    tinyxml2::XMLElement* pRoot = existingRoot(in_pName, bReadable);
    m_pGroup = pRoot ? namedChild(pRoot, "group", in_pGroup ? in_pGroup : "") : nullptr;
    return m_pGroup != nullptr;
}

// Null with out_bReadable true means that nothing is stored yet, which renameGroups and
// rewriteValues report as success; null with false means that m_cProblem tells why.
tinyxml2::XMLElement* UserSettings::existingRoot(const char* in_pName, bool& out_bReadable)
{
    out_bReadable = true;
    if (!attach(in_pName, false)) {
        out_bReadable = m_cProblem.empty();
        return nullptr;
    }
    tinyxml2::XMLElement* pRoot = m_pFile->cDocument.FirstChildElement("settings");
    if (!pRoot) {
        m_cProblem = "it has no \"settings\" element";
        out_bReadable = false;
    }
    return pRoot;
}

// in_cRename returns the new name; an empty or equal one leaves the group alone. A target that
// already holds elements is not overwritten: the old name goes into out_cKept instead. As attach
// closes the current group, this object must be opened again before its values can be used.
bool UserSettings::renameGroups(const char* in_pName, const std::function<std::string(const std::string&)>& in_cRename,
                                bool in_bCopy, std::vector<std::string>& out_cKept)
{
    bool bReadable = true;
    tinyxml2::XMLElement* pRoot = existingRoot(in_pName, bReadable);
    if (!pRoot)
        return bReadable;
    // Collected first, since copying appends groups that the walk would otherwise reach.
    std::vector<tinyxml2::XMLElement*> cGroups;
    for (tinyxml2::XMLElement* pGroup = pRoot->FirstChildElement("group"); pGroup;
         pGroup = pGroup->NextSiblingElement("group"))
        cGroups.push_back(pGroup);
    bool bMoved = false;
    // Each group is renamed once, under the name it had.
    std::unordered_set<const tinyxml2::XMLElement*> cRenamed;
    for (tinyxml2::XMLElement* pGroup : cGroups) {
        if (cRenamed.count(pGroup))
            continue;
        const char* pName = pGroup->Attribute("name");
        const std::string cNew = pName ? in_cRename(pName) : std::string();
        if (cNew.empty() || cNew == pName)
            continue;
        tinyxml2::XMLElement* pTarget = namedChild(pRoot, "group", cNew.c_str());
        if (pTarget && pTarget->FirstChildElement()) {
            out_cKept.push_back(pName);
            continue;
        }
        bMoved = true;
        // Groups keep their elements, so that objects open on them follow: an empty group at the new name
        // takes the old one.
        if (!in_bCopy) {
            // Renaming "A" to "B" with an empty "B" present swaps the two names. The former "B"
            // goes into cRenamed, or its own turn would rename it from "A" right back to "B".
            if (pTarget) {
                pTarget->SetAttribute("name", pName);
                cRenamed.insert(pTarget);
            }
            pGroup->SetAttribute("name", cNew.c_str());
            continue;
        }
        if (!pTarget) {
            pTarget = pRoot->InsertNewChildElement("group");
            pTarget->SetAttribute("name", cNew.c_str());
        }
        for (const tinyxml2::XMLNode* pChild = pGroup->FirstChild(); pChild; pChild = pChild->NextSibling())
            pTarget->InsertEndChild(pChild->DeepClone(&m_pFile->cDocument));
    }
    if (!bMoved)
        return true;
    m_pFile->cItemIndexes.clear();
    markChanged();
    return save();
}

bool UserSettings::rewriteValues(const char* in_pName,
                                 const std::function<std::string(const std::string&, const std::string&)>& in_cRewrite)
{
    bool bReadable = true;
    tinyxml2::XMLElement* pRoot = existingRoot(in_pName, bReadable);
    if (!pRoot)
        return bReadable;
    bool bChanged = false;
    // rewriteItems stands left of ||, so it still runs for the later groups once something has
    // changed.
    for (tinyxml2::XMLElement* pGroup = pRoot->FirstChildElement("group"); pGroup;
         pGroup = pGroup->NextSiblingElement("group"))
        bChanged = rewriteItems(pGroup, std::string(), in_cRewrite) || bChanged;
    if (!bChanged)
        return true;
    markChanged();
    return save();
}

// Goes depth first and joins the item names to the key that in_cRewrite gets: item "b" inside item
// "a" is "a/b". A value is the text that comes first in its item; returning it unchanged marks
// nothing.
bool UserSettings::rewriteItems(tinyxml2::XMLElement* in_pParent, const std::string& in_cKey,
                                const std::function<std::string(const std::string&, const std::string&)>& in_cRewrite)
{
    bool bChanged = false;
    for (tinyxml2::XMLElement* pItem = in_pParent->FirstChildElement("item"); pItem;
         pItem = pItem->NextSiblingElement("item")) {
        const char* pName = pItem->Attribute("name");
        const std::string cKey = in_cKey.empty() ? std::string(pName ? pName : "")
                                                 : in_cKey + '/' + (pName ? pName : "");
        if (tinyxml2::XMLText* pText = pItem->FirstChild() ? pItem->FirstChild()->ToText() : nullptr) {
            const std::string cValue = in_cRewrite(cKey, pText->Value());
            if (cValue != pText->Value()) {
                pText->SetValue(cValue.c_str());
                bChanged = true;
            }
        }
        bChanged = rewriteItems(pItem, cKey, in_cRewrite) || bChanged;
    }
    return bChanged;
}

// Reads the file into the shared tree, or starts one where there is nothing to lose.
bool UserSettings::load(SharedFile& io_cFile)
{
    XML::Document& cDocument = io_cFile.cDocument;
    const tinyxml2::XMLError nLoaded = cDocument.LoadFile(m_cPath.c_str());
    if (nLoaded == tinyxml2::XML_SUCCESS) {
        // The tree as printed, not the file's bytes, so a difference in layout alone causes no
        // write.
        io_cFile.cStored = printed(cDocument);
        return true;
    }
    if (nLoaded != tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED && isAbsentOrEmpty(m_cPath)) {
        cDocument.Clear();
        cDocument.SetBOM(true);
        cDocument.InsertFirstChild(cDocument.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
        cDocument.InsertEndChild(cDocument.NewElement("settings"));
        // cStored stays empty, so the next save writes the new tree even if no value is set.
        io_cFile.bChanged = true;
        return true;
    }
    // A damaged or unreadable file stays as it is: its content is the user's, and nothing is read from it.
    if (!cDocument.fileProblem().empty()) {
        m_cProblem = cDocument.fileProblem();
    } else {
        m_cProblem = XML::Document::errorText(nLoaded);
        if (cDocument.ErrorLineNum() > 0)
            m_cProblem += " at line " + std::to_string(cDocument.ErrorLineNum());
    }
    return false;
}

bool UserSettings::isOpen() const
{
    return m_pFile && m_pFile->cDocument.RootElement() != nullptr;
}

bool UserSettings::save()
{
    if (!m_pFile || !m_pFile->bChanged || m_cPath.empty())
        return true;
    XML::Document& cDocument = m_pFile->cDocument;
    // Changes that end where the tree was (a list removed and written again as it was) write nothing.
    std::string cText = printed(cDocument);
    if (cText != m_pFile->cStored) {
        // On failure bChanged and cStored stay as they are, so a later call of save tries the
        // whole write again.
        const tinyxml2::XMLError nSaved = cDocument.SaveFile(m_cPath.c_str());
        m_bSaveFailed = nSaved != tinyxml2::XML_SUCCESS;
        if (m_bSaveFailed) {
            m_cSaveProblem =
                cDocument.fileProblem().empty() ? XML::Document::errorText(nSaved) : cDocument.fileProblem();
            return false;
        }
        m_pFile->cStored = std::move(cText);
    }
    m_bSaveFailed = false;
    m_pFile->bChanged = false;
    m_cSaveProblem.clear();
    return true;
}

void UserSettings::markChanged()
{
    // A new change also lets the destructor and attach try to save again after a failure. A file
    // must be attached.
    m_pFile->bChanged = true;
    m_bSaveFailed = false;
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
        pItem->InsertEndChild(m_pFile->cDocument.NewText(in_cValue.c_str()));
        markChanged();
    } else if (in_cValue != pText->Value()) {
        pText->SetValue(in_cValue.c_str());
        markChanged();
    }
    // The value an older writer kept under the key's empty parts would come back once this one is removed.
    if (tinyxml2::XMLElement* pLegacy = legacyItem(in_cKey))
        removeItem(pLegacy);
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

// A missing key gives false, and so does a text other than "true", such as "1".
bool UserSettings::getBool(const std::string& in_cKey) const
{
    std::string cValue;
    return getString(in_cKey, cValue) && cValue == "true";
}

bool UserSettings::getInt(const std::string& in_cKey, int& out_nValue) const
{
    std::string cValue;
    // A missing or empty value returns false and leaves out_nValue untouched; a text that is no
    // number, such as "12x", returns true with 0.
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

// Takes the key's item with all that is below it, and also the item in the older layout, which
// lookUp would otherwise find in its place.
bool UserSettings::remove(const std::string& in_cKey)
{
    tinyxml2::XMLElement* pItem = findItem(m_pGroup, in_cKey, false);
    tinyxml2::XMLElement* pLegacy = legacyItem(in_cKey);
    if (pItem)
        removeItem(pItem);
    if (pLegacy)
        removeItem(pLegacy);
    return pItem || pLegacy;
}

// Removes the item, and the parents it leaves empty up to the group.
void UserSettings::removeItem(tinyxml2::XMLElement* in_pItem)
{
    tinyxml2::XMLNode* pParent = in_pItem->Parent();
    pParent->DeleteChild(in_pItem);
    // A parent that still has a text or another item stays, and so does the group itself: removing
    // "a/b/c" as the sole entry takes "b" and "a" along.
    while (pParent != m_pGroup && !pParent->FirstChild()) {
        tinyxml2::XMLNode* pUp = pParent->Parent();
        pUp->DeleteChild(pParent);
        pParent = pUp;
    }
    // The indexes hold plain pointers, some of them now to freed elements.
    m_pFile->cItemIndexes.clear();
    markChanged();
}

// What follows the last '/' is ignored: "a/b/" and "a/b/x" both list the children of "a/b", as
// full keys. Keys are appended and the result tells whether out_cKeys holds any, so pass an empty
// list.
bool UserSettings::childKeys(const std::string& in_cKey, std::vector<std::string>& out_cKeys) const
{
    const size_t nSlash = in_cKey.rfind('/');
    if (nSlash == std::string::npos)
        return false;
    const std::string cParent = in_cKey.substr(0, nSlash);
    // The parent of children, not its value slot: "a//" lists the children of "a".
    const size_t nEnd = cParent.find_last_not_of('/');
    const tinyxml2::XMLElement* pItem = nullptr;
    if (nEnd != std::string::npos)
        pItem = const_cast<UserSettings*>(this)->findItem(m_pGroup, cParent.substr(0, nEnd + 1), false);
    if (!pItem)
        pItem = lookUp(cParent);
    if (!pItem)
        return false;
    for (const tinyxml2::XMLElement* pChild = pItem->FirstChildElement(); pChild; pChild = pChild->NextSiblingElement()) {
        if (const char* pName = pChild->Attribute("name"))
            out_cKeys.push_back(cParent + "/" + pName);
    }
    return !out_cKeys.empty();
}

// Returns the item names that are plain numbers from 0 to in_nCount - 1, ascending, without
// duplicates and at most in_nLimit of them; a negative limit gives none. Names "10", "2", "02",
// "x" and "2" with count 20 and limit 1 give just 2.
std::vector<int> UserSettings::entryNumbers(const std::string& in_cKey, int in_nCount, int in_nLimit) const
{
    std::vector<int> cNumbers;
    const tinyxml2::XMLElement* pItem = lookUp(in_cKey);
    for (const tinyxml2::XMLElement* pChild = pItem ? pItem->FirstChildElement("item") : nullptr; pChild;
         pChild = pChild->NextSiblingElement("item")) {
        const char* pName = pChild->Attribute("name");
        const std::string cName = pName ? pName : "";
        const int nNumber = toNumber<int>(cName);
        // Writing the number back rejects "02" and also "x", which toNumber turns into 0.
        if (nNumber >= 0 && nNumber < in_nCount && std::to_string(nNumber) == cName)
            cNumbers.push_back(nNumber);
    }
    std::sort(cNumbers.begin(), cNumbers.end());
    cNumbers.erase(std::unique(cNumbers.begin(), cNumbers.end()), cNumbers.end());
    if (int(cNumbers.size()) > std::max(in_nLimit, 0))
        cNumbers.resize(std::max(in_nLimit, 0));
    return cNumbers;
}

// Descends one item per part of the key. Empty parts are skipped, except the last: "/a" is the
// same item as "a", "a//b" the same as "a/b", while "a/" is the child "" of "a". With in_bCreate,
// missing items are added on the way.
tinyxml2::XMLElement* UserSettings::findItem(tinyxml2::XMLElement* in_pElement, const std::string& in_cKey, bool in_bCreate)
{
    if (!in_pElement || in_cKey.find_first_not_of('/') == std::string::npos)
        return nullptr;
    tinyxml2::XMLElement* pElement = in_pElement;
    size_t nStart = 0;
    for (;;) {
        const size_t nSlash = in_cKey.find('/', nStart);
        const size_t nEnd = nSlash == std::string::npos ? in_cKey.size() : nSlash;
        // A key ending in '/' names its item's value slot, the child item named "".
        if (nEnd > nStart || nSlash == std::string::npos) {
            const std::string cHead = in_cKey.substr(nStart, nEnd - nStart);
            tinyxml2::XMLElement* pItem = childItem(pElement, cHead);
            if (!pItem && in_bCreate) {
                pItem = pElement->InsertNewChildElement("item");
                pItem->SetAttribute("name", cHead.c_str());
                // childItem relies on an existing index, so a new item missing from it would be
                // created a second time.
                const auto it = m_pFile->cItemIndexes.find(pElement);
                if (it != m_pFile->cItemIndexes.end())
                    it->second.emplace(cHead, pItem);
                markChanged();
            }
            if (!pItem)
                return nullptr;
            pElement = pItem;
        }
        if (nSlash == std::string::npos)
            return pElement == in_pElement ? nullptr : pElement;
        nStart = nSlash + 1;
    }
}

// Takes each empty part as an item named "": "a//b" leads through "a", "" and "b" here, but
// through "a" and "b" in findItem. For keys without skipped parts both ways are the same, so the
// answer is null.
tinyxml2::XMLElement* UserSettings::legacyItem(const std::string& in_cKey) const
{
    if (!m_pGroup || !hasSkippedParts(in_cKey))
        return nullptr;
    auto* pThis = const_cast<UserSettings*>(this);
    tinyxml2::XMLElement* pElement = m_pGroup;
    size_t nStart = 0;
    for (;;) {
        const size_t nSlash = in_cKey.find('/', nStart);
        const size_t nLength = nSlash == std::string::npos ? nSlash : nSlash - nStart;
        pElement = pThis->childItem(pElement, in_cKey.substr(nStart, nLength));
        if (!pElement || nSlash == std::string::npos)
            return pElement;
        nStart = nSlash + 1;
    }
}

tinyxml2::XMLElement* UserSettings::childItem(tinyxml2::XMLElement* in_pParent, const std::string& in_cName)
{
    auto& cItemIndexes = m_pFile->cItemIndexes;
    auto it = cItemIndexes.find(in_pParent);
    if (it == cItemIndexes.end()) {
        tinyxml2::XMLElement* pChild = in_pParent->FirstChildElement("item");
        // Up to 32 items are compared in place. With 32 or fewer, pChild ends as null and the name
        // is known to be missing; a 33rd item, not yet looked at, leads to an index.
        for (int n = 0; pChild && n < s_nIndexedFrom; pChild = pChild->NextSiblingElement("item"), ++n) {
            const char* pName = pChild->Attribute("name");
            if (pName && std::strcmp(pName, in_cName.c_str()) == 0)
                return pChild;
        }
        if (!pChild)
            return nullptr;
        SharedFile::ItemIndex cIndex;
        // emplace keeps the first of equal names, as the scan above does.
        for (pChild = in_pParent->FirstChildElement("item"); pChild; pChild = pChild->NextSiblingElement("item")) {
            if (const char* pName = pChild->Attribute("name"))
                cIndex.emplace(pName, pChild);
        }
        it = cItemIndexes.emplace(in_pParent, std::move(cIndex)).first;
    }
    const auto itItem = it->second.find(in_cName.c_str());
    return itItem == it->second.end() ? nullptr : itItem->second;
}

tinyxml2::XMLElement* UserSettings::lookUp(const std::string& in_cKey) const
{
    // Without creation, findItem changes nothing.
    tinyxml2::XMLElement* pItem = const_cast<UserSettings*>(this)->findItem(m_pGroup, in_cKey, false);
    return pItem ? pItem : legacyItem(in_cKey);
}

} // namespace File
} // namespace Common
} // namespace Morvanth
