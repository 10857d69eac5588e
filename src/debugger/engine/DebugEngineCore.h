#pragma once

#include "debugger/engine/CoreServices.h"

#include <QObject>
#include <QString>

namespace Morvanth::Debugger {

class DebugEngine;

// One core of the connected device, attached or not; a child of its engine, which deletes it when the
// device disconnects. coreEvent is emitted in the GUI thread for a report of the core-debug library's
// thread; the event counter is the only member that thread changes, and it does so atomically. A report
// carries the connection it came from: one of a closed connection acts on none after it.
class DebugEngineCore : public QObject, public CoreServices::CoreInfo
{
    Q_OBJECT

public:
    explicit DebugEngineCore(DebugEngine* in_pEngine);

    DebugEngine* engine() const { return m_pEngine; }

    // The counter after one more report (library thread).
    // A copy of the record, the counter read atomically.
    CoreServices::CoreInfo info() const;

    uint32_t nextEventId();
    uint32_t currentEventId() const;
    void setEventId(uint32_t in_nId);

    // Counts the core-debug connections closed (read by the library thread).
    uint32_t connection() const;
    void endConnection();

    // The run the session started the core with has not ended yet.
    bool startingRun = false;
    // That run ended on a fault; until the core runs again.
    bool faultedAtStart = false;

signals:
    void coreEvent(QString in_cName, uint in_nEventId, uchar in_nState, uchar in_nFlags, uchar in_nOperation,
                   uchar in_nOperationStatus, QString in_cError, ushort in_nError, uint in_nPCaddressSpaceIndex,
                   qulonglong in_nPC);

private:
    DebugEngine* m_pEngine;
    uint32_t m_nConnection = 0;
};

} // namespace Morvanth::Debugger
