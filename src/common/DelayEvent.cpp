/*
 * Debounces calls: every constructor ends in connectTimer(), trigger() starts or restarts the
 * wait, and its expiry or an immediate trigger hands the event itself to the stored slot.
 */
#include "common/DelayEvent.h"

namespace Morvanth {
namespace Helper {

DelayEvent::DelayEvent(const QString& in_cName, int in_nInterval, Slot in_cSlot)
    : m_cName(in_cName), m_nInterval(in_nInterval), m_cSlot(std::move(in_cSlot))
{
    connectTimer();
}

// The interval of -1 never reaches start(), because trigger() returns first for an empty slot.
DelayEvent::DelayEvent() : DelayEvent(QString(), -1, Slot())
{
}

DelayEvent::DelayEvent(const DelayEvent& in_cOther)
    : QTimer(), m_cName(in_cOther.m_cName), m_nInterval(in_cOther.m_nInterval), m_cSlot(in_cOther.m_cSlot)
{
    // Signal connections do not come along with a copy, so the new timer is connected to itself.
    connectTimer();
}

DelayEvent& DelayEvent::operator=(const DelayEvent& in_cOther)
{
    if (this != &in_cOther) {
        stop();
        m_cName = in_cOther.m_cName;
        m_nInterval = in_cOther.m_nInterval;
        // The timeout connection stays; onSingleShot() reads whichever slot is stored at expiry.
        m_cSlot = in_cOther.m_cSlot;
    }
    return *this;
}

DelayEvent::~DelayEvent() = default;

void DelayEvent::connectTimer()
{
    setSingleShot(true);
    connect(this, &QTimer::timeout, this, &DelayEvent::onSingleShot);
}

void DelayEvent::trigger(bool in_bImmediate)
{
    if (!m_cSlot)
        return;
    if (isActive())
        stop();
    if (in_bImmediate)
        m_cSlot(*this);
    else
        start(m_nInterval);
}

const QString& DelayEvent::name() const
{
    return m_cName;
}

void DelayEvent::onSingleShot()
{
    if (m_cSlot)
        m_cSlot(*this);
}

} // namespace Helper
} // namespace Morvanth
