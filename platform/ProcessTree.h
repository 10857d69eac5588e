#pragma once

#include <QtGlobal>

#include <vector>

namespace Platform {

// Snapshots of the running processes and their termination, for ending every process a started program left.
//
// Windows: CreateToolhelp32Snapshot (TH32CS_SNAPPROCESS) walked with Process32FirstW/Process32NextW;
// terminate opens the process with PROCESS_TERMINATE and calls TerminateProcess (exit code 0). No groups.
// Linux: the snapshot reads /proc/<pid>/stat of every process: parent id, process group and start time (clock
// ticks after boot). terminate sends SIGKILL. A program started through GroupProcess leads a process group of
// its own; terminateGroup sends SIGKILL to every member of it, which also reaches members whose parent has
// ended (they no longer show as descendants then).
class ProcessTree
{
public:
    struct Entry
    {
        qint64 parent = 0;
        qint64 id = 0;
        qint64 group = 0;
        // Larger for processes that started later; a child never starts before its parent.
        quint64 startTime = 0;
    };

    // Every process of the system whose parent id differs from its own id, in the system's order.
    static std::vector<Entry> snapshot();
    // False when the process could not be signalled (gone, or not ours); ids below 2 are refused.
    static bool terminate(qint64 in_nId);
    static bool terminateGroup(qint64 in_nGroup);
};

} // namespace Platform
