/*
 * Ties a kit description to its path: the constructor stores the path and sets up the parser
 * without reading anything. load or parse then fills the document and records its outcome.
 */
#include "config/XMLdocument.h"

namespace Morvanth::Config {

namespace {
const char* const kKeyElements[] = {nullptr};
const char* const kKeyAttributes[] = {"name", "path", nullptr};
} // namespace

DevkitManager::XMLdocument::XMLdocument(const std::string& in_cPath)
    : XML::Document(kKeyElements, kKeyAttributes, true, tinyxml2::PRESERVE_WHITESPACE)
    , m_cPath(in_cPath)
{
}

DevkitManager::XMLdocument::~XMLdocument() = default;

tinyxml2::XMLError DevkitManager::XMLdocument::load()
{
    const tinyxml2::XMLError result = LoadFile(m_cPath.c_str());
    m_bLoaded = result == tinyxml2::XML_SUCCESS;
    return result;
}

// A failed parse also takes back a success recorded earlier.
tinyxml2::XMLError DevkitManager::XMLdocument::parse(const std::string& in_cText)
{
    const tinyxml2::XMLError result = Parse(in_cText.data(), in_cText.size());
    m_bLoaded = result == tinyxml2::XML_SUCCESS;
    return result;
}

} // namespace Morvanth::Config
