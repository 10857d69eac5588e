#pragma once

#include <QTreeWidget>
#include <QVector>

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

    // A row with changed cells: bit i of columns stands for column i.
    struct ChangedRow
    {
        QTreeWidgetItem* item;
        uint columns;
    };
    // Tells the view of the changed cells, made while the model was quiet. Few cells of rows on screen are told one
    // by one, so that the view repaints those alone (a span of cells repaints it whole); others as notifyRowsChanged.
    void notifyCellsChanged(const QVector<ChangedRow>& in_cRows);

signals:
    void keyPressed(QKeyEvent* in_pEvent);

protected:
    void keyPressEvent(QKeyEvent* in_pEvent) override;

private:
    // Whether the row is shown between the top and bottom rows on screen (no bottom: the rows end above it).
    bool isOnScreen(const QTreeWidgetItem* in_pItem, const QTreeWidgetItem* in_pTop,
                    const QTreeWidgetItem* in_pBottom) const;
    // The child indices from the top level down to the item: orders items as the tree shows them.
    QList<int> position(const QTreeWidgetItem* in_pItem) const;
};

} // namespace Morvanth::Debugger
