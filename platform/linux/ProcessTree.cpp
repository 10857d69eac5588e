/*
 * Lists the running processes from /proc and kills single processes or whole process groups.
 */
#include "platform/ProcessTree.h"

#include "platform/linux/ProcStat.h"

#include <QDir>
#include <QFile>

#include <signal.h>

namespace Platform {

namespace {

bool readEntry(const QString& in_cFolder, ProcessTree::Entry& out_cEntry)
{
    QFile file(in_cFolder + QLatin1String("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ProcStat::parse(file.readAll(), out_cEntry);
}

} // namespace

std::vector<ProcessTree::Entry> ProcessTree::snapshot()
{
    std::vector<Entry> entries;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isId = false;
        name.toLongLong(&isId);
        Entry entry;
        // A process that ends during the scan fails to read and is left out. So is an entry that
        // names itself as parent, which would loop a walk along the parents.
        if (isId && readEntry(proc.filePath(name), entry) && entry.parent != entry.id)
            entries.push_back(entry);
    }
    return entries;
}

bool ProcessTree::terminate(qint64 in_nId)
{
    // kill gives 0 and negative ids a group meaning, and 1 is the init process.
    return in_nId > 1 && ::kill(pid_t(in_nId), SIGKILL) == 0;
}

bool ProcessTree::terminateGroup(qint64 in_nGroup)
{
    // A negative id addresses a group. Group 1 would become -1, which means every process the
    // caller may signal.
    return in_nGroup > 1 && ::kill(-pid_t(in_nGroup), SIGKILL) == 0;
}

} // namespace Platform
