/*
 * Keeps the values of one type and derives the suffixes, the dialog filter and the ancestry from
 * them at each call. Validity and equality depend on the name alone. Parents are held as names, so
 * inherits() has to fetch each one through mimeTypeForName() to climb further.
 */
#include "utils/MimeType.h"

#include "utils/MimeDatabase.h"

namespace Utils {

MimeType::MimeType(const QString& in_cName, const QString& in_cComment, const QStringList& in_cGlobPatterns,
                   const QStringList& in_cParents)
    : m_cName(in_cName), m_cComment(in_cComment), m_cGlobPatterns(in_cGlobPatterns), m_cParents(in_cParents)
{
}

bool MimeType::isValid() const
{
    return !m_cName.isEmpty();
}

QString MimeType::name() const
{
    return m_cName;
}

QString MimeType::comment() const
{
    return m_cComment;
}

QStringList MimeType::globPatterns() const
{
    return m_cGlobPatterns;
}

QStringList MimeType::suffixes() const
{
    QStringList cResult;
    for (const QString& cPattern : m_cGlobPatterns) {
        // The last star must also be the first character: "*.tar.gz" gives "tar.gz", while
        // "*.so.*" is left out because its last star stands at 5.
        if (cPattern.startsWith(QLatin1String("*.")) && cPattern.lastIndexOf(QLatin1Char('*')) == 0)
            cResult.append(cPattern.mid(2));
    }
    return cResult;
}

QString MimeType::preferredSuffix() const
{
    const QStringList cSuffixes = suffixes();
    return cSuffixes.isEmpty() ? QString() : cSuffixes.first();
}

QString MimeType::filterString() const
{
    if (!isValid())
        return QString();
    return m_cComment + QLatin1String(" (") + m_cGlobPatterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QStringList MimeType::parentMimeTypes() const
{
    return m_cParents;
}

bool MimeType::inherits(const QString& in_cName) const
{
    if (m_cName == in_cName)
        return true;
    // Depth first. The parent's name is compared before it is looked up, so a direct parent
    // matches without the database.
    for (const QString& cParent : m_cParents) {
        if (cParent == in_cName || mimeTypeForName(cParent).inherits(in_cName))
            return true;
    }
    return false;
}

bool MimeType::matchesName(const QString& in_cName) const
{
    return m_cName == in_cName;
}

bool MimeType::operator==(const MimeType& in_cOther) const
{
    return m_cName == in_cOther.m_cName;
}

} // namespace Utils
