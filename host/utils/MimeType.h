#pragma once

#include <QString>
#include <QStringList>

namespace Utils {

// A MIME type: its name, description, file name patterns with their weight, and the types it is a kind of.
// The default MIME type is invalid.
class MimeType
{
public:
    MimeType() = default;
    MimeType(const QString& in_cName, const QString& in_cComment, const QStringList& in_cGlobPatterns,
             const QStringList& in_cParents);

    bool isValid() const;
    QString name() const;
    QString comment() const;
    QStringList globPatterns() const;
    // The suffixes of the "*.suffix" patterns, the first one preferred.
    QStringList suffixes() const;
    QString preferredSuffix() const;
    // "comment (pattern pattern ...)" for file dialogs; empty for an invalid type.
    QString filterString() const;
    QStringList parentMimeTypes() const;
    // True for the type itself and every type it derives from, directly or not.
    bool inherits(const QString& in_cName) const;
    bool matchesName(const QString& in_cName) const;

    bool operator==(const MimeType& in_cOther) const;

private:
    QString m_cName;
    QString m_cComment;
    QStringList m_cGlobPatterns;
    QStringList m_cParents;
};

} // namespace Utils
