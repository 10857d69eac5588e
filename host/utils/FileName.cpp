/*
 * Wraps a path string and answers questions about it, mostly by working on the text. Only
 * fromUserInput brings a path into one form; fromString keeps it as given. Comparison, order and
 * hash use the stored string as it is, so "a/b" and "a//b" are different names, and upper and
 * lower case differ.
 */
#include "utils/FileName.h"

#include <QDir>
#include <QFileInfo>

namespace Utils {

FileName::FileName(const QString& in_cPath) : m_cPath(in_cPath) {}

FileName FileName::fromString(const QString& in_cPath)
{
    return FileName(in_cPath);
}

FileName FileName::fromUserInput(const QString& in_cPath)
{
    if (in_cPath.isEmpty())
        return {};
    // "src//a/../b.c" becomes "src/b.c".
    return FileName(QDir::cleanPath(QDir::fromNativeSeparators(in_cPath)));
}

FileName FileName::fromFileInfo(const QFileInfo& in_cInfo)
{
    // A relative path is resolved against the current folder here.
    return FileName(in_cInfo.absoluteFilePath());
}

QString FileName::toString() const
{
    return m_cPath;
}

QString FileName::toUserOutput() const
{
    return QDir::toNativeSeparators(m_cPath);
}

bool FileName::isEmpty() const
{
    return m_cPath.isEmpty();
}

bool FileName::exists() const
{
    return !m_cPath.isEmpty() && QFileInfo::exists(m_cPath);
}

QString FileName::fileName() const
{
    // Without a slash lastIndexOf gives -1, so the whole path is the name; a path that ends in a
    // slash has an empty one.
    return m_cPath.mid(m_cPath.lastIndexOf(QLatin1Char('/')) + 1);
}

// The folder that holds the path; empty for a path without a folder part or for the root.
FileName FileName::parentDir() const
{
    QString cClean = QDir::cleanPath(m_cPath);
    // A network path ("//server/share/...") keeps its two leading slashes.
    const bool bNetwork = m_cPath.startsWith(QLatin1String("//")) && !m_cPath.startsWith(QLatin1String("///"));
    if (bNetwork && !cClean.startsWith(QLatin1String("//")))
        cClean.prepend(QLatin1Char('/'));
    const int nSlash = cClean.lastIndexOf(QLatin1Char('/'));
    // For "//server" the last slash is at 1, part of the network prefix, so there is no parent;
    // "//server/share" still gives "//server".
    if (cClean.isEmpty() || cClean == QLatin1String("/") || nSlash < 0 || (bNetwork && nSlash == 1))
        return {};
    // "/a/b" has its last slash at 2 and gives "/a"; "/a" has it at 0 and gives the root.
    return FileName(nSlash == 0 ? QStringLiteral("/") : cClean.left(nSlash));
}

bool FileName::endsWith(const QString& in_cSuffix) const
{
    return m_cPath.endsWith(in_cSuffix);
}

bool FileName::isChildOf(const FileName& in_cFolder) const
{
    if (in_cFolder.isEmpty())
        return false;
    QString cFolder = QDir::cleanPath(in_cFolder.m_cPath);
    // The closing slash keeps "/a/bc" from passing as a child of "/a/b".
    if (!cFolder.endsWith(QLatin1Char('/')))
        cFolder += QLatin1Char('/');
    // The second test matters for the root, which starts with itself but is not its own child.
    return QDir::cleanPath(m_cPath).startsWith(cFolder) && QDir::cleanPath(m_cPath) != in_cFolder.m_cPath;
}

FileName FileName::relativeChildPath(const FileName& in_cFolder) const
{
    if (!isChildOf(in_cFolder))
        return {};
    // "/a/b/c.h" in "/a" gives "b/c.h".
    return FileName(QDir(in_cFolder.m_cPath).relativeFilePath(m_cPath));
}

FileName FileName::pathAppended(const QString& in_cPath) const
{
    if (m_cPath.isEmpty())
        return FileName(in_cPath);
    if (in_cPath.isEmpty())
        return *this;
    const bool bSlash = m_cPath.endsWith(QLatin1Char('/')) || in_cPath.startsWith(QLatin1Char('/'));
    return FileName(m_cPath + (bSlash ? QString() : QStringLiteral("/")) + in_cPath);
}

bool FileName::operator==(const FileName& in_cOther) const
{
    return m_cPath == in_cOther.m_cPath;
}

bool FileName::operator!=(const FileName& in_cOther) const
{
    return m_cPath != in_cOther.m_cPath;
}

bool FileName::operator<(const FileName& in_cOther) const
{
    return m_cPath < in_cOther.m_cPath;
}

uint qHash(const FileName& in_cName, uint in_nSeed)
{
    // Hashes the same string that operator== compares, so equal names get equal hashes; change the
    // two together.
    return qHash(in_cName.toString(), in_nSeed);
}

} // namespace Utils
