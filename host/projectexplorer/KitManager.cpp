/*
 * Owns the registered kits, keeps one of them as the default, and writes them to and reads them
 * from the settings file. The static methods work through g_pInstance, which the constructor sets
 * and the destructor clears; without it the queries answer empty, null or false and changes are
 * refused. The kit list is changed before the signals go out, so slots already see the new list.
 */
#include "projectexplorer/KitManager.h"

#include "projectexplorer/Kit.h"

#include "coreplugin/ICore.h"

#include "utils/PersistentSettings.h"
#include "utils/QtcAssert.h"

#include <QDir>

#include <algorithm>

namespace ProjectExplorer {

namespace {

KitManager* g_pInstance = nullptr;

const char g_cCountKey[] = "Profile.Count";
const char g_cDefaultKey[] = "Profile.Default";
const char g_cDataKey[] = "Profile.";

} // namespace

KitManager::KitManager()
{
    g_pInstance = this;
}

KitManager::~KitManager()
{
    g_pInstance = nullptr;
}

KitManager* KitManager::instance()
{
    return g_pInstance;
}

QString KitManager::fileName()
{
    return QDir(Core::ICore::userResourcePath()).filePath(QStringLiteral("profiles.json"));
}

QList<Kit*> KitManager::kits()
{
    // A copy of the pointers, so a loop over it is not upset by kits being registered meanwhile;
    // the manager still owns the kits.
    QList<Kit*> cResult;
    if (g_pInstance) {
        for (const auto& pKit : g_pInstance->m_cKits)
            cResult.append(pKit.get());
    }
    return cResult;
}

Kit* KitManager::kit(Core::Id in_cId)
{
    for (Kit* pKit : kits()) {
        if (pKit->id() == in_cId)
            return pKit;
    }
    return nullptr;
}

Kit* KitManager::defaultKit()
{
    return g_pInstance ? g_pInstance->m_pDefaultKit : nullptr;
}

void KitManager::setDefaultKit(Kit* in_pKit)
{
    // Null is accepted and clears the default. A kit that is not registered is ignored, since the
    // manager could not reset the pointer when that kit is deleted.
    if (!g_pInstance || g_pInstance->m_pDefaultKit == in_pKit || (in_pKit && !kits().contains(in_pKit)))
        return;
    g_pInstance->m_pDefaultKit = in_pKit;
    emit g_pInstance->defaultkitChanged();
}

bool KitManager::registerKit(std::unique_ptr<Kit>&& in_pKit)
{
    QTC_ASSERT(g_pInstance, return false);
    // Checked before the move, so a refused kit stays in the caller's pointer.
    if (!in_pKit || !in_pKit->isValid() || kit(in_pKit->id()))
        return false;
    Kit* pKit = in_pKit.get();
    g_pInstance->m_cKits.push_back(std::move(in_pKit));
    if (!g_pInstance->m_pDefaultKit)
        setDefaultKit(pKit);
    emit g_pInstance->kitAdded(pKit);
    emit g_pInstance->kitsChanged();
    return true;
}

void KitManager::deregisterKit(Kit* in_pKit)
{
    if (!g_pInstance)
        return;
    auto& cKits = g_pInstance->m_cKits;
    auto it = std::find_if(cKits.begin(), cKits.end(), [in_pKit](const std::unique_ptr<Kit>& p) { return p.get() == in_pKit; });
    if (it == cKits.end())
        return;
    // Keeps the kit alive until the method returns: slots of defaultkitChanged and kitRemoved run
    // after the kit has left the list and may still use it.
    std::unique_ptr<Kit> pTaken = std::move(*it);
    cKits.erase(it);
    if (g_pInstance->m_pDefaultKit == in_pKit)
        setDefaultKit(cKits.empty() ? nullptr : cKits.front().get());
    emit g_pInstance->kitRemoved(in_pKit);
    emit g_pInstance->kitsChanged();
}

bool KitManager::isLoaded()
{
    return g_pInstance && g_pInstance->m_bLoaded;
}

void KitManager::notifyAboutUpdate(Kit* in_pKit)
{
    if (!g_pInstance || !kits().contains(in_pKit))
        return;
    emit g_pInstance->kitUpdated(in_pKit);
    emit g_pInstance->kitsChanged();
}

void KitManager::restoreKits()
{
    QString cError;
    const QVariantMap cData = Utils::PersistentSettings::load(fileName(), &m_cSaved, &cError);
    if (!cError.isEmpty())
        qWarning("%s", qPrintable(cError));
    const int nCount = cData.value(QLatin1String(g_cCountKey)).toInt();
    for (int i = 0; i < nCount; ++i) {
        auto pKit = std::make_unique<Kit>(cData.value(QLatin1String(g_cDataKey) + QString::number(i)).toMap());
        // The result is not needed: a kit with an invalid id or an id already taken is dropped,
        // and the loop goes on with the next.
        registerKit(std::move(pKit));
    }
    // The first registered kit is already the default here and stays so when the stored id matches
    // none.
    if (Kit* pDefault = kit(Core::Id::fromString(cData.value(QLatin1String(g_cDefaultKey)).toString())))
        setDefaultKit(pDefault);
    // Reached after a load error too, so whoever waits for kitsLoaded is still told.
    m_bLoaded = true;
    emit kitsLoaded();
}

void KitManager::saveKits() const
{
    QVariantMap cData;
    cData.insert(QLatin1String(g_cCountKey), int(m_cKits.size()));
    for (size_t i = 0; i < m_cKits.size(); ++i)
        cData.insert(QLatin1String(g_cDataKey) + QString::number(i), m_cKits[i]->toMap());
    if (m_pDefaultKit)
        cData.insert(QLatin1String(g_cDefaultKey), m_pDefaultKit->id().toString());
    QString cError;
    if (!Utils::PersistentSettings::save(fileName(), cData, &m_cSaved, &cError))
        qWarning("%s", qPrintable(cError));
}

} // namespace ProjectExplorer
