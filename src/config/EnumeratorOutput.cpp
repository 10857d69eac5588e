/*
 * Turns the text printed by an enumerator into device entries. read takes the number of device
 * lines from the first line and gives each following line up to that number to readLine. That
 * matches the line against one pattern, converts the captured numbers and cuts the texts to their
 * fields. A line that fails at any of this adds no entry, and reading goes on with the next one.
 */
#include "config/EnumeratorOutput.h"

#include "config/ElementText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <climits>

using Morvanth::Device::DeviceEntry;

namespace Morvanth::Config::EnumeratorOutput {

namespace {

const char s_aCountPattern[] = "items:(?P<items>\\d*)";
// The description is matched greedily up to the last "\",default:" that lets the rest match, so it
// may itself hold quotes and commas.
const char s_aLinePattern[] =
    "(?P<devkitURI>kitres:\\/\\/{\\S*}),(?P<deviceURI>device:\\/\\/\\S*),description:\""
    "(?P<description>.*)"
    "\",default:(?P<default>\\d*),supported:(?P<supported>\\d*),(discovered:(?P<discovered>\\S*)|options:(?P<options>\\d*)).*";

// Digits as an unsigned 32-bit number, empty as 0; false when it does not fit.
bool readNumber(const QString& in_cDigits, uint32_t& out_nValue)
{
    if (in_cDigits.isEmpty()) {
        out_nValue = 0;
        return true;
    }
    bool ok = false;
    out_nValue = in_cDigits.toUInt(&ok);
    return ok;
}

int deviceCount(const QString& in_cLine)
{
    const QRegularExpressionMatch match = QRegularExpression(QString::fromLatin1(s_aCountPattern)).match(in_cLine);
    bool ok = false;
    // A missing, empty or too large number gives 0, so no device line is read.
    const uint count = match.captured(QStringLiteral("items")).toUInt(&ok);
    return ok ? int(std::min<uint>(count, INT_MAX)) : 0;
}

// toStdString gives UTF-8, which copyText needs to find a character boundary.
void copyField(char* in_pField, std::size_t in_nSize, const QString& in_cText)
{
    copyText(in_pField, in_nSize, in_cText.toStdString());
}

// Fills out_cEntry from one device line; false (entry untouched) when the line is none.
bool readLine(const QRegularExpression& in_cPattern, const QString& in_cLine, DeviceEntry& out_cEntry)
{
    const QRegularExpressionMatch match = in_cPattern.match(in_cLine);
    if (!match.hasMatch())
        return false;
    DeviceEntry entry{};
    // capturedStart is -1 for the alternative that took no part, so "discovered:" with nothing
    // after it still counts as discovered and sets options to 0.
    const bool discovered = match.capturedStart(QStringLiteral("discovered")) >= 0;
    if (!readNumber(match.captured(QStringLiteral("supported")), entry.supported)
        || !readNumber(match.captured(QStringLiteral("default")), entry.defaults))
        return false;
    if (discovered)
        entry.options = match.captured(QStringLiteral("discovered")) == QLatin1String("true") ? 1 : 0;
    else if (!readNumber(match.captured(QStringLiteral("options")), entry.options))
        return false;
    copyField(entry.kit, sizeof entry.kit, match.captured(QStringLiteral("devkitURI")));
    copyField(entry.uri, sizeof entry.uri, match.captured(QStringLiteral("deviceURI")));
    copyField(entry.description, sizeof entry.description, match.captured(QStringLiteral("description")));
    out_cEntry = entry;
    return true;
}

} // namespace

void read(const QByteArray& in_cOutput, std::vector<DeviceEntry>& out_cDevices)
{
    const QStringList lines = QString::fromUtf8(in_cOutput).split(QLatin1Char('\n'));
    // split returns at least one element even for empty output, so first() is valid. "items:5"
    // followed by two lines gives 2, which keeps lines.at(i) in range.
    const int count = std::min(deviceCount(lines.first()), lines.size() - 1);
    const QRegularExpression pattern(QString::fromLatin1(s_aLinePattern));
    for (int i = 1; i <= count; ++i) {
        DeviceEntry entry{};
        if (readLine(pattern, lines.at(i), entry))
            out_cDevices.push_back(entry);
    }
}

} // namespace Morvanth::Config::EnumeratorOutput
