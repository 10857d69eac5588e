#pragma once

#include <QObject>

class QWidget;

namespace Morvanth::Vrn::Debugger {

// Watches the view docks: a close, a resize or a change of stacking order. Never consumes the event.
class DockWidgetEventFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool eventFilter(QObject* in_pObject, QEvent* in_pEvent) override;

signals:
    void dockWidgetClose(QWidget* in_pWidget);
    void updateDockWidgetSettings();
};

} // namespace Morvanth::Vrn::Debugger
