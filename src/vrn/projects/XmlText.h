#pragma once

#include <tinyxml2.h>

#include <string>

// Element texts of project and property files.
namespace Morvanth::Vrn::Projects::XmlText {

// The text of the first child element of that name, as written; empty when there is none.
inline std::string childText(const tinyxml2::XMLElement* in_pElement, const char* in_pName)
{
    const tinyxml2::XMLElement* pChild = in_pElement->FirstChildElement(in_pName);
    const char* pText = pChild ? pChild->GetText() : nullptr;
    return pText ? pText : "";
}

// Appends a child element holding the text (no text node for an empty text).
inline void appendText(tinyxml2::XMLElement* in_pParent, const char* in_pName, const std::string& in_cText)
{
    tinyxml2::XMLElement* pElement = in_pParent->InsertNewChildElement(in_pName);
    if (!in_cText.empty())
        pElement->SetText(in_cText.c_str());
}

} // namespace Morvanth::Vrn::Projects::XmlText
