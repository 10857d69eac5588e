#include "vrn/plugin/SettingsPage.h"

#include "config/SettingsWidget.h"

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

void SettingsPage::apply()
{
    if (m_pWidget)
        emit applySettings();
}

void SettingsPage::finish()
{
    delete m_pWidget;
}

} // namespace Morvanth::Vrn::Plugin
