#include "vrn/plugin/SettingsPage.h"

#include "config/SettingsWidget.h"
#include "projectexplorer/ToolChainManager.h"
#include "vrn/plugin/Plugin.h"
#include "vrn/toolchain/ToolChain.h"
#include "vrn/toolchain/ToolChainFactory.h"

namespace Morvanth::Vrn::Plugin {

SettingsPage::SettingsPage(QObject* in_pParent) : Core::IOptionsPage(in_pParent)
{
    setObjectName(QStringLiteral("Morvanth::Vrn::Plugin::SettingsPage"));
    setId("Zelk.SDK.Settings.Page");
    setDisplayName(tr("Settings"));
    setCategory("DeviceSDKs");
    setDisplayCategory(tr("Device SDKs"));
    setCategoryIcon(Utils::Icon(QStringLiteral(":/morvanth/res/morvanth.bmp")));
}

SettingsPage::~SettingsPage() = default;

QWidget* SettingsPage::widget()
{
    if (!m_pWidget)
        m_pWidget = new Config::SettingsWidget;
    return m_pWidget;
}

// Registers a tool chain for each installed kit that has none and drops those of kits no longer installed.
void SettingsPage::apply()
{
    if (!m_pWidget)
        return;
    using ProjectExplorer::ToolChainManager;
    if (ToolChainManager::instance()) {
        const QList<ProjectExplorer::ToolChain*> cRegistered = ToolChainManager::toolChains();
        for (ToolChain* pNew : ToolChainFactory::detectToolChains()) {
            if (Plugin::findMatch(cRegistered, pNew) || !ToolChainManager::registerToolChain(pNew))
                delete pNew;
        }
        for (ProjectExplorer::ToolChain* pToolChain : cRegistered) {
            if (Plugin::isPluginToolChain(pToolChain) && !pToolChain->isValid())
                ToolChainManager::deregisterToolChain(pToolChain);
        }
    }
    emit applySettings();
}

void SettingsPage::finish()
{
    delete m_pWidget;
}

} // namespace Morvanth::Vrn::Plugin
