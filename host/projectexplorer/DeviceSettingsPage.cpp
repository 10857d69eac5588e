/*
 * Lets the user browse the devices and add new ones. widget() builds the form once and loads the
 * device list into m_cEdited. The device rows refer to that list by index, so the tree is rebuilt
 * after onAdd changes it. Making a row current replaces the details form with the one that device
 * creates. finish() drops the form and the list, after which widget() starts over.
 */
#include "projectexplorer/DeviceSettingsPage.h"

#include "projectexplorer/DeviceManager.h"
#include "projectexplorer/IDeviceFactory.h"
#include "projectexplorer/IDeviceWidget.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace ProjectExplorer {

namespace {

// Column 0 of a device row holds the device's index in m_cEdited under this role. Type rows hold
// -1, so they are not taken for a device.
const int g_nIndexRole = Qt::UserRole;

} // namespace

DeviceSettingsPage::DeviceSettingsPage(QObject* in_pParent) : Core::IOptionsPage(in_pParent)
{
    setId("AA.Device Settings");
    setDisplayName(tr("Devices"));
    setCategory("XW.Devices");
    setDisplayCategory(tr("Devices"));
}

QWidget* DeviceSettingsPage::widget()
{
    // The QPointer turns null when the form is destroyed, so the next call builds a new form and
    // loads the list again.
    if (m_pWidget)
        return m_pWidget;
    m_cEdited = DeviceManager::devices();
    m_bChanged = false;
    m_pWidget = new QWidget;
    auto* pLayout = new QVBoxLayout(m_pWidget);
    auto* pRow = new QHBoxLayout;
    m_pTypes = new QComboBox;
    m_pTypes->setObjectName(QStringLiteral("deviceTypes"));
    m_pAdd = new QPushButton(tr("&Add..."));
    m_pAdd->setObjectName(QStringLiteral("addDevice"));
    pRow->addWidget(m_pTypes, 1);
    pRow->addWidget(m_pAdd);
    pLayout->addLayout(pRow);
    m_pDevices = new QTreeWidget;
    m_pDevices->setObjectName(QStringLiteral("devices"));
    m_pDevices->setHeaderLabels({tr("Device"), tr("Type")});
    m_pDevices->setRootIsDecorated(true);
    pLayout->addWidget(m_pDevices, 1);
    auto* pDetails = new QGroupBox(tr("Details"));
    m_pDetailsLayout = new QVBoxLayout(pDetails);
    pLayout->addWidget(pDetails);
    connect(m_pAdd, &QPushButton::clicked, this, &DeviceSettingsPage::onAdd);
    connect(m_pDevices, &QTreeWidget::currentItemChanged, this, &DeviceSettingsPage::onCurrentDeviceChanged);
    fillTypes();
    fillDevices();
    return m_pWidget;
}

void DeviceSettingsPage::apply()
{
    // The flag is read and cleared in one step, so a second apply() with no add in between does
    // nothing.
    if (!std::exchange(m_bChanged, false))
        return;
    // The open form must be read before the list is handed over, or its values would miss this
    // replacement.
    if (m_pDetails)
        m_pDetails->updateDeviceFromUi();
    DeviceManager::replaceDevices(m_cEdited);
}

void DeviceSettingsPage::finish()
{
    // Deleting the form deletes its child controls too. The two QPointers turn null, but the plain
    // control pointers dangle until widget() sets them again.
    delete m_pWidget;
    m_cEdited.clear();
    m_bChanged = false;
}

void DeviceSettingsPage::fillTypes()
{
    m_pTypes->clear();
    // The entry's data is the type id as text, from which onAdd() finds the factory again.
    for (const IDeviceFactory* pFactory : IDeviceFactory::allDeviceFactories()) {
        if (pFactory->canCreate())
            m_pTypes->addItem(pFactory->displayName(), pFactory->deviceType().toString());
    }
    m_pAdd->setEnabled(m_pTypes->count() > 0);
}

// One top-level row per device type that has devices, the devices below it.
void DeviceSettingsPage::fillDevices()
{
    m_pDevices->clear();
    for (int i = 0; i < m_cEdited.size(); ++i) {
        const IDevice::Ptr& pDevice = m_cEdited[i];
        const IDeviceFactory* pFactory = IDeviceFactory::find(pDevice->type());
        // A device whose type has no registered factory is still listed, under its type id.
        const QString cType = pFactory ? pFactory->displayName() : pDevice->type().toString();
        // Without the recursive flag only top-level rows are searched, so a device named like a
        // type does not match. Types with the same display name share one row.
        QList<QTreeWidgetItem*> cTypeRows = m_pDevices->findItems(cType, Qt::MatchExactly, 0);
        QTreeWidgetItem* pTypeRow = cTypeRows.value(0);
        if (!pTypeRow) {
            pTypeRow = new QTreeWidgetItem(m_pDevices, {cType});
            pTypeRow->setData(0, g_nIndexRole, -1);
            pTypeRow->setExpanded(true);
        }
        auto* pRow = new QTreeWidgetItem(pTypeRow, {pDevice->displayName(), pDevice->displayType()});
        pRow->setData(0, g_nIndexRole, i);
    }
    m_pDevices->resizeColumnToContents(0);
}

void DeviceSettingsPage::onAdd()
{
    const Core::Id cType = Core::Id::fromString(m_pTypes->currentData().toString());
    const IDeviceFactory* pFactory = IDeviceFactory::find(cType);
    // The factory may ask the user: the page may be gone when it returns.
    const QPointer<QWidget> pWidget = m_pWidget;
    const IDevice::Ptr pDevice = pFactory ? pFactory->create() : IDevice::Ptr();
    if (!pDevice || !pWidget)
        return;
    // A device with a known id takes the old one's place instead of being listed twice. With three
    // devices, a match on the second gives index 1, and a new id gives index 3.
    const auto it = std::find_if(m_cEdited.begin(), m_cEdited.end(),
                                 [&](const IDevice::Ptr& pOld) { return pOld->id() == pDevice->id(); });
    // The index is worked out before append, which makes the iterator invalid and changes the
    // size.
    const int nIndex = it != m_cEdited.end() ? int(it - m_cEdited.begin()) : m_cEdited.size();
    if (it != m_cEdited.end())
        *it = pDevice;
    else
        m_cEdited.append(pDevice);
    m_bChanged = true;
    fillDevices();
    for (QTreeWidgetItemIterator it(m_pDevices); *it; ++it) {
        // Making the row current triggers onCurrentDeviceChanged(), which shows the device's
        // details.
        if ((*it)->data(0, g_nIndexRole).toInt() == nIndex)
            m_pDevices->setCurrentItem(*it);
    }
}

void DeviceSettingsPage::onCurrentDeviceChanged()
{
    // The old form goes first, so the return below leaves the details empty when no row or a type
    // row is current.
    delete m_pDetails;
    QTreeWidgetItem* pItem = m_pDevices->currentItem();
    const int nIndex = pItem ? pItem->data(0, g_nIndexRole).toInt() : -1;
    if (nIndex < 0 || nIndex >= m_cEdited.size())
        return;
    m_pDetails = m_cEdited[nIndex]->createWidget();
    if (m_pDetails)
        m_pDetailsLayout->addWidget(m_pDetails);
}

} // namespace ProjectExplorer
