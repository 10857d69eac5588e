/*
 * Shows a run configuration's skip choice and symbol file lists, and writes each edit straight
 * back to the configuration or the debug manager. The constructor builds the form, installs the
 * callbacks through which the symbol widget fetches and stores its lists, and then tells it kit,
 * project folder and device. Later changes arrive as signals: a new device makes the page pass on
 * the new URI, and changed symbols are handed to the widget.
 */
#include "vrn/build_deploy_run/RunConfigurationWidget.h"

#include "vrn/build_deploy_run/BuildStepConfigWidget.h"
#include "vrn/build_deploy_run/ComboBox.h"
#include "vrn/build_deploy_run/RunConfiguration.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/Project.h"
#include "vrn/toolchain/ToolChain.h"

#include "debugger/dialogs/SymbolSelectWidget.h"

#include "projectexplorer/Target.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>

namespace Morvanth {
namespace Vrn {

using Morvanth::Debugger::ELFlist;
using Morvanth::Debugger::SymbolSelectWidget;

// The form comes first, since the callbacks and all the settings after it use the widgets it
// creates.
RunConfigurationWidget::RunConfigurationWidget(RunConfiguration* in_pConfiguration)
    : m_pConfiguration(in_pConfiguration)
{
    buildForm();
    setCallbacks();
    connect(in_pConfiguration, &RunConfiguration::enabledChanged, this, &RunConfigurationWidget::onEnabledChanged);
    connect(in_pConfiguration, &RunConfiguration::symbolsChanged, this, &RunConfigurationWidget::onSymbolsChanged);
    ProjectExplorer::Target* pTarget = in_pConfiguration->target();
    const ToolChain* pToolChain = ToolChain::ofKit(pTarget->kit());
    // A kit without the plug-in's tool chain is passed on as an empty URI.
    m_pSymbols->setKitUri(pToolChain ? pToolChain->kitUri().toStdString() : std::string());
    m_pSymbols->setProjectPath(QFileInfo(in_pConfiguration->project()->projectFilePath().toString()).absolutePath());
    m_pSymbols->setDeviceUri(deviceURI());
    // Set before the signal is connected, so that showing the stored choice does not write it back
    // to the project.
    m_pSkip->setCurrentIndex(in_pConfiguration->skipRun() ? 1 : 0);
    m_pSymbols->setLastBuild(true, true);
    connect(m_pSkip, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &RunConfigurationWidget::onSkipIndexChanged, Qt::UniqueConnection);
    // Only the plug-in's own projects have a device URI to follow; on another project the page
    // simply stays without this connection.
    if (auto* pProject = qobject_cast<Projects::Project*>(in_pConfiguration->project()))
        connect(pProject, &Projects::Project::deviceURIchanged, this, &RunConfigurationWidget::onDeviceURIchanged);
    BuildStepConfigWidget::retireWith(this, in_pConfiguration);
}

void RunConfigurationWidget::buildForm()
{
    setObjectName(QStringLiteral("Morvanth__Vrn__RunConfigurationWidget"));
    resize(709, 261);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pSkipLabel = new QLabel(tr("<html><head/><body><p>Skip This Step:</p></body></html>"), this);
    pSkipLabel->setObjectName(QStringLiteral("label_skipBuild"));
    pSkipLabel->setMinimumWidth(100);
    m_pSkip = new ComboBox(this);
    m_pSkip->setObjectName(QStringLiteral("comboBox_skipStep"));
    // The order matters: index 0 means run and index 1 means skip, both where the constructor sets
    // the index and where onSkipIndexChanged() reads it.
    m_pSkip->addItems({tr("No"), tr("Yes")});
    m_pSkip->setMaximumWidth(50);
    auto* pSkipRow = new QHBoxLayout;
    pSkipRow->addWidget(pSkipLabel);
    pSkipRow->addWidget(m_pSkip);
    pSkipRow->addStretch();
    pLayout->addLayout(pSkipRow);
    auto* pSymbolsRow = new QHBoxLayout;
    pSymbolsRow->setObjectName(QStringLiteral("layout_symbols"));
    pSymbolsRow->setContentsMargins(0, 0, 0, 5);
    pLayout->addLayout(pSymbolsRow);
    m_pSymbols = new SymbolSelectWidget(this);
    m_pSymbols->addToLayout(pSymbolsRow);
    auto* pInfo = new QLabel(
        tr("<html><head/><body><p><span style=\" font-weight:600;\">Additional Information</span><br/>1. Symbol files "
           "(*.ELF) will appear here automatically when building and/or deploying.  They can also be added "
           "manually.<br/>2. Additional items will appear if used during debug sessions.<br/>3. If a file is "
           "discovered with the same filename but a different path (during build and deploy) it will be "
           "replaced.<br/>4. If the device or SDK is changed, the content of this list will also "
           "change.</p></body></html>"),
        this);
    pInfo->setObjectName(QStringLiteral("label"));
    pInfo->setWordWrap(true);
    pLayout->addWidget(pInfo);
}

// The lists are the debug mode's; without its manager the page shows and stores nothing.
void RunConfigurationWidget::setCallbacks()
{
    // The manager is looked up on each call instead of being captured, so the callback holds no
    // pointer that could outlive it. The device comes in as an argument.
    auto list = [](const std::string& in_cDevice, SymbolSelectWidget::ESymbolSet in_nSet) -> ELFlist {
        Debugger::DebugManager* pManager = Debugger::DebugManager::instance();
        if (!pManager)
            return {};
        switch (in_nSet) {
        case SymbolSelectWidget::PreviousOnDevice:
            return pManager->sessionSymbolFiles(in_cDevice);
        case SymbolSelectWidget::LastUsedAnywhere:
            // This set is asked for under "*" in place of a device URI.
            return pManager->sessionSymbolFiles("*");
        case SymbolSelectWidget::LastBuild:
            return Debugger::DebugManager::buildSymbolFiles();
        }
        // A set that is none of the three gives an empty list.
        return {};
    };
    // Asks for the device at the time of the edit, so after a device change the list is stored for
    // the new one.
    auto changed = [this](const ELFlist& in_cList, SymbolSelectWidget::ESymbolSet in_nSet) {
        Debugger::DebugManager* pManager = Debugger::DebugManager::instance();
        if (in_nSet == SymbolSelectWidget::LastBuild)
            Debugger::DebugManager::setBuildSymbolFiles(in_cList);
        else if (pManager && in_nSet >= 0)
            pManager->setSessionSymbolFiles(deviceURI(), in_cList);
        return true;
    };
    m_pSymbols->setCallbacks(list, &Debugger::DebugManager::validateSymbolFile, changed);
}

// Empty when the configuration is gone, the project is not one of the plug-in's or there is no
// target. The QPointer turns null when the configuration is deleted, so a late signal or callback
// does not reach a dead object.
std::string RunConfigurationWidget::deviceURI()
{
    auto* pProject = m_pConfiguration ? qobject_cast<Projects::Project*>(m_pConfiguration->project()) : nullptr;
    ProjectExplorer::Target* pTarget = pProject ? m_pConfiguration->target() : nullptr;
    return pTarget ? pProject->deviceURI(pTarget, false) : std::string();
}

void RunConfigurationWidget::onDeviceURIchanged()
{
    m_pSymbols->setDeviceUri(deviceURI());
}

void RunConfigurationWidget::onEnabledChanged()
{
}

void RunConfigurationWidget::onSkipIndexChanged(int in_nIndex)
{
    // The setting is inverted on its way to storage: "Yes", index 1, clears the run bit, and "No",
    // index 0, sets it.
    if (m_pConfiguration)
        m_pConfiguration->setSkipRun(in_nIndex != 0);
}

void RunConfigurationWidget::onSymbolsChanged(bool in_bLastBuild, ELFlist& in_cList)
{
    // The widget is told which list is meant before it is given the files.
    m_pSymbols->setLastBuild(in_bLastBuild, true);
    m_pSymbols->setSymbols(in_cList);
}

} // namespace Vrn
} // namespace Morvanth
