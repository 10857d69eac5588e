/*
 * Builds the inputs for kit tests and turns XML back into comparable text. The description,
 * identity and marker helpers fill the kit maker's structures, while kitXml assembles a whole
 * sdk.xml by hand without them. Text written through marker can be read back in document order
 * with markers, and compact gives a single string for comparing nodes.
 */
#pragma once

#include "KitMaker.h"
#include "config/DevkitTypes.h"

#include <QStringList>

#include <tinyxml2.h>

#include <string>
#include <utility>
#include <vector>

namespace KitFixture {

namespace Maker = Sim::KitMaker;

// An alias list in the form the kit functions take.
class RootList
{
public:
    explicit RootList(std::vector<std::pair<std::string, std::string>> in_cPairs) : m_cPairs(std::move(in_cPairs))
    {
        // Iterates by reference because the stored pointers must lead into the member strings, not
        // into loop copies. The pairs must not change afterwards, or the pointers could dangle.
        for (auto& pair : m_cPairs) {
            m_cItems.push_back(pair.first.data());
            m_cItems.push_back(pair.second.data());
        }
        // Counts pairs, not pointers: one pair gives count 1 with two items, first then second.
        m_cList.count = m_cPairs.size();
        m_cList.items = m_cItems.data();
    }
    // The result points into this object, so the object must outlive its use.
    const DK_LIST* list() const { return &m_cList; }

private:
    std::vector<std::pair<std::string, std::string>> m_cPairs;
    std::vector<char*> m_cItems;
    DK_LIST m_cList{};
};

inline Maker::DescriptionFile file(const std::string& in_cName, const std::string& in_cExtraXml = std::string())
{
    Maker::DescriptionFile description;
    description.name = in_cName;
    description.extraXml = in_cExtraXml;
    return description;
}

// The text goes in unescaped, so characters such as & or < must already be valid XML.
inline std::string marker(const std::string& in_cText)
{
    return "<marker>" + in_cText + "</marker>";
}

inline Maker::Identity identity(const std::string& in_cUuid, const std::string& in_cDevkit = "{Family}")
{
    Maker::Identity id;
    id.uuid = in_cUuid;
    id.devkit = in_cDevkit;
    id.version = "1.2.3.4";
    id.build = "77";
    id.buildTime = "1700000000";
    id.target = "amd64";
    id.name = "Kit";
    id.description = "A kit";
    id.buildText = "release";
    return id;
}

// The texts of the <marker> children of an element, in order.
inline QStringList markers(const tinyxml2::XMLElement* in_pRoot)
{
    // A null root gives an empty list; a marker without text still adds an empty entry.
    QStringList texts;
    for (auto* element = in_pRoot ? in_pRoot->FirstChildElement("marker") : nullptr; element;
         element = element->NextSiblingElement("marker"))
        texts << QString::fromUtf8(element->GetText());
    return texts;
}

inline QString compact(const tinyxml2::XMLNode* in_pNode)
{
    // With no file given, the printer collects in memory, and compact mode leaves out indentation
    // and line breaks. A null node yields an empty string.
    tinyxml2::XMLPrinter printer(nullptr, true);
    if (in_pNode)
        in_pNode->Accept(&printer);
    return QString::fromUtf8(printer.CStr());
}

// sdk.xml of a kit with a complete id block; in_cIdXml goes at the end of <id>, in_cRootXml at the end of <root>.
inline std::string kitXml(const std::string& in_cUuid, const std::string& in_cTarget = "amd64",
                          const std::string& in_cRootXml = std::string(), const std::string& in_cIdXml = std::string())
{
    return "<root><id><uuid>" + in_cUuid + "</uuid><devkit>{Fam}</devkit><version>1.2.3.4</version><build>77</build>"
           "<build_time>1700000000</build_time><target>" + in_cTarget + "</target>" + in_cIdXml + "</id>"
           "<info><name>Kit " + in_cUuid + "</name><description>D</description><build>rel</build></info>"
           + in_cRootXml + "</root>";
}

} // namespace KitFixture
