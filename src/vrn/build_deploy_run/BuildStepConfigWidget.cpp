/*
 * Builds the settings row of a build or clean step and keeps its summary text current. The combo
 * box and one bit of the configuration's flags mirror each other: the constructor reads the bit,
 * onFinalIndexChanged() writes it. followChanges() connects the slots to the objects a summary
 * depends on and retires the widget with its step. The form, summary and retiring helpers are
 * static and take what they need as arguments, so other step widgets can use them.
 */
#include "vrn/build_deploy_run/BuildStepConfigWidget.h"

#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/BuildStep.h"
#include "vrn/build_deploy_run/ComboBox.h"

#include "common/StringFunctions.h"

#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/Target.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

namespace Morvanth {
namespace Vrn {

namespace {

// One bit of configurationFlags(). With flags 20, choosing No stores 20 & ~16 = 4 and choosing Yes
// gives 20 again, so the other options survive.
const int g_nFinalBuild = 16;

} // namespace

BuildStepConfigWidget::BuildStepConfigWidget(BuildStep* in_pStep)
    : ProjectExplorer::BuildStepConfigWidget(in_pStep), m_pStep(in_pStep)
{
    setDisplayName(tr("Build", "Buildstep display name."));
    m_pFinal = buildFinalStepForm(this, {"Morvanth::Vrn::BuildStep", "horizontalLayout_2",
                                         QT_TRANSLATE_NOOP("Morvanth::Vrn::BuildStep", "(call this after any active project is built)"),
                                         QSize(384, 20), 40, false});
    onUpdateDetails();
    followChanges(this, in_pStep, &BuildStepConfigWidget::onUpdateSettingsOverrrideLabel, &BuildStepConfigWidget::onUpdateDetails);
    connect(m_pFinal, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &BuildStepConfigWidget::onFinalIndexChanged);
    const auto* pConfiguration = qobject_cast<BuildConfiguration*>(in_pStep->buildConfiguration());
    // Set after the connect, so a set bit runs onFinalIndexChanged() once, which writes back the
    // same flags. Index 0 is already current after addItems() and fires nothing.
    m_pFinal->setCurrentIndex(pConfiguration && (pConfiguration->configurationFlags() & g_nFinalBuild) ? 1 : 0);
}

// The widget is the context object of the connection, so the lambda is dropped if the widget goes
// first.
void BuildStepConfigWidget::retireWith(QWidget* in_pWidget, QObject* in_pShown)
{
    connect(in_pShown, &QObject::destroyed, in_pWidget, [in_pWidget] {
        in_pWidget->hide();
        in_pWidget->deleteLater();
    });
}

QComboBox* BuildStepConfigWidget::buildFinalStepForm(QWidget* in_pWidget, const FinalStepForm& in_cForm)
{
    // A name set by the caller stays; otherwise the context gives one, such as
    // Morvanth__Vrn__BuildStep.
    if (in_pWidget->objectName().isEmpty())
        in_pWidget->setObjectName(QString::fromLatin1(in_cForm.context).replace(QLatin1String("::"), QLatin1String("__")));
    in_pWidget->resize(in_cForm.size);
    auto* pLayout = new QHBoxLayout(in_pWidget);
    pLayout->setObjectName(QLatin1String(in_cForm.layoutName));
    pLayout->setContentsMargins(0, 0, in_cForm.keepRightMargin ? pLayout->contentsMargins().right() : 0, 0);
    auto* pLabel = new QLabel(QCoreApplication::translate(in_cForm.context, "Final Step:"), in_pWidget);
    pLabel->setObjectName(QStringLiteral("label_final"));
    auto* pFinal = new ComboBox(in_pWidget);
    pFinal->setObjectName(QStringLiteral("comboBox_final"));
    pFinal->addItems({QCoreApplication::translate(in_cForm.context, "No"), QCoreApplication::translate(in_cForm.context, "Yes")});
    auto* pDescription = new QLabel(QCoreApplication::translate(in_cForm.context, in_cForm.description), in_pWidget);
    pDescription->setObjectName(QStringLiteral("label_final_description"));
    pLayout->addWidget(pLabel);
    pLayout->addWidget(pFinal);
    pLayout->addWidget(pDescription);
    pLayout->addItem(new QSpacerItem(in_cForm.spacerWidth, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return pFinal;
}

QString BuildStepConfigWidget::summary(const QString& in_cName, const QString& in_cProgram, const QString& in_cArguments)
{
    // arg() with two values fills both places in one pass, so a percent sign in a path is not
    // taken for a place marker.
    const QString cText = Helper::stripPathPrefixes(tr("%1 %2").arg(in_cProgram, in_cArguments), {QStringLiteral("device://")});
    return tr("<b>%1</b>:<br/>%2").arg(in_cName.toHtmlEscaped(), cText.toHtmlEscaped());
}

void BuildStepConfigWidget::onFinalIndexChanged(int in_nIndex)
{
    auto* pConfiguration = m_pStep ? qobject_cast<BuildConfiguration*>(m_pStep->buildConfiguration()) : nullptr;
    if (!pConfiguration)
        return;
    const int nBits = pConfiguration->configurationFlags();
    pConfiguration->setConfigurationFlags(in_nIndex ? nBits | g_nFinalBuild : nBits & ~g_nFinalBuild);
}

void BuildStepConfigWidget::onUpdateSettingsOverrrideLabel() {}

void BuildStepConfigWidget::onUpdateDetails()
{
    if (!m_pStep)
        return;
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    // commandLine() may change the environment and summaryProgram() has to read the result, so the
    // two calls stay in this order.
    const QString cArguments = m_pStep->commandLine(false, &cEnvironment);
    setSummaryText(summary(m_pStep->displayName(), m_pStep->summaryProgram(cEnvironment), cArguments));
}

} // namespace Vrn
} // namespace Morvanth
