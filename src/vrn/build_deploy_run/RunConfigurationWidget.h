#pragma once

#include "vrn/build_deploy_run/DeviceConfigurationWidget.h"

#include "debugger/engine/ELF.h"

#include <QPointer>

class QComboBox;

namespace Morvanth::Debugger {
class SymbolSelectWidget;
}

namespace Morvanth {
namespace Vrn {

class RunConfiguration;

// The run configuration's page: whether running starts a session at all ("Skip This Step") and the symbol
// files the next session loads, from the debug mode's lists.
class RunConfigurationWidget : public DeviceConfigurationWidget
{
    Q_OBJECT

public:
    explicit RunConfigurationWidget(RunConfiguration* in_pConfiguration);

    std::string deviceURI() override;
    Morvanth::Debugger::SymbolSelectWidget* symbolSelectWidget() const { return m_pSymbols; }

public slots:
    void onDeviceURIchanged();
    void onEnabledChanged();
    void onSkipIndexChanged(int in_nIndex);
    void onSymbolsChanged(bool in_bLastBuild, Morvanth::Debugger::ELFlist& in_cList);

private:
    void buildForm();
    void setCallbacks();

    QComboBox* m_pSkip = nullptr;
    Morvanth::Debugger::SymbolSelectWidget* m_pSymbols = nullptr;
    QPointer<RunConfiguration> m_pConfiguration;
};

} // namespace Vrn
} // namespace Morvanth
