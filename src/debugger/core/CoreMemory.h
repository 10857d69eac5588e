#pragma once

#include "common/DelayEvent.h"
#include "debugger/core/CoreWidget.h"

class QSplitter;

namespace Morvanth::Debugger {

class MemoryWidget;

// The "Memory" view: one to three memory panes of the view's core side by side or stacked, as the
// view's shape allows. The first pane's action button adds a pane; an added pane's closes it.
class CoreMemory : public CoreWidget
{
    Q_OBJECT

public:
    static constexpr int maxPanes = 3;

    explicit CoreMemory(CoreServices* in_pServices);

    QVBoxLayout* createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf) override;
    void snapshotData(const QString& in_cCore) override;
    bool updateData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh) override;
    void setCoreName(const QString& in_cCore) override;
    void currentCoreStateChanged(int in_nState) override;

    QSplitter* splitter() const;
    QList<MemoryWidget*> panes() const;

public slots:
    void onSplit();
    void onClose();
    void onDelayEventRefresh(const Morvanth::Helper::DelayEvent& in_cEvent);

protected:
    void resizeEvent(QResizeEvent* in_pEvent) override;

private:
    void setActionIcon(MemoryWidget* in_pPane, const QString& in_cIcon);
    void updateSplitButtons();

    int m_nOrientation = Qt::Horizontal;
    Helper::DelayEvent m_cLayoutEvent;
};

} // namespace Morvanth::Debugger
