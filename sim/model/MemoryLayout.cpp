/*
 * Converts between the board's XML elements and the list of address spaces, and looks up the
 * region holding an address. A space's position in the list is its number, so element order
 * matters when reading and is kept when writing. Missing attributes take defaults on reading, and
 * writing leaves out the word and unit sizes when they equal those defaults, so the two methods
 * must agree on the values.
 */
#include "MemoryLayout.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>

namespace Sim {

namespace {

uint32_t number(const tinyxml2::XMLElement* in_pElement, const char* in_pName, uint32_t in_nDefault)
{
    const char* pText = in_pElement->Attribute(in_pName);
    // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal: "010" is 8. The default
    // serves only a missing attribute; text that holds no number gives 0.
    return pText ? uint32_t(std::strtoul(pText, nullptr, 0)) : in_nDefault;
}

std::string hex(uint32_t in_nValue)
{
    char cText[16];
    std::snprintf(cText, sizeof cText, "0x%08x", in_nValue);
    return cText;
}

} // namespace

MemoryLayout MemoryLayout::standard()
{
    MemoryLayout cLayout;
    cLayout.spaces.push_back(Space{"program", 4, 0, {Region{"flash", 0x00000000u, 0x0000ffffu, true}}});
    cLayout.spaces.push_back(Space{"data", 4, 0, {Region{"ram", 0x20000000u, 0x2000ffffu, false}}});
    return cLayout;
}

const MemoryLayout::Region* MemoryLayout::find(uint32_t in_nSpace, uint32_t in_nAddress) const
{
    if (in_nSpace >= spaces.size())
        return nullptr;
    for (const Region& cRegion : spaces[in_nSpace].regions)
        if (cRegion.contains(in_nAddress))
            return &cRegion;
    return nullptr;
}

void MemoryLayout::read(const tinyxml2::XMLElement* in_pBoard)
{
    spaces.clear();
    for (const tinyxml2::XMLElement* pSpace = in_pBoard->FirstChildElement("space"); pSpace;
         pSpace = pSpace->NextSiblingElement("space")) {
        Space cSpace;
        cSpace.name = pSpace->Attribute("name") ? pSpace->Attribute("name") : "";
        cSpace.addressSize = number(pSpace, "addressSize", 4);
        cSpace.byteOrder = static_cast<uint8_t>(number(pSpace, "byteOrder", 0));
        cSpace.wordSize = number(pSpace, "wordSize", 4);
        // Unit sizes other than 3 become 1.
        cSpace.unitSize = number(pSpace, "unitSize", 1) == 3 ? 3 : 1;
        for (const tinyxml2::XMLElement* pRegion = pSpace->FirstChildElement("region"); pRegion;
             pRegion = pRegion->NextSiblingElement("region")) {
            Region cRegion;
            cRegion.name = pRegion->Attribute("name") ? pRegion->Attribute("name") : "";
            cRegion.first = number(pRegion, "first", 0);
            cRegion.last = number(pRegion, "last", 0);
            const char* pReadOnly = pRegion->Attribute("readOnly");
            cRegion.readOnly = pReadOnly && std::string(pReadOnly) == "yes";
            // Drops a reversed range, for which size() would wrap round to a huge value. With
            // neither bound given both are 0, which stays as a region of one address.
            if (cRegion.last >= cRegion.first)
                cSpace.regions.push_back(cRegion);
        }
        spaces.push_back(cSpace);
    }
    // The fallback needs a board with no space element at all; a space without regions counts as
    // one and stays empty.
    if (spaces.empty())
        *this = standard();
}

void MemoryLayout::write(tinyxml2::XMLElement* in_pBoard) const
{
    for (const Space& cSpace : spaces) {
        tinyxml2::XMLElement* pSpace = in_pBoard->InsertNewChildElement("space");
        pSpace->SetAttribute("name", cSpace.name.c_str());
        pSpace->SetAttribute("addressSize", cSpace.addressSize);
        pSpace->SetAttribute("byteOrder", unsigned(cSpace.byteOrder));
        if (cSpace.wordSize != 4)
            pSpace->SetAttribute("wordSize", cSpace.wordSize);
        if (cSpace.unitSize != 1)
            pSpace->SetAttribute("unitSize", cSpace.unitSize);
        for (const Region& cRegion : cSpace.regions) {
            tinyxml2::XMLElement* pRegion = pSpace->InsertNewChildElement("region");
            pRegion->SetAttribute("name", cRegion.name.c_str());
            // The 0x prefix lets number() read the text back as hexadecimal.
            pRegion->SetAttribute("first", hex(cRegion.first).c_str());
            pRegion->SetAttribute("last", hex(cRegion.last).c_str());
            pRegion->SetAttribute("readOnly", cRegion.readOnly ? "yes" : "no");
        }
    }
}

} // namespace Sim
