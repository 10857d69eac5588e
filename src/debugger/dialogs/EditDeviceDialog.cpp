/*
 * Edits one device record through a kit box and two text fields, and hands the values back as
 * zero-padded UTF-8 in the record's fixed-size fields. A caller presets the widgets with setDevice
 * or selectKit, runs the dialog and reads the result with getDevice; the values live in the
 * widgets alone. Text changes and refills of the kit list all end in onLineEditTextChanged, which
 * decides whether OK can be pressed.
 */
#include "debugger/dialogs/EditDeviceDialog.h"

#include "config/Configurations.h"
#include "device/DeviceEntry.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cstring>

namespace Morvanth::Debugger {

// Plain pointers to widgets that the dialog owns through its layout; deleting the Form frees none
// of them.
struct EditDeviceDialog::Form
{
    QComboBox* kit;
    QLineEdit* description;
    QLineEdit* location;
    QDialogButtonBox* buttons;
};

namespace {

QLabel* rowLabel(const QString& in_cName, const QString& in_cText)
{
    auto* pLabel = new QLabel(in_cText);
    pLabel->setObjectName(in_cName);
    pLabel->setMinimumWidth(60);
    return pLabel;
}

void addRow(QVBoxLayout* in_pLayout, QLabel* in_pLabel, QWidget* in_pField)
{
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(in_pLabel);
    pRow->addWidget(in_pField);
    in_pLayout->addLayout(pRow);
}

// Writes no terminator: the field must already be zeroed and the bytes cut to at least one less
// than its size, as getDevice does.
void copyInto(char* out_pField, const QByteArray& in_cBytes)
{
    std::memcpy(out_pField, in_cBytes.constData(), size_t(in_cBytes.size()));
}

} // namespace

EditDeviceDialog::EditDeviceDialog(QWidget* in_pParent) : QDialog(in_pParent), m_pForm(new Form)
{
    setFixedSize(330, 140);
    setWindowTitle(tr("Add Device (manual)..."));
    auto* pLayout = new QVBoxLayout(this);
    m_pForm->kit = new QComboBox;
    m_pForm->kit->setObjectName(QStringLiteral("comboBox_kit"));
    m_pForm->kit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    addRow(pLayout, rowLabel(QStringLiteral("label_kit"), tr("SDK:")), m_pForm->kit);
    m_pForm->description = new QLineEdit;
    m_pForm->description->setObjectName(QStringLiteral("lineEdit_description"));
    m_pForm->description->setPlaceholderText(tr("Identity of the device"));
    addRow(pLayout, rowLabel(QStringLiteral("label_description"), tr("Name:")), m_pForm->description);
    m_pForm->location = new QLineEdit;
    m_pForm->location->setObjectName(QStringLiteral("lineEdit_location"));
    m_pForm->location->setInputMask(QString());
    m_pForm->location->setPlaceholderText(tr("device://"));
    addRow(pLayout, rowLabel(QStringLiteral("label_location"), tr("Location:")), m_pForm->location);
    pLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_pForm->buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    m_pForm->buttons->setObjectName(QStringLiteral("buttonBox"));
    pLayout->addWidget(m_pForm->buttons);
    connect(m_pForm->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pForm->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pForm->description, &QLineEdit::textChanged, this, &EditDeviceDialog::onLineEditTextChanged);
    connect(m_pForm->location, &QLineEdit::textChanged, this, &EditDeviceDialog::onLineEditTextChanged);
    // Has to come last, because it ends in onLineEditTextChanged, which reads both line edits and
    // the button box.
    selectKit(QString());
}

EditDeviceDialog::~EditDeviceDialog()
{
    delete m_pForm;
}

// Items sorted by code unit; equal texts keep the kit model's order.
void EditDeviceDialog::selectKit(const QString& in_cKit)
{
    QComboBox* pCombo = m_pForm->kit;
    pCombo->clear();
    for (const Config::Configurations::Kit* pKit : Config::Configurations::instance()->kits(false)) {
        // The two-argument arg() fills both places in one pass, so a "%2" inside a kit name stays
        // as text.
        const QString cText = tr("%1 - %2").arg(QString::fromLatin1(pKit->info.name), QString::fromLatin1(pKit->info.build_text));
        int nRow = 0;
        // Stops at the first greater text: with "A - 1" and "C - 1" listed, "B - 1" goes to row 1.
        while (nRow < pCombo->count() && !(pCombo->itemText(nRow) > cText))
            ++nRow;
        pCombo->insertItem(nRow, cText, QString::fromUtf8(pKit->info.uri));
    }
    int nSelected = 0;
    for (int i = 0; i < pCombo->count(); ++i) {
        if (pCombo->itemData(i).toString() == in_cKit) {
            nSelected = i;
            break;
        }
    }
    // Without kits the index is -1 and the current data reads as an empty string, which keeps OK
    // disabled.
    pCombo->setCurrentIndex(pCombo->count() ? nSelected : -1);
    onLineEditTextChanged();
}

void EditDeviceDialog::setDevice(const Device::DeviceEntry* in_pDevice)
{
    // strnlen keeps the read within the field even when its text fills it without a terminator.
    m_pForm->location->setText(QString::fromUtf8(in_pDevice->uri, int(strnlen(in_pDevice->uri, sizeof(in_pDevice->uri)))));
    m_pForm->description->setText(
        QString::fromUtf8(in_pDevice->description, int(strnlen(in_pDevice->description, sizeof(in_pDevice->description)))));
    selectKit(QString::fromUtf8(in_pDevice->kit, int(strnlen(in_pDevice->kit, sizeof(in_pDevice->kit)))));
}

void EditDeviceDialog::setKitLocked(bool in_bLocked)
{
    // A disabled box keeps its current item, so getDevice still returns the locked kit.
    m_pForm->kit->setEnabled(!in_bLocked);
}

void EditDeviceDialog::getDevice(Device::DeviceEntry* out_pDevice) const
{
    // Provides the terminators too: each text is cut to one byte less than its field, so the last
    // byte stays zero.
    std::memset(out_pDevice, 0, sizeof(*out_pDevice));
    copyInto(out_pDevice->kit, utf8Within(m_pForm->kit->currentData().toString(), sizeof(out_pDevice->kit) - 1));
    // Lower case comes before the cut because it can change the number of UTF-8 bytes.
    copyInto(out_pDevice->uri, utf8Within(m_pForm->location->text().toLower(), sizeof(out_pDevice->uri) - 1));
    copyInto(out_pDevice->description, utf8Within(m_pForm->description->text(), sizeof(out_pDevice->description) - 1));
}

QByteArray EditDeviceDialog::utf8Within(const QString& in_cText, int in_nMax)
{
    QByteArray cBytes = in_cText.toUtf8();
    if (cBytes.size() <= in_nMax)
        return cBytes;
    int nEnd = in_nMax;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to the start of one.
    // "aé" is 61 C3 A9; with a limit of 2 the cut at A9 moves to C3 and leaves "a". Reading at
    // nEnd is in range, as the array is longer than the limit here.
    while (nEnd > 0 && (static_cast<unsigned char>(cBytes.at(nEnd)) & 0xC0) == 0x80)
        --nEnd;
    cBytes.truncate(nEnd);
    return cBytes;
}

void EditDeviceDialog::onLineEditTextChanged()
{
    const bool bAllowed = !m_pForm->kit->currentData().toString().isEmpty() && !m_pForm->location->text().isEmpty()
                          && !m_pForm->description->text().isEmpty();
    QPushButton* pOk = m_pForm->buttons->button(QDialogButtonBox::Ok);
    pOk->setEnabled(bAllowed);
    pOk->setDefault(bAllowed);
    // The default button follows the state, so Enter in an incomplete form goes to Cancel instead
    // of a disabled OK.
    m_pForm->buttons->button(QDialogButtonBox::Cancel)->setDefault(!bAllowed);
}

} // namespace Morvanth::Debugger
