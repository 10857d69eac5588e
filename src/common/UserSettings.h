#pragma once

#include "Document.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Morvanth {
namespace Common {
namespace File {

// Typed values under '/'-separated keys in one group of the XML file name + ".settings".
// The file is merged back into what is on disk when the object is destroyed after a change.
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
    bool isOpen() const;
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
    using ItemIndex = std::unordered_map<std::string, tinyxml2::XMLElement*>;

    tinyxml2::XMLElement* lookUp(const std::string& in_cKey) const;
    // The first child item of that name, as a scan of the children finds it.
    tinyxml2::XMLElement* childItem(tinyxml2::XMLElement* in_pParent, const std::string& in_cName);
    void startFile();
    void save();

    std::string m_cPath;
    std::string m_cProblem;
    Morvanth::XML::Document m_cDocument;
    tinyxml2::XMLElement* m_pGroup;
    bool m_bChanged;
    // The child items of elements with many, by name; dropped when items are removed or the file is read again.
    std::unordered_map<const tinyxml2::XMLElement*, ItemIndex> m_cItemIndexes;
};

} // namespace File
} // namespace Common
} // namespace Morvanth
