/*
 * Lists the process environment as NAME=value texts and recognises the search path variable, whose
 * name is case-sensitive here.
 */
#include "platform/ProcessEnvironment.h"

extern char** environ;

namespace Platform {

QStringList ProcessEnvironment::system()
{
    QStringList texts;
    // The array ends with a null entry, and environ itself can be null after clearenv.
    for (char** entry = environ; entry && *entry; ++entry)
        texts << QString::fromUtf8(*entry);
    return texts;
}

QString ProcessEnvironment::commandSearchPath()
{
    return QStringLiteral("/usr/local/bin:/usr/bin:/bin");
}

bool ProcessEnvironment::isSearchPathText(const QString& in_cText)
{
    return in_cText.startsWith(QLatin1String("PATH="))
           || in_cText == QLatin1String("PATH");
}

} // namespace Platform
