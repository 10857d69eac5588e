#pragma once

#include "utils/FileStamp.h"

#include <QString>
#include <QVariantMap>

#include <future>

namespace Utils {

// A map of settings kept in one file (JSON): written whole through a temporary file that replaces the old
// one, so that a failed write leaves the previous file. Settings equal to the file's are not written again.
class PersistentSettings
{
public:
    // What one owner last saved to (or loaded from) a file, and the file as it was then.
    struct Saved
    {
        QString m_cPath;
        QVariantMap m_cMap;
        FileStamp m_cFile;
        // The file's node and status change time: a rewrite, a replacement or new permissions change them.
        quint64 m_nNode = 0;
        qint64 m_nChanged = -1;
        // After a load: whether saving m_cMap would write the bytes read, found on a thread of its own.
        std::shared_future<bool> m_cHoldsMap;
    };

    static bool save(const QString& in_cPath, const QVariantMap& in_cMap, QString* out_pError = nullptr);
    // As save, but returns at once, converting nothing, when the map (values written alike) and the file are
    // as *io_pSaved recorded them; records them after a successful save.
    static bool save(const QString& in_cPath, const QVariantMap& in_cMap, Saved* io_pSaved,
                     QString* out_pError = nullptr);
    // The map of the file; empty when the file does not exist or cannot be read (*out_pError tells which).
    static QVariantMap load(const QString& in_cPath, QString* out_pError = nullptr);
    // As load, and records in *out_pRead what was read, so that a save of the same map can skip making its text.
    static QVariantMap load(const QString& in_cPath, Saved* out_pRead, QString* out_pError = nullptr);
};

} // namespace Utils
