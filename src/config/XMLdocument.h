#pragma once

#include "common/Document.h"
#include "config/DevkitManager.h"

#include <string>

namespace Morvanth::Config {

// A kit description document that remembers the path it was loaded from and whether that load
// succeeded. A kit handle points to one of these.
class DevkitManager::XMLdocument : public XML::Document
{
public:
    explicit XMLdocument(const std::string& in_cPath);
    ~XMLdocument() override;

    tinyxml2::XMLError load();
    // Parses the text of the file read before (line ends normalised), as if loaded from the path.
    tinyxml2::XMLError parse(const std::string& in_cText);

    const std::string& path() const { return m_cPath; }
    bool isLoaded() const { return m_bLoaded; }

    // The top element <root>, or null.
    tinyxml2::XMLElement* root() { return FirstChildElement("root"); }
    const tinyxml2::XMLElement* root() const { return FirstChildElement("root"); }

private:
    std::string m_cPath;
    bool m_bLoaded = false;
};

} // namespace Morvanth::Config
