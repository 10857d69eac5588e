#pragma once

#include <QComboBox>

// A combo box on a settings page or in a table cell: the mouse wheel changes its value only while it has the focus
// the user gave it (a click, Tab or a shortcut; the wheel gives none); otherwise the wheel scrolls the page or the
// table it lies in.
class ComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBox(QWidget* in_pParent = nullptr);

protected:
    void wheelEvent(QWheelEvent* in_pEvent) override;
    void focusInEvent(QFocusEvent* in_pEvent) override;
    void focusOutEvent(QFocusEvent* in_pEvent) override;

private:
    bool m_bChosen = false;
};
