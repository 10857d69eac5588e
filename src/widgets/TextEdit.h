#pragma once

#include <QTextEdit>

namespace Morvanth {
namespace Widgets {

// The text edit twin of LineEdit: reports its keys to its owner according to the option bits of
// KeyReporting.h; in navigation mode Up and Down at the first and last line, and Left and Right at the
// document's ends, become movement requests. Its context menu reports Copy and Paste as keys.
class TextEdit : public QTextEdit
{
    Q_OBJECT

public:
    TextEdit(QWidget* in_pParent, int in_nOptions);

    virtual Q_SLOT bool isInputLocked() const;
    virtual Q_SLOT void setInputLocked(bool in_bLocked);

signals:
    void focusOut();
    void keyPressed(int in_nKey, int in_nModifiers, int in_nPosition);
    void movePosition(int in_eMoveType);
    void moveByUnit(bool in_bNext);
    // After the pane handled a mouse button's release: a click has placed the cursor.
    void mouseReleased();

public slots:
    void onCopy(bool in_bChecked);
    void onPaste(bool in_bChecked);

protected:
    void keyPressEvent(QKeyEvent* in_pEvent) override;
    void mouseReleaseEvent(QMouseEvent* in_pEvent) override;
    void focusOutEvent(QFocusEvent* in_pEvent) override;
    void contextMenuEvent(QContextMenuEvent* in_pEvent) override;

private:
    void plainKey(QKeyEvent* in_pEvent);
    bool reportDocumentBorder(QKeyEvent* in_pEvent);
    void navigationKey(QKeyEvent* in_pEvent);
    bool atGroupBorder() const;
    int collapseSelection();

    int m_nOptions;
    bool m_bInputLocked = false;
};

} // namespace Widgets
} // namespace Morvanth
