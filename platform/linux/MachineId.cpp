/*
 * Takes the machine id from the first file that holds a well-formed one and folds its 32 hex
 * digits into a 64-bit number, with an empty text or 0 when there is none.
 */
#include "platform/MachineId.h"

#include <QFile>

namespace Platform {

namespace {

// Accepts lower case only. fromFiles lowers its text beforehand, but valueOf does not, so an
// upper-case id gives 0 there.
bool isMachineId(const QString& in_cText)
{
    if (in_cText.size() != 32)
        return false;
    for (const QChar c : in_cText) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

} // namespace

QStringList MachineId::defaultFiles()
{
    return {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};
}

QString MachineId::text()
{
    return fromFiles(defaultFiles());
}

quint64 MachineId::value()
{
    return valueOf(text());
}

QString MachineId::fromFiles(const QStringList& in_cFiles)
{
    for (const QString& path : in_cFiles) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(file.readLine(256)).trimmed().toLower();
        if (isMachineId(line))
            return line;
    }
    return QString();
}

quint64 MachineId::valueOf(const QString& in_cText)
{
    if (!isMachineId(in_cText))
        return 0;
    bool highOk = false;
    bool lowOk = false;
    const quint64 high = in_cText.leftRef(16).toULongLong(&highOk, 16);
    const quint64 low = in_cText.midRef(16).toULongLong(&lowOk, 16);
    // The upper and lower 16 digits are combined by XOR, so an id with two equal halves also gives
    // 0.
    return highOk && lowOk ? high ^ low : 0;
}

} // namespace Platform
