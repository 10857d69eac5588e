/*
 * Checks an event object that calls a member function of its owner after a delay, or at once.
 * Triggers go in through trigger(), and an Owner records which event called, under which name and
 * when. The delayed cases need a running event loop, which the waits supply, and the waits after a
 * call are there to catch calls that should not come.
 */
#include "common/DelayEvent.h"

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QHash>
#include <QtTest>

#include <memory>

using Morvanth::Helper::DelayEvent;

namespace {

// An owner that records each call: which event, with which name, when.
class Owner
{
public:
    // Keeps the event's address, so a test can tell an original from its copy although both have
    // the same name.
    void onDelayEventFired(const DelayEvent& in_cEvent)
    {
        m_cEvents.append(&in_cEvent);
        m_cNames.append(in_cEvent.name());
        m_cTimes.append(m_cClock.elapsed());
    }

    QElapsedTimer m_cClock;
    // For comparing addresses only; an entry may outlive the event it points to.
    QVector<const DelayEvent*> m_cEvents;
    QStringList m_cNames;
    QVector<qint64> m_cTimes;
};

} // namespace

class TestDelayEvent : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void newEventIsIdleSingleShot();
    void burstGivesOneCallAfterTheLast();
    void immediateCancelsWaitingCall();
    void destroyedEventNeverCalls();
    void copyCallsSameSlotWithCopy();
    void eventsInHashByName();
    void defaultEventDoesNothing();

private:
    Owner m_cOwner;
};

void TestDelayEvent::init()
{
    // Assigning a new Owner also resets its clock, so the clock is started after this and not
    // before.
    m_cOwner = Owner();
    m_cOwner.m_cClock.start();
}

void TestDelayEvent::newEventIsIdleSingleShot()
{
    DelayEvent cEvent(QStringLiteral("core0"), 100, &m_cOwner, &Owner::onDelayEventFired);
    QCOMPARE(cEvent.name(), QStringLiteral("core0"));
    QVERIFY(cEvent.isSingleShot());
    QVERIFY(!cEvent.isActive());
    QVERIFY(!cEvent.parent());
    // Shows that the class has its own Q_OBJECT; without it the name of the base class would be
    // returned.
    QCOMPARE(cEvent.metaObject()->className(), "Morvanth::Helper::DelayEvent");
    // Longer than the 100 ms interval, so a timer started by the constructor would have called by
    // now.
    QTest::qWait(150);
    QVERIFY(m_cOwner.m_cEvents.isEmpty());
}

void TestDelayEvent::burstGivesOneCallAfterTheLast()
{
    DelayEvent cEvent(QStringLiteral("burst"), 100, &m_cOwner, &Owner::onDelayEventFired);
    cEvent.trigger(false);
    QTest::qWait(10);
    cEvent.trigger(false);
    QTest::qWait(10);
    cEvent.trigger(false);
    const qint64 nLastTrigger = m_cOwner.m_cClock.elapsed();
    QVERIFY(cEvent.isActive());
    QTRY_COMPARE_WITH_TIMEOUT(m_cOwner.m_cEvents.size(), 1, TestSupport::scaledTime(2000));
    // Outlasts the interval again, to show that the earlier triggers left no call of their own
    // behind.
    QTest::qWait(200);
    QCOMPARE(m_cOwner.m_cEvents.size(), 1);
    QCOMPARE(m_cOwner.m_cEvents[0], &cEvent);
    // A coarse timer may fire up to 5 % early; a call due to the first trigger would come 80 ms after the last.
    const qint64 nDelay = m_cOwner.m_cTimes[0] - nLastTrigger;
    QVERIFY2(nDelay >= 90, qPrintable(QString::number(nDelay)));
}

void TestDelayEvent::immediateCancelsWaitingCall()
{
    DelayEvent cEvent(QStringLiteral("now"), 100, &m_cOwner, &Owner::onDelayEventFired);
    cEvent.trigger(false);
    QTest::qWait(20);
    cEvent.trigger(true);
    // Checked without waiting: trigger(true) has to call the owner before it returns.
    QCOMPARE(m_cOwner.m_cEvents.size(), 1);
    QVERIFY(!cEvent.isActive());
    QTest::qWait(200);
    QCOMPARE(m_cOwner.m_cEvents.size(), 1);
}

void TestDelayEvent::destroyedEventNeverCalls()
{
    auto pEvent = std::make_unique<DelayEvent>(QStringLiteral("gone"), 50, &m_cOwner, &Owner::onDelayEventFired);
    pEvent->trigger(false);
    QTest::qWait(10);
    pEvent.reset();
    QTest::qWait(150);
    QVERIFY(m_cOwner.m_cEvents.isEmpty());
}

// A copy takes over name, interval, owner and slot, but not the running wait.
void TestDelayEvent::copyCallsSameSlotWithCopy()
{
    DelayEvent cOriginal(QStringLiteral("orig"), 50, &m_cOwner, &Owner::onDelayEventFired);
    cOriginal.trigger(false);
    DelayEvent cCopy(cOriginal);
    QVERIFY(!cCopy.isActive());
    QCOMPARE(cCopy.name(), QStringLiteral("orig"));
    cCopy.trigger(true);
    QCOMPARE(m_cOwner.m_cEvents, QVector<const DelayEvent*>{&cCopy});
    // Each has its own timer: the original's wait goes on, the copy waits with the same interval.
    cCopy.trigger(false);
    // Three calls in all: the copy's immediate one, the original's delayed one and the copy's
    // delayed one. No events run before this line, so the original cannot have called earlier.
    QTRY_COMPARE_WITH_TIMEOUT(m_cOwner.m_cEvents.size(), 3, TestSupport::scaledTime(2000));
    QVERIFY(m_cOwner.m_cEvents.contains(&cOriginal));
    QCOMPARE(m_cOwner.m_cEvents.count(&cCopy), 2);
}

// Owners keep per-core events in a hash; the slot tells them apart by name.
void TestDelayEvent::eventsInHashByName()
{
    QHash<QString, DelayEvent> cEvents;
    for (const QString& cCore : {QStringLiteral("core0"), QStringLiteral("core1")})
        cEvents.insert(cCore, DelayEvent(cCore, 30, &m_cOwner, &Owner::onDelayEventFired));
    cEvents[QStringLiteral("core1")].trigger(false);
    cEvents[QStringLiteral("core0")].trigger(false);
    // Replacing a waiting entry stops its wait.
    const DelayEvent cFresh(QStringLiteral("core0"), 30, &m_cOwner, &Owner::onDelayEventFired);
    // Assigns over the stored event, so assignment must stop the timer that core0 has running, or
    // its call would appear beside that of core1.
    cEvents.insert(QStringLiteral("core0"), cFresh);
    QTRY_COMPARE_WITH_TIMEOUT(m_cOwner.m_cNames.size(), 1, TestSupport::scaledTime(2000));
    QTest::qWait(100);
    QCOMPARE(m_cOwner.m_cNames, QStringList{QStringLiteral("core1")});
    QCOMPARE(m_cOwner.m_cEvents[0], &cEvents[QStringLiteral("core1")]);
}

void TestDelayEvent::defaultEventDoesNothing()
{
    QHash<QString, DelayEvent> cEvents;
    // Looking up a missing key creates a default event, which has no owner to call. Triggering it,
    // or a copy of it, must neither start a timer nor crash.
    DelayEvent& cEvent = cEvents[QStringLiteral("missing")];
    QVERIFY(cEvent.name().isEmpty());
    QVERIFY(cEvent.isSingleShot());
    cEvent.trigger(false);
    QVERIFY(!cEvent.isActive());
    cEvent.trigger(true);
    DelayEvent cCopy(cEvent);
    cCopy.trigger(true);
    QTest::qWait(20);
    QVERIFY(m_cOwner.m_cEvents.isEmpty());
}

QTEST_MAIN(TestDelayEvent)
#include "tst_delayevent.moc"
