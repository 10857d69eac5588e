// Checks the hand-over of queued signals to ThreadSanitizer and tsan-judge: a std::thread emits queued signals
// (QString, int) to an object of the main thread. Modes:
//   bare: no hand-over macros; ThreadSanitizer reports the receiver's reads of what Qt made on the other thread
//     (with frames of this program), which shows that the check below is not empty;
//   handed: the same with ZELK_HAND_OVER_EMIT and ZELK_HAND_OVER_RECEIVE; no report;
//   race: as handed, and after its last emission the thread rewrites a QString through Qt (QString::fill,
//     which reallocates it) that the last slot reads with nothing ordering the two: a real race, reported
//     against the allocation (the writes inside Qt are not seen), which the judge must fail;
//   argument: as handed, and an argument of every emission reads a number that the main thread writes with
//     nothing ordering the two: a race in the emitting statement, which the judge must fail;
//   apart: as handed, and the thread writes a number between its first and second emission that the first
//     slot reads: the second hand-over does not order it, a race the judge must fail.
// The main thread delivers the signals only after all were emitted (it waits on a relaxed flag, which orders
// nothing for ThreadSanitizer), by QCoreApplication::sendPostedEvents and without an event loop: an event
// loop's wake-up reads the event queue's file descriptor, which ThreadSanitizer takes for an ordering of what
// the other thread did before it posted, so the reports would depend on when the loop woke up.
#include "common/ThreadHandOver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

const int g_nSignals = 200;
bool g_bHanded = false;
bool g_bRace = false;
bool g_bArgument = false;
bool g_bApart = false;
std::atomic<int> g_nEmitted{0};
std::atomic<bool> g_bRewritten{false};
QString g_cShared;
int g_nArgument = 0;
int g_nBetween = 0;

void relaxedWait(const std::atomic<int>& in_nValue, int in_nAtLeast)
{
    while (in_nValue.load(std::memory_order_relaxed) < in_nAtLeast)
        std::this_thread::yield();
}

} // namespace

class Sender : public QObject
{
    Q_OBJECT
signals:
    void state(QString, int);
};

class Receiver : public QObject
{
    Q_OBJECT
public:
    int seen = 0;
    int calls = 0;

protected:
    bool event(QEvent* in_pEvent) override
    {
        if (g_bHanded && in_pEvent->type() == QEvent::MetaCall)
            ZELK_HAND_OVER_RECEIVE(in_pEvent);
        return QObject::event(in_pEvent);
    }

public slots:
    void onState(QString in_cCore, int in_nState)
    {
        seen += in_cCore.size() + in_nState;
        if (++calls == 1 && g_bApart)
            seen += g_nBetween;
        if (calls < g_nSignals)
            return;
        if (g_bRace) {
            while (!g_bRewritten.load(std::memory_order_relaxed))
                std::this_thread::yield();
            seen += g_cShared.size() + g_cShared.at(0).unicode();
        }
    }
};

namespace {

// As a library calls back into the code that emits: not inlined into the thread's loop, so that the
// reports of Qt's work in the emission have a frame of this file with any compiler.
Q_NEVER_INLINE void emitState(Sender& io_cSender, Receiver& io_cReceiver, int in_nIndex)
{
    const QString cCore = QStringLiteral("cpu%1").arg(in_nIndex);
    if (!g_bHanded)
        emit io_cSender.state(cCore, in_nIndex % 5);
    else if (g_bArgument)
        ZELK_HAND_OVER_EMIT(&io_cReceiver, &io_cSender, state, cCore, in_nIndex % 5 + g_nArgument);
    else
        ZELK_HAND_OVER_EMIT(&io_cReceiver, &io_cSender, state, cCore, in_nIndex % 5);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication cApp(argc, argv);
    const char* pMode = argc > 1 ? argv[1] : "";
    g_bRace = std::strcmp(pMode, "race") == 0;
    g_bArgument = std::strcmp(pMode, "argument") == 0;
    g_bApart = std::strcmp(pMode, "apart") == 0;
    g_bHanded = g_bRace || g_bArgument || g_bApart || std::strcmp(pMode, "handed") == 0;
    Sender cSender;
    Receiver cReceiver;
    QObject::connect(&cSender, &Sender::state, &cReceiver, &Receiver::onState, Qt::QueuedConnection);
    std::thread cThread([&] {
        g_cShared = QStringLiteral("shared");
        for (int i = 0; i < g_nSignals; ++i) {
            emitState(cSender, cReceiver, i);
            if (i == 0 && g_bApart)
                g_nBetween = 1;
            g_nEmitted.store(i + 1, std::memory_order_relaxed);
        }
        if (g_bRace) {
            g_cShared.fill(QLatin1Char('x'), 4096);
            g_bRewritten.store(true, std::memory_order_relaxed);
        }
    });
    if (g_bArgument)
        g_nArgument = 1;
    relaxedWait(g_nEmitted, g_nSignals);
    QCoreApplication::sendPostedEvents();
    cThread.join();
    return cReceiver.calls == g_nSignals ? 0 : 1;
}

#include "queued-handoff.moc"
