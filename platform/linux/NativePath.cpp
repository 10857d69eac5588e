#include "platform/NativePath.h"

#include <QDir>

namespace Platform {

QString nativePath(const QString& in_cWindowsPath)
{
    QString path = in_cWindowsPath;
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString displayPath(const QString& in_cPath)
{
    return QDir::toNativeSeparators(in_cPath);
}

QString fromDisplayPath(const QString& in_cText)
{
    return QDir::fromNativeSeparators(in_cText);
}

} // namespace Platform
