/*
 * Shows the kit's description and native folder path as two form rows; both texts are read once,
 * in the constructor, so the tool chain must not be null and a record it takes later does not
 * reach the labels.
 */
#include "vrn/toolchain/ToolChainConfigWidget.h"

#include "vrn/toolchain/ToolChain.h"

#include <QFormLayout>
#include <QLabel>

namespace Morvanth {
namespace Vrn {

ToolChainConfigWidget::ToolChainConfigWidget(ToolChain* in_pToolChain, QWidget* in_pParent)
    : QWidget(in_pParent), m_pToolChain(in_pToolChain), m_pLayout(new QFormLayout(this))
{
    auto* pDescription = new QLabel(in_pToolChain->kitDescription(), this);
    pDescription->setObjectName(QStringLiteral("label_description"));
    auto* pLocation = new QLabel(in_pToolChain->devkitPath(false), this);
    pLocation->setObjectName(QStringLiteral("label_location"));
    m_pLayout->addRow(tr("Description:"), pDescription);
    m_pLayout->addRow(tr("Location:"), pLocation);
}

} // namespace Vrn
} // namespace Morvanth
