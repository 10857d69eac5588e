/*
 * Holds a mode's properties and keeps the mode manager in step: construction registers the mode,
 * and setting its name, icon, priority or side bar makes the manager sort and refresh again.
 */
#include "coreplugin/IMode.h"

#include "coreplugin/ModeManager.h"

namespace Core {

IMode::IMode(QObject* in_pParent) : IContext(in_pParent)
{
    // The mode enters with priority 0 and an invalid id; setPriority later moves it to its place.
    ModeManager::instance()->addMode(this);
}

IMode::~IMode()
{
    // Runs while the members still exist, because removeMode may read the id.
    ModeManager::removeMode(this);
}

Id IMode::id() const
{
    return m_cId;
}

void IMode::setId(Id in_cId)
{
    m_cId = in_cId;
}

QString IMode::displayName() const
{
    return m_cDisplayName;
}

void IMode::setDisplayName(const QString& in_cName)
{
    m_cDisplayName = in_cName;
    ModeManager::instance()->updateModes();
}

QIcon IMode::icon() const
{
    return m_cIcon;
}

void IMode::setIcon(const QIcon& in_cIcon)
{
    m_cIcon = in_cIcon;
    ModeManager::instance()->updateModes();
}

int IMode::priority() const
{
    return m_nPriority;
}

void IMode::setPriority(int in_nPriority)
{
    m_nPriority = in_nPriority;
    ModeManager::instance()->updateModes();
}

bool IMode::hasNavigationSideBar() const
{
    return m_bNavigationSideBar;
}

void IMode::setNavigationSideBar(bool in_bShown)
{
    m_bNavigationSideBar = in_bShown;
    ModeManager::instance()->updateModes();
}

} // namespace Core
