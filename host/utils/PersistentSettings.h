#pragma once

#include "utils/FileStamp.h"

#include <QString>
#include <QVariantMap>

namespace Utils {

// A map of settings kept in one file (JSON): written whole through a temporary file that replaces the old
// one, so that a failed write leaves the previous file. Settings equal to the file's are not written again.
class PersistentSettings
{
public:
    // What one owner last saved to a file, and the file as it was then.
    struct Saved
    {
        QString m_cPath;
        QVariantMap m_cMap;
        FileStamp m_cFile;
    };

    static bool save(const QString& in_cPath, const QVariantMap& in_cMap, QString* out_pError = nullptr);
    // As save, but returns at once, converting nothing, when the map (values of the same types) and the
    // file are as *io_pSaved recorded them; records them after a successful save.
    static bool save(const QString& in_cPath, const QVariantMap& in_cMap, Saved* io_pSaved,
                     QString* out_pError = nullptr);
    // The map of the file; empty when the file does not exist or cannot be read (*out_pError tells which).
    static QVariantMap load(const QString& in_cPath, QString* out_pError = nullptr);
};

} // namespace Utils
