#pragma once

#include <QTableWidget>

namespace Morvanth::Debugger {

// A table that reports its key presses.
class TableWidget : public QTableWidget
{
    Q_OBJECT

public:
    using QTableWidget::QTableWidget;

    // The width the column's shown rows take, whatever the header's stretch makes of it.
    int contentsWidth(int in_nColumn) const { return sizeHintForColumn(in_nColumn); }

signals:
    void keyPressed(QKeyEvent* in_pEvent);

protected:
    void keyPressEvent(QKeyEvent* in_pEvent) override;
};

} // namespace Morvanth::Debugger
