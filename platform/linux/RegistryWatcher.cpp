/*
 * Turns the watch's readable descriptor into a Qt signal: each activation checks for a real change
 * and takes a new baseline before emitting changed.
 */
#include "platform/RegistryWatcher.h"

#include <QSocketNotifier>

namespace Platform {

RegistryWatcher::RegistryWatcher(QObject* in_pParent)
    : QObject(in_pParent)
{
}

RegistryWatcher::~RegistryWatcher() = default;

bool RegistryWatcher::watch(const RegistryKey& in_cKey)
{
    stop();
    if (!m_cWatch.arm(in_cKey))
        return false;
    m_pNotifier = new QSocketNotifier(m_cWatch.handle(), QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &RegistryWatcher::onActivated);
    return true;
}

void RegistryWatcher::stop()
{
    if (m_pNotifier) {
        m_pNotifier->setEnabled(false);
        // stop may be called from a slot of changed, while this notifier is still delivering
        // activated, so it is not deleted at once.
        m_pNotifier->deleteLater();
        m_pNotifier = nullptr;
    }
    m_cWatch.disarm();
}

void RegistryWatcher::onActivated()
{
    if (!m_cWatch.hasChanged())
        return;
    // Done before the signal, so that a change made by a slot is noticed afterwards.
    m_cWatch.rearm();
    emit changed();
}

} // namespace Platform
