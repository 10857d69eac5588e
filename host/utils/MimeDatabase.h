#pragma once

#include "utils/MimeType.h"

#include <QString>

class QFileInfo;

namespace Utils {

// The MIME types the IDE knows: the system's shared MIME database, and the types that plug-ins declare
// in their metadata (a shared-mime-info document), which come first when a file name matches both.
// Used on the GUI thread.
class MimeDatabase
{
public:
    // Adds the types of a shared-mime-info document; returns false, with the reason, when it cannot be read.
    static bool addMimeTypes(const QString& in_cXml, QString* out_pError = nullptr);
    static MimeType mimeTypeForName(const QString& in_cName);
    // By the file name's patterns: the declared pattern with the highest weight (50 when none is given),
    // then the longest pattern; otherwise the system's database, which may look at the contents.
    static MimeType mimeTypeForFile(const QString& in_cPath);
};

MimeType mimeTypeForName(const QString& in_cName);
MimeType mimeTypeForFile(const QString& in_cPath);
MimeType mimeTypeForFile(const QFileInfo& in_cInfo);

} // namespace Utils
