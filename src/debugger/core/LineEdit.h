#pragma once

#include <QLineEdit>

class QKeyEvent;

namespace Morvanth::Debugger {

// The watch name editor: reports Backspace, Delete, Up and Down; Backspace and Delete take one more
// character with a selected completion.
class LineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

signals:
    void keyPressed(QLineEdit* in_pLineEdit, QKeyEvent* in_pEvent);

protected:
    void keyPressEvent(QKeyEvent* in_pEvent) override;
};

} // namespace Morvanth::Debugger
