/*
 * Lets the user pick a device of a kit, maintain the devices entered by hand and set the options
 * for attaching. refreshDevices() rebuilds the tree from Configurations, and each device row
 * carries its whole record in its texts and user data; selecting a row copies its kit and location
 * into members, sets the option boxes and informs the symbol widget. Add, edit and remove change
 * the stored list first and the rows only after it agreed. Message boxes and the entry dialog run
 * nested event loops, so rows are found again by kit and location afterwards, and QPointers tell
 * whether this dialog still exists.
 */
#include "debugger/dialogs/DeviceSelectDialog.h"

#include "debugger/dialogs/EditDeviceDialog.h"

#include "common/FileFunctions.h"
#include "config/Configurations.h"
#include "config/DevkitFunctions.h"
#include "device/DeviceEntry.h"
#include "device/ManualDeviceList.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>
#include <vector>

namespace Morvanth::Debugger {

// Pointers to the parts of the form that other methods need. The widgets belong to the dialog
// through its layouts, so deleting this struct frees none of them.
struct DeviceSelectDialog::Form
{
    QLabel* availableDevices;
    QPushButton* refresh;
    QPushButton* add;
    QPushButton* edit;
    QPushButton* remove;
    QTreeWidget* tree;
    QLabel* listProblem;
    QVBoxLayout* symbols;
    QLabel* handshaking;
    QRadioButton* handshake;
    QRadioButton* continueOnFailure;
    QRadioButton* skip;
    QFrame* handshakingLine;
    QLabel* overrides;
    QCheckBox* reset;
    QCheckBox* pauseWhenAvailable;
    QCheckBox* disableDeepSleep;
    QFrame* buttonsLine;
    QDialogButtonBox* buttons;
};

namespace {

// Bits tested in a device's supported word; the reset bit is tested in its defaults word too. Both
// words travel packed in the user data of column 1.
const quint32 g_nSkipHandshake = 0x02;
const quint32 g_nContinueOnFailure = 0x04;
const quint32 g_nDeepSleep = 0x08;
const quint32 g_nReset = 0x10;

const char g_cFooter[] =
    "<html><head/><body><p><span style=\" font-weight:600; font-style:normal; text-decoration: underline;\">USEFUL "
    "INFORMATION:<br/><br/></span>Press <img src=\":/morvanth/debugger/res/refresh.png\"/> button if an expected device "
    "is not listed.<br/>Only SDKs that support debug will be shown.</p><p>Available Cores when adding symbols will "
    "depend on the device selected.<br/>Symbol files (ELFs) can be added after attaching using the <span style=\" "
    "font-style:normal;\">Symbol Files </span>window.</p></body></html>";

// Record fields are fixed arrays that may be filled to the last byte, so the length is bounded by
// the array and not left to a terminator.
QString fieldText(const char* in_pField, size_t in_nSize)
{
    return QString::fromUtf8(in_pField, int(strnlen(in_pField, in_nSize)));
}

// A device's location as the rows show it and the dialog hands it on; also the form in which a wanted
// location is matched.
QString storedLocation(const QString& in_cUri)
{
    return in_cUri.toLower();
}

// Passes one byte less than the field as the limit and writes no terminator itself. The field must
// therefore be zeroed beforehand, as rowDevice() does by resetting the whole record.
void copyField(char* out_pField, size_t in_nSize, const QString& in_cText)
{
    const QByteArray cBytes = EditDeviceDialog::utf8Within(in_cText, int(in_nSize) - 1);
    std::memcpy(out_pField, cBytes.constData(), size_t(cBytes.size()));
}

// The button has no parent yet; it gets one when its layout becomes part of the dialog.
QPushButton* iconButton(const char* in_pName, const char* in_pIcon, const QString& in_cToolTip)
{
    auto* pButton = new QPushButton(QIcon(QLatin1String(in_pIcon)), QString());
    pButton->setObjectName(QLatin1String(in_pName));
    pButton->setToolTip(in_cToolTip);
    return pButton;
}

QFrame* line(const char* in_pName, QFrame::Shape in_nShape)
{
    auto* pLine = new QFrame;
    pLine->setObjectName(QLatin1String(in_pName));
    pLine->setFrameShape(in_nShape);
    pLine->setFrameShadow(QFrame::Sunken);
    return pLine;
}

// Hands back the same pointer with its own type, so an object can be created, named and stored in
// one expression. It serves layouts as well as widgets.
template <class T>
T* named(T* in_pWidget, const char* in_pName)
{
    in_pWidget->setObjectName(QLatin1String(in_pName));
    return in_pWidget;
}

// A row without options in column 2, such as a kit's group row, reads as 0 and so counts as
// manual. Callers have to make sure that they hold a device row, or rule out an empty location as
// the selection handler does.
bool isManual(const QTreeWidgetItem* in_pItem)
{
    return !(in_pItem->data(2, Qt::UserRole).toUInt() & Device::DEVICE_OPTION_DISCOVERED);
}

} // namespace

DeviceSelectDialog::DeviceSelectDialog(QWidget* in_pParent, DK_HANDLE in_hKit, bool in_bAllDevices, bool in_bShowOptions)
    : QDialog(in_pParent), m_pForm(new Form), m_pSymbols(nullptr), m_hKit(in_hKit), m_bAllDevices(in_bAllDevices),
      m_bShowOptions(in_bShowOptions)
{
    setObjectName(QStringLiteral("DeviceSelectDialog"));
    // The form has to exist first: the symbol widget is put into its layout, and setAllowed()
    // works on its buttons.
    buildForm(in_bShowOptions);
    m_pSymbols = new SymbolSelectWidget(this);
    m_pSymbols->addToLayout(m_pForm->symbols);
    // No row is selected yet, so OK, edit and remove start disabled.
    setAllowed(false, false);
    (in_bShowOptions ? m_pForm->continueOnFailure : m_pForm->handshake)->setChecked(true);
    connect(m_pForm->refresh, &QPushButton::clicked, this, &DeviceSelectDialog::onRefreshDevicesClicked);
    connect(m_pForm->add, &QPushButton::clicked, this, &DeviceSelectDialog::onAddDeviceClicked);
    connect(m_pForm->edit, &QPushButton::clicked, this, &DeviceSelectDialog::onEditDeviceClicked);
    connect(m_pForm->remove, &QPushButton::clicked, this, &DeviceSelectDialog::onRemoveDeviceClicked);
    connect(m_pForm->tree, &QTreeWidget::itemDoubleClicked, this, &DeviceSelectDialog::onTreeWidgetItemDoubleClicked);
    // This also fires when code selects a row, so refreshDevices() and addDevice() need not update
    // the options themselves.
    connect(m_pForm->tree, &QTreeWidget::itemSelectionChanged, this, &DeviceSelectDialog::onTreeWidgetItemSelectionChanged);
}

DeviceSelectDialog::~DeviceSelectDialog()
{
    delete m_pForm;
}

void DeviceSelectDialog::buildForm(bool in_bShowOptions)
{
    resize(912, 479);
    setWindowTitle(tr("Select Device..."));
    auto* pLayout = new QVBoxLayout(this);
    Form& cForm = *m_pForm;

    auto* pTop = new QHBoxLayout;
    cForm.availableDevices = named(new QLabel(tr("Available Devices:")), "label_available_devices");
    QFont cBold = cForm.availableDevices->font();
    cBold.setWeight(75);
    cForm.availableDevices->setFont(cBold);
    cForm.availableDevices->setTextFormat(Qt::AutoText);
    cForm.availableDevices->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    cForm.availableDevices->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    pTop->addWidget(cForm.availableDevices);
    cForm.refresh = iconButton("pushButton_refresh_devices", ":/morvanth/debugger/res/refresh.png", tr("Refresh Device List"));
    cForm.add = iconButton("pushButton_add_device", ":/morvanth/debugger/res/add.png", tr("Add a device by URI"));
    cForm.edit = iconButton("pushButton_edit_device", ":/morvanth/debugger/res/edit.png", tr("Edit an existing device"));
    cForm.remove = iconButton("pushButton_remove_device", ":/morvanth/debugger/res/remove.png",
                              tr("Remove manually added device"));
    for (QPushButton* pButton : {cForm.refresh, cForm.add, cForm.edit, cForm.remove})
        pTop->addWidget(pButton);
    pLayout->addLayout(pTop);

    cForm.tree = named(new QTreeWidget, "treeWidget");
    cForm.tree->setColumnCount(3);
    cForm.tree->setHeaderLabels({tr("Device"), tr("Location"), tr("Type")});
    cForm.tree->setColumnWidth(0, 300);
    cForm.tree->setColumnWidth(1, 230);
    cForm.tree->setColumnWidth(2, 20);
    cForm.tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    cForm.tree->setWordWrap(true);
    cForm.tree->header()->setSortIndicatorShown(false);
    cForm.tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    pLayout->addWidget(cForm.tree);
    cForm.listProblem = named(new QLabel, "label_manual_list");
    // The message holds a file path, which must not be taken for markup.
    cForm.listProblem->setTextFormat(Qt::PlainText);
    cForm.listProblem->setWordWrap(true);
    cForm.listProblem->hide();
    pLayout->addWidget(cForm.listProblem);

    cForm.symbols = named(new QVBoxLayout, "layout_symbols");
    cForm.symbols->setContentsMargins(0, 0, 0, 5);
    pLayout->addLayout(cForm.symbols);

    auto* pOptions = new QHBoxLayout;
    auto* pHandshake = new QVBoxLayout;
    cForm.handshaking = named(new QLabel(tr("<b>Handshaking:</b>")), "label_handshaking");
    cForm.handshake = named(new QRadioButton(tr("&Handshake with Device (default)")), "radioButton_default");
    cForm.continueOnFailure = named(new QRadioButton(tr("&Continue on Handshake Failure")), "radioButton_continue");
    cForm.skip = named(new QRadioButton(tr("Skip Initial Handshake")), "radioButton_skip");
    // The group makes the three choices exclude each other, independent of any other radio button
    // that may come into the dialog.
    auto* pChoices = new QButtonGroup(this);
    for (QWidget* pWidget : std::initializer_list<QWidget*>{cForm.handshaking, cForm.handshake, cForm.continueOnFailure, cForm.skip})
        pHandshake->addWidget(pWidget);
    for (QRadioButton* pChoice : {cForm.handshake, cForm.continueOnFailure, cForm.skip})
        pChoices->addButton(pChoice);
    pOptions->addLayout(pHandshake);
    cForm.handshakingLine = line("line_handshaking_overrides", QFrame::VLine);
    pOptions->addWidget(cForm.handshakingLine);
    auto* pOverrides = new QVBoxLayout;
    cForm.overrides = named(new QLabel(tr("<b>Overrides:</b>")), "label_overrides");
    cForm.reset = named(new QCheckBox(tr("&Reset when attaching")), "checkBox_reset");
    cForm.pauseWhenAvailable = named(new QCheckBox(tr("Pause cores when available")), "checkBox_pauseWhenAvailable");
    cForm.disableDeepSleep = named(new QCheckBox(tr("&Disable Deep Sleep")), "checkBox_disable_deep_sleep");
    // Holds until a row is selected; applyOptions() then sets the box from what the device
    // supports.
    cForm.disableDeepSleep->setChecked(true);
    for (QWidget* pWidget :
         std::initializer_list<QWidget*>{cForm.overrides, cForm.reset, cForm.pauseWhenAvailable, cForm.disableDeepSleep})
        pOverrides->addWidget(pWidget);
    pOptions->addLayout(pOverrides);
    cForm.buttonsLine = line("line_overrides_buttonBox", QFrame::VLine);
    pOptions->addWidget(cForm.buttonsLine);
    pOptions->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    cForm.buttons = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal), "buttonBox");
    cForm.buttons->setMaximumWidth(150);
    pOptions->addWidget(cForm.buttons);
    pLayout->addLayout(pOptions);
    connect(cForm.buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(cForm.buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    pLayout->addWidget(line("line", QFrame::HLine));
    auto* pFooter = named(new QLabel(QString::fromLatin1(g_cFooter)), "label");
    QFont cItalic = pFooter->font();
    cItalic.setItalic(true);
    pFooter->setFont(cItalic);
    pFooter->setWordWrap(true);
    pLayout->addWidget(pFooter);

    // Without options these widgets are hidden but still exist, so the getters keep working. The
    // reset box is not among them and stays visible in both forms.
    for (QWidget* pWidget : std::initializer_list<QWidget*>{cForm.handshaking, cForm.handshake, cForm.continueOnFailure,
                                                            cForm.skip, cForm.overrides, cForm.pauseWhenAvailable,
                                                            cForm.disableDeepSleep, cForm.handshakingLine, cForm.buttonsLine})
        pWidget->setVisible(in_bShowOptions);
    // setTabOrder() needs both widgets in the same window, which is true only now that all layouts
    // hang on the dialog.
    const QList<QWidget*> cOrder{cForm.tree, cForm.refresh, cForm.add, cForm.edit, cForm.remove, cForm.handshake,
                                 cForm.continueOnFailure, cForm.skip, cForm.reset, cForm.pauseWhenAvailable,
                                 cForm.disableDeepSleep};
    for (int i = 1; i < cOrder.size(); ++i)
        setTabOrder(cOrder[i - 1], cOrder[i]);
}

void DeviceSelectDialog::setSession(const std::string& in_cKit, const std::string& in_cDevice,
                                    const QString& in_cProjectFolder)
{
    m_cProjectFolder = in_cProjectFolder;
    // The symbol widget gets the project folder before refreshDevices() selects a row and hands it
    // that row's kit and device.
    m_pSymbols->setProjectPath(in_cProjectFolder);
    refreshDevices(in_cKit, in_cDevice);
}

// Selects the device that writeSettings() stored last. A missing key reads as empty text, and when
// no row matches, the first device listed is selected. The group is closed before anything else
// happens, so that the caller's later keys do not land below it.
void DeviceSelectDialog::readSettings(QSettings* in_pSettings, bool in_bLastBuildEnabled)
{
    in_pSettings->beginGroup(QStringLiteral("deviceSelectMRU"));
    const std::string cKit = in_pSettings->value(QStringLiteral("kit")).toString().toStdString();
    const std::string cDevice = in_pSettings->value(QStringLiteral("device")).toString().toStdString();
    in_pSettings->endGroup();
    m_pSymbols->setLastBuild(false, in_bLastBuildEnabled);
    refreshDevices(cKit, cDevice);
}

void DeviceSelectDialog::writeSettings(QSettings* in_pSettings) const
{
    // Group and keys must stay the same as in readSettings(). The values are those of the row
    // selected last, with the location in lower case as the row shows it.
    in_pSettings->beginGroup(QStringLiteral("deviceSelectMRU"));
    in_pSettings->setValue(QStringLiteral("kit"), QString::fromStdString(m_cKitUri));
    in_pSettings->setValue(QStringLiteral("device"), QString::fromStdString(m_cDeviceUri));
    in_pSettings->endGroup();
}

void DeviceSelectDialog::setSymbolCallbacks(const SymbolSelectWidget::SymbolListCallback& in_cList,
                                            const SymbolSelectWidget::SymbolStatusCallback& in_cStatus)
{
    m_pSymbols->setCallbacks(in_cList, in_cStatus, [](const QList<ELF>&, SymbolSelectWidget::ESymbolSet) { return false; });
}

QList<ELF> DeviceSelectDialog::symbolFiles() const
{
    return m_pSymbols->symbolFiles();
}

// The tick alone is not enough: applyOptions() ticks the box from the defaults, even for a device
// that does not support a reset. The supported bits are the upper half of the word, so 0x00100010
// >> 16 is 0x10 and passes the test, while 0x00000010 gives 0 and fails it.
bool DeviceSelectDialog::resetWhenAttaching() const
{
    const QTreeWidgetItem* pItem = m_pForm->tree->currentItem();
    return m_pForm->reset->isChecked() && pItem && ((pItem->data(1, Qt::UserRole).toUInt() >> 16) & g_nReset);
}

// For a selected device without deep sleep support applyOptions() clears the box, so the answer is
// then true.
bool DeviceSelectDialog::deepSleepAllowed() const
{
    return !m_pForm->disableDeepSleep->isChecked();
}

// 2 skips the handshake, 1 continues after a failed one and 0 is the plain handshake. In a dialog
// without options the choice is hidden and set to the plain one, so the result is 0.
int DeviceSelectDialog::handshakeMode() const
{
    if (m_pForm->skip->isChecked())
        return 2;
    return m_pForm->continueOnFailure->isChecked() ? 1 : 0;
}

bool DeviceSelectDialog::pauseWhenAvailable() const
{
    return m_pForm->pauseWhenAvailable->isChecked();
}

// The usable 64-bit kits (only the handle's kit, without group rows, when the dialog has one) with their
// devices; the row of the kit and device given wins the selection over the first row.
void DeviceSelectDialog::refreshDevices(const std::string& in_cKit, const std::string& in_cDevice)
{
    // An empty restriction stands for no limit to one kit, and the rows are then grouped by kit.
    QString cRestriction;
    DK_INFO cInfo{};
    if (m_hKit != DK_INVALID_HANDLE && dk_get_info(m_hKit, &cInfo) == DK_OK)
        cRestriction = QString::fromUtf8(cInfo.uri, int(strnlen(cInfo.uri, sizeof(cInfo.uri))));
    Config::Configurations* pKits = Config::Configurations::instance();
    // Override cursors stack, so each one set needs its own restore. This also lets
    // onRefreshDevicesClicked() wrap its own pair around this call.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<Device::DeviceEntry> cDevices = pKits->devices(true, m_bAllDevices, std::string());
    QApplication::restoreOverrideCursor();
    // Deletes all rows; item pointers taken before this point are invalid afterwards.
    m_pForm->tree->clear();
    const QString cWantedKit = QString::fromStdString(in_cKit);
    const QString cWantedLocation = storedLocation(QString::fromStdString(in_cDevice));
    // Makes the first device the fallback selection. If the second of three devices is the wanted
    // one, the first is selected, then the second, and the third leaves the selection alone.
    bool bFirst = true;
    for (const Config::Configurations::Kit* pKit : pKits->kits(false)) {
        const QString cIdentity = fieldText(pKit->info.uri, sizeof(pKit->info.uri));
        if ((!cRestriction.isEmpty() && cIdentity != cRestriction)
            || !Common::File::equalsNoCase(pKit->info.target, "amd64"))
            continue;
        QTreeWidgetItem* pGroup = nullptr;
        if (cRestriction.isEmpty()) {
            // The group enters the tree before its devices, because addDeviceItem() can only make
            // a row current that is already in the view. Its user data is the key by which
            // groupRow() finds it.
            pGroup = new QTreeWidgetItem;
            pGroup->setText(0, tr("%1 - %2").arg(QString::fromLatin1(pKit->info.name), QString::fromLatin1(pKit->info.build_text)));
            pGroup->setData(0, Qt::UserRole, cIdentity);
            m_pForm->tree->insertTopLevelItem(0, pGroup);
        }
        for (const Device::DeviceEntry& cDevice : cDevices) {
            if (fieldText(cDevice.kit, sizeof(cDevice.kit)) != cIdentity)
                continue;
            // Kit and location are compared without regard to case. A wanted location that is as
            // long as the record's field or longer cannot have been stored there with its
            // terminator, so it never matches.
            const bool bMatch = fieldText(cDevice.kit, sizeof(cDevice.kit)).compare(cWantedKit, Qt::CaseInsensitive) == 0
                                && storedLocation(fieldText(cDevice.uri, sizeof(cDevice.uri))) == cWantedLocation
                                && in_cDevice.size() < sizeof(cDevice.uri);
            addDeviceItem(pGroup, &cDevice, bMatch || bFirst);
            bFirst = false;
        }
    }
    m_pForm->tree->expandAll();
    // Rows were inserted at the top as they came, so the final order is made here.
    sortTree();
    // A list that could not be read whole shows its reason below the tree; otherwise the label is
    // hidden and takes no space.
    const bool bWhole = pKits->manualDeviceListWhole();
    m_pForm->listProblem->setText(bWhole ? QString()
                                         : tr("No device entered by hand is shown: ")
                                               + manualListRefusal(Device::DS_DEVICE_FILE_ERROR));
    m_pForm->listProblem->setVisible(!bWhole);
}

// Adds a row for the device and returns it, or null when the group already has a manual row of
// that location. That row wins over any later device, discovered or manual, and the selection then
// stays as it is. A discovered row suppresses nothing, and without a group no row is left out.
QTreeWidgetItem* DeviceSelectDialog::addDeviceItem(QTreeWidgetItem* in_pGroup, const Device::DeviceEntry* in_pDevice,
                                                   bool in_bSelect)
{
    const QString cLocation = storedLocation(fieldText(in_pDevice->uri, sizeof(in_pDevice->uri)));
    if (in_pGroup) {
        for (int i = 0; i < in_pGroup->childCount(); ++i) {
            if (isManual(in_pGroup->child(i)) && in_pGroup->child(i)->text(1) == cLocation)
                return nullptr;
        }
    }
    auto* pItem = new QTreeWidgetItem;
    pItem->setText(0, fieldText(in_pDevice->description, sizeof(in_pDevice->description)));
    pItem->setText(1, cLocation);
    pItem->setText(2, in_pDevice->options & Device::DEVICE_OPTION_DISCOVERED ? tr("Discovered") : tr("Manual"));
    pItem->setData(0, Qt::UserRole, fieldText(in_pDevice->kit, sizeof(in_pDevice->kit)));
    // Packs two 16-bit words into one value: supported 0x1C and defaults 0x10 become 0x001C0010.
    // applyOptions(), resetWhenAttaching() and onEditDeviceClicked() take it apart again.
    pItem->setData(1, Qt::UserRole, ((in_pDevice->supported & 0xFFFFu) << 16) | (in_pDevice->defaults & 0xFFFFu));
    pItem->setData(2, Qt::UserRole, in_pDevice->options);
    // Without the known bit the lock state is undecided, and the row gets neither icon nor tip. A
    // locked device is disabled, which the selection handler checks before it allows OK.
    if (in_pDevice->options & Device::DEVICE_OPTION_LOCK_KNOWN) {
        const bool bLocked = in_pDevice->options & Device::DEVICE_OPTION_LOCKED;
        pItem->setIcon(0, QIcon(bLocked ? QStringLiteral(":/morvanth/debugger/res/lock.png")
                                        : QStringLiteral(":/morvanth/debugger/res/unlock.png")));
        pItem->setToolTip(0, bLocked ? QStringLiteral("Device is LOCKED. Unlock to attach.") : QStringLiteral("Device is UNLOCKED"));
        pItem->setDisabled(bLocked);
    }
    if (in_pGroup)
        in_pGroup->addChild(pItem);
    else
        m_pForm->tree->insertTopLevelItem(0, pItem);
    // Comes last, because making the row current runs the selection handler at once, and that
    // reads the texts, data and disabled state set above.
    if (in_bSelect)
        m_pForm->tree->setCurrentItem(pItem);
    return pItem;
}

void DeviceSelectDialog::onTreeWidgetItemSelectionChanged()
{
    const QTreeWidgetItem* pItem = m_pForm->tree->currentItem();
    // Without a current row only the buttons change; the kit and location members keep the values
    // of the row before.
    if (!pItem) {
        setAllowed(false, false);
        return;
    }
    m_cKitUri = pItem->data(0, Qt::UserRole).toString().toStdString();
    m_cDeviceUri = pItem->text(1).toStdString();
    const quint32 nOptions = pItem->data(2, Qt::UserRole).toUInt();
    applyOptions(pItem->data(1, Qt::UserRole).toUInt(), nOptions);
    // A group row has a kit but no location, so it allows neither OK nor edit and remove.
    setAllowed(!m_cKitUri.empty() && !m_cDeviceUri.empty() && !pItem->isDisabled(),
               !(nOptions & Device::DEVICE_OPTION_DISCOVERED));
    m_pSymbols->setKitUri(m_cKitUri);
    m_pSymbols->setDeviceUri(m_cDeviceUri);
}

// Fits the boxes to the selected device. The word 0x00180010 has the supported half 0x18, so reset
// (0x10) and deep sleep (0x08) are enabled while continuing (0x04) and skipping (0x02) are not;
// bit 0x10 in the lower half also ticks reset. The handshake choice returns to the dialog's
// starting one, so a choice made for one device does not carry over to the next.
void DeviceSelectDialog::applyOptions(quint32 in_nWords, quint32 in_nOptions)
{
    const quint32 nSupported = in_nWords >> 16;
    Form& cForm = *m_pForm;
    cForm.reset->setEnabled(nSupported & g_nReset);
    cForm.reset->setChecked(in_nWords & g_nReset);
    cForm.disableDeepSleep->setEnabled(nSupported & g_nDeepSleep);
    // The tick follows support and not the defaults: deep sleep is disabled wherever the device
    // knows it, until the user clears the box.
    cForm.disableDeepSleep->setChecked(nSupported & g_nDeepSleep);
    cForm.continueOnFailure->setEnabled(nSupported & g_nContinueOnFailure);
    cForm.skip->setEnabled(nSupported & g_nSkipHandshake);
    cForm.pauseWhenAvailable->setEnabled(in_nOptions & Device::DEVICE_OPTION_READY2);
    (m_bShowOptions ? cForm.continueOnFailure : cForm.handshake)->setChecked(true);
}

// OK (the default when allowed) and, for a manual device, edit and remove.
void DeviceSelectDialog::setAllowed(bool in_bAllowed, bool in_bManual)
{
    QPushButton* pOk = m_pForm->buttons->button(QDialogButtonBox::Ok);
    pOk->setEnabled(in_bAllowed);
    pOk->setDefault(in_bAllowed);
    // The default moves to Cancel while OK is off, so one of the two always holds it.
    m_pForm->buttons->button(QDialogButtonBox::Cancel)->setDefault(!in_bAllowed);
    m_pForm->edit->setEnabled(in_bAllowed && in_bManual);
    m_pForm->remove->setEnabled(in_bAllowed && in_bManual);
}

void DeviceSelectDialog::onTreeWidgetItemDoubleClicked(QTreeWidgetItem*, int)
{
    // A double click obeys the same rule as OK, so a group row or a locked device does not close
    // the dialog.
    if (m_pForm->buttons->button(QDialogButtonBox::Ok)->isEnabled())
        accept();
}

void DeviceSelectDialog::onRefreshDevicesClicked()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Copies are needed: the rebuild selects rows, which overwrites both members while
    // refreshDevices() still reads its reference parameters.
    const std::string cKit = m_cKitUri;
    const std::string cDevice = m_cDeviceUri;
    refreshDevices(cKit, cDevice);
    QApplication::restoreOverrideCursor();
}

// Turns a row back into a record. The words for supported and default options stay 0, so a caller
// that needs them has to unpack column 1 itself. Without a row the record is left empty and the
// result is false.
bool DeviceSelectDialog::rowDevice(const QTreeWidgetItem* in_pItem, Device::DeviceEntry& out_cDevice, bool in_bWithName)
{
    out_cDevice = Device::DeviceEntry{};
    if (!in_pItem)
        return false;
    copyField(out_cDevice.kit, sizeof(out_cDevice.kit), in_pItem->data(0, Qt::UserRole).toString());
    copyField(out_cDevice.uri, sizeof(out_cDevice.uri), in_pItem->text(1));
    out_cDevice.options = in_pItem->data(2, Qt::UserRole).toUInt();
    if (in_bWithName)
        copyField(out_cDevice.description, sizeof(out_cDevice.description), in_pItem->text(0));
    return true;
}

// Runs the entry dialog on a preset and fills out_cDevice only when the user accepts.
bool DeviceSelectDialog::runEntryDialog(const Device::DeviceEntry& in_cPreset, Device::DeviceEntry& out_cDevice)
{
    QPointer<DeviceSelectDialog> pThis(this);
    QPointer<EditDeviceDialog> pDialog = new EditDeviceDialog(this);
    pDialog->setDevice(&in_cPreset);
    const int nResult = pDialog->exec();
    // While exec() runs, this dialog may be destroyed and take its child along. Neither may be
    // touched then, and the entry counts as declined.
    if (!pThis || !pDialog)
        return false;
    if (nResult == QDialog::Accepted)
        pDialog->getDevice(&out_cDevice);
    delete pDialog;
    return nResult == QDialog::Accepted;
}

void DeviceSelectDialog::onAddDeviceClicked()
{
    Device::DeviceEntry cPreset{};
    // The current row suggests kit and location, without its name. The result can be ignored,
    // because no row simply means an empty preset.
    rowDevice(m_pForm->tree->currentItem(), cPreset, false);
    Device::DeviceEntry cDevice{};
    if (runEntryDialog(cPreset, cDevice))
        addDevice(&cDevice);
}

// The new record is stored before the old row goes; when it is declined or refused, the old device is put
// back and keeps its row.
void DeviceSelectDialog::onEditDeviceClicked()
{
    Device::DeviceEntry cOld{};
    if (!rowDevice(m_pForm->tree->currentItem(), cOld, true))
        return;
    // rowDevice() does not fill these two words. They are restored here so that the old record can
    // be put back with its options if the change fails.
    const quint32 nWords = m_pForm->tree->currentItem()->data(1, Qt::UserRole).toUInt();
    cOld.supported = nWords >> 16;
    cOld.defaults = nWords & 0xFFFFu;
    Device::DeviceEntry cNew{};
    if (!runEntryDialog(cOld, cNew))
        return;
    // The row is remembered by kit and location and not by pointer, as the tree may have been
    // rebuilt while the entry dialog was open.
    const RowKey cKey{fieldText(cOld.kit, sizeof(cOld.kit)), fieldText(cOld.uri, sizeof(cOld.uri))};
    // The old record leaves the stored list first; otherwise an edit that keeps kit and location
    // would meet its own old record as already listed.
    if (!Config::Configurations::instance()->removeDevice(cOld.kit, cOld.uri)) {
        explainListRefusal(tr("The device '%1' was not changed"),
                           fieldText(cOld.description, sizeof(cOld.description)));
        return;
    }
    // Uses only a local record and the shared instance, so the old device is put back even when
    // this dialog was destroyed during the question in addDevice().
    if (!addDevice(&cNew, &cKey))
        Config::Configurations::instance()->addDevice(cOld);
}

// Stores the device and shows its row, replacing the row of in_pReplaced when one is given. The
// result is false when the user declines to update a duplicate, when the list refuses the record,
// or when the dialog is destroyed during the question; the replaced row is then still untouched.
bool DeviceSelectDialog::addDevice(Device::DeviceEntry* in_pDevice, const RowKey* in_pReplaced)
{
    const RowKey cKey{fieldText(in_pDevice->kit, sizeof(in_pDevice->kit)), fieldText(in_pDevice->uri, sizeof(in_pDevice->uri))};
    // The search for a duplicate needs a group row, so a dialog bound to one kit skips the
    // question.
    QTreeWidgetItem* pGroup = m_hKit == DK_INVALID_HANDLE ? groupRow(cKey.kit) : nullptr;
    // During an edit the old row is still in the tree. It is left out of the search, or each edit
    // that keeps the location would be reported as a duplicate of itself.
    const QTreeWidgetItem* pReplaced = in_pReplaced ? manualRow(*in_pReplaced) : nullptr;
    if (QTreeWidgetItem* pDuplicate = pGroup ? manualRow(cKey, pReplaced) : nullptr) {
        QPointer<DeviceSelectDialog> pThis(this);
        QPointer<QMessageBox> pQuestion = new QMessageBox(
            QMessageBox::Question, tr("Duplicate Device"),
            tr("Unable to add '%1' as this is a duplicate of '%2'.\n\nDo you wish to update the original instead?")
                .arg(fieldText(in_pDevice->description, sizeof(in_pDevice->description)), pDuplicate->text(0)),
            QMessageBox::Yes | QMessageBox::No, this);
        // Device names are entered freely and must not be read as markup.
        pQuestion->setTextFormat(Qt::PlainText);
        const int nAnswer = pQuestion->exec();
        if (!pThis)
            return false;
        delete pQuestion;
        if (nAnswer != QMessageBox::Yes)
            return false;
        // Both rows are looked up again, since the pointers from before the question may belong to
        // deleted items.
        pReplaced = in_pReplaced ? manualRow(*in_pReplaced) : nullptr;
        if (QTreeWidgetItem* pAgain = manualRow(cKey, pReplaced))
            removeDevice(pAgain);
    }
    // The list decides first, so a refused record leaves the tree as it was.
    if (!Config::Configurations::instance()->addDevice(*in_pDevice)) {
        explainListRefusal(tr("The device '%1' was not added"),
                           fieldText(in_pDevice->description, sizeof(in_pDevice->description)));
        return false;
    }
    // The old row has to go before the new one is added. If only the name was edited, both have
    // the same location, and addDeviceItem() would drop the new row in favour of the old manual
    // one. Deleting an item also takes it out of the tree.
    if (in_pReplaced) {
        QTreeWidgetItem* pOld = manualRow(*in_pReplaced);
        delete pOld;
    }
    addDeviceItem(m_hKit == DK_INVALID_HANDLE ? groupRow(cKey.kit) : nullptr, in_pDevice, true);
    m_pForm->tree->expandAll();
    sortTree();
    return true;
}

// Takes the device from the stored list and then deletes its row, after which in_pItem is invalid.
// If the list refuses, the row stays. A null item is accepted and gives false, so the result of
// manualRow() can be passed in directly.
bool DeviceSelectDialog::removeDevice(QTreeWidgetItem* in_pItem)
{
    if (!in_pItem)
        return false;
    const std::string cKit = in_pItem->data(0, Qt::UserRole).toString().toStdString();
    const std::string cLocation = in_pItem->text(1).toStdString();
    if (!Config::Configurations::instance()->removeDevice(cKit, cLocation)) {
        explainListRefusal(tr("The device '%1' was not removed"), in_pItem->text(0));
        return false;
    }
    delete in_pItem;
    return true;
}

// Shows a box only for a file error; other refusals pass without a message. The result is read
// from the shared instance, so this has to be called straight after the refused change.
// in_cRefused must contain %1 for the name.
void DeviceSelectDialog::explainListRefusal(const QString& in_cRefused, const QString& in_cName)
{
    const int nResult = Config::Configurations::instance()->manualDeviceResult();
    if (nResult != Device::DS_DEVICE_FILE_ERROR)
        return;
    QPointer<QMessageBox> pBox = new QMessageBox(QMessageBox::Warning, tr("Devices Entered by Hand"),
                                                 in_cRefused.arg(in_cName) + tr(": ") + manualListRefusal(nResult),
                                                 QMessageBox::Ok, this);
    pBox->setTextFormat(Qt::PlainText);
    pBox->exec();
    // If the dialog was destroyed meanwhile, the box went with it and the QPointer is null, which
    // delete accepts.
    delete pBox;
}

// Each text starts in lower case because callers put it after a colon.
QString DeviceSelectDialog::manualListRefusal(int in_nResult)
{
    switch (in_nResult) {
    case Device::DS_DEVICE_FILE_ERROR: {
        const std::string cFile = ds_device_list_path(Config::Configurations::instance()->databasePath().c_str());
        return tr("the file of devices entered by hand could not be read whole or could not be written. It is "
                  "left as it is, with the devices it holds; repair it or move it aside, then try again.\n\n%1")
            .arg(QDir::toNativeSeparators(QString::fromStdString(cFile)));
    }
    case Device::DS_DEVICE_NOT_LISTED:
        return tr("the file of devices entered by hand does not hold this device (another program may have "
                  "removed it); refresh the device list.");
    case Device::DS_DEVICE_LISTED:
        return tr("the file of devices entered by hand already holds a device of this kit and location.");
    default:
        return tr("the list of devices entered by hand refused the change (code %1).").arg(in_nResult);
    }
}

// Removing a device that projects use, and that the kit does not also discover, names them first: they keep it
// until another device is chosen. The row is looked up again after the question.
void DeviceSelectDialog::onRemoveDeviceClicked()
{
    const QTreeWidgetItem* pItem = m_pForm->tree->currentItem();
    if (!pItem)
        return;
    // Copied from the row now, because the question below may outlive the item.
    const RowKey cKey{pItem->data(0, Qt::UserRole).toString(), pItem->text(1)};
    const QString cName = pItem->text(0);
    // If the kit also discovers a device at this location, it remains listed after the manual
    // entry is gone, so the projects that use it need no warning.
    bool bDiscovered = false;
    for (const Device::DeviceEntry& cDevice : Config::Configurations::instance()->devices(false, true, std::string()))
        bDiscovered = bDiscovered || ((cDevice.options & Device::DEVICE_OPTION_DISCOVERED)
                                      && fieldText(cDevice.kit, sizeof(cDevice.kit)) == cKey.kit
                                      && storedLocation(fieldText(cDevice.uri, sizeof(cDevice.uri))) == cKey.location);
    // The callback is optional and is asked by location only; without it the removal goes ahead
    // unasked.
    const QStringList cUsers = m_cDeviceUsers && !bDiscovered ? m_cDeviceUsers(cKey.location) : QStringList();
    if (!cUsers.isEmpty()) {
        QPointer<DeviceSelectDialog> pThis(this);
        QPointer<QMessageBox> pQuestion = new QMessageBox(
            QMessageBox::Question, tr("Remove Device"),
            tr("The device '%1' is chosen for %2. They keep it until another device is chosen; their deploys and "
               "debug sessions on it fail while the kit does not list it.\n\nRemove the device?")
                .arg(cName, cUsers.join(QStringLiteral(", "))),
            QMessageBox::Yes | QMessageBox::No, this);
        pQuestion->setTextFormat(Qt::PlainText);
        const int nAnswer = pQuestion->exec();
        if (!pThis)
            return;
        delete pQuestion;
        if (nAnswer != QMessageBox::Yes)
            return;
    }
    // If the row has vanished in the meantime, manualRow() returns null and nothing is removed.
    removeDevice(manualRow(cKey));
}

// Meant for a tree with group rows. In a dialog bound to one kit the top level holds devices that
// carry the same kit data and would match too, so callers test the handle first.
QTreeWidgetItem* DeviceSelectDialog::groupRow(const QString& in_cKit) const
{
    for (int i = 0; i < m_pForm->tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pItem = m_pForm->tree->topLevelItem(i);
        if (pItem->data(0, Qt::UserRole).toString().compare(in_cKit, Qt::CaseInsensitive) == 0)
            return pItem;
    }
    return nullptr;
}

// The manual row of the key: under the kit's group row, or at the top level without groups.
QTreeWidgetItem* DeviceSelectDialog::manualRow(const RowKey& in_cKey, const QTreeWidgetItem* in_pSkipped) const
{
    QList<QTreeWidgetItem*> cRows;
    if (m_hKit != DK_INVALID_HANDLE) {
        for (int i = 0; i < m_pForm->tree->topLevelItemCount(); ++i)
            cRows << m_pForm->tree->topLevelItem(i);
    } else if (QTreeWidgetItem* pGroup = groupRow(in_cKey.kit)) {
        for (int i = 0; i < pGroup->childCount(); ++i)
            cRows << pGroup->child(i);
    }
    // The const view keeps the loop from detaching the list. in_pSkipped lets an edit ignore its
    // own row; null leaves no row out.
    for (QTreeWidgetItem* pItem : qAsConst(cRows)) {
        if (pItem != in_pSkipped && isManual(pItem) && pItem->text(1).compare(in_cKey.location, Qt::CaseInsensitive) == 0
            && pItem->data(0, Qt::UserRole).toString().compare(in_cKey.kit, Qt::CaseInsensitive) == 0)
            return pItem;
    }
    return nullptr;
}

// Automatic sorting is not switched on, so this has to follow each insertion. The header's sort
// indicator is hidden again after the sort.
void DeviceSelectDialog::sortTree()
{
    m_pForm->tree->sortItems(0, Qt::AscendingOrder);
    m_pForm->tree->header()->setSortIndicatorShown(false);
}

} // namespace Morvanth::Debugger
