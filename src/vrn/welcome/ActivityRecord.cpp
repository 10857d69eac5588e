#include "vrn/welcome/ActivityRecord.h"

#include "vrn/welcome/WelcomeConstants.h"

#include <QStringList>

#include <algorithm>
#include <tuple>

namespace Morvanth::Vrn::Welcome {

namespace {

// Whether an ISO time names its zone: "Z" or an offset after the date.
bool namesZone(const QString& in_cTime)
{
    return in_cTime.endsWith(QLatin1Char('Z'), Qt::CaseInsensitive) || in_cTime.indexOf(QLatin1Char('+'), 11) >= 0
           || in_cTime.indexOf(QLatin1Char('-'), 11) >= 0;
}

// The date of "yyyy-MM-ddTHH:mm:ss", alone or with "Z", as written; null for any other text or a field out of
// range, which the full read takes.
QDate plainDate(const QString& in_cTime)
{
    static const char s_cPattern[] = "0000-00-00T00:00:00";
    const int nSize = in_cTime.size();
    if (nSize != 19 && !(nSize == 20 && in_cTime[19].toUpper() == QLatin1Char('Z')))
        return QDate();
    int nFields[6] = {};
    for (int i = 0, nField = 0; i < 19; ++i) {
        const char c = in_cTime[i].unicode() < 128 ? char(in_cTime[i].unicode()) : '\0';
        if (s_cPattern[i] != '0') {
            if (c != s_cPattern[i] && !(i == 10 && (c == 't' || c == ' ')))
                return QDate();
            ++nField;
        } else if (c < '0' || c > '9') {
            return QDate();
        } else {
            nFields[nField] = nFields[nField] * 10 + (c - '0');
        }
    }
    if (nFields[3] > 23 || nFields[4] > 59 || nFields[5] > 59 || !QDate::isValid(nFields[0], nFields[1], nFields[2]))
        return QDate();
    return QDate(nFields[0], nFields[1], nFields[2]);
}

// Days from the time's own date to now's. A local time keeps the date it is written with in any zone (also in
// a daylight-saving gap), so it is read as UTC: read as local time it asks the system for the zone on every
// row. A date alone stands for the start of that local day, which a zone can skip, so it is read as local.
qint64 daysSince(const QString& in_cTime, const QDateTime& in_cNow)
{
    const QDate cDate = plainDate(in_cTime);
    if (cDate.isValid())
        return cDate.daysTo(in_cNow.date());
    if (in_cTime.size() > 11 && !namesZone(in_cTime))
        return QDateTime::fromString(in_cTime + QLatin1Char('Z'), Qt::ISODate).daysTo(in_cNow);
    return QDateTime::fromString(in_cTime, Qt::ISODate).daysTo(in_cNow);
}

quint64 effectiveBuild(const ActivityRecord& in_cRecord)
{
    return in_cRecord.isUnofficial ? 0 : in_cRecord.buildNumber;
}

} // namespace

bool ActivityRecord::operator==(const ActivityRecord& in_cOther) const
{
    return std::tie(hostName, versionText, buildNumber, firstUsedDays, lastUsedDays, isUnofficial, isOld)
           == std::tie(in_cOther.hostName, in_cOther.versionText, in_cOther.buildNumber, in_cOther.firstUsedDays,
                       in_cOther.lastUsedDays, in_cOther.isUnofficial, in_cOther.isOld);
}

bool ActivityRecord::fromLine(const QString& in_cLine, const QString& in_cExcludedHost, const QDateTime& in_cNow,
                              ActivityRecord& out_cRecord)
{
    const QStringList cFields = in_cLine.split(QLatin1Char(','));
    if (cFields.size() < 5 || cFields[0].isEmpty() || cFields[1] == in_cExcludedHost)
        return false;
    QStringList cParts = cFields[2].split(QLatin1Char('.'));
    if (cParts.size() == 4)
        cParts.insert(3, QStringLiteral("0"));
    if (cParts.size() <= 3 || cParts[0].toULongLong() == 0)
        return false;
    out_cRecord.hostName = cFields[1];
    const QChar cDot(QLatin1Char('.'));
    out_cRecord.versionText = (cParts[0] + cDot + cParts[1] + cDot + cParts[2] + cDot + cParts[3]).trimmed();
    out_cRecord.buildNumber = cParts.value(4).toULongLong();
    const bool bOfficialBuild = out_cRecord.buildNumber > officialBuildThreshold;
    out_cRecord.isUnofficial = !bOfficialBuild && !OfficialVersions.contains(out_cRecord.versionText);
    out_cRecord.isOld = !bOfficialBuild && out_cRecord.versionText != OfficialVersions.last();
    out_cRecord.lastUsedDays = daysSince(cFields[3], in_cNow);
    out_cRecord.firstUsedDays = daysSince(cFields[4], in_cNow);
    return true;
}

void ActivityRecord::merge(QList<ActivityRecord>& io_cRecords, QHash<QString, int>& io_cIndex,
                           const ActivityRecord& in_cRow)
{
    const auto it = io_cIndex.constFind(in_cRow.hostName);
    if (it == io_cIndex.cend()) {
        io_cIndex.insert(in_cRow.hostName, io_cRecords.size());
        io_cRecords.append(in_cRow);
        return;
    }
    ActivityRecord& rcRecord = io_cRecords[*it];
    if (rcRecord.buildNumber == in_cRow.buildNumber) {
        rcRecord.lastUsedDays = std::min(rcRecord.lastUsedDays, in_cRow.lastUsedDays);
        rcRecord.firstUsedDays = std::max(rcRecord.firstUsedDays, in_cRow.firstUsedDays);
    } else if (in_cRow.lastUsedDays < rcRecord.lastUsedDays
               || (in_cRow.lastUsedDays == rcRecord.lastUsedDays && in_cRow.buildNumber > rcRecord.buildNumber)) {
        rcRecord = in_cRow;
    }
}

void ActivityRecord::prune(QList<ActivityRecord>& io_cRecords)
{
    io_cRecords.erase(std::remove_if(io_cRecords.begin(), io_cRecords.end(),
                                     [](const ActivityRecord& in_cRecord) {
                                         return (in_cRecord.lastUsedDays == in_cRecord.firstUsedDays
                                                 && in_cRecord.firstUsedDays > 30)
                                                || in_cRecord.lastUsedDays > 100;
                                     }),
                      io_cRecords.end());
}

void ActivityRecord::sort(QList<ActivityRecord>& io_cRecords)
{
    std::stable_sort(io_cRecords.begin(), io_cRecords.end(), [](const ActivityRecord& a, const ActivityRecord& b) {
        const quint64 nA = effectiveBuild(a);
        const quint64 nB = effectiveBuild(b);
        if (nA != nB)
            return nA > nB;
        if (a.lastUsedDays != b.lastUsedDays)
            return a.lastUsedDays < b.lastUsedDays;
        if (a.firstUsedDays != b.firstUsedDays)
            return a.firstUsedDays > b.firstUsedDays;
        return a.hostName < b.hostName;
    });
}

} // namespace Morvanth::Vrn::Welcome
