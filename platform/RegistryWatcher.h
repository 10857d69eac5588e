#pragma once

#include "platform/RegistryWatch.h"

#include <QObject>

class QSocketNotifier;

namespace Platform {

// Signals changed() once for each change of a key's subtree (sub-keys added or removed), as RegistryWatch
// sees it, re-arming itself after each signal. Needs an event loop in its thread.
class RegistryWatcher : public QObject
{
    Q_OBJECT
public:
    explicit RegistryWatcher(QObject* in_pParent = nullptr);
    ~RegistryWatcher() override;

    bool watch(const RegistryKey& in_cKey);
    void stop();

signals:
    void changed();

private slots:
    void onActivated();

private:
    RegistryWatch m_cWatch;
    QSocketNotifier* m_pNotifier = nullptr;
};

} // namespace Platform
