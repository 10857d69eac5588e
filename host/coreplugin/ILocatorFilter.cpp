/*
 * Keeps what identifies a locator filter and decides which filter a typed text is for. filterFor
 * searches the plug-in manager's objects and cuts the prefix off the text; accept guards the
 * subclass's acceptEntry with the enabled flag.
 */
#include "coreplugin/ILocatorFilter.h"

#include "extensionsystem/PluginManager.h"

namespace Core {

ILocatorFilter::ILocatorFilter(QObject* in_pParent) : QObject(in_pParent) {}

Id ILocatorFilter::id() const
{
    return m_cId;
}

QString ILocatorFilter::displayName() const
{
    return m_cDisplayName;
}

QString ILocatorFilter::shortcutString() const
{
    return m_cShortcut;
}

bool ILocatorFilter::isEnabled() const
{
    return m_bEnabled;
}

void ILocatorFilter::setEnabled(bool in_bEnabled)
{
    m_bEnabled = in_bEnabled;
}

bool ILocatorFilter::accept(const QString& in_cEntry)
{
    return m_bEnabled && acceptEntry(in_cEntry);
}

ILocatorFilter* ILocatorFilter::filterFor(const QString& in_cText, QString* out_pEntry)
{
    for (QObject* pObject : ExtensionSystem::PluginManager::allObjects()) {
        auto* pFilter = qobject_cast<ILocatorFilter*>(pObject);
        if (!pFilter || !pFilter->isEnabled())
            continue;
        const QString cPrefix = pFilter->shortcutString();
        // The prefix needs a space after it: for prefix "f", "f main" yields the entry "main",
        // while "fmain" does not match. An empty prefix matches every text, so filters behind such
        // a one in the pool are not reached.
        if (cPrefix.isEmpty() || in_cText.startsWith(cPrefix + QLatin1Char(' '))) {
            *out_pEntry = in_cText.mid(cPrefix.isEmpty() ? 0 : cPrefix.size() + 1).trimmed();
            return pFilter;
        }
    }
    return nullptr;
}

void ILocatorFilter::setId(Id in_cId)
{
    m_cId = in_cId;
}

void ILocatorFilter::setDisplayName(const QString& in_cName)
{
    m_cDisplayName = in_cName;
}

void ILocatorFilter::setShortcutString(const QString& in_cPrefix)
{
    m_cShortcut = in_cPrefix;
}

} // namespace Core
