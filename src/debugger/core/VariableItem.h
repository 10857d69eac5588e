#pragma once

#include <QTreeWidgetItem>

namespace Morvanth::Debugger {

// A row of a variable view. Its details tip, the same in its four columns, is built when read from the
// path, type and value of the last refresh; a tip set on one column makes all four stored tips again.
class VariableItem : public QTreeWidgetItem
{
public:
    static const int Type = QTreeWidgetItem::UserType + 1;

    // The cells of the other item; no parent, no children.
    explicit VariableItem(const QTreeWidgetItem& in_cCells);
    VariableItem(const VariableItem& in_cOther);

    QVariant data(int in_nColumn, int in_nRole) const override;
    void setData(int in_nColumn, int in_nRole, const QVariant& in_cValue) override;
    // With its descendants, each of its own class.
    QTreeWidgetItem* clone() const override;

    // The details tip from now on; true when the tip shown changed.
    bool setDetails(const QString& in_cPath, const QString& in_cType, const QString& in_cValue);

    // Whether the type and size columns hold what a fill with these values leaves, untouched since.
    bool showsTypeColumns(quint64 in_nType, const QString& in_cTags, int in_nSize, bool in_bBits) const;
    // The type and size columns have just been filled with these values.
    void noteTypeColumns(quint64 in_nType, const QString& in_cTags, int in_nSize, bool in_bBits);

    // A copy of the item and its descendants, each of its own class.
    static QTreeWidgetItem* copyTree(const QTreeWidgetItem* in_pItem);

    // What column 0 holds under Qt::UserRole, as text, kept beside the cell so that it is read without a variant.
    const QString& storedPath() const { return m_cStoredPath; }

private:
    static const int s_nColumns = 4;

    QString detailsText() const;

    bool m_bDetails = false;
    // The type columns' fill, valid until a cell of those columns is set.
    bool m_bTypeColumns = false;
    bool m_bBits = false;
    int m_nSize = 0;
    quint64 m_nType = 0;
    QString m_cTags;
    QString m_cPath;
    QString m_cType;
    QString m_cValue;
    QString m_cStoredPath;
};

} // namespace Morvanth::Debugger
