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

void DevkitManager::XMLdocument::copyFrom(const tinyxml2::XMLDocument& in_cDocument)
{
    in_cDocument.DeepCopy(this);
    SetBOM(in_cDocument.HasBOM());
    m_bLoaded = true;
}

} // namespace Morvanth::Config
