#pragma once

#include "vrn/plugin/ShareThread.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

namespace Morvanth::Helper {

// Appends time-stamped activity records to an activity file and copies files, on a thread of its own that
// works once a second, so that the caller never waits for the (possibly remote) file system.
// Each line: "<prefix>,<UTC ISO 8601 time>,<event>,<detail>" and twenty commas. The writer records "INIT"
// when created and "DONE" when destroyed. Records stay queued while the file cannot be opened.
// An empty activity file path turns the writer off: nothing is queued, written or copied.
// The destructor cuts the thread's pause short and waits at most ShareThread::stopWaitMs for the last
// records and copies; a thread still blocked on the file then is left to finish them alone.
class Telemetrics
{
    Q_DECLARE_TR_FUNCTIONS(Telemetrics)

public:
    Telemetrics(const QString& in_cActivityPath, const QString& in_cPrefix);
    ~Telemetrics();

    Telemetrics(const Telemetrics&) = delete;
    Telemetrics& operator=(const Telemetrics&) = delete;

    void record(const QString& in_cEvent, const QString& in_cDetail);
    void copyFile(const QString& in_cSource, const QString& in_cDestination);

    bool isActive() const;

    static constexpr int cycleMs = 1000;

private:
    struct Queues;

    static void run(const std::shared_ptr<Queues>& in_pQueues, ShareThread::Control& in_cControl);
    static void writeRecords(Queues& in_cQueues);
    static void copyFiles(Queues& in_cQueues);

    std::shared_ptr<Queues> m_pQueues;
    ShareThread m_cThread;
};

} // namespace Morvanth::Helper
