/*
 * Puts the kit settings widget into the options dialog, matches the registered tool chains to the
 * detected ones on apply, and finds the open projects that use a kit. widget() creates the widget
 * on demand and finish() deletes it; in between, apply() does its work, and without a widget it
 * does nothing. The constructor hands kitUsers to the widget class through a static call, so no
 * widget has to exist yet.
 */
#include "vrn/plugin/SettingsPage.h"

#include "config/SettingsWidget.h"
#include "coreplugin/MessageManager.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/ToolChainManager.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/plugin/Plugin.h"
#include "vrn/toolchain/ToolChain.h"
#include "vrn/toolchain/ToolChainFactory.h"

namespace Morvanth::Vrn::Plugin {

namespace {

bool usesKit(const Projects::ProjectFile* in_pFile, const QString& in_cIdentity)
{
    if (in_pFile->defaultKit().compare(in_cIdentity, Qt::CaseInsensitive) == 0)
        return true;
    // The kit is the part of the key before the last slash, so "A/B/Debug" belongs to the kit
    // "A/B".
    for (const QString& cKey : in_pFile->configurations().keys())
        if (cKey.left(cKey.lastIndexOf(QLatin1Char('/'))).compare(in_cIdentity, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QStringList SettingsPage::kitUsers(const std::string& in_cIdentity)
{
    const QString cIdentity = QString::fromStdString(in_cIdentity);
    QStringList cNames;
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects()) {
        auto* pOwn = qobject_cast<Projects::Project*>(pProject);
        if (pOwn && pOwn->projectFile() && usesKit(pOwn->projectFile(), cIdentity))
            cNames << pOwn->displayName();
    }
    return cNames;
}

SettingsPage::SettingsPage(QObject* in_pParent) : Core::IOptionsPage(in_pParent)
{
    setObjectName(QStringLiteral("Morvanth::Vrn::Plugin::SettingsPage"));
    setId("Zelk.SDK.Settings.Page");
    setDisplayName(tr("Settings"));
    setCategory("DeviceSDKs");
    setDisplayCategory(tr("Device SDKs"));
    setCategoryIcon(Utils::Icon(QStringLiteral(":/morvanth/res/morvanth.bmp")));
    Config::SettingsWidget::setKitUsers(&SettingsPage::kitUsers);
}

SettingsPage::~SettingsPage() = default;

QWidget* SettingsPage::widget()
{
    if (!m_pWidget) {
        m_pWidget = new Config::SettingsWidget;
        connect(m_pWidget, &Config::SettingsWidget::reported, this,
                [](const QString& in_cText) { Core::MessageManager::write(in_cText); });
    }
    return m_pWidget;
}

// Registers a tool chain for each installed kit that has none and drops those of kits no longer installed.
void SettingsPage::apply()
{
    if (!m_pWidget)
        return;
    using ProjectExplorer::ToolChainManager;
    if (ToolChainManager::instance()) {
        // A copy taken before anything changes: the removal loop walks it undisturbed while tool
        // chains are deregistered, and does not look at those registered just now.
        const QList<ProjectExplorer::ToolChain*> cRegistered = ToolChainManager::toolChains();
        for (ToolChain* pNew : ToolChainFactory::detectToolChains()) {
            // A detected tool chain that is already known, or that the manager refuses, stays ours
            // and must be deleted.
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
    // The QPointer becomes null by itself, so the next widget() builds a new one; deleting null
    // does nothing.
    delete m_pWidget;
}

} // namespace Morvanth::Vrn::Plugin
