#pragma once

#include "debugger/core/CoreTable.h"

class QTimer;

namespace Morvanth::Debugger {

// One row per core of the session: its name, its run state with an icon and the number of its symbol
// files. A double-click makes the core current (Core), runs or pauses it (State) or adds a symbol file
// for it (Symbols).
class CoreStatus : public CoreTable
{
    Q_OBJECT

public:
    explicit CoreStatus(CoreServices* in_pServices);

    QVBoxLayout* createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf) override;
    void coreListUpdated(const QStringList& in_cCores) override;
    void coreStateChanged(const QString& in_cCore, int in_nState) override;
    void setConnected(bool in_bConnected) override;
    void setCurrentCore(const QString& in_cCore) override;
    bool updateData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh) override;
    void setCoreName(const QString& in_cCore) override;

    void toggleState(int in_nRow);
    void selectSymbolFile(int in_nRow);

public slots:
    void onDoubleClicked(int in_nRow, int in_nColumn);
    void onSymbolsChange(const QString& in_cCoreName, bool in_bShowSymbols);
    void onUpdateStatus();

private:
    QString rowCore(int in_nRow) const;
    void markCore(const QString& in_cCore);
    QIcon icon(int in_nIndex);

    bool m_bBlink = false;
    QTimer* m_pTimer;
};

} // namespace Morvanth::Debugger
