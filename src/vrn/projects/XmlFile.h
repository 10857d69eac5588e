#pragma once

#include <QString>

namespace tinyxml2 {
class XMLDocument;
}

// Reading project and workspace files.
namespace Morvanth::Vrn::Projects::XmlFile {

// Reads and parses the file; empty when it was read whole, else what is wrong with it, one plain sentence
// that names the file: a folder, unreadable, empty, a NUL byte, not UTF-8 or not XML (line and the
// reader's text). Nothing of a file with a NUL byte or bytes that are not UTF-8 is parsed.
QString load(const QString& in_cPath, tinyxml2::XMLDocument& out_cDocument);

// The offset of the first byte that does not belong to a valid UTF-8 sequence; -1 when there is none.
int firstInvalidUtf8(const QByteArray& in_cData);

} // namespace Morvanth::Vrn::Projects::XmlFile
