/*
 * Converts between backslash and slash paths on the text alone, without looking at the file
 * system.
 */
#include "platform/NativePath.h"

#include <QDir>

namespace Platform {

QString nativePath(const QString& in_cWindowsPath)
{
    QString path = in_cWindowsPath;
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Qt's native separator is the slash here, so this and fromDisplayPath leave even backslashes
// unchanged.
QString displayPath(const QString& in_cPath)
{
    return QDir::toNativeSeparators(in_cPath);
}

QString fromDisplayPath(const QString& in_cText)
{
    return QDir::fromNativeSeparators(in_cText);
}

namespace {

bool hasDrive(const QString& in_cPath)
{
    return in_cPath.size() >= 2 && in_cPath[1] == QLatin1Char(':') && in_cPath[0].isLetter() && in_cPath[0].unicode() < 128;
}

} // namespace

bool isOtherSystemPath(const QString& in_cPath)
{
    return hasDrive(in_cPath) || in_cPath.contains(QLatin1Char('\\'));
}

// The drive is dropped, not mapped: C:\data\a.txt becomes /data/a.txt, and C:a.txt becomes the
// relative a.txt.
QString localFromOtherSystemPath(const QString& in_cPath)
{
    QString cPath = hasDrive(in_cPath) ? in_cPath.mid(2) : in_cPath;
    return cPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace Platform
