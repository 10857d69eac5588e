#pragma once

#include <QTableWidget>

namespace Morvanth::Debugger {

// A table that reports its key presses.
class TableWidget : public QTableWidget
{
    Q_OBJECT

public:
    using QTableWidget::QTableWidget;

signals:
    void keyPressed(QKeyEvent* in_pEvent);

protected:
    void keyPressEvent(QKeyEvent* in_pEvent) override;
};

} // namespace Morvanth::Debugger
