#pragma once

#include "debugger/core/CoreWidget.h"

#include <QHash>
#include <QList>
#include <QVector>
#include <QVariant>

#include <functional>

class QTreeWidgetItem;

namespace Morvanth::Debugger {

class TreeWidget;

// One new value for CoreTree::updateValues.
struct ValueUpdate
{
    QTreeWidgetItem* item = nullptr; // null entries are skipped
    QString text;                    // the new value
    QVariant data;                   // stored with it
    bool dimmed = false;             // shown grey, a change marked orange instead of red
};

// A view whose content is one tree with the columns "Variable", "Value" and a narrow third one. Items are
// addressed by path: each stores in column 0 under Qt::UserRole its parent's path, '/' and its own name.
class CoreTree : public CoreWidget
{
    Q_OBJECT

public:
    enum UpdateFlag : int {
        MarkChanges = 1, // a changed value turns red (orange when dimmed)
        ResetColors = 2  // the value colour starts again from the plain one
    };

    CoreTree(CoreServices* in_pServices, bool in_bClearOnEmptyList);

    QVBoxLayout* createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf) override;
    void dockAttached() override;
    void coreListUpdated(const QStringList& in_cCores) override;
    // Column widths in the group "columns" of the first settings object.
    void saveState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings) override;
    void restoreState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings) override;

    virtual void clear();
    // A new item under the parent with the text in column 0; with a null parent the caller places it.
    virtual QTreeWidgetItem* createItem(QTreeWidgetItem* in_pParent, const QString& in_cText);

    // The item of that stored path below the parent (the whole tree for null), looking inside items whose
    // path begins the path; with after, the next such item after it.
    QTreeWidgetItem* findItem(const QString& in_cPath, QTreeWidgetItem* in_pParent, bool in_bExpandedOnly,
                              const QTreeWidgetItem* in_pAfter = nullptr) const;
    // Finds or makes the items of the path's components after the prefix, one level at a time.
    QTreeWidgetItem* findOrCreateItem(const QString& in_cPath, const QString& in_cPrefix, QTreeWidgetItem* in_pParent,
                                      const QTreeWidgetItem* in_pAfter);
    // Makes the new row of a path with the text as createItem and the fill would leave it; null: it cannot.
    using MakeRow = std::function<QTreeWidgetItem*(const QString&, const QString&)>;
    // The items of the paths, found or made below the parent; fill runs on each, with its stored path, before new
    // rows enter the tree. The last row of a path is made by make when given. Fill leaves rows and stored paths
    // alone.
    void addItems(QTreeWidgetItem* in_pParent, const QString& in_cPrefix, const QStringList& in_cPaths,
                  QList<QTreeWidgetItem*>* out_pItems = nullptr,
                  const std::function<void(QTreeWidgetItem*, const QString&)>& in_fFill = nullptr,
                  const MakeRow& in_fMake = nullptr);
    static QString itemPath(QTreeWidgetItem* in_pItem);
    bool isTopLevelItem(QTreeWidgetItem* in_pItem) const;
    // Takes out and deletes every child of the item.
    void removeChildren(QTreeWidgetItem* in_pItem);
    void updateValues(const ValueUpdate* in_pUpdates, int in_nCount, int in_nFlags);
    // updateValues with the tree's model quiet: io_cChanged[i] is set when update i changed a cell, and the
    // caller tells the tree of those rows (TreeWidget::notifyRowsChanged).
    void updateValuesQuietly(const ValueUpdate* in_pUpdates, int in_nCount, int in_nFlags, QVector<bool>& io_cChanged);

    TreeWidget* tree() const;
    static QString storedPath(const QTreeWidgetItem* in_pItem);

protected:
    // What every new row is a copy of before its text.
    static const QTreeWidgetItem& blankItem();

    bool m_bClearOnEmptyList;

private:
    // One update of updateValues; true when a cell changed.
    // With boxes false, no item widget is a combo box.
    bool updateValue(const ValueUpdate& in_cUpdate, int in_nFlags, bool in_bBoxes);
    // Whether a combo box is among the tree's widgets, item widgets included.
    bool hasComboBoxes() const;

    // Items by stored path (several items of one path in no set order); kept while addItems runs.
    using PathIndex = QMultiHash<QString, QTreeWidgetItem*>;
    struct NewRows;

    // A row of the tree in depth-first order: the same rows hold the same items with the same paths.
    struct ShapeRow
    {
        const QTreeWidgetItem* item;
        int children;
        QString path;
    };
    // An add at the top that found every path: what it was given, the items found and the rows it saw.
    struct FoundRows
    {
        QString prefix;
        QStringList paths;
        QVector<QTreeWidgetItem*> items;
        QVector<ShapeRow> rows;
    };
    FoundRows m_cFound;

    static void collectShape(const QTreeWidgetItem* in_pItem, QVector<ShapeRow>& io_cRows);
    // Whether the item's descendants are the rows from io_nRow on; io_nRow moves past them.
    static bool hasShape(const QTreeWidgetItem* in_pItem, const QVector<ShapeRow>& in_cRows, int& io_nRow);

    QTreeWidgetItem* findIndexed(const QString& in_cPath, QTreeWidgetItem* in_pStart, const PathIndex& in_cIndex,
                                 const NewRows* in_pNew = nullptr) const;
    QTreeWidgetItem* findOrCreate(const QString& in_cPath, const QString& in_cPrefix, QTreeWidgetItem* in_pParent,
                                  const QTreeWidgetItem* in_pAfter, PathIndex* io_pIndex, NewRows* io_pNew = nullptr,
                                  const MakeRow* in_pMake = nullptr);
    void copyTree(const TreeWidget* in_pSource);
    // The items the last add at the top found for every path, when the rows are those it left.
    const QVector<QTreeWidgetItem*>* foundAgain(const QString& in_cPrefix, const QStringList& in_cPaths) const;
    void rememberFound(const QString& in_cPrefix, const QStringList& in_cPaths, QVector<QTreeWidgetItem*>&& in_cItems);
    static void setStoredPath(QTreeWidgetItem* in_pItem, const QString& in_cPath, PathIndex* io_pIndex);
};

} // namespace Morvanth::Debugger
