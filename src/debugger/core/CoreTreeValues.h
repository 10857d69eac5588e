#pragma once

#include "debugger/core/CoreTree.h"

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <string>

class QAction;
class QKeyEvent;
class QMenu;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace Morvanth::Debugger {

// The search box: Up and Down step through the matches.
class CoreLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

signals:
    void previous();
    void next();

protected:
    void keyPressEvent(QKeyEvent* in_pEvent) override;
};

// A tree of values of one core: a search row, in-place editing of the value column written back by the
// subclass, the common context-menu entries, work deferred while the view is hidden, and the expanded
// items remembered per core.
class CoreTreeValues : public CoreTree
{
    Q_OBJECT

public:
    // Bits of the flags of updateItem and refreshItems.
    enum ValueFlag : int {
        MarkFlag = 1,
        ResetFlag = 2,
        ExplicitFlag = 4,
        HighPriorityFlag = 8,
        ExpandFlag = 16
    };

    // One core's expanded items: paths of column-0 texts, each preceded by "/".
    struct ExpandedItems
    {
        std::string coreURI;
        QStringList paths;
    };

    CoreTreeValues(CoreServices* in_pServices, bool in_bClearOnEmptyList);
    ~CoreTreeValues() override;

    void restoreState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings) override;
    QVBoxLayout* createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf) override;
    bool updateData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh) override;
    void saveState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings) override;
    void setCoreName(const QString& in_cCore) override;
    void coreListUpdated(const QStringList& in_cCores) override;
    void currentCoreStateChanged(int in_nState) override;
    void clear() override;

    virtual void updateItem(QTreeWidgetItem* in_pItem, int in_nFlags) = 0;
    virtual bool deleteCurrentItem();
    virtual bool editCurrentItem();
    virtual void clearItems(bool in_bHighPriority) = 0;
    virtual void prepareContextMenu(QTreeWidgetItem* in_pItem, QAction** out_pLastAction) = 0;
    virtual void createMemoryMenu(QTreeWidgetItem* in_pItem, bool in_bByValue, int in_nAddressSpace,
                                  QAction** out_pDataBreakpointAction, QList<QAction*>* out_pMemoryActions);
    virtual void prepareExpand(QTreeWidgetItem* in_pItem);
    virtual bool valueText(QTreeWidgetItem* in_pItem, QString& out_cText) = 0;
    // The item's value taken as an address (64 bits); space 0xff is the core's default space.
    virtual bool valueAddress(QTreeWidgetItem* in_pItem, uchar& out_nAddressSpace, quint64& out_nAddress) = 0;
    virtual bool canShowMemory(QTreeWidgetItem* in_pItem, bool in_bByValue);
    virtual bool isReadOnly(QTreeWidgetItem* in_pItem);
    virtual bool isReadSensitive(QTreeWidgetItem* in_pItem);
    virtual bool refreshItems(QTreeWidgetItem* in_pFrom, int in_nFlags);
    virtual void removeItem(QTreeWidgetItem* in_pItem);
    virtual bool reloadItems(bool in_bHighPriority);
    virtual bool write(QTreeWidgetItem* in_pItem, const QString& in_cText) = 0;
    virtual void restoreExpandedItems();

    bool beginEdit(QTreeWidgetItem* in_pItem);
    void openValueEditor(QTreeWidgetItem* in_pItem, const QString& in_cText);
    void stepSearch(bool in_bForward);
    void showSearchHit(const QString& in_cText);
    void markSearchHit(QTreeWidgetItem* in_pItem, bool in_bOn);
    static void findItemsByName(QTreeWidget* in_pTree, const QString& in_cName, bool in_bExact,
                                QList<QTreeWidgetItem*>& out_cItems);
    static QTreeWidgetItem* findChildByPath(QTreeWidgetItem* in_pParent, const QString& in_cPath);
    void rememberExpandedItems();
    void addDataBreakpoint(const void* in_pLogicalAddress);
    // The two halves of addDataBreakpoint: the address's value (false without the core's library or the
    // value), and the question, after which nothing of the view is used. The address can go before it.
    bool dataBreakpointAddress(const void* in_pLogicalAddress, uint64_t& out_nAddress);
    void askDataBreakpoint(uint64_t in_nAddress);
    bool canRefresh(int in_nFlags);
    void setEditingItem(QTreeWidgetItem* in_pItem) { m_pEditItem = in_pItem; }
    void setSearchHit(QTreeWidgetItem* in_pItem) { m_pSearchHit = in_pItem; }
    void forceVisible();
    void restoreVisible();
    bool isReloadNeeded(int in_nFlags) const;
    void setReloadNeeded(int in_nFlags, bool in_bNeeded);
    void setRefreshPending(int in_nFlags, bool in_bPending);
    int contextMenuColumn() const { return m_nMenuColumn; }
    void connectItemChanged();
    void disconnectItemChanged();
    void connectItemExpanded();
    void disconnectItemExpanded();

    // The number formats of the core-debug library, ascending, and their names.
    static QList<int> formatCodes();
    static QString formatName(int in_nFormat);

    CoreLineEdit* searchBox() const { return m_pSearch; }
    QSpinBox* searchSpin() const { return m_pSpin; }
    QTreeWidgetItem* searchHit() const { return m_pSearchHit; }
    QTreeWidgetItem* editItem() const { return m_pEditItem; }
    bool isViewVisible() const { return m_bVisible; }
    // Counts the rebuilds of the rows: an item held across a call is used only while this is unchanged.
    quint64 rowsBuilt() const { return m_nRowsBuilt; }
    const QList<ExpandedItems>& expandedItems() const { return m_cExpandedItems; }

public slots:
    void onCopy();
    void onCurrentItemChanged(QTreeWidgetItem* in_pCurrent, QTreeWidgetItem* in_pPrevious);
    void onCustomContextMenuRequested(const QPoint& in_cPos);
    void onDataBreakpoint();
    void onGotoMemory();
    void onItemChanged(QTreeWidgetItem* in_pItem, int in_eColumn);
    void onItemDoubleClicked(QTreeWidgetItem* in_pItem, int in_nColumn);
    void onItemExpanded(QTreeWidgetItem* in_pItem);
    void onItemPrevious();
    void onItemNext();
    void onKeyPressed(QKeyEvent* in_pEvent);
    void onRefresh();
    void onSearchChanged(const QString& in_cText);
    void onSearchClicked();
    void onShowDisassembly();
    void onShowSource();
    void onSpinChanged(int in_nValue);
    void onSymbolsChanged(const QString& in_cCoreName, bool in_bShowSymbols);
    void onVisibilityChanged(bool in_bVisible);

private:
    // Visible and, when docked, with something of the view on screen.
    bool shownInDock() const;
    // The current item's value as a logical address, in the given space (-1: the item's, its default
    // being the core's data or program space); null when there is none. The caller frees it.
    const void* currentValueAddress(int in_nSpace, bool in_bDataSpace, CORE_DEBUG** out_pApi);
    ExpandedItems& expandedRecord(const std::string& in_cUri);
    void collectExpanded(QTreeWidgetItem* in_pItem, const QString& in_cPath, QStringList& io_cPaths) const;

    QList<ExpandedItems> m_cExpandedItems;
    QTreeWidgetItem* m_pEditItem = nullptr;
    CoreLineEdit* m_pSearch;
    QTreeWidgetItem* m_pSearchHit = nullptr;
    int m_nMenuColumn = -1;
    int m_nSpinValue = 0;
    bool m_bVisible = false;
    bool m_bSavedVisible = false;
    bool m_bForcedVisible = false;
    bool m_bReloadNeeded[2] = {false, false};
    bool m_bRefreshPending[2] = {false, false};
    quint64 m_nRowsBuilt = 0;
    QSpinBox* m_pSpin = nullptr;
    QPointer<QMenu> m_pMenu; // the last popup, deleted at the next
};

} // namespace Morvanth::Debugger
