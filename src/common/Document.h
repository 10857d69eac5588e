#pragma once

#include <tinyxml2.h>

#include <cstdio>
#include <string>

namespace Morvanth {
namespace XML {

// A tinyxml2 document that knows which element and attribute names identify a node.
// Saving over an existing file merges this document into it (see SaveFile).
// Every file written is indented, with CR LF line breaks, and replaced atomically.
// File names are UTF-8.
class Document : public tinyxml2::XMLDocument
{
public:
    // Both lists are null-terminated arrays owned by the caller that must outlive the
    // document; either both are given or both are null. keyElements: element names
    // identified by their name alone. keyAttributes: attributes that, with the element
    // name, identify an element (null: every element is identified by its name).
    Document(const char* const* in_pKeyElements = nullptr, const char* const* in_pKeyAttributes = nullptr,
             bool in_bProcessEntities = true, tinyxml2::Whitespace in_nWhitespace = tinyxml2::PRESERVE_WHITESPACE,
             bool in_bSortElements = false);
    ~Document() override;

    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    using tinyxml2::XMLDocument::LoadFile;
    using tinyxml2::XMLDocument::SaveFile;

    // Clears the document and loads the file; XML_ERROR_FILE_NOT_FOUND when it is missing,
    // XML_ERROR_FILE_COULD_NOT_BE_OPENED (see fileProblem()) when it cannot be opened or is no regular file.
    tinyxml2::XMLError LoadFile(const char* in_pFilename);

    // overwrite: writes this document. Otherwise merges it into the file on disk: nodes
    // present in both keep the file's order and attribute order, new nodes follow at
    // their level (a new declaration goes first), nodes the document lacks are removed,
    // the file's byte-order mark is kept. A file that cannot be loaded is overwritten.
    // XML_ERROR_FILE_COULD_NOT_BE_OPENED when the file cannot be written; it is then untouched.
    tinyxml2::XMLError SaveFile(const char* in_pFilename, bool in_bOverwrite = false);

    // Why the last LoadFile could not open the file or the last SaveFile could not write it; empty otherwise.
    const std::string& fileProblem() const { return m_cFileProblem; }

    // With the sort flag set, every traversal of the document (Print, SaveFile) visits
    // the child elements of each element in SortedVisitor::compareElements order.
    bool Accept(tinyxml2::XMLVisitor* in_pVisitor) const override;

    bool sortElements() const;

    static std::string errorText(tinyxml2::XMLError in_nCode);

protected:
    const char* const* m_pKeyElements;
    const char* const* m_pKeyAttributes;

private:
    std::string nodeKey(const tinyxml2::XMLNode* in_pNode) const;
    void mergeNode(const tinyxml2::XMLNode* in_pSource, tinyxml2::XMLNode* in_pTarget) const;
    static void mergeAttributes(const tinyxml2::XMLElement* in_pSource, tinyxml2::XMLElement* in_pTarget);
    static void copyChildren(const tinyxml2::XMLNode* in_pSource, tinyxml2::XMLNode* in_pTarget);
    static bool sameAttributes(const tinyxml2::XMLElement* in_pA, const tinyxml2::XMLElement* in_pB);
    static tinyxml2::XMLError writeFile(const tinyxml2::XMLDocument& in_cDocument, const char* in_pFilename,
                                        std::string& out_cProblem);

    bool m_bSortElements;
    std::string m_cFileProblem;
};

} // namespace XML
} // namespace Morvanth
