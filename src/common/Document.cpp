/*
 * Loads and saves tinyxml2 documents so that a save can keep the arrangement of a file that
 * already exists. LoadFile() opens the file through the common file helper and lets tinyxml2 parse
 * the stream. SaveFile() either writes this document outright or loads the present file into a
 * second Document, merges this one into it by node key and writes the result. Both ways end in
 * writeFile(), which prints to memory, converts the line ends and replaces the file. Open and
 * write failures leave their text in m_cFileProblem beside the returned code.
 */
#include "Document.h"

#include "SortedVisitor.h"
#include "common/FileFunctions.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace Morvanth {
namespace XML {

namespace {

// The children of one target node with equal keys, in document order; the first
// nNext of them are matched.
struct KeySiblings
{
    std::vector<tinyxml2::XMLNode*> cNodes;
    size_t nNext = 0;
};

// Keeps a text from matching an element or comment with the same key.
char nodeKind(const tinyxml2::XMLNode* in_pNode)
{
    if (in_pNode->ToElement())
        return 'e';
    if (in_pNode->ToText())
        return 't';
    if (in_pNode->ToComment())
        return 'c';
    if (in_pNode->ToDeclaration())
        return 'd';
    return 'u';
}

// A file reads back only with its declarations first and nothing but comments and declarations before the
// root element: a new declaration follows the leading ones, any other new node goes just before the root.
void insertBeforeRoot(tinyxml2::XMLNode* io_pDocument, tinyxml2::XMLNode* in_pNode)
{
    // Stays null when the root comes first, or when a new declaration meets another kind of node
    // first; the new node then becomes the first child. With declaration, comment, root: a new
    // declaration lands after the declaration, a new comment after the comment.
    tinyxml2::XMLNode* pAfter = nullptr;
    for (tinyxml2::XMLNode* pChild = io_pDocument->FirstChild(); pChild && !pChild->ToElement();
         pChild = pChild->NextSibling()) {
        if (in_pNode->ToDeclaration() && !pChild->ToDeclaration())
            break;
        pAfter = pChild;
    }
    if (pAfter)
        io_pDocument->InsertAfterChild(pAfter, in_pNode);
    else
        io_pDocument->InsertFirstChild(in_pNode);
}

// The list must end with a null pointer, as it carries no length.
bool isListed(const char* const* in_pList, const char* in_pName)
{
    for (; *in_pList; ++in_pList) {
        if (std::strcmp(*in_pList, in_pName) == 0)
            return true;
    }
    return false;
}

// Expects bare LF line ends: each LF becomes CR LF, whatever stands before it. Text after the last
// LF is copied unchanged.
QByteArray withCrLf(const char* in_pText, size_t in_nSize)
{
    QByteArray cData;
    // An eighth more leaves room for the added CRs: 800 bytes reserve 900. It is only a hint;
    // append() grows the array when lines are shorter.
    cData.reserve(static_cast<int>(in_nSize + in_nSize / 8));
    const char* pEnd = in_pText + in_nSize;
    while (in_pText < pEnd) {
        const char* pLf = static_cast<const char*>(std::memchr(in_pText, '\n', pEnd - in_pText));
        if (!pLf) {
            cData.append(in_pText, static_cast<int>(pEnd - in_pText));
            break;
        }
        cData.append(in_pText, static_cast<int>(pLf - in_pText));
        cData.append("\r\n", 2);
        in_pText = pLf + 1;
    }
    return cData;
}

} // namespace

Document::Document(const char* const* in_pKeyElements, const char* const* in_pKeyAttributes,
                   bool in_bProcessEntities, tinyxml2::Whitespace in_nWhitespace, bool in_bSortElements)
    : tinyxml2::XMLDocument(in_bProcessEntities, in_nWhitespace)
    , m_pKeyElements(in_pKeyElements)
    , m_pKeyAttributes(in_pKeyAttributes)
    , m_bSortElements(in_bSortElements)
{
}

Document::~Document() = default;

tinyxml2::XMLError Document::LoadFile(const char* in_pFilename)
{
    const char* pName = in_pFilename ? in_pFilename : "";
    // Cleared before the open, so a failed load leaves an empty document and not the previous
    // content.
    Clear();
    m_cFileProblem.clear();
    QString cProblem;
    const int nHandle = Common::File::openRegularFile(QFile::decodeName(pName), &cProblem);
    FILE* pFile = nHandle >= 0 ? ::fdopen(nHandle, "rb") : nullptr;
    if (!pFile) {
        if (nHandle < 0 && errno == ENOENT) // lets tinyxml2 record XML_ERROR_FILE_NOT_FOUND with the file name
            return tinyxml2::XMLDocument::LoadFile(pName);
        // fdopen() failed, so the handle is still ours to close. The error text is taken first
        // because close() may change errno.
        if (nHandle >= 0) {
            cProblem = qt_error_string(errno);
            ::close(nHandle);
        }
        // tinyxml2 takes no part in this failure, so the returned code and this text are what
        // report it.
        m_cFileProblem = cProblem.toStdString();
        return tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED;
    }
    // tinyxml2 does not close a stream it is given; fclose() below also closes the handle under
    // it.
    tinyxml2::XMLDocument::LoadFile(pFile);
    std::fclose(pFile);
    return ErrorID();
}

tinyxml2::XMLError Document::SaveFile(const char* in_pFilename, bool in_bOverwrite)
{
    ClearError();
    m_cFileProblem.clear();
    if (in_bOverwrite)
        return writeFile(*this, in_pFilename, m_cFileProblem);

    // Needs no key lists, since the merge computes the keys of both sides with this document's
    // nodeKey(). Entities and whitespace must be treated as here, or equal content would get
    // different values and fail to match.
    Document cFile(nullptr, nullptr, ProcessEntities(), WhitespaceMode());
    // Any load failure, be it a missing file or one that does not parse, means there is nothing to
    // merge into, and this document is written whole.
    if (cFile.LoadFile(in_pFilename) != tinyxml2::XML_SUCCESS)
        return writeFile(*this, in_pFilename, m_cFileProblem);
    // Only cFile changes; this document stays as it was.
    mergeNode(this, &cFile);
    return writeFile(cFile, in_pFilename, m_cFileProblem);
}

bool Document::Accept(tinyxml2::XMLVisitor* in_pVisitor) const
{
    // Print() also comes through here, so the sorting affects what is written as well as what
    // other visitors see. The nodes themselves are not reordered.
    if (!m_bSortElements)
        return tinyxml2::XMLDocument::Accept(in_pVisitor);
    SortedVisitor cSorted(*in_pVisitor);
    return tinyxml2::XMLDocument::Accept(&cSorted);
}

bool Document::sortElements() const
{
    return m_bSortElements;
}

std::string Document::errorText(tinyxml2::XMLError in_nCode)
{
    switch (in_nCode) {
    case tinyxml2::XML_ERROR_FILE_NOT_FOUND: return "File not found";
    case tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED: return "Could not be opened";
    case tinyxml2::XML_ERROR_FILE_READ_ERROR: return "Read error";
    case tinyxml2::XML_ERROR_PARSING_ELEMENT: return "Error parsing element";
    case tinyxml2::XML_ERROR_PARSING_ATTRIBUTE: return "Error parsing attribute";
    case tinyxml2::XML_ERROR_PARSING_TEXT: return "Error parsing text";
    case tinyxml2::XML_ERROR_PARSING_CDATA: return "Error parsing cdata";
    case tinyxml2::XML_ERROR_PARSING_COMMENT: return "Error parsing comment";
    case tinyxml2::XML_ERROR_PARSING_DECLARATION: return "Error parsing declaration";
    case tinyxml2::XML_ERROR_PARSING_UNKNOWN: return "Unknown parsing error";
    case tinyxml2::XML_ERROR_EMPTY_DOCUMENT: return "File is empty";
    case tinyxml2::XML_ERROR_MISMATCHED_ELEMENT: return "Mismatched element found";
    case tinyxml2::XML_ERROR_PARSING: return "Error parsing file";
    default: return "Parsing content";
    }
}

std::string Document::nodeKey(const tinyxml2::XMLNode* in_pNode) const
{
    if (!in_pNode)
        return "none";
    const char* pValue = in_pNode->Value();
    std::string cKey = pValue ? pValue : "";
    const tinyxml2::XMLElement* pElement = in_pNode->ToElement();
    // The value alone is the key for nodes that are not elements, for elements listed in
    // m_pKeyElements, and for everything when there is no attribute list.
    if (!pElement || !m_pKeyAttributes || (m_pKeyElements && isListed(m_pKeyElements, cKey.c_str())))
        return cKey;
    char cSeparator = '?';
    // Attributes are taken in list order, not document order, and absent ones are skipped. With
    // the list name, id, the element <item id="7" name="a"> gets the key item?name=a&id=7.
    for (const char* const* pName = m_pKeyAttributes; *pName; ++pName) {
        if (const char* pAttribute = pElement->Attribute(*pName)) {
            cKey += cSeparator;
            cKey += *pName;
            cKey += '=';
            cKey += pAttribute;
            cSeparator = '&';
        }
    }
    return cKey;
}

// Makes the children of in_pTarget (in the file's document) equal to those of in_pSource.
// The n-th source child with a given key matches the n-th target child with that key.
void Document::mergeNode(const tinyxml2::XMLNode* in_pSource, tinyxml2::XMLNode* in_pTarget) const
{
    // Filled before anything is inserted, so the clones added below are neither matched nor
    // deleted.
    std::unordered_map<std::string, KeySiblings> cTargetChildren;
    for (tinyxml2::XMLNode* pChild = in_pTarget->FirstChild(); pChild; pChild = pChild->NextSibling())
        cTargetChildren[nodeKind(pChild) + nodeKey(pChild)].cNodes.push_back(pChild);

    const bool bTopLevel = in_pTarget->ToDocument() != nullptr;
    for (const tinyxml2::XMLNode* pChild = in_pSource->FirstChild(); pChild; pChild = pChild->NextSibling()) {
        const std::string cKey = nodeKey(pChild);
        auto it = cTargetChildren.find(nodeKind(pChild) + cKey);
        // With two target children of a key and three source children, the first two pair up and
        // the third is cloned; with one source child, the second target child is deleted at the
        // end. A matched child keeps its place in the file.
        if (it != cTargetChildren.end() && it->second.nNext < it->second.cNodes.size()) {
            tinyxml2::XMLNode* pMatch = it->second.cNodes[it->second.nNext++];
            // The kind is part of the map key, so the match of an element is an element too. A
            // text's key is its value: changing "1" to "2" finds no match, so the new text is
            // cloned and the old one deleted.
            if (pChild->ToElement())
                mergeAttributes(pChild->ToElement(), pMatch->ToElement());
            mergeNode(pChild, pMatch);
            continue;
        }
        // A node belongs to the document that allocated it, so the clone must be made in the
        // target's document to be inserted there. It carries attributes but no children;
        // copyChildren() adds those.
        tinyxml2::XMLNode* pClone = pChild->ShallowClone(in_pTarget->GetDocument());
        // The value of an XML declaration begins this way, as in xml version="1.0", and XML allows
        // it only at the very start.
        if (bTopLevel && cKey.compare(0, 4, "xml ") == 0)
            in_pTarget->InsertFirstChild(pClone);
        else if (bTopLevel && !pChild->ToElement())
            insertBeforeRoot(in_pTarget, pClone);
        else
            in_pTarget->InsertEndChild(pClone);
        copyChildren(pChild, pClone);
    }

    // What no source child claimed goes, together with its subtree. The map's order does not
    // matter, as each node is deleted by pointer.
    for (auto& cEntry : cTargetChildren) {
        KeySiblings& cSiblings = cEntry.second;
        for (size_t n = cSiblings.nNext; n < cSiblings.cNodes.size(); ++n)
            in_pTarget->DeleteChild(cSiblings.cNodes[n]);
    }
}

void Document::mergeAttributes(const tinyxml2::XMLElement* in_pSource, tinyxml2::XMLElement* in_pTarget)
{
    if (sameAttributes(in_pSource, in_pTarget))
        return;
    // Names are copied and deleted after the walk, because deleting an attribute frees the one the
    // loop stands on.
    std::vector<std::string> cRemoved;
    for (const tinyxml2::XMLAttribute* pAttribute = in_pTarget->FirstAttribute(); pAttribute; pAttribute = pAttribute->Next()) {
        if (!in_pSource->FindAttribute(pAttribute->Name()))
            cRemoved.emplace_back(pAttribute->Name());
    }
    for (const std::string& cName : cRemoved)
        in_pTarget->DeleteAttribute(cName.c_str());
    // An attribute the target has keeps its place; a new one is appended.
    for (const tinyxml2::XMLAttribute* pAttribute = in_pSource->FirstAttribute(); pAttribute; pAttribute = pAttribute->Next())
        in_pTarget->SetAttribute(pAttribute->Name(), pAttribute->Value());
}

// Appends deep copies, so the target must have no children yet to end up equal to the source.
void Document::copyChildren(const tinyxml2::XMLNode* in_pSource, tinyxml2::XMLNode* in_pTarget)
{
    for (const tinyxml2::XMLNode* pChild = in_pSource->FirstChild(); pChild; pChild = pChild->NextSibling())
        in_pTarget->InsertEndChild(pChild->DeepClone(in_pTarget->GetDocument()));
}

// Same names and values in the same order (tinyxml2's ShallowEqual ignores the names).
bool Document::sameAttributes(const tinyxml2::XMLElement* in_pA, const tinyxml2::XMLElement* in_pB)
{
    const tinyxml2::XMLAttribute* pA = in_pA->FirstAttribute();
    const tinyxml2::XMLAttribute* pB = in_pB->FirstAttribute();
    for (; pA && pB; pA = pA->Next(), pB = pB->Next()) {
        if (std::strcmp(pA->Name(), pB->Name()) != 0 || std::strcmp(pA->Value(), pB->Value()) != 0)
            return false;
    }
    // Both must have run out together: a, b against a leaves pA at b and gives false.
    return !pA && !pB;
}

tinyxml2::XMLError Document::writeFile(const tinyxml2::XMLDocument& in_cDocument, const char* in_pFilename,
                                       std::string& out_cProblem)
{
    const QByteArray cName(in_pFilename ? in_pFilename : "");
    const QString cPath = QFile::decodeName(cName);
    // The name must survive decoding and encoding byte for byte, or the content would land under
    // another name. A null name counts as empty and is refused.
    if (cPath.isEmpty() || QFile::encodeName(cPath) != cName) {
        out_cProblem = "the file name cannot be written";
        return tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED;
    }

    tinyxml2::XMLPrinter cPrinter;
    in_cDocument.Print(&cPrinter);
    // CStrSize() counts the terminating null, which must not reach the file.
    const QByteArray cData = withCrLf(cPrinter.CStr(), static_cast<size_t>(cPrinter.CStrSize() - 1));

    // The old file stays whole on any failure.
    QString cProblem;
    if (!Common::File::writeAtomically(cPath, cData, &cProblem)) {
        out_cProblem = cProblem.toStdString();
        return tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED;
    }
    return tinyxml2::XML_SUCCESS;
}

} // namespace XML
} // namespace Morvanth
