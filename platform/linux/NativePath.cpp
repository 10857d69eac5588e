#include "platform/NativePath.h"

namespace Platform {

QString nativePath(const QString& in_cWindowsPath)
{
    QString path = in_cWindowsPath;
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace Platform
