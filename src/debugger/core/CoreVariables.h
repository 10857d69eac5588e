#pragma once

#include "debugger/core/CoreVariableTree.h"

namespace Morvanth::Debugger {

// The "Globals" and "Variables" views: every variable the variable manager holds for the view's core
// below the view's roots.
class CoreVariables : public CoreVariableTree
{
    Q_OBJECT

public:
    explicit CoreVariables(CoreServices* in_pServices);

    // A variable root ending with "/", such as "/global/".
    void addRoot(const QString& in_cRoot);
    const QStringList& roots() const { return m_cRoots; }

    QVBoxLayout* createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf) override;
    bool updateData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh) override;
    bool reloadItems(bool in_bHighPriority) override;

private slots:
    void onItemDoubleClicked(QTreeWidgetItem* in_pItem, int in_nColumn);
    void onVariablesRemoved(const Morvanth::Debugger::VariableList& in_cVariableList);
    void onVariablesChanged(const QString& in_cCoreName, const QStringList& in_cVariables);

private:
    QStringList m_cRoots;
    QStringList m_cRootPaths;
};

} // namespace Morvanth::Debugger
