#pragma once

#include <QComboBox>

// A combo box for table cells: the mouse wheel scrolls the table, not the value.
class ComboBox : public QComboBox
{
    Q_OBJECT

public:
    ComboBox();

protected:
    void wheelEvent(QWheelEvent* in_pEvent) override;
};
