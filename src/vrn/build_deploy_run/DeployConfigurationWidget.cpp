/*
 * Lets the user choose, add, edit and remove the devices of one kit, and stores the choice in the
 * open projects. Each device item of the combo box carries a key into m_cDevices; fillDevices
 * builds both, and device notices change them later. A choice runs through applyDevice to the own
 * project, the debug manager, the open projects and the table. Code that moves the combo box or
 * check box itself does so between suspendSignals and resumeSignals, so that the change is not
 * taken for user input. Question and edit dialogs run nested event loops, so QPointer tells
 * whether they survived.
 */
#include "vrn/build_deploy_run/DeployConfigurationWidget.h"

#include "vrn/build_deploy_run/BuildStepConfigWidget.h"
#include "vrn/build_deploy_run/ComboBox.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/toolchain/ToolChain.h"

#include "config/Configurations.h"
#include "debugger/dialogs/DeviceSelectDialog.h"
#include "debugger/dialogs/EditDeviceDialog.h"
#include "device/DeviceEntry.h"

#include "coreplugin/MessageManager.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdint>
#include <cstring>

namespace Morvanth {
namespace Vrn {

// Shared by all instances, so a page built later opens its project table as the user last left it.
// A page that already exists picks the value up in onStartupProjectChanged.
bool DeployConfigurationWidget::s_bExpanded = false;

namespace {

const std::uint32_t g_nDiscovered = Device::DEVICE_OPTION_DISCOVERED;
const std::uint32_t g_nLocked = Device::DEVICE_OPTION_LOCKED;
// Tells whether the lock state is known at all. The icon and the tool tip look at g_nLocked only
// when this bit is set, so an unknown state is not shown as unlocked.
const std::uint32_t g_nLockable = Device::DEVICE_OPTION_LOCK_KNOWN;
// Name of the dynamic property that links a "Type" combo box to the name item of its table row.
const char g_cTableItem[] = "TableItem";

// Reads at most in_nSize bytes, so a field filled to its end without a NUL is still read within
// bounds: eight characters in an eight-byte field give all eight. A field that starts with NUL
// gives an empty string.
QString fieldText(const char* in_pField, size_t in_nSize)
{
    return QString::fromUtf8(in_pField, int(strnlen(in_pField, in_nSize)));
}

// The button has no parent yet; adding it to the row's layout in buildForm gives it one.
QPushButton* iconButton(const char* in_pName, const char* in_pIcon, const QString& in_cToolTip)
{
    auto* pButton = new QPushButton;
    pButton->setObjectName(QLatin1String(in_pName));
    pButton->setIcon(QIcon(QLatin1String(in_pIcon)));
    pButton->setToolTip(in_cToolTip);
    return pButton;
}

// The caller owns the item until setItem hands it to the table, which then deletes it with its
// row.
QTableWidgetItem* cell(const QString& in_cText, bool in_bBold)
{
    auto* pItem = new QTableWidgetItem(in_cText);
    pItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont cFont = pItem->font();
    cFont.setBold(in_bBold);
    pItem->setFont(cFont);
    return pItem;
}

} // namespace

DeployConfigurationWidget::DeployConfigurationWidget(ProjectExplorer::DeployConfiguration* in_pConfiguration)
    : m_pConfiguration(in_pConfiguration)
{
    buildForm();
    // Registered before the kit is known. A notice that arrives before fillDevices has set m_cKit
    // is dropped, because isKitDevice matches nothing while m_cKit is empty.
    Config::Configurations::instance()->addDeviceListener(&DeployConfigurationWidget::onDeviceNotice, this);
    connect(ProjectExplorer::SessionManager::instance(), &ProjectExplorer::SessionManager::startupProjectChanged, this,
            &DeployConfigurationWidget::onStartupProjectChanged);
    // project() is null when there is no configuration or its project is of another type; the page
    // then follows no project signals.
    if (Projects::Project* pProject = project()) {
        connect(pProject, &Projects::Project::deviceListChanged, this, &DeployConfigurationWidget::onDeviceListChanged);
        connect(pProject, &Projects::Project::deviceURIchanged, this, &DeployConfigurationWidget::onDeviceURIchanged);
    }
    connect(m_pAdd, &QPushButton::clicked, this, &DeployConfigurationWidget::onAddClicked);
    connect(m_pRemove, &QPushButton::clicked, this, &DeployConfigurationWidget::onRemoveClicked);
    connect(m_pEdit, &QPushButton::clicked, this, &DeployConfigurationWidget::onEditClicked);
    connect(m_pRefresh, &QPushButton::clicked, this, &DeployConfigurationWidget::onRefreshClicked);
    connect(m_pExpand, &QToolButton::clicked, this, &DeployConfigurationWidget::onExpandShrinkClicked);
    connect(m_pTable, &QTableWidget::doubleClicked, this, &DeployConfigurationWidget::onDevicesDoubleClicked);
    m_pPanel->hide();
    ProjectExplorer::Target* pTarget = in_pConfiguration ? in_pConfiguration->target() : nullptr;
    if (pTarget)
        connect(pTarget, &ProjectExplorer::Target::activeBuildConfigurationChanged, this,
                &DeployConfigurationWidget::onActiveBuildConfigurationChanged);
    const ToolChain* pToolChain = pTarget ? ToolChain::ofKit(pTarget->kit()) : nullptr;
    // A table refresh is due after 200 ms. Calling start() on a running timer begins the wait
    // anew, so several setDeviceURI calls in quick succession end in one timed refresh.
    m_cTableTimer.setSingleShot(true);
    m_cTableTimer.setInterval(200);
    connect(&m_cTableTimer, &QTimer::timeout, this, &DeployConfigurationWidget::refreshTable);
    m_cTableTimer.start();
    // The handlers of the device box and the deploy-to-all box are not connected above;
    // resumeSignals does it once the suspension count reaches zero.
    resumeSignals();
    // Without a tool chain the kit string is empty and the box lists no kit device, though a
    // stored device can still appear as not listed.
    fillDevices(pToolChain ? pToolChain->kitUri().toUtf8().toStdString() : std::string());
    showPanel(s_bExpanded);
    if (in_pConfiguration)
        BuildStepConfigWidget::retireWith(this, in_pConfiguration);
}

DeployConfigurationWidget::~DeployConfigurationWidget()
{
    // The listener holds a bare pointer to this object, so it has to be withdrawn with the same
    // function and context before the object is gone.
    if (Config::Configurations* pKits = Config::Configurations::instance())
        pKits->removeDeviceListener(&DeployConfigurationWidget::onDeviceNotice, this);
}

// Creates the widgets that the constructor connects straight afterwards, so it has to run before
// those connects. It connects nothing itself.
void DeployConfigurationWidget::buildForm()
{
    setObjectName(QStringLiteral("Morvanth__Vrn__DeployConfigurationWidget"));
    resize(581, 276);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pGroup = new QGroupBox(tr("Devices"));
    pGroup->setObjectName(QStringLiteral("groupBox_devices"));
    QFont cBold = pGroup->font();
    // Qt passes a font on to child widgets, so the bold of the group title would reach the whole
    // form. The inner widget sets the normal weight again and holds the form's rows.
    cBold.setWeight(75);
    pGroup->setFont(cBold);
    pLayout->addWidget(pGroup);
    auto* pInner = new QWidget;
    QFont cNormal = pInner->font();
    cNormal.setWeight(50);
    pInner->setFont(cNormal);
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    pGroupLayout->addWidget(pInner);
    auto* pColumn = new QVBoxLayout(pInner);
    pColumn->setContentsMargins(0, 0, 0, 0);

    auto* pRow = new QHBoxLayout;
    pRow->setContentsMargins(pRow->contentsMargins().left(), pRow->contentsMargins().top(), pRow->contentsMargins().right(), 0);
    auto* pLabel = new QLabel(tr("Device:"));
    pLabel->setObjectName(QStringLiteral("label_device"));
    pLabel->setMinimumWidth(100);
    pRow->addWidget(pLabel);
    m_pDevice = new ComboBox;
    m_pDevice->setObjectName(QStringLiteral("comboBox_device"));
    m_pDevice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pRow->addWidget(m_pDevice);
    m_pAdd = iconButton("pushButton_add", ":/morvanth/debugger/res/add.png", tr("Add Device"));
    m_pEdit = iconButton("pushButton_edit", ":/morvanth/debugger/res/edit.png", tr("Edit Device"));
    m_pRemove = iconButton("pushButton_remove", ":/morvanth/debugger/res/remove.png", tr("Remove Device"));
    m_pRefresh = iconButton("pushButton_refresh", ":/morvanth/debugger/res/refresh.png", tr("Refresh Device List"));
    for (QPushButton* pButton : {m_pAdd, m_pEdit, m_pRemove, m_pRefresh})
        pRow->addWidget(pButton);
    pColumn->addLayout(pRow);

    auto* pAllRow = new QHBoxLayout;
    m_pDeployAll = new QCheckBox(tr("&Use all methods (deploy to all devices)"));
    m_pDeployAll->setObjectName(QStringLiteral("checkBox_deployAll"));
    pAllRow->addWidget(m_pDeployAll);
    pAllRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pColumn->addLayout(pAllRow);

    auto* pInfoRow = new QHBoxLayout;
    auto* pInfo = new QLabel(tr("<html><head/><body><p>Available devices are listed above. The device selected is used "
                                "for <span style=\" font-weight:600;\">both</span> deployment and debugging.</p></body></html>"));
    pInfo->setObjectName(QStringLiteral("label_info"));
    pInfoRow->addWidget(pInfo);
    m_pExpand = new QToolButton;
    m_pExpand->setObjectName(QStringLiteral("toolButton_expandShrink"));
    m_pExpand->setToolTip(tr("<html><head/><body><p>Expand to see other projects where this device is used.</p></body></html>"));
    pInfoRow->addWidget(m_pExpand);
    pColumn->addLayout(pInfoRow);

    m_pPanel = new QWidget;
    m_pPanel->setObjectName(QStringLiteral("widget_devices"));
    auto* pPanelLayout = new QVBoxLayout(m_pPanel);
    pPanelLayout->setContentsMargins(0, 0, 0, 0);
    auto* pByProject = new QLabel(tr("By Project:"));
    pByProject->setObjectName(QStringLiteral("label"));
    pByProject->setFont(cBold);
    pPanelLayout->addWidget(pByProject);
    m_pTable = new QTableWidget(0, 3);
    m_pTable->setObjectName(QStringLiteral("tableWidget_devices"));
    m_pTable->setHorizontalHeaderLabels({tr("Project"), tr("Type"), tr("Device")});
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setAlternatingRowColors(true);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // refreshTable switches sorting off while it fills rows and on again at its end; code that
    // fills cells row by row relies on that.
    m_pTable->setSortingEnabled(true);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pTable->verticalHeader()->hide();
    m_pTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    pPanelLayout->addWidget(m_pTable);
    pColumn->addWidget(m_pPanel);
}

// Null without a configuration and for a project of another type. A non-null result therefore also
// means that m_pConfiguration is set, which deviceURI and showStoredDevice rely on when they use
// it untested.
Projects::Project* DeployConfigurationWidget::project() const
{
    return m_pConfiguration ? qobject_cast<Projects::Project*>(m_pConfiguration->project()) : nullptr;
}

QString DeployConfigurationWidget::targetName() const
{
    return m_pConfiguration ? Projects::Project::targetName(m_pConfiguration->target()) : QString();
}

// Passes true as the second argument, while showStoredDevice and the table pass false to read what
// is stored. fillDevices and onDeviceURIchanged use this form to get the URI they then apply.
std::string DeployConfigurationWidget::deviceURI()
{
    Projects::Project* pProject = project();
    return pProject ? pProject->deviceURI(m_pConfiguration->target(), true) : std::string();
}

// While suspended, selecting a device or toggling deploy-to-all applies nothing.
void DeployConfigurationWidget::suspendSignals()
{
    // Calls nest, and only the outermost pair touches the connections. For example, fillDevices
    // raises the count from 0 to 1 and disconnects, showStoredDevice inside it goes to 2 and back
    // to 1 without effect, and the last resumeSignals reaches 0 and connects again.
    if (m_nSuspended++ == 0) {
        disconnect(m_pDevice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                   &DeployConfigurationWidget::onDeviceChanged);
        disconnect(m_pDeployAll, &QCheckBox::toggled, this, &DeployConfigurationWidget::onDeployAllToggled);
    }
}

void DeployConfigurationWidget::resumeSignals()
{
    // Each call has to match one suspendSignals: an early return between the two would leave the
    // handlers disconnected. Qt::UniqueConnection keeps a handler from being connected twice.
    if (--m_nSuspended == 0) {
        connect(m_pDevice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &DeployConfigurationWidget::onDeviceChanged, Qt::UniqueConnection);
        connect(m_pDeployAll, &QCheckBox::toggled, this, &DeployConfigurationWidget::onDeployAllToggled,
                Qt::UniqueConnection);
    }
}

// The record's kit field is compared within its size: it need not end in a NUL.
bool DeployConfigurationWidget::isKitDevice(const Device::DeviceEntry& in_cDevice) const
{
    // An empty m_cKit matches no device, not even one whose kit field is empty.
    return !m_cKit.empty() && std::strncmp(in_cDevice.kit, m_cKit.c_str(), sizeof(in_cDevice.kit)) == 0;
}

// Identifies a device by URI and description, so "A" with "Bench" gives "A:Bench". The colon means
// that a key is never empty, which lets empty item data mark the entry for a device the kit does
// not list.
QString DeployConfigurationWidget::deviceKey(const Device::DeviceEntry& in_cDevice)
{
    return fieldText(in_cDevice.uri, sizeof(in_cDevice.uri)) + QLatin1Char(':')
           + fieldText(in_cDevice.description, sizeof(in_cDevice.description));
}

QString DeployConfigurationWidget::deviceText(const Device::DeviceEntry& in_cDevice)
{
    // The description comes first, so sorting the box orders it by description. The two-argument
    // arg() replaces both places in one pass, so a "%1" inside a description stays as it is.
    QString cText = tr("%1 - %2").arg(fieldText(in_cDevice.description, sizeof(in_cDevice.description)),
                                      fieldText(in_cDevice.uri, sizeof(in_cDevice.uri)));
    // The suffix gives a discovered device a different text from a manual one with the same
    // fields. addDeviceItem compares texts, so both get an item.
    if (in_cDevice.options & g_nDiscovered)
        cText += tr(" (discovered)");
    return cText;
}

// Rebuilds m_cDevices and completes the combo box, then selects and applies the project's device.
// With the kit unchanged, the present items stay and addDeviceItem adds only texts that are not
// there yet; another kit empties the box first.
void DeployConfigurationWidget::fillDevices(const std::string& in_cKit)
{
    suspendSignals();
    if (in_cKit != m_cKit) {
        m_pDevice->clear();
        m_cKit = in_cKit;
    }
    const Config::Configurations::DeviceList cDevices = Config::Configurations::instance()->devices(false, true, m_cKit);
    m_cDevices.clear();
    for (const Device::DeviceEntry& cDevice : cDevices) {
        if (isKitDevice(cDevice))
            addDeviceItem(cDevice);
    }
    // Sorting moves items, so it comes before any index is looked up for the selection.
    m_pDevice->model()->sort(0, Qt::AscendingOrder);
    const QString cUri = QString::fromStdString(deviceURI());
    if (!cUri.isEmpty())
        selectDevice(cUri);
    else
        showStoredDevice();
    Projects::Project* pProject = project();
    // Still suspended, so setting the box to the project's value does not call onDeployAllToggled
    // and write that value back.
    m_pDeployAll->setChecked(pProject && pProject->isTargetAll());
    updateButtons();
    resumeSignals();
}

void DeployConfigurationWidget::addDeviceItem(const Device::DeviceEntry& in_cDevice)
{
    const QString cText = deviceText(in_cDevice);
    const QString cKey = deviceKey(in_cDevice);
    // The first record of a key is kept; a later one with the same URI and description does not
    // overwrite it.
    if (!m_cDevices.contains(cKey))
        m_cDevices.insert(cKey, {fieldText(in_cDevice.uri, sizeof(in_cDevice.uri)), bool(in_cDevice.options & g_nDiscovered),
                                 bool(in_cDevice.options & g_nLockable), bool(in_cDevice.options & g_nLocked)});
    if (m_pDevice->findText(cText, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    m_pDevice->addItem(cText, cKey);
    const DeviceInfo& cInfo = m_cDevices[cKey];
    // Without a known lock state the item gets no icon. The new item is the last one here because
    // fillDevices sorts only after the adding is done.
    if (cInfo.lockable)
        m_pDevice->setItemIcon(m_pDevice->count() - 1, QIcon(cInfo.locked ? QStringLiteral(":/morvanth/debugger/res/lock.png")
                                                                           : QStringLiteral(":/morvanth/debugger/res/unlock.png")));
}

// fillDevices calls this with the handlers suspended, so setCurrentIndex alone would apply nothing
// and applyDevice is called directly. The loop ends there, since applyDevice can add and remove
// items and i would no longer be valid.
void DeployConfigurationWidget::selectDevice(const QString& in_cUri)
{
    for (int i = 0; i < m_pDevice->count(); ++i) {
        if (m_cDevices.value(m_pDevice->itemData(i).toString()).uri == in_cUri) {
            m_pDevice->setCurrentIndex(i);
            applyDevice(i);
            return;
        }
    }
    showStoredDevice();
}

// The box shows the device the projects store for the target name: a listed item, else an item of its own
// for a device the kit does not list now (it applies nothing and cannot be edited or removed).
void DeployConfigurationWidget::showStoredDevice()
{
    Projects::Project* pProject = project();
    const QString cStored = pProject ? QString::fromStdString(pProject->deviceURI(m_pConfiguration->target(), false)) : QString();
    suspendSignals();
    // Drops the entry for an unlisted device left by an earlier call, so that entries of this kind
    // do not pile up. Counting down keeps the indexes still to be visited valid after a removal.
    for (int i = m_pDevice->count() - 1; i >= 0; --i)
        if (m_pDevice->itemData(i).toString().isEmpty())
            m_pDevice->removeItem(i);
    const int nCurrent = m_pDevice->currentIndex();
    // Keeps the current item when it already has the stored URI. If a manual item 0 and a
    // discovered item 1 both have URI "A" and the user picks item 1, findItem returns 0, and
    // without this test the box would jump back to it.
    const bool bShown = nCurrent >= 0 && m_cDevices.value(m_pDevice->itemData(nCurrent).toString()).uri == cStored;
    const int nListed = findItem(cStored, false);
    if (!bShown && nListed >= 0) {
        m_pDevice->setCurrentIndex(nListed);
    } else if (nListed < 0 && !cStored.isEmpty()) {
        // The empty data makes applyDevice return early, updateButtons disable editing and
        // removal, and the next call remove the entry. With "B" stored and only "A" listed, the
        // box reads "B (not listed by the kit)".
        m_pDevice->addItem(style()->standardIcon(QStyle::SP_MessageBoxWarning), tr("%1 (not listed by the kit)").arg(cStored),
                           QString());
        m_pDevice->setCurrentIndex(m_pDevice->count() - 1);
    } else if (nListed < 0) {
        // Nothing is stored, so nothing is selected; otherwise the box would show a device that no
        // project has been given.
        m_pDevice->setCurrentIndex(-1);
    }
    resumeSignals();
    updateToolTip();
    updateButtons();
}

// Reached when the current item changes while signals are not suspended, which is how a user's
// choice arrives.
void DeployConfigurationWidget::onDeviceChanged(int in_nIndex)
{
    applyDevice(in_nIndex);
}

// The device applies to the target name in every open project.
void DeployConfigurationWidget::applyDevice(int in_nIndex)
{
    // Index -1 also gives empty data, so a cleared selection applies nothing, just like the entry
    // for an unlisted device.
    const QString cKey = m_pDevice->itemData(in_nIndex).toString();
    if (cKey.isEmpty() || !project())
        return;
    const QString cTarget = targetName();
    // Taken by value: a refill through onDeviceListChanged clears m_cDevices, and the URI is still
    // needed after the calls below.
    const DeviceInfo cInfo = m_cDevices[cKey];
    updateToolTip();
    // The own project is set first, with true as the last argument; the loop below then goes
    // through the open projects with false.
    setDeviceURI(cTarget, cInfo.uri, cInfo.discovered);
    if (Debugger::DebugManager* pManager = Debugger::DebugManager::instance())
        pManager->setStatusDevice(cInfo.uri);
    for (ProjectExplorer::Project* pOther : ProjectExplorer::SessionManager::projects()) {
        if (auto* pProject = qobject_cast<Projects::Project*>(pOther))
            pProject->setDeviceURI(cTarget, cInfo.uri.toStdString(), false, false);
    }
    // Shows the new URI in the table at once instead of waiting for the timer that setDeviceURI
    // has started.
    refreshTable();
}

// Stores the URI in the own project and moves the box to the item that matches both URI and
// discovered state. If there is none, the box stays where it is and showStoredDevice settles what
// it shows.
void DeployConfigurationWidget::setDeviceURI(const QString& in_cTargetName, const QString& in_cUri, bool in_bDiscovered)
{
    m_cTableTimer.start();
    if (Projects::Project* pProject = project())
        pProject->setDeviceURI(in_cTargetName, in_cUri.toStdString(), false, true);
    // Moving the box must not call onDeviceChanged, which would lead through applyDevice back into
    // this method.
    suspendSignals();
    bool bFound = false;
    for (int i = 0; i < m_pDevice->count() && !bFound; ++i) {
        const QString cKey = m_pDevice->itemData(i).toString();
        const DeviceInfo cInfo = m_cDevices.value(cKey);
        bFound = !cKey.isEmpty() && cInfo.uri == in_cUri && cInfo.discovered == in_bDiscovered;
        if (bFound) {
            m_pDevice->setCurrentIndex(i);
            updateToolTip();
        }
    }
    resumeSignals();
    showStoredDevice();
}

// Only follows a URI that is stored already, so it applies nothing. Indexes from findItem refer to
// m_pDevice, hence any other combo box is turned away; an unlisted URI leaves the selection alone.
void DeployConfigurationWidget::selectDeviceURI(QComboBox* in_pCombo, const QString& in_cUri)
{
    const int nIndex = findItem(in_cUri, false);
    if (in_pCombo != m_pDevice || nIndex < 0 || nIndex == in_pCombo->currentIndex())
        return;
    suspendSignals();
    in_pCombo->setCurrentIndex(nIndex);
    resumeSignals();
    updateToolTip();
}

// The first manual item of the URI, else the last discovered one.
int DeployConfigurationWidget::findItem(const QString& in_cUri, bool in_bSkipDiscovered) const
{
    // With discovered "A" at 0, manual "A" at 1 and discovered "A" at 2, the result is 1. Without
    // the manual item it is the last discovered one, or -1 when in_bSkipDiscovered is set. The
    // entry for an unlisted device has no key and is passed over.
    int nFound = -1;
    for (int i = 0; i < m_pDevice->count(); ++i) {
        const QString cKey = m_pDevice->itemData(i).toString();
        const DeviceInfo cInfo = m_cDevices.value(cKey);
        if (cKey.isEmpty() || (in_bSkipDiscovered && cInfo.discovered) || cInfo.uri != in_cUri)
            continue;
        if (!cInfo.discovered)
            return i;
        nFound = i;
    }
    return nFound;
}

void DeployConfigurationWidget::updateToolTip()
{
    // value() gives a default DeviceInfo for a key that is not there and, unlike operator[],
    // inserts nothing. The lock text depends on lockable, so an unknown state clears the tool tip.
    const DeviceInfo cInfo = m_cDevices.value(m_pDevice->currentData().toString());
    m_pDevice->setToolTip(cInfo.lockable ? (cInfo.locked ? tr("Device is LOCKED. Unlock to debug.") : tr("Device is UNLOCKED"))
                                         : QString());
}

// Editing and removal work on the kit's manual records, so both buttons are off for discovered
// devices, for a stored device the kit does not list and when nothing is selected.
void DeployConfigurationWidget::updateButtons()
{
    const QString cKey = m_pDevice->currentIndex() >= 0 ? m_pDevice->currentData().toString() : QString();
    const bool bManual = !cKey.isEmpty() && m_cDevices.contains(cKey) && !m_cDevices.value(cKey).discovered;
    m_pEdit->setEnabled(bManual);
    m_pRemove->setEnabled(bManual);
}

// Returns true only when the dialog was accepted, and only then writes out_cDevice. The kit is
// preselected and locked, so that the result belongs to the kit this page shows.
bool DeployConfigurationWidget::runDialog(const Device::DeviceEntry* in_pPreset, Device::DeviceEntry& out_cDevice)
{
    QPointer<Morvanth::Debugger::EditDeviceDialog> pDialog = new Morvanth::Debugger::EditDeviceDialog(this);
    pDialog->selectKit(QString::fromStdString(m_cKit));
    if (in_pPreset)
        pDialog->setDevice(in_pPreset);
    pDialog->setKitLocked(true);
    const int nResult = pDialog->exec();
    // The dialog is a child of this widget, so it dies with it if the page is closed while exec()
    // runs. A null QPointer therefore means that members may no longer be touched; both callers do
    // nothing more on false.
    if (!pDialog)
        return false;
    if (nResult == QDialog::Accepted)
        pDialog->getDevice(&out_cDevice);
    delete pDialog;
    return nResult == QDialog::Accepted;
}

// Opens the dialog with the record of the selected device as a starting point, or without a preset
// when nothing is selected or no record of the kit has its URI.
void DeployConfigurationWidget::onAddClicked()
{
    Device::DeviceEntry cPreset{};
    bool bPreset = false;
    const QString cCurrent = m_cDevices.value(m_pDevice->currentData().toString()).uri;
    if (m_pDevice->currentIndex() >= 0) {
        for (const Device::DeviceEntry& cDevice : Config::Configurations::instance()->devices(false, true, m_cKit)) {
            if (isKitDevice(cDevice) && fieldText(cDevice.uri, sizeof(cDevice.uri)) == cCurrent) {
                cPreset = cDevice;
                bPreset = true;
                break;
            }
        }
    }
    Device::DeviceEntry cDevice{};
    if (runDialog(bPreset ? &cPreset : nullptr, cDevice))
        addWithDuplicateTest(cDevice);
}

// A refused or declined replacement puts the edited device back.
void DeployConfigurationWidget::onEditClicked()
{
    const int nIndex = m_pDevice->currentIndex();
    if (nIndex < 0 || m_pDevice->itemData(nIndex).toString().isEmpty())
        return;
    QString cUri = m_cDevices.value(m_pDevice->itemData(nIndex).toString()).uri;
    Device::DeviceEntry cOld{};
    // Rates the record found: 0 is none, 1 discovered, 2 manual. A manual record ends the search
    // for a better one, while a discovered one can still be replaced by a later match. For
    // discovered, manual, discovered with the same URI, the manual record is kept.
    int nFound = 0;
    for (const Device::DeviceEntry& cDevice : Config::Configurations::instance()->devices(false, true, m_cKit)) {
        if (!isKitDevice(cDevice))
            continue;
        if (cUri.isEmpty())
            cUri = fieldText(cDevice.uri, sizeof(cDevice.uri));
        if (fieldText(cDevice.uri, sizeof(cDevice.uri)) != cUri)
            continue;
        const bool bManual = !(cDevice.options & g_nDiscovered);
        if (nFound != 2) {
            cOld = cDevice;
            nFound = bManual ? 2 : 1;
        }
    }
    Device::DeviceEntry cNew{};
    if (!nFound || !runDialog(&cOld, cNew))
        return;
    // The old record goes first, so an edit that keeps the URI is not reported as a duplicate of
    // itself. A discovered record is not removed; the edited one is then added next to it.
    const int nOld = findItem(cUri, true);
    if (nOld >= 0 && !(cOld.options & g_nDiscovered) && !removeDeviceAt(nOld))
        return;
    // addWithDuplicateTest can open a question, and this page can be destroyed while it is up.
    // pThis is tested before members are used; the device records are locals and stay valid.
    QPointer<DeployConfigurationWidget> pThis(this);
    const int nAdded = addWithDuplicateTest(cNew);
    if (nAdded == 1 && pThis)
        selectEdited(cUri, fieldText(cNew.uri, sizeof(cNew.uri)));
    // Stops when the new record is stored, or when the old one was discovered: that one was never
    // removed, so there is nothing to put back.
    if (nAdded == 1 || (cOld.options & g_nDiscovered))
        return;
    Config::Configurations::instance()->addDevice(cOld);
    if (pThis)
        selectEdited(cUri, cUri);
    // A result of 0 means the replacement of a duplicate did not go through, which the user knows
    // from the dialogs already shown. Only -1, a record refused by addDevice, needs the message
    // below.
    if (nAdded >= 0 || !pThis)
        return;
    auto* pRefusal = new QMessageBox(QMessageBox::Warning, tr("Edit Device"),
                                     tr("The changed device could not be stored; the device was kept as it was."),
                                     QMessageBox::Ok, this);
    pRefusal->setAttribute(Qt::WA_DeleteOnClose);
    pRefusal->exec();
}

// The edited device stays selected; when it was the project's device and moved, the projects follow it.
void DeployConfigurationWidget::selectEdited(const QString& in_cOldUri, const QString& in_cNewUri)
{
    // Looks for the manual item of the new URI. Without one, the selection and the projects stay
    // as they are.
    const int nIndex = findItem(in_cNewUri, true);
    if (nIndex < 0)
        return;
    // Selecting the item must not apply it by itself: after an edit that changed only the
    // description, or for a device the project does not use, the projects keep what they have.
    suspendSignals();
    m_pDevice->setCurrentIndex(nIndex);
    resumeSignals();
    updateToolTip();
    updateButtons();
    Projects::Project* pProject = project();
    const QString cTarget = targetName();
    // Example: the project file stores "A" for this target name and the edit changes it to "B", so
    // "B" is applied to the open projects. Had the file stored "C", the edit would leave it alone.
    if (in_cNewUri != in_cOldUri && pProject
        && QString::fromStdString(pProject->projectFile()->deviceURI(cTarget)) == in_cOldUri)
        applyDevice(nIndex);
}

// Returns 1 when the record was stored, 0 when the question was declined or closed or the
// duplicate could not be removed, and -1 when addDevice refused. onEditClicked depends on telling
// 0 from -1.
int DeployConfigurationWidget::addWithDuplicateTest(const Device::DeviceEntry& in_cDevice)
{
    const QString cUri = fieldText(in_cDevice.uri, sizeof(in_cDevice.uri));
    // Only manual items count as duplicates, so a device that is merely discovered can be added as
    // a manual one.
    int nDuplicate = findItem(cUri, true);
    if (nDuplicate >= 0) {
        QPointer<QMessageBox> pQuestion = new QMessageBox(
            QMessageBox::Question, tr("Duplicate Device"),
            tr("Unable to add '%1' as this is a duplicate of '%2'.\n\nDo you wish to update the original instead?")
                .arg(fieldText(in_cDevice.description, sizeof(in_cDevice.description)), m_pDevice->itemText(nDuplicate)),
            QMessageBox::Yes | QMessageBox::No, this);
        pQuestion->setTextFormat(Qt::PlainText);
        const int nAnswer = pQuestion->exec();
        // A destroyed question means that its parent, this page, may be gone as well, so the
        // method leaves without using members.
        if (!pQuestion)
            return 0;
        delete pQuestion;
        if (nAnswer != QMessageBox::Yes)
            return 0;
        // Looked up again because the list can have changed while the question was open. If the
        // duplicate has gone by then, nothing is removed and the record is simply added.
        nDuplicate = findItem(cUri, true);
        if (nDuplicate >= 0 && !removeDeviceAt(nDuplicate))
            return 0;
    }
    return Config::Configurations::instance()->addDevice(in_cDevice) ? 1 : -1;
}

// A refused removal keeps the item and its record and says why.
bool DeployConfigurationWidget::removeDeviceAt(int in_nIndex)
{
    const QString cKey = m_pDevice->itemData(in_nIndex).toString();
    if (cKey.isEmpty())
        return false;
    // Read before the removal, as the index may name another item or none afterwards.
    const QString cName = m_pDevice->itemText(in_nIndex);
    Config::Configurations* pKits = Config::Configurations::instance();
    if (!pKits->removeDevice(m_cKit, m_cDevices.value(cKey).uri.toStdString())) {
        auto* pRefusal = new QMessageBox(
            QMessageBox::Warning, tr("Remove Device"),
            tr("The device '%1' was not removed: %2")
                .arg(cName, Morvanth::Debugger::DeviceSelectDialog::manualListRefusal(pKits->manualDeviceResult())),
            QMessageBox::Ok, this);
        pRefusal->setTextFormat(Qt::PlainText);
        pRefusal->setAttribute(Qt::WA_DeleteOnClose);
        pRefusal->exec();
        return false;
    }
    // Erased only after removeDevice has returned. A notice that arrives during that call finds
    // its item through the URI in m_cDevices and would miss it if the entry were already gone.
    m_cDevices.remove(cKey);
    return true;
}

// Removing a device that projects use, and that the kit lists no other way, names them first: they keep it
// until another device is chosen.
void DeployConfigurationWidget::onRemoveClicked()
{
    const QString cKey = m_pDevice->currentData().toString();
    const QString cUri = m_cDevices.value(cKey).uri;
    if (cKey.isEmpty())
        return;
    // Another item with the same URI, for instance a discovered one beside the manual one, keeps
    // the device listed. Its users then lose nothing and no question is asked.
    bool bOtherItem = false;
    for (int i = 0; i < m_pDevice->count(); ++i) {
        const QString cOther = m_pDevice->itemData(i).toString();
        bOtherItem = bOtherItem || (!cOther.isEmpty() && cOther != cKey && m_cDevices.value(cOther).uri == cUri);
    }
    const QStringList cUsers = bOtherItem ? QStringList() : Debugger::DebugManager::projectsUsingDevice(cUri);
    if (!cUsers.isEmpty()) {
        QPointer<QMessageBox> pQuestion = new QMessageBox(
            QMessageBox::Question, tr("Remove Device"),
            tr("The device '%1' is chosen for %2. They keep it until another device is chosen; their deploys and "
               "debug sessions on it fail while the kit does not list it.\n\nRemove the device?")
                .arg(m_pDevice->currentText(), cUsers.join(QStringLiteral(", "))),
            QMessageBox::Yes | QMessageBox::No, this);
        pQuestion->setTextFormat(Qt::PlainText);
        const int nAnswer = pQuestion->exec();
        if (!pQuestion)
            return;
        delete pQuestion;
        if (nAnswer != QMessageBox::Yes)
            return;
    }
    // Searched by key instead of reusing an index, since notices can have added, sorted or removed
    // items while the question was open.
    const int nIndex = m_pDevice->findData(cKey);
    if (nIndex < 0 || !removeDeviceAt(nIndex))
        return;
    // Done after the removal, so that the debug manager looks at the list without the device.
    if (Debugger::DebugManager* pManager = Debugger::DebugManager::instance())
        pManager->updateDeviceStatus();
    if (cUsers.isEmpty())
        return;
    Core::MessageManager::write(tr("The device %1 was removed from the kit's manual devices; it stays chosen for %2 "
                                   "until another device is chosen (the status bar's device selector or the deploy page).")
                                    .arg(cUri, cUsers.join(QStringLiteral(", "))));
}


// Plain function for the listener interface: in_pContext is the this pointer given to
// addDeviceListener in the constructor. A notice without a device is ignored.
void DeployConfigurationWidget::onDeviceNotice(void* in_pContext, int in_nRemoved, const Device::DeviceEntry* in_pDevice)
{
    if (in_pDevice)
        static_cast<DeployConfigurationWidget*>(in_pContext)->deviceNotice(in_nRemoved != 0, *in_pDevice);
}

// Devices of other kits are not listed.
void DeployConfigurationWidget::deviceNotice(bool in_bRemoved, const Device::DeviceEntry& in_cDevice)
{
    if (!isKitDevice(in_cDevice))
        return;
    if (in_bRemoved) {
        // Resolves the URI to an item, a manual one before a discovered one. If none is listed,
        // findItem gives -1 and removeItem does nothing.
        removeItem(findItem(fieldText(in_cDevice.uri, sizeof(in_cDevice.uri)), false));
        return;
    }
    const QString cKey = deviceKey(in_cDevice);
    if (!m_cDevices.contains(cKey))
        m_cDevices.insert(cKey, {fieldText(in_cDevice.uri, sizeof(in_cDevice.uri)), bool(in_cDevice.options & g_nDiscovered),
                                 bool(in_cDevice.options & g_nLockable), bool(in_cDevice.options & g_nLocked)});
    // The selection is remembered by its text because sorting shifts the indexes. With "M"
    // selected at 0, a new "B" sorts before it and "M" moves to 1.
    const QString cCurrent = m_pDevice->currentText();
    suspendSignals();
    m_pDevice->addItem(deviceText(in_cDevice), cKey);
    m_pDevice->model()->sort(0, Qt::AscendingOrder);
    // Also undoes the selection that QComboBox makes by itself when an item is added to an empty
    // box: if the remembered text is not found, the index becomes -1.
    m_pDevice->setCurrentIndex(m_pDevice->findText(cCurrent, Qt::MatchExactly | Qt::MatchCaseSensitive));
    resumeSignals();
    // If the new device is the stored one that was shown as not listed, this replaces that entry
    // with the real item.
    showStoredDevice();
}

// The removal applies no other device: the projects keep theirs until the user chooses one, and the box
// shows it as not listed.
void DeployConfigurationWidget::removeItem(int in_nIndex)
{
    if (in_nIndex < 0)
        return;
    // Has to be read before the removal, after which QComboBox moves the current index to a
    // neighbouring item. That neighbour must not stay selected, since nobody chose it.
    const bool bCurrent = in_nIndex == m_pDevice->currentIndex();
    suspendSignals();
    m_pDevice->removeItem(in_nIndex);
    if (bCurrent)
        m_pDevice->setCurrentIndex(-1);
    resumeSignals();
    showStoredDevice();
}

// Asks Configurations for the devices with true as the first argument, where the other calls here
// pass false, then tells the open projects. The own page is refilled through the deviceListChanged
// connection.
void DeployConfigurationWidget::onRefreshClicked()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Config::Configurations::instance()->devices(true, true, std::string());
    QApplication::restoreOverrideCursor();
    Projects::Project* pProject = project();
    ProjectExplorer::Target* pTarget = m_pConfiguration ? m_pConfiguration->target() : nullptr;
    if (!pProject || !pTarget)
        return;
    // Remembered so that the run actions are updated only if the project's device is a different
    // one after the projects were notified.
    const std::string cBefore = pProject->deviceURI(pTarget, false);
    for (ProjectExplorer::Project* pOther : ProjectExplorer::SessionManager::projects()) {
        if (auto* pOpen = qobject_cast<Projects::Project*>(pOther))
            pOpen->notifyDeviceListChanged();
    }
    if (pProject->deviceURI(pTarget, false) != cBefore) {
        pProject->deviceURI(pTarget, true);
        if (Debugger::DebugManager* pManager = Debugger::DebugManager::instance())
            pManager->onUpdateRunActions();
    }
}

// The setting is stored with the active build configuration, so without one the toggle stores
// nothing.
void DeployConfigurationWidget::onDeployAllToggled(bool in_bToggled)
{
    Projects::Project* pProject = project();
    ProjectExplorer::Target* pTarget = m_pConfiguration ? m_pConfiguration->target() : nullptr;
    ProjectExplorer::BuildConfiguration* pBuild = pTarget ? pTarget->activeBuildConfiguration() : nullptr;
    if (!pProject || !pBuild)
        return;
    pProject->setTargetAll(pBuild, in_bToggled);
    refreshTable();
}

void DeployConfigurationWidget::onActiveBuildConfigurationChanged(ProjectExplorer::BuildConfiguration*)
{
    // setTargetAll is given a build configuration, so the check box has to be read again when
    // another one becomes active. Passing m_cKit itself keeps the items in the box.
    fillDevices(m_cKit);
}

void DeployConfigurationWidget::onDeviceListChanged()
{
    fillDevices(m_cKit);
}

void DeployConfigurationWidget::onDeviceURIchanged()
{
    // The true asks for the discovered item of the URI. If there is none, showStoredDevice selects
    // the item that findItem prefers.
    setDeviceURI(targetName(), QString::fromStdString(deviceURI()), true);
}

// The stored devices of all targets when the project deploys to all of them, else the active target's.
QString DeployConfigurationWidget::projectDevices(Projects::Project* in_pProject)
{
    // Callers make sure that the project has an active target; it is used below without a test.
    ProjectExplorer::Target* pTarget = in_pProject->activeTarget();
    if (!in_pProject->isTargetAll())
        return QString::fromStdString(in_pProject->deviceURI(pTarget, false));
    QStringList cUris;
    for (const ProjectExplorer::DeployConfiguration* pConfiguration : pTarget->deployConfigurations()) {
        // The display name of a deploy configuration serves as the target name under which the
        // project file keeps its device. Targets without a device are left out: "A", nothing and
        // "B" give "A, B".
        const std::string cUri = in_pProject->projectFile()->deviceURI(pConfiguration->displayName());
        if (!cUri.empty())
            cUris << QString::fromStdString(cUri);
    }
    return cUris.join(QStringLiteral(", "));
}

// A project still open, from a table reference.
Projects::Project* DeployConfigurationWidget::openProject(const QVariant& in_cData)
{
    // The table keeps project addresses as plain numbers, which can outlast the project. The
    // number is only compared with the projects now open and never used as a pointer, so a closed
    // project gives null.
    const auto nPointer = in_cData.value<quintptr>();
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects()) {
        if (nPointer && quintptr(pProject) == nPointer)
            return qobject_cast<Projects::Project*>(pProject);
    }
    return nullptr;
}

void DeployConfigurationWidget::refreshTable()
{
    // The row number is remembered, not the project. If the table is shorter afterwards, or
    // nothing was selected, the first row becomes current.
    const int nRow = m_pTable->currentRow();
    m_pTable->setRowCount(0);
    m_pTable->sortItems(0, Qt::AscendingOrder);
    // With sorting on, setItem could move a row while addTableRow is still filling it, and the
    // remaining cells would land in another row.
    m_pTable->setSortingEnabled(false);
    for (ProjectExplorer::Project* pOther : ProjectExplorer::SessionManager::projects()) {
        auto* pProject = qobject_cast<Projects::Project*>(pOther);
        if (pProject && pProject->activeTarget())
            addTableRow(pProject);
    }
    m_pTable->setCurrentCell(nRow >= 0 && nRow < m_pTable->rowCount() ? nRow : 0, 0);
    m_pTable->resizeColumnsToContents();
    m_pTable->setSortingEnabled(true);
}

// Builds one row for a project with an active target. The own project gets plain bold text; the
// others get a combo box for choosing their deploy configuration from here.
void DeployConfigurationWidget::addTableRow(Projects::Project* in_pProject)
{
    const bool bOwn = in_pProject == project();
    const int nRow = m_pTable->rowCount();
    m_pTable->insertRow(nRow);
    QTableWidgetItem* pName = cell(in_pProject->displayName(), bOwn);
    m_pTable->setItem(nRow, 0, pName);
    const QString cTarget = Projects::Project::targetName(in_pProject->activeTarget());
    if (bOwn) {
        m_pTable->setItem(nRow, 1, cell(in_pProject->isTargetAll() ? tr("<all>") : cTarget.isEmpty() ? tr("<none>") : cTarget, true));
        // Brings the device box into line with the stored URI without applying anything.
        selectDeviceURI(m_pDevice, QString::fromStdString(in_pProject->deviceURI(in_pProject->activeTarget(), false)));
    } else {
        pName->setToolTip(tr("Double-click to navigate to the project"));
        // Only rows of other projects carry this address. The own row has none, so openProject
        // returns null and a double click on it does nothing.
        pName->setData(Qt::UserRole, QVariant::fromValue(quintptr(in_pProject)));
        auto* pType = new ComboBox;
        // "<all>" is item 0 and carries no data; configurations start at 1.
        // onDeployConfigurationChanged depends on this order.
        pType->addItem(tr("<all>"));
        for (ProjectExplorer::DeployConfiguration* pConfiguration : in_pProject->activeTarget()->deployConfigurations())
            pType->addItem(pConfiguration->displayName(), QVariant::fromValue(quintptr(pConfiguration)));
        pType->setCurrentText(in_pProject->isTargetAll() ? tr("<all>") : cTarget);
        // The row is found again through its name item, because a row number stored now would be
        // wrong as soon as the user sorts the table.
        pType->setProperty(g_cTableItem, QVariant::fromValue(quintptr(pName)));
        pType->setProperty("Project", QVariant::fromValue(quintptr(in_pProject)));
        m_pTable->setItem(nRow, 1, cell(QString(), false));
        m_pTable->setCellWidget(nRow, 1, pType);
        // Connected after the current text is set, so filling the row does not change the other
        // project.
        connect(pType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &DeployConfigurationWidget::onDeployConfigurationChanged);
    }
    m_pTable->setItem(nRow, 2, cell(projectDevices(in_pProject), bOwn));
}

// Another project's target, from its "Type" cell; a project or configuration gone since does nothing.
void DeployConfigurationWidget::onDeployConfigurationChanged(int in_nIndex)
{
    // All the "Type" boxes share this slot; sender() tells which one changed, and its properties
    // lead to the project and the row.
    auto* pCombo = qobject_cast<QComboBox*>(sender());
    Projects::Project* pProject = pCombo ? openProject(pCombo->property("Project")) : nullptr;
    ProjectExplorer::Target* pTarget = pProject ? pProject->activeTarget() : nullptr;
    ProjectExplorer::BuildConfiguration* pBuild = pTarget ? pTarget->activeBuildConfiguration() : nullptr;
    if (!pBuild)
        return;
    // Compares addresses with the configurations the target has now, so a configuration deleted
    // since the row was built is not dereferenced.
    const auto findConfiguration = [pTarget](const QVariant& in_cData) -> ProjectExplorer::DeployConfiguration* {
        for (ProjectExplorer::DeployConfiguration* pConfiguration : pTarget->deployConfigurations())
            if (in_cData.value<quintptr>() && quintptr(pConfiguration) == in_cData.value<quintptr>())
                return pConfiguration;
        return nullptr;
    };
    const int nTableRow = m_pTable->row(reinterpret_cast<QTableWidgetItem*>(pCombo->property(g_cTableItem).value<quintptr>()));
    ProjectExplorer::DeployConfiguration* pChosen = findConfiguration(pCombo->itemData(in_nIndex));
    // A configuration that still exists becomes the active one, and deploying to all is switched
    // off.
    if (in_nIndex != 0 && pChosen) {
        ProjectExplorer::SessionManager::setActiveDeployConfiguration(pTarget, pChosen, ProjectExplorer::SetActive::NoCascade);
        pProject->setTargetAll(pBuild, false);
    } else if (pCombo->count() > 1 && findConfiguration(pCombo->itemData(1))) {
        pProject->setTargetAll(pBuild, true);
    } else {
        return;
    }
    if (nTableRow >= 0 && m_pTable->item(nTableRow, 2))
        m_pTable->item(nTableRow, 2)->setText(projectDevices(pProject));
}

void DeployConfigurationWidget::onDevicesDoubleClicked(QModelIndex in_cModelIndex)
{
    // Only the "Project" column navigates.
    if (in_cModelIndex.column() != 0)
        return;
    QTableWidgetItem* pItem = m_pTable->item(in_cModelIndex.row(), 0);
    if (Projects::Project* pProject = pItem ? openProject(pItem->data(Qt::UserRole)) : nullptr)
        ProjectExplorer::SessionManager::setStartupProject(pProject);
}

void DeployConfigurationWidget::onExpandShrinkClicked()
{
    // isHidden() reports whether the panel itself was hidden, whatever its parents' state, so the
    // toggle does not depend on the page being on screen.
    s_bExpanded = m_pPanel->isHidden();
    showPanel(s_bExpanded);
}

void DeployConfigurationWidget::onStartupProjectChanged(ProjectExplorer::Project* in_pProject)
{
    // Another page may have changed s_bExpanded meanwhile; this page catches up when its project
    // becomes the startup project.
    if (in_pProject && in_pProject == project())
        showPanel(s_bExpanded);
}

void DeployConfigurationWidget::onTargetNameChanged()
{
    refreshTable();
}

// Does not change s_bExpanded. The icon shows what the next click will do: shrink while open,
// expand while closed.
void DeployConfigurationWidget::showPanel(bool in_bOpen)
{
    m_pPanel->setVisible(in_bOpen);
    m_pExpand->setIcon(QIcon(in_bOpen ? QStringLiteral(":/morvanth/build_deploy_run/res/shrink.png")
                                      : QStringLiteral(":/morvanth/build_deploy_run/res/expand.png")));
}

} // namespace Vrn
} // namespace Morvanth
