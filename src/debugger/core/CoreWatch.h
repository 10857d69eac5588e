#pragma once

#include "debugger/core/CoreVariableTree.h"

class QLineEdit;
class QKeyEvent;

namespace Morvanth::Debugger {

class ItemEditorFactory;

// The "Watch" view: one row per watch expression of the variable manager, resolved against the view's
// core at every refresh; the last row adds one, and names are completed while typed.
class CoreWatch : public CoreVariableTree
{
    Q_OBJECT

public:
    explicit CoreWatch(CoreServices* in_pServices);
    ~CoreWatch() override;

    QVBoxLayout* createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf) override;
    bool deleteCurrentItem() override;
    bool editCurrentItem() override;
    void clearItems(bool in_bHighPriority) override;
    void prepareContextMenu(QTreeWidgetItem* in_pItem, QAction** out_pLastAction) override;
    bool refreshItems(QTreeWidgetItem* in_pFrom, int in_nFlags) override;
    bool reloadItems(bool in_bHighPriority) override;

    void addAddRow();
    void keepAddRowLast();
    QTreeWidgetItem* createWatchItem(const QString& in_cName, const VariableId& in_cId);
    // The value "...", with the reason in the row's tool tip.
    void setUnresolved(QTreeWidgetItem* in_pItem);
    // Why the expression resolves to no variable now.
    QString unresolvedReason(const QString& in_cExpression);
    // The value an unresolved row shows: "...", "<not in scope>", "<index outside the array>" or
    // "<not understood>".
    QString unresolvedValue(const QString& in_cExpression);
    void deleteSelected();
    VariableId resolveName(const QString& in_cCore, const QString& in_cExpression);
    VariableId resolveExpression(const QString& in_cCore, const QString& in_cExpression);
    // resolveName, loading the array elements the name reaches first.
    VariableId resolveElements(const QString& in_cCore, const QString& in_cExpression);
    // The name with each index ("a[i]", "a[2]") as its value now; empty, with the reason (and whether the index
    // is outside its array), when an index reads no value or is outside its array.
    QString withIndexValues(const QString& in_cCore, const QString& in_cName, QString* out_pProblem,
                            bool* out_pOutside);
    void completeStep(QLineEdit* in_pEditor, bool in_bDown);
    void connectWatchSignals();
    // The name editor's signals to this view.
    void connectEditor(QLineEdit* in_pEditor);

    static bool isAddRow(const QTreeWidgetItem* in_pItem);

private slots:
    void onCloseEditor(QWidget* in_pWidget);
    void onDeleteAction();
    void onItemDoubleClicked(QTreeWidgetItem* in_pItem, int in_nColumn);
    void onItemEditorTextChanged(QString in_cText);
    void onItemEditorKeyPressed(QLineEdit* in_pLineEdit, QKeyEvent* in_pEvent);
    void onItemEditorSelectionChanged();
    void onShowAction();
    void onVariablesRemoved(const Morvanth::Debugger::VariableList& in_cVariableList);
    void onWatchAdded(QString in_cName);
    void onWatchRemoved(QString in_cName);
    void onWatchShow(QString in_cName);

private:
    // A number, or the value now of the variable the index names.
    bool indexValue(const QString& in_cCore, const QString& in_cIndex, qint64* out_pValue);
    QString outsideReason(const QString& in_cCore, const QString& in_cArray, const QString& in_cIndex,
                          qint64 in_nValue);
    void disconnectWatchSignals();
    // Opens the name editor on the row.
    void editName(QTreeWidgetItem* in_pItem);
    // Shows the completion's name in the editor, the part from in_nFrom selected.
    void showCompletion(QLineEdit* in_pEditor, const VariableId& in_cCandidate, int in_nFrom);
    // Type tags, size and the missing members of a resolved row.
    void fillRow(QTreeWidgetItem* in_pItem, const VariableId& in_cId, CORE_DEBUG* in_pApi);

    ItemEditorFactory* m_pItemEditorFactory;
    QString m_cTypedText;
    // The name of the row whose name editor is open; empty for a new row.
    QString m_cEditedName;
    bool m_bSkipCompletion = false;
};

} // namespace Morvanth::Debugger
