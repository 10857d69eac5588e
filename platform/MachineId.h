#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// The machine identifier: a text fixed for the life of the installation and different between machines.
//
// Linux: the first of /etc/machine-id and /var/lib/dbus/machine-id whose first line, without surrounding
// white space, is 32 hexadecimal digits; that text in lower case. Empty when neither file holds one.
// value(): the two 64-bit halves of those 128 bits combined by exclusive or; 0 for an empty identifier.
class MachineId
{
public:
    static QString text();
    static quint64 value();

    static QStringList defaultFiles();
    static QString fromFiles(const QStringList& in_cFiles);
    static quint64 valueOf(const QString& in_cText);
};

} // namespace Platform
