#pragma once

#include "Document.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Morvanth {
namespace Common {
namespace File {

// Typed values under '/'-separated keys in one group of the XML file name + ".settings". A key ending in '/'
// names the item's own value (the child item named ""); other empty parts of a key (a leading '/', two in a
// row) are left out, and what an older writer stored under them as items named "" is still read.
// The file is merged back into what is on disk when the object is destroyed after a change; changes that leave
// the tree as it was last read or written write nothing.
// The objects open on one file at once (in one thread) share its tree: what one changes the others read, and
// whichever saves writes the changes of all.
class UserSettings
{
public:
    UserSettings();
    virtual ~UserSettings();

    UserSettings(const UserSettings&) = delete;
    UserSettings& operator=(const UserSettings&) = delete;

    // in_pName: path without extension (UTF-8). False when the file has no "settings" root or cannot be read
    // (see problem()); such a file is never written.
    bool open(const char* in_pName, const char* in_pGroup);
    // Opens the group only when the file has it, and makes nothing: false when the file or the group is missing
    // or the file cannot be read (see problem()).
    bool openExisting(const char* in_pName, const char* in_pGroup);
    bool isOpen() const;
    // Gives the groups of the file in_pName + ".settings" the names in_cRename returns for them (empty: the
    // group stays), with their items; in_bCopy keeps the old groups too. A group is not moved onto a name
    // that holds items already: both stay as they are and its name is added to out_cKept. Nothing is written
    // when nothing moves, and no file is made. False when the file cannot be read (see problem()) or written
    // (see saveProblem()). Any file open before is saved and closed.
    bool renameGroups(const char* in_pName, const std::function<std::string(const std::string&)>& in_cRename,
                      bool in_bCopy, std::vector<std::string>& out_cKept);
    // Gives each text value of the items of the file in_pName + ".settings", in every group, what in_cRewrite
    // returns for its key (as the group's keys name it) and value. Nothing is written when nothing changes,
    // and no file is made. False when the file cannot be read (see problem()) or written (see saveProblem()).
    // Any file open before is saved and closed.
    bool rewriteValues(const char* in_pName,
                       const std::function<std::string(const std::string&, const std::string&)>& in_cRewrite);
    // Writes the changes made to the file (by any object open on it); false, with saveProblem() saying why,
    // when it could not be written: the changes are kept for the next save.
    bool save();
    const std::string& saveProblem() const { return m_cSaveProblem; }
    // The file of the last open, and why it could not be read; empty when it was read or did not exist.
    const std::string& path() const { return m_cPath; }
    const std::string& problem() const { return m_cProblem; }

    bool getString(const std::string& in_cKey, std::string& out_cValue) const;
    bool setString(const std::string& in_cKey, const std::string& in_cValue);
    bool setBool(const std::string& in_cKey, bool in_bValue);
    bool setInt(const std::string& in_cKey, int in_nValue);
    bool setUInt64(const std::string& in_cKey, std::uint64_t in_nValue);
    bool getBool(const std::string& in_cKey) const;
    bool getInt(const std::string& in_cKey, int& out_nValue) const;
    bool getUInt64(const std::string& in_cKey, std::uint64_t& out_nValue) const;
    bool remove(const std::string& in_cKey);
    // Appends key-up-to-the-last-'/' + "/" + name for every named child of that item.
    bool childKeys(const std::string& in_cKey, std::vector<std::string>& out_cKeys) const;
    // The numbers n of the items in_cKey + "/" + n that are there (n written in decimal as setInt writes it),
    // below in_nCount, ascending; at most in_nLimit of them, the lowest.
    std::vector<int> entryNumbers(const std::string& in_cKey, int in_nCount, int in_nLimit) const;

protected:
    tinyxml2::XMLElement* findItem(tinyxml2::XMLElement* in_pElement, const std::string& in_cKey, bool in_bCreate);

private:
    struct SharedFile;

    tinyxml2::XMLElement* lookUp(const std::string& in_cKey) const;
    // The item an older writer stored under a key with parts left out, named "" where they are.
    tinyxml2::XMLElement* legacyItem(const std::string& in_cKey) const;
    // The first child item of that name, as a scan of the children finds it.
    tinyxml2::XMLElement* childItem(tinyxml2::XMLElement* in_pParent, const std::string& in_cName);
    // Rewrites the values below in_pParent, whose key is in_cKey; true when one changed.
    bool rewriteItems(tinyxml2::XMLElement* in_pParent, const std::string& in_cKey,
                      const std::function<std::string(const std::string&, const std::string&)>& in_cRewrite);
    bool load(SharedFile& io_cFile);
    // Saves and leaves the file open before, then shares or reads the file of the name. False when it cannot
    // be read (problem() says why), and, without in_bCreate, when it is missing or empty (problem() empty).
    bool attach(const char* in_pName, bool in_bCreate);
    // The root of the file of the name, attached without making it; null when the file is missing or empty
    // (out_bReadable true) or cannot be read (false, problem() says why).
    tinyxml2::XMLElement* existingRoot(const char* in_pName, bool& out_bReadable);
    void markChanged();
    void removeItem(tinyxml2::XMLElement* in_pItem);

    std::string m_cPath;
    std::string m_cProblem;
    std::string m_cSaveProblem;
    std::shared_ptr<SharedFile> m_pFile;
    tinyxml2::XMLElement* m_pGroup;
    // This object's last save failed and it changed nothing since: the destructor does not try again.
    bool m_bSaveFailed = false;
};

} // namespace File
} // namespace Common
} // namespace Morvanth
