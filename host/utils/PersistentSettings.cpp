#include "utils/PersistentSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace Utils {

bool PersistentSettings::save(const QString& in_cPath, const QVariantMap& in_cMap, QString* out_pError)
{
    const QByteArray cText = QJsonDocument(QJsonObject::fromVariantMap(in_cMap)).toJson();
    // Settings as they are on disk already are not written again: a write waits for the disk.
    QFile cOld(in_cPath);
    if (cOld.open(QIODevice::ReadOnly) && cOld.size() == cText.size() && cOld.readAll() == cText)
        return true;
    cOld.close();
    QDir().mkpath(QFileInfo(in_cPath).absolutePath());
    QSaveFile cFile(in_cPath);
    if (!cFile.open(QIODevice::WriteOnly) || cFile.write(cText) < 0 || !cFile.commit()) {
        if (out_pError)
            *out_pError = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(in_cPath), cFile.errorString());
        return false;
    }
    return true;
}

QVariantMap PersistentSettings::load(const QString& in_cPath, QString* out_pError)
{
    QFile cFile(in_cPath);
    if (!cFile.exists())
        return {};
    QJsonParseError cError;
    const QJsonDocument cDocument =
        cFile.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(cFile.readAll(), &cError) : QJsonDocument();
    if (!cDocument.isObject()) {
        if (out_pError)
            *out_pError = QStringLiteral("Cannot read %1: %2")
                              .arg(QDir::toNativeSeparators(in_cPath),
                                   cFile.isOpen() ? cError.errorString() : cFile.errorString());
        return {};
    }
    return cDocument.object().toVariantMap();
}

} // namespace Utils
