#pragma once

#include <QMetaType>
#include <QString>

class QFileInfo;

namespace Utils {

// A file or folder path in Qt's form ('/' separators). The empty path names nothing.
class FileName
{
public:
    FileName() = default;

    static FileName fromString(const QString& in_cPath);
    // A path typed by a user or read from outside: native separators accepted, cleaned.
    static FileName fromUserInput(const QString& in_cPath);
    static FileName fromFileInfo(const QFileInfo& in_cInfo);

    QString toString() const;
    // The path with the system's own separators, for display.
    QString toUserOutput() const;
    bool isEmpty() const;
    bool exists() const;
    QString fileName() const;
    FileName parentDir() const;
    bool endsWith(const QString& in_cSuffix) const;
    bool isChildOf(const FileName& in_cFolder) const;
    FileName relativeChildPath(const FileName& in_cFolder) const;
    FileName pathAppended(const QString& in_cPath) const;

    bool operator==(const FileName& in_cOther) const;
    bool operator!=(const FileName& in_cOther) const;
    bool operator<(const FileName& in_cOther) const;

private:
    explicit FileName(const QString& in_cPath);

    QString m_cPath;
};

uint qHash(const FileName& in_cName, uint in_nSeed = 0);

} // namespace Utils

Q_DECLARE_METATYPE(Utils::FileName)
