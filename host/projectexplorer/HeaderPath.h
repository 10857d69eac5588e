/*
 * Describes one include folder by its path and kind, and names the list type for them.
 */
#pragma once

#include <QString>
#include <QVector>

namespace ProjectExplorer {

enum class HeaderPathType { User = 0, BuiltIn = 1, System = 2, Framework = 3 };

// A folder searched for included headers.
class HeaderPath
{
public:
    HeaderPath() = default;
    HeaderPath(const QString& in_cPath, HeaderPathType in_nType) : path(in_cPath), type(in_nType) {}

    // The kind counts too: /usr/include as User and as System are two different entries.
    bool operator==(const HeaderPath& in_cOther) const { return type == in_cOther.type && path == in_cOther.path; }

    QString path;
    HeaderPathType type = HeaderPathType::User;
};

using HeaderPaths = QVector<HeaderPath>;

} // namespace ProjectExplorer
