/*
 * Passes a tinyxml2 traversal on to m_cTarget while deciding itself in which order an element's
 * children are walked. VisitEnter for an element forwards the call, hands the children to
 * visitChildren and returns false, so that tinyxml2 does not walk them a second time.
 * visitChildren calls Accept(this) on the children, which leads back into VisitEnter and treats
 * the deeper levels the same way. The target is held by reference and must outlive the visitor.
 */
#include "SortedVisitor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Morvanth {
namespace XML {

SortedVisitor::SortedVisitor(tinyxml2::XMLVisitor& in_cTarget)
    : m_cTarget(in_cTarget)
{
}

// Orders by element name. With equal names the values of the first attributes decide when both
// have one, so an item named "a" comes before an item named "b".
bool SortedVisitor::compareElements(const tinyxml2::XMLElement* in_pA, const tinyxml2::XMLElement* in_pB)
{
    const char* pX = in_pA->Name();
    const char* pY = in_pB->Name();
    if (std::strcmp(pX, pY) == 0 && in_pA->FirstAttribute() && in_pB->FirstAttribute()) {
        pX = in_pA->FirstAttribute()->Value();
        pY = in_pB->FirstAttribute()->Value();
    }
    // strcmp compares as unsigned char: byte-wise, a prefix first.
    return std::strcmp(pX, pY) < 0;
}

bool SortedVisitor::VisitEnter(const tinyxml2::XMLDocument& in_cDocument)
{
    return m_cTarget.VisitEnter(in_cDocument);
}

bool SortedVisitor::VisitExit(const tinyxml2::XMLDocument& in_cDocument)
{
    return m_cTarget.VisitExit(in_cDocument);
}

bool SortedVisitor::VisitEnter(const tinyxml2::XMLElement& in_cElement, const tinyxml2::XMLAttribute* in_pAttribute)
{
    if (m_cTarget.VisitEnter(in_cElement, in_pAttribute))
        visitChildren(in_cElement);
    // The children are done; the element's own Accept only calls VisitExit now.
    return false;
}

bool SortedVisitor::VisitExit(const tinyxml2::XMLElement& in_cElement)
{
    return m_cTarget.VisitExit(in_cElement);
}

bool SortedVisitor::Visit(const tinyxml2::XMLDeclaration& in_cDeclaration)
{
    return m_cTarget.Visit(in_cDeclaration);
}

bool SortedVisitor::Visit(const tinyxml2::XMLText& in_cText)
{
    return m_cTarget.Visit(in_cText);
}

bool SortedVisitor::Visit(const tinyxml2::XMLComment& in_cComment)
{
    return m_cTarget.Visit(in_cComment);
}

bool SortedVisitor::Visit(const tinyxml2::XMLUnknown& in_cUnknown)
{
    return m_cTarget.Visit(in_cUnknown);
}

void SortedVisitor::visitChildren(const tinyxml2::XMLElement& in_cElement)
{
    std::vector<const tinyxml2::XMLElement*> cElements;
    for (const tinyxml2::XMLNode* pChild = in_cElement.FirstChild(); pChild; pChild = pChild->NextSibling()) {
        if (const tinyxml2::XMLElement* pElement = pChild->ToElement())
            cElements.push_back(pElement);
        else
            pChild->Accept(this);
    }
    // Stable, so elements that compare equal keep their document order.
    std::stable_sort(cElements.begin(), cElements.end(), compareElements);
    // Accept returns what the target's VisitExit gave, so a false from the target ends the walk
    // over the remaining siblings.
    for (const tinyxml2::XMLElement* pElement : cElements) {
        if (!pElement->Accept(this))
            break;
    }
}

} // namespace XML
} // namespace Morvanth
