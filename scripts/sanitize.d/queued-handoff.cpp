// Checks the hand-over of queued calls to ThreadSanitizer and tsan-judge: a std::thread hands reports
// (QString, int) to an object of the main thread, and the call, run there, emits a signal of another object,
// as the debug engine's library callbacks do. Modes:
//   bare: queued by QMetaObject::invokeMethod, without HandOver::post and ZELK_HAND_OVER_RECEIVE;
//     ThreadSanitizer reports the main thread's reads of the call the thread made (with frames of this
//     program), which shows that the check below is not empty;
//   handed: the same through HandOver::post and ZELK_HAND_OVER_RECEIVE; no report;
//   race: as handed, and after its last post the thread rewrites a QString through Qt (QString::fill, which
//     reallocates it) that the last slot reads with nothing ordering the two: a real race, reported against
//     the allocation (the writes inside Qt are not seen), which the judge must fail;
//   argument: as handed, and every report carries a number that the main thread writes with nothing ordering
//     the two: a race in the posting statement, which the judge must fail;
//   apart: as handed, and the thread writes a number between its first and second post that the first slot
//     reads: the second hand-over does not order it, a race the judge must fail;
//   slot: as handed, and a slot connected directly to the signal reads a number that a third thread writes
//     with nothing ordering the two: a race in a slot of the handed-over signal, which the judge must fail.
// The main thread delivers the reports only after all were posted (it waits on a relaxed flag, which orders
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
#include <utility>

namespace {

const int g_nSignals = 200;
bool g_bHanded = false;
bool g_bRace = false;
bool g_bArgument = false;
bool g_bApart = false;
bool g_bSlot = false;
std::atomic<int> g_nPosted{0};
std::atomic<bool> g_bRewritten{false};
QString g_cShared;
int g_nArgument = 0;
int g_nBetween = 0;
int g_nThird = 0;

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

// As a library calls back into the code that posts: not inlined into the thread's loop, so that the
// reports of Qt's work in the post have a frame of this file with any compiler.
Q_NEVER_INLINE void postState(Sender& io_cSender, Receiver& io_cReceiver, int in_nIndex)
{
    const QString cCore = QStringLiteral("cpu%1").arg(in_nIndex);
    const int nState = in_nIndex % 5 + (g_bArgument ? g_nArgument : 0);
    auto cReport = [&io_cSender, cCore, nState] { emit io_cSender.state(cCore, nState); };
    if (g_bHanded)
        Morvanth::Common::HandOver::post(&io_cReceiver, std::move(cReport));
    else
        QMetaObject::invokeMethod(&io_cReceiver, std::move(cReport), Qt::QueuedConnection);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication cApp(argc, argv);
    const char* pMode = argc > 1 ? argv[1] : "";
    g_bRace = std::strcmp(pMode, "race") == 0;
    g_bArgument = std::strcmp(pMode, "argument") == 0;
    g_bApart = std::strcmp(pMode, "apart") == 0;
    g_bSlot = std::strcmp(pMode, "slot") == 0;
    g_bHanded = g_bRace || g_bArgument || g_bApart || g_bSlot || std::strcmp(pMode, "handed") == 0;
    Sender cSender;
    Receiver cReceiver;
    QObject::connect(&cSender, &Sender::state, &cReceiver, &Receiver::onState);
    // Without a context object: called directly, in the emitting thread.
    if (g_bSlot)
        QObject::connect(&cSender, &Sender::state, [&cReceiver] { cReceiver.seen += g_nThird; });
    std::thread cWriter([] {
        if (g_bSlot)
            g_nThird = 1;
    });
    std::thread cThread([&] {
        g_cShared = QStringLiteral("shared");
        for (int i = 0; i < g_nSignals; ++i) {
            postState(cSender, cReceiver, i);
            if (i == 0 && g_bApart)
                g_nBetween = 1;
            g_nPosted.store(i + 1, std::memory_order_relaxed);
        }
        if (g_bRace) {
            g_cShared.fill(QLatin1Char('x'), 4096);
            g_bRewritten.store(true, std::memory_order_relaxed);
        }
    });
    if (g_bArgument)
        g_nArgument = 1;
    relaxedWait(g_nPosted, g_nSignals);
    QCoreApplication::sendPostedEvents();
    cThread.join();
    cWriter.join();
    return cReceiver.calls == g_nSignals ? 0 : 1;
}

#include "queued-handoff.moc"
