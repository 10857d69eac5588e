/*
 * Fills a step's settings widget from the step and announces changes of its name or summary.
 */
#include "projectexplorer/BuildStepConfigWidget.h"

#include "projectexplorer/BuildStep.h"

namespace ProjectExplorer {

// The summary is built from m_cDisplayName, so that field must stay declared before it; escaping
// keeps the name from being read as markup.
BuildStepConfigWidget::BuildStepConfigWidget(BuildStep* in_pStep)
    : m_pStep(in_pStep), m_cDisplayName(in_pStep->displayName()), m_cSummaryText(QStringLiteral("<b>%1</b>").arg(m_cDisplayName.toHtmlEscaped()))
{
}

void BuildStepConfigWidget::setDisplayName(const QString& in_cName)
{
    m_cDisplayName = in_cName;
    emit updateSummary();
}

void BuildStepConfigWidget::setSummaryText(const QString& in_cText)
{
    if (m_cSummaryText == in_cText)
        return;
    m_cSummaryText = in_cText;
    emit updateSummary();
}

} // namespace ProjectExplorer
