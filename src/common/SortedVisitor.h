#pragma once

#include <tinyxml2.h>

namespace Morvanth {
namespace XML {

// Relays a traversal to another visitor (usually an XMLPrinter) with the child
// elements of every element in compareElements order; texts, comments and other
// non-element children come first, in document order. Top-level nodes keep their order.
class SortedVisitor : public tinyxml2::XMLVisitor
{
public:
    explicit SortedVisitor(tinyxml2::XMLVisitor& in_cTarget);

    static bool compareElements(const tinyxml2::XMLElement* in_pA, const tinyxml2::XMLElement* in_pB);

    bool VisitEnter(const tinyxml2::XMLDocument& in_cDocument) override;
    bool VisitExit(const tinyxml2::XMLDocument& in_cDocument) override;
    bool VisitEnter(const tinyxml2::XMLElement& in_cElement, const tinyxml2::XMLAttribute* in_pAttribute) override;
    bool VisitExit(const tinyxml2::XMLElement& in_cElement) override;
    bool Visit(const tinyxml2::XMLDeclaration& in_cDeclaration) override;
    bool Visit(const tinyxml2::XMLText& in_cText) override;
    bool Visit(const tinyxml2::XMLComment& in_cComment) override;
    bool Visit(const tinyxml2::XMLUnknown& in_cUnknown) override;

private:
    void visitChildren(const tinyxml2::XMLElement& in_cElement);

    tinyxml2::XMLVisitor& m_cTarget;
};

} // namespace XML
} // namespace Morvanth
