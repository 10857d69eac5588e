/*
 * Builds the machine's identity text once and caches environment switches by name. The log
 * switch's cached value is copied into debugLogEnabled by the methods that set or query it. A
 * switch has to be registered before setLogSwitch() names it, or the flag goes false.
 */
#include "vrn/plugin/IdCheck.h"

#include "platform/DomainName.h"
#include "platform/MachineId.h"
#include "vrn/plugin/DebugLog.h"

namespace Morvanth::Helper {

IdCheck* IdCheck::s_pInstance = nullptr;

IdCheck::IdCheck()
{
    delete s_pInstance;
    s_pInstance = this;
    // The value is written in hexadecimal: 255 ends the text in ":ff".
    m_cIdentity = Platform::localDomainName() + QLatin1Char(':') + QString::number(Platform::MachineId::value(), 16);
}

IdCheck::~IdCheck()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

IdCheck* IdCheck::instance()
{
    return s_pInstance;
}

QString IdCheck::identityText() const
{
    return m_cIdentity;
}

void IdCheck::registerSwitch(const QString& in_cName)
{
    m_cSwitches.insert(in_cName, readSwitch(in_cName));
}

bool IdCheck::setLogSwitch(const QString& in_cName)
{
    m_cLogSwitch = in_cName;
    debugLogEnabled = m_cSwitches.value(in_cName, false);
    return true;
}

bool IdCheck::isSwitchOn(const QString& in_cName)
{
    const bool on = m_cSwitches.value(in_cName, false);
    if (!m_cLogSwitch.isEmpty() && in_cName == m_cLogSwitch)
        debugLogEnabled = on;
    return on;
}

bool IdCheck::isLogSwitchOn()
{
    const bool on = !m_cLogSwitch.isEmpty() && m_cSwitches.value(m_cLogSwitch, false);
    debugLogEnabled = on;
    return on;
}

bool IdCheck::setSwitch(const QString& in_cName, bool in_bOn)
{
    auto it = m_cSwitches.find(in_cName);
    if (it == m_cSwitches.end())
        return false;
    // Written to the environment too, so that a later refreshSwitches() reads the same value back.
    qputenv(in_cName.toLocal8Bit().constData(), in_bOn ? "1" : "0");
    it.value() = in_bOn;
    if (!m_cLogSwitch.isEmpty() && in_cName == m_cLogSwitch)
        debugLogEnabled = in_bOn;
    return true;
}

// Leaves debugLogEnabled as it is; the flag follows at the next query of the log switch.
void IdCheck::refreshSwitches()
{
    for (auto it = m_cSwitches.begin(); it != m_cSwitches.end(); ++it)
        it.value() = readSwitch(it.key());
}

bool IdCheck::readSwitch(const QString& in_cName)
{
    // Only an exact 1 is on; "true", "01" and an unset variable are off.
    return qgetenv(in_cName.toLocal8Bit().constData()) == "1";
}

} // namespace Morvanth::Helper
