#pragma once

#include "coreplugin/IOptionsPage.h"

#include <QPointer>
#include <QStringList>

#include <string>

namespace Morvanth::Config {
class SettingsWidget;
}

namespace Morvanth::Vrn::Plugin {

// The plug-in's page of the options dialog, under "Device SDKs": the kit root folders. Applying the dialog
// after the page was shown announces the change through applySettings.
class SettingsPage : public Core::IOptionsPage
{
    Q_OBJECT

public:
    explicit SettingsPage(QObject* in_pParent = nullptr);
    ~SettingsPage() override;

    // Made on first use, and again after finish.
    QWidget* widget() override;
    // When the widget exists: brings the host's tool chains in step with the installed kits and emits
    // applySettings. The kit folders themselves are changed by the widget.
    void apply() override;
    void finish() override;

    // The open projects of the plug-in's type whose default kit or configurations are of the kit.
    static QStringList kitUsers(const std::string& in_cIdentity);

signals:
    void applySettings();

private:
    QPointer<Config::SettingsWidget> m_pWidget;
};

} // namespace Morvanth::Vrn::Plugin
