/*
 * Builds a small form of two label rows and fills it once, in the constructor, from the kit device
 * it is given.
 */
#include "vrn/debugger/DeviceDetailsWidget.h"

#include "vrn/debugger/Device.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Morvanth::Vrn {

namespace {

// A row of a title label and a value label "...".
QLabel* addRow(QVBoxLayout* io_pLayout, const char* in_pLayoutName, const char* in_pTitleName, const QString& in_cTitle,
               const char* in_pValueName)
{
    auto* pRow = new QHBoxLayout;
    pRow->setObjectName(QLatin1String(in_pLayoutName));
    auto* pTitle = new QLabel(in_cTitle);
    pTitle->setObjectName(QLatin1String(in_pTitleName));
    pTitle->setMinimumSize(40, 0);
    auto* pValue = new QLabel(QStringLiteral("..."));
    // Plain text keeps Qt from interpreting characters in a kit identifier or URI as markup.
    pValue->setTextFormat(Qt::PlainText);
    pValue->setObjectName(QLatin1String(in_pValueName));
    pValue->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    pRow->addWidget(pTitle);
    pRow->addWidget(pValue);
    // The labels are created without a parent; adding the row to a layout already installed on the
    // widget gives them one, and with it an owner.
    io_pLayout->addLayout(pRow);
    return pValue;
}

} // namespace

DeviceDetailsWidget::DeviceDetailsWidget(const ProjectExplorer::IDevice::Ptr& in_pDevice, QWidget* in_pParent)
    : ProjectExplorer::IDeviceWidget(in_pDevice, in_pParent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Morvanth__Vrn__DeviceDetailsWidget"));
    resize(219, 60);
    setWindowTitle(tr("Form"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName(QStringLiteral("verticalLayout"));
    QLabel* pKit = addRow(pLayout, "horizontalLayout", "label_sdk_title", tr("DK:"), "label_sdk");
    QLabel* pUri = addRow(pLayout, "horizontalLayout_2", "label_device_title", tr("Device:"), "label_device");
    // A device of another type leaves both values at "...".
    if (const auto* pDevice = dynamic_cast<const Plugin::Device*>(device().data())) {
        pKit->setText(pDevice->kitURI());
        pUri->setText(pDevice->deviceURI());
    }
}

// The labels take no input, so there is nothing to write back to the device.
void DeviceDetailsWidget::updateDeviceFromUi() {}

} // namespace Morvanth::Vrn
