/*
 * Parses a process stat text into an entry and leaves the output untouched unless all four numbers
 * can be read.
 */
#include "platform/linux/ProcStat.h"

#include <QList>

namespace Platform {

namespace {

// Positions after the name: 0 state, 1 parent id, 2 process group, 19 start time.
constexpr int kParentField = 1;
constexpr int kGroupField = 2;
constexpr int kStartTimeField = 19;

} // namespace

bool ProcStat::parse(const QByteArray& in_cText, ProcessTree::Entry& out_cEntry)
{
    // In "12 (a) b) S 1 12" the name runs from index 3 to the last parenthesis at 8, so the fields
    // begin with S.
    const int open = in_cText.indexOf('(');
    const int close = in_cText.lastIndexOf(')');
    if (open <= 0 || close < open)
        return false;
    bool idOk = false;
    const qint64 id = in_cText.left(open).trimmed().toLongLong(&idOk);
    const QList<QByteArray> fields = in_cText.mid(close + 1).simplified().split(' ');
    // More than 19 fields must be present, which makes the three indexes used below valid.
    if (!idOk || fields.size() <= kStartTimeField)
        return false;
    bool parentOk = false;
    bool groupOk = false;
    bool startOk = false;
    ProcessTree::Entry entry;
    entry.id = id;
    entry.parent = fields[kParentField].toLongLong(&parentOk);
    entry.group = fields[kGroupField].toLongLong(&groupOk);
    entry.startTime = fields[kStartTimeField].toULongLong(&startOk);
    if (!parentOk || !groupOk || !startOk)
        return false;
    out_cEntry = entry;
    return true;
}

} // namespace Platform
