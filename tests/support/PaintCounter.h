#pragma once

// Counts the paint events a widget and its children (those it has when counting starts) receive.
//
//     TestSupport::PaintCounter cCounter(&cWidget);
//     ...
//     QCOMPARE(cCounter.paints, 0);
//     QVERIFY(cCounter.region.subtracted(cRect).isEmpty()); // the widget itself, in its coordinates

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

namespace TestSupport {

class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* in_pWidget) : m_pWidget(in_pWidget)
    {
        in_pWidget->installEventFilter(this);
        for (QWidget* pChild : in_pWidget->findChildren<QWidget*>())
            pChild->installEventFilter(this);
    }

    bool eventFilter(QObject* in_pObject, QEvent* in_pEvent) override
    {
        if (in_pEvent->type() != QEvent::Paint)
            return false;
        ++paints;
        if (in_pObject == m_pWidget)
            region += static_cast<QPaintEvent*>(in_pEvent)->region();
        return false;
    }

    int paints = 0;
    QRegion region;

private:
    QWidget* m_pWidget;
};

// Waits until the widget has gone 100 ms without a paint (at most a scaled 10 s), so that a count started
// afterwards sees only the paints of what comes after.
inline void settlePaints(QWidget* in_pWidget)
{
    PaintCounter cCounter(in_pWidget);
    QElapsedTimer cTimer;
    cTimer.start();
    int nSeen = -1;
    while (nSeen != cCounter.paints && cTimer.elapsed() < scaledTime(10000)) {
        nSeen = cCounter.paints;
        QTest::qWait(100);
    }
}

} // namespace TestSupport
