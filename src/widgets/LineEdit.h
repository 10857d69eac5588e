#pragma once

#include <QLineEdit>

namespace Morvanth {
namespace Widgets {

// A line edit that reports its keys to its owner: movement requests, moves by unit and typed keys,
// according to the option bits of KeyReporting.h. Its context menu reports Copy and Paste as keys.
class LineEdit : public QLineEdit
{
    Q_OBJECT

public:
    LineEdit(QWidget* in_pParent, int in_nOptions);

    virtual Q_SLOT bool isInputLocked() const;
    virtual Q_SLOT void setInputLocked(bool in_bLocked);

signals:
    void focusOut();
    void keyPressed(int in_nKey, int in_nModifiers, int in_nPosition);
    void movePosition(int in_eMoveType);
    void moveByUnit(bool in_bNext);

public slots:
    void onCopy(bool in_bChecked);
    void onPaste(bool in_bChecked);

protected:
    void keyPressEvent(QKeyEvent* in_pEvent) override;
    void focusOutEvent(QFocusEvent* in_pEvent) override;
    void contextMenuEvent(QContextMenuEvent* in_pEvent) override;

private:
    void plainKey(QKeyEvent* in_pEvent);
    void navigationKey(QKeyEvent* in_pEvent);
    bool atGroupBorder() const;

    int m_nOptions;
    bool m_bInputLocked = false;
};

} // namespace Widgets
} // namespace Morvanth
