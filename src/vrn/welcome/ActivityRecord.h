#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>

namespace Morvanth::Vrn::Welcome {

// One machine of the activity league: the IDE build it runs and how recently it used it.
struct ActivityRecord
{
    QString hostName;
    QString versionText;
    quint64 buildNumber = 0;
    qint64 firstUsedDays = 0;
    qint64 lastUsedDays = 0;
    bool isUnofficial = false;
    bool isOld = false;

    bool operator==(const ActivityRecord& in_cOther) const;

    // Builds above this count as official and latest whatever their version text.
    static constexpr quint64 officialBuildThreshold = 3431732;

    // One line of an activity file ("status,host,version,last use,first use"); false for a row to skip:
    // too few fields, no status, the excluded host, or a version that is not four or five parts with a
    // non-zero major. Days are counted to in_cNow.
    static bool fromLine(const QString& in_cLine, const QString& in_cExcludedHost, const QDateTime& in_cNow,
                         ActivityRecord& out_cRecord);
    // Folds a row into the record of its host (found through the index of host to position) or appends it.
    static void merge(QList<ActivityRecord>& io_cRecords, QHash<QString, int>& io_cIndex, const ActivityRecord& in_cRow);
    // Leaves out machines used on one day over 30 days ago and those not used for over 100 days.
    static void prune(QList<ActivityRecord>& io_cRecords);
    // League order: newest official build first (unofficial ones count as build 0), then the most recent
    // use, the earliest first use and the host name.
    static void sort(QList<ActivityRecord>& io_cRecords);
};

using ActivityRecords = QList<ActivityRecord>;

} // namespace Morvanth::Vrn::Welcome

Q_DECLARE_METATYPE(Morvanth::Vrn::Welcome::ActivityRecords)
