#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// The environment that kit commands start from.
class ProcessEnvironment
{
public:
    // NAME=value texts of the running process, in the system's order.
    // Windows: GetEnvironmentStringsW. Linux: environ, read as UTF-8.
    static QStringList system();

    // The search path that kit commands get in place of the system's PATH.
    // Windows: the Windows folder and the Windows system folder, joined with ';'.
    // Linux: the folders of the system's own programs, "/usr/local/bin:/usr/bin:/bin".
    static QString commandSearchPath();

    // Whether an environment text names its variable PATH. Windows: the text begins with "PATH", ignoring
    // letter case (the system lists its variables sorted, so Path comes before PATHEXT).
    // Linux: the name before the first '=' is exactly "PATH"; variables are listed unsorted here and
    // their names are case-sensitive.
    static bool isSearchPathText(const QString& in_cText);
};

} // namespace Platform
