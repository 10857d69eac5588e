#include "utils/PersistentSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace Utils {

namespace {

// Equal values of equal types: a number and its text compare equal as variants but are written differently.
bool same(const QVariant& in_cLeft, const QVariant& in_cRight);

bool sameMaps(const QVariantMap& in_cLeft, const QVariantMap& in_cRight)
{
    if (in_cLeft.size() != in_cRight.size())
        return false;
    for (auto itLeft = in_cLeft.cbegin(), itRight = in_cRight.cbegin(); itLeft != in_cLeft.cend(); ++itLeft, ++itRight) {
        if (itLeft.key() != itRight.key() || !same(itLeft.value(), itRight.value()))
            return false;
    }
    return true;
}

bool same(const QVariant& in_cLeft, const QVariant& in_cRight)
{
    if (in_cLeft.userType() != in_cRight.userType())
        return false;
    if (in_cLeft.userType() == QMetaType::QVariantMap)
        return sameMaps(in_cLeft.toMap(), in_cRight.toMap());
    if (in_cLeft.userType() == QMetaType::QVariantList) {
        const QVariantList cLeft = in_cLeft.toList();
        const QVariantList cRight = in_cRight.toList();
        return cLeft.size() == cRight.size()
               && std::equal(cLeft.cbegin(), cLeft.cend(), cRight.cbegin(), &same);
    }
    return in_cLeft == in_cRight;
}

} // namespace

bool PersistentSettings::save(const QString& in_cPath, const QVariantMap& in_cMap, Saved* io_pSaved,
                              QString* out_pError)
{
    if (io_pSaved->m_cPath == in_cPath && io_pSaved->m_cFile.bExists && FileStamp::of(in_cPath) == io_pSaved->m_cFile
        && sameMaps(in_cMap, io_pSaved->m_cMap))
        return true;
    *io_pSaved = Saved();
    if (!save(in_cPath, in_cMap, out_pError))
        return false;
    *io_pSaved = Saved{in_cPath, in_cMap, FileStamp::of(in_cPath)};
    return true;
}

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
    if (!QFileInfo::exists(in_cPath)) // one look, without making a file object first
        return {};
    QFile cFile(in_cPath);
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
