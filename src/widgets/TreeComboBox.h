#pragma once

#include <QComboBox>
#include <QList>
#include <QPair>
#include <QVariant>

class QTreeView;

namespace Morvanth {
namespace Widgets {

// A combo box whose popup is a fully expanded tree: items are grouped under branch items, and choosing a
// branch chooses its first leaf. Item positions number every item of the tree in pre-order.
class TreeComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TreeComboBox(QWidget* in_pParent = nullptr);

    // One item per path: the text before the first separator names its group (consecutive paths of one
    // group share it), the rest the leaf; both carry the path's data. Replaces (and deletes) the model.
    void setItems(const QList<QPair<QString, QVariant>>& in_cItems, QChar in_cSeparator);
    // Selects the first item below the top level whose data in that role equals the value.
    bool selectData(const QVariant& in_cValue, int in_nRole = Qt::UserRole);

    virtual int count() const;
    virtual QVariant itemData(int in_nPosition, int in_nRole = Qt::UserRole) const;
    virtual void setCurrentIndex(int in_nPosition);
    virtual void setCurrentText(const QString& in_cText);
    virtual void setModel(QAbstractItemModel* in_pModel);

    void showPopup() override;
    void hidePopup() override;
    bool eventFilter(QObject* in_pWatched, QEvent* in_pEvent) override;

public slots:
    // Deletes the model and leaves the combo box empty.
    void clear();

private:
    // Selects the first leaf below the item; the item itself only when forced.
    bool selectIndex(QModelIndex in_cIndex, bool in_bForce);
    void selectExactly(const QModelIndex& in_cIndex);
    // The item at a position; past either end the last top-level item.
    QModelIndex indexAt(int in_nPosition) const;
    void replaceModel(QAbstractItemModel* in_pModel);

    QTreeView* m_pView;
};

} // namespace Widgets
} // namespace Morvanth
