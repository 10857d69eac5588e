#pragma once

#include "debugger/core/CoreTreeValues.h"
#include "debugger/engine/VariableId.h"

#include <QComboBox>

namespace Morvanth::Debugger {

class VariableManager;
struct VariableRecord;

// The common base of the variable views: items bound to variable paths of the engine's variable manager,
// members resolved one level ahead on expansion, arrays grown in steps, type tags and sizes, and the
// variable context menu.
class CoreVariableTree : public CoreTreeValues
{
    Q_OBJECT

public:
    // The value cell's enumerator box; its context menu is the view's.
    class CoreComboBox : public QComboBox
    {
    public:
        CoreComboBox(QTreeWidget* in_pTree, QWidget* in_pParent);

    protected:
        void contextMenuEvent(QContextMenuEvent* in_pEvent) override;

    private:
        QTreeWidget* m_pTree;
    };

    CoreVariableTree(CoreServices* in_pServices, bool in_bClearWhenNoCores);

    void restoreState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings) override;
    QVBoxLayout* createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf) override;
    void saveState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings) override;
    QTreeWidgetItem* createItem(QTreeWidgetItem* in_pParent, const QString& in_cText) override;
    void updateItem(QTreeWidgetItem* in_pItem, int in_nFlags) override;
    void clearItems(bool in_bHighPriority) override;
    void prepareContextMenu(QTreeWidgetItem* in_pItem, QAction** out_pLastAction) override;
    void prepareExpand(QTreeWidgetItem* in_pItem) override;
    bool valueText(QTreeWidgetItem* in_pItem, QString& out_cText) override;
    bool valueAddress(QTreeWidgetItem* in_pItem, uchar& out_nAddressSpace, quint64& out_nAddress) override;
    bool canShowMemory(QTreeWidgetItem* in_pItem, bool in_bByValue) override;
    bool isReadOnly(QTreeWidgetItem* in_pItem) override;
    bool refreshItems(QTreeWidgetItem* in_pFrom, int in_nFlags) override;
    void currentCoreStateChanged(int in_nState) override;
    bool write(QTreeWidgetItem* in_pItem, const QString& in_cText) override;

    virtual void editValue(QTreeWidgetItem* in_pItem);
    virtual bool showMoreElements(QTreeWidgetItem* in_pArrayItem);
    virtual VariableId variableId(QTreeWidgetItem* in_pItem, bool in_bCheckKnown);
    virtual void collectShownItems(QTreeWidgetItem* in_pParent, QList<QTreeWidgetItem*>& io_cItems);

    void addVariables(QTreeWidgetItem* in_pParent, const QString& in_cCore, const QStringList& in_cPaths,
                      const QStringList& in_cExpandPaths);
    void addChildVariables(QTreeWidgetItem* in_pParent, const VariableList& in_cChildren);
    bool findItems(const VariableId& in_cId, QTreeWidgetItem* in_pFrom, QList<QTreeWidgetItem*>& out_cItems);
    void setDetailsToolTip(QTreeWidgetItem* in_pItem);
    // True when a tip changed.
    bool setDetailsToolTip(QTreeWidgetItem* in_pItem, const VariableId& in_cId);
    // The same from the record's type text and value; no type: no record.
    bool setDetails(QTreeWidgetItem* in_pItem, const VariableId& in_cId, const QString* in_pType,
                    const QString& in_cValue);
    void expandStoredPaths(const QStringList& in_cPaths, QTreeWidgetItem* in_pItem);
    void findReferences(QTreeWidgetItem* in_pItem);
    void updateComboBox(QTreeWidgetItem* in_pItem, const VariableRecord& in_cRecord);
    // Takes the item out (with parents left empty) and deletes it.
    void discardItem(QTreeWidgetItem* in_pItem);
    // The pending edit and the search hit let go of the item's descendants, about to be deleted.
    void forgetItemsBelow(QTreeWidgetItem* in_pItem);
    static bool isBelow(const QTreeWidgetItem* in_pItem, const QTreeWidgetItem* in_pAncestor);

    static bool isEditable(const VariableRecord& in_cRecord);
    // The size column's text: the number right-aligned in six characters, "b" for bits.
    static QString sizeText(int in_nSize, bool in_bBits);
    // The same, made anew.
    static QString makeSizeText(int in_nSize, bool in_bBits);
    // Type handle, type tags and size of a variable item.
    void setTypeColumns(QTreeWidgetItem* in_pItem, quint64 in_nType, const QString& in_cTags, const VariableId& in_cId);
    void setTypeColumns(QTreeWidgetItem* in_pItem, quint64 in_nType, const QString& in_cTags, int in_nSize, bool in_bBits);

    VariableManager* variableManager() const;
    // A pending rebuild of the core's lists is done now, before a high-priority pass looks at them.
    void flushLists(int in_nFlags);

    // The details tip of the variable at the path: type, name and value, escaped for rich text.
    static QString detailsToolTip(const QString& in_cPath, const QString& in_cType, const QString& in_cValue);

private slots:
    void onAddWatchAction();
    void onComboboxIndexChanged(int in_nIndex);
    void onDataBreakpoint();
    void onFindReferencesAction();
    void onGotoMemory();
    void onFormatChanged();
    void onItemDoubleClicked(QTreeWidgetItem* in_pItem, int in_nColumn);
    void onResetFormatAction();
    void onVariableReload(Morvanth::Debugger::VariableId in_sId);
    void onVariableShow(Morvanth::Debugger::VariableId in_sId, bool in_bRaise);
    void onListsChanged(const QString& in_cCoreName);
    void onListsRemoved(const Morvanth::Debugger::VariableList& in_cVariableList);

private:
    bool togglesOnDoubleClick(QTreeWidgetItem* in_pItem) const;
    // collectShownItems, with the items' ids.
    void collectShown(QTreeWidgetItem* in_pParent, QList<QTreeWidgetItem*>& io_cItems, VariableList& io_cIds);
    // With the ids from io_nIds on: those in the list are given the texts, the others appended.
    void collectShown(const QString& in_cCore, QTreeWidgetItem* in_pParent, QList<QTreeWidgetItem*>& io_cItems,
                      VariableList& io_cIds, int& io_nIds);
    static void putId(VariableList& io_cIds, int& io_nIds, const VariableId& in_cId);
    // The variable's own address with the current item's id; null when there is none.
    const void* currentVariableAddress(VariableId& out_cId);
    void setComboStyle(QComboBox* in_pBox, QTreeWidgetItem* in_pItem) const;
    // Sets the tip of every column; true when one changed.
    static bool setToolTips(QTreeWidgetItem* in_pItem, const QString& in_cText);

    // Whether the pass reads the values (an expansion always does).
    bool passReads(QTreeWidgetItem* in_pFrom, int in_nFlags);

    // Names and values are shown whole: their columns grow to the texts shown.
    void widenTextColumns();

    // What every new row is a copy of before its text.
    static const QTreeWidgetItem& blankRow();
    // The cells of a blank row once its type columns are filled with these values, kept for the next rows.
    static const QTreeWidgetItem& typeColumnsRow(quint64 in_nType, const QString& in_cTags, int in_nSize, bool in_bBits);
    // Sets the type and size columns, every cell of them.
    static void fillTypeColumns(QTreeWidgetItem* in_pItem, quint64 in_nType, const QString& in_cTags, int in_nSize,
                                bool in_bBits);

    // The ids of the last refresh's rows, kept as objects for the next refresh.
    VariableList m_cRefreshIds;
    bool m_bRefreshIdsInUse = false;
    // The core stopped or its lists changed since the values were last read: the next pass reads them, a
    // high-priority one included.
    bool m_bValuesOwed = false;
    // The last high-priority pass read the values: the low-priority pass after it has nothing new to read.
    bool m_bReadEarly = false;
};

} // namespace Morvanth::Debugger
