#include "utils/PersistentSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Utils {

namespace {

// Opens the file read-only when it is a regular file, without waiting on anything else (a named pipe).
bool openRegular(QFile& io_cFile, QString& out_cError)
{
    const int nHandle = ::open(QFile::encodeName(io_cFile.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (nHandle < 0) {
        out_cError = qt_error_string(errno);
        return false;
    }
    struct stat cStat;
    const bool bStat = ::fstat(nHandle, &cStat) == 0;
    if (!bStat || !S_ISREG(cStat.st_mode)) {
        out_cError = bStat ? QStringLiteral("it is not a regular file") : qt_error_string(errno);
        ::close(nHandle);
        return false;
    }
    ::fcntl(nHandle, F_SETFL, ::fcntl(nHandle, F_GETFL) & ~O_NONBLOCK);
    if (io_cFile.open(nHandle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    out_cError = io_cFile.errorString();
    ::close(nHandle);
    return false;
}

// Values written the same: equal values of equal types, and the few pairs of types that are written alike. A
// number and its text compare equal as variants but are written differently.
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

// A string list is written as a list holding only strings, which is what reading it back gives.
bool sameStrings(const QStringList& in_cLeft, const QVariantList& in_cRight)
{
    return in_cLeft.size() == in_cRight.size()
           && std::equal(in_cLeft.cbegin(), in_cLeft.cend(), in_cRight.cbegin(), [](const QString& in_cText, const QVariant& in_cValue) {
                  return in_cValue.userType() == QMetaType::QString && in_cValue.toString() == in_cText;
              });
}

// An int is written as the same 64-bit number, which is what reading it back gives.
bool sameNumbers(const QVariant& in_cInt, const QVariant& in_cLong)
{
    return in_cInt.toLongLong() == in_cLong.toLongLong();
}

bool same(const QVariant& in_cLeft, const QVariant& in_cRight)
{
    const int nLeft = in_cLeft.userType();
    const int nRight = in_cRight.userType();
    if (nLeft != nRight) {
        if (nLeft == QMetaType::QStringList && nRight == QMetaType::QVariantList)
            return sameStrings(in_cLeft.toStringList(), in_cRight.toList());
        if (nLeft == QMetaType::QVariantList && nRight == QMetaType::QStringList)
            return sameStrings(in_cRight.toStringList(), in_cLeft.toList());
        if ((nLeft == QMetaType::Int && nRight == QMetaType::LongLong) || (nLeft == QMetaType::LongLong && nRight == QMetaType::Int))
            return sameNumbers(in_cLeft, in_cRight);
        return false;
    }
    if (nLeft == QMetaType::QVariantMap)
        return sameMaps(in_cLeft.toMap(), in_cRight.toMap());
    if (nLeft == QMetaType::QVariantList) {
        const QVariantList cLeft = in_cLeft.toList();
        const QVariantList cRight = in_cRight.toList();
        return cLeft.size() == cRight.size()
               && std::equal(cLeft.cbegin(), cLeft.cend(), cRight.cbegin(), &same);
    }
    return in_cLeft == in_cRight;
}

QByteArray textOf(const QVariantMap& in_cMap)
{
    return QJsonDocument(QJsonObject::fromVariantMap(in_cMap)).toJson();
}

// What one look at a file tells: its stamp, and its node and status change time, which change with any
// rewrite, replacement or change of permissions.
struct Look
{
    FileStamp cFile;
    quint64 nNode = 0;
    qint64 nChanged = -1;

    bool operator==(const Look& in_cOther) const
    {
        return cFile == in_cOther.cFile && nNode == in_cOther.nNode && nChanged == in_cOther.nChanged;
    }
};

Look lookAt(const QString& in_cPath)
{
    struct stat cStat;
    if (in_cPath.isEmpty() || ::stat(QFile::encodeName(in_cPath).constData(), &cStat) != 0)
        return {};
    return {{qint64(cStat.st_mtim.tv_sec) * 1000000000 + cStat.st_mtim.tv_nsec, qint64(cStat.st_size), true},
            quint64(cStat.st_ino),
            qint64(cStat.st_ctim.tv_sec) * 1000000000 + cStat.st_ctim.tv_nsec};
}

Look recorded(const PersistentSettings::Saved& in_cSaved)
{
    return {in_cSaved.m_cFile, in_cSaved.m_nNode, in_cSaved.m_nChanged};
}

void record(PersistentSettings::Saved* out_pSaved, const QString& in_cPath, const QVariantMap& in_cMap, const Look& in_cLook)
{
    *out_pSaved = PersistentSettings::Saved{in_cPath, in_cMap, in_cLook.cFile, in_cLook.nNode, in_cLook.nChanged, {}};
}

// The file is as recorded and writing the map would give what it holds.
bool holdsMap(const PersistentSettings::Saved& in_cSaved, const QString& in_cPath, const QVariantMap& in_cMap)
{
    return in_cSaved.m_cPath == in_cPath && in_cSaved.m_cFile.bExists && lookAt(in_cPath) == recorded(in_cSaved)
           && sameMaps(in_cMap, in_cSaved.m_cMap) && (!in_cSaved.m_cHoldsMap.valid() || in_cSaved.m_cHoldsMap.get());
}

} // namespace

bool PersistentSettings::save(const QString& in_cPath, const QVariantMap& in_cMap, Saved* io_pSaved,
                              QString* out_pError)
{
    if (holdsMap(*io_pSaved, in_cPath, in_cMap))
        return true;
    *io_pSaved = Saved();
    if (!save(in_cPath, in_cMap, out_pError))
        return false;
    record(io_pSaved, in_cPath, in_cMap, lookAt(in_cPath));
    return true;
}

bool PersistentSettings::save(const QString& in_cPath, const QVariantMap& in_cMap, QString* out_pError)
{
    const QByteArray cText = textOf(in_cMap);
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
    return load(in_cPath, nullptr, out_pError);
}

QVariantMap PersistentSettings::load(const QString& in_cPath, Saved* out_pRead, QString* out_pError)
{
    if (out_pRead)
        *out_pRead = Saved();
    if (!QFileInfo::exists(in_cPath)) // one look, without making a file object first
        return {};
    const Look cBefore = out_pRead ? lookAt(in_cPath) : Look();
    QFile cFile(in_cPath);
    QJsonParseError cError;
    QByteArray cText;
    QString cOpenError;
    if (openRegular(cFile, cOpenError))
        cText = cFile.readAll();
    const QJsonDocument cDocument = cFile.isOpen() ? QJsonDocument::fromJson(cText, &cError) : QJsonDocument();
    if (!cDocument.isObject()) {
        if (out_pError)
            *out_pError = QStringLiteral("Cannot read %1: %2")
                              .arg(QDir::toNativeSeparators(in_cPath),
                                   cFile.isOpen() ? cError.errorString() : cOpenError);
        return {};
    }
    const QVariantMap cMap = cDocument.object().toVariantMap();
    // Unchanged while it was read: a save of the same map may skip the file once its text is known to be this.
    if (out_pRead && cBefore.cFile.bExists && lookAt(in_cPath) == cBefore) {
        try {
            std::shared_future<bool> cHoldsMap =
                std::async(std::launch::async, [cMap, cText] { return textOf(cMap) == cText; }).share();
            record(out_pRead, in_cPath, cMap, cBefore);
            out_pRead->m_cHoldsMap = std::move(cHoldsMap);
        } catch (const std::system_error&) { // no thread: the save makes the text itself
        }
    }
    return cMap;
}

} // namespace Utils
