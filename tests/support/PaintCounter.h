#pragma once

// Counts the paint events a widget and its children (those it has when counting starts) receive.
//
//     TestSupport::PaintCounter cCounter(&cWidget);
//     ...
//     QCOMPARE(cCounter.paints, 0);

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace TestSupport {

class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* in_pWidget)
    {
        in_pWidget->installEventFilter(this);
        for (QWidget* pChild : in_pWidget->findChildren<QWidget*>())
            pChild->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* in_pEvent) override
    {
        paints += in_pEvent->type() == QEvent::Paint;
        return false;
    }

    int paints = 0;
};

} // namespace TestSupport
