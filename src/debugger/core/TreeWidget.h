#pragma once

#include <QTreeWidget>

namespace Morvanth::Debugger {

// A tree with extended selection that reports its key presses and copies the selected items on Ctrl+C.
class TreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TreeWidget(QWidget* in_pParent = nullptr);

    // One line "path = value" per selected item below the highest selected item's parent, in tree order.
    QString selectionText() const;
    void copySelection();
    // Widens the column to the texts it shows; it never narrows.
    void widenColumnToContents(int in_nColumn);

    // Tells the view of changed cells of the rows (in tree order), made while the model was quiet: one
    // notification per parent, spanning its first to last listed row and every column.
    void notifyRowsChanged(const QList<QTreeWidgetItem*>& in_cRows);

signals:
    void keyPressed(QKeyEvent* in_pEvent);

protected:
    void keyPressEvent(QKeyEvent* in_pEvent) override;
};

} // namespace Morvanth::Debugger
