/*
 * Builds a one-row dialog in code and converts between the text of its field and a 64-bit number.
 * The text is the only place the address is kept: reading the address parses it, and changing the
 * width parses and rewrites it. Every change of the text runs the same parse to decide whether OK
 * is enabled.
 */
#include "vrn/debugger/AddressDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Morvanth::Vrn::Debugger {

// Holds plain pointers only: the widgets are children of the dialog, which deletes them.
struct AddressDialog::Form
{
    QHBoxLayout* horizontalLayout;
    QLabel* label;
    QLineEdit* lineEdit;
    QDialogButtonBox* buttonBox;
};

AddressDialog::AddressDialog(QWidget* in_pParent) : QDialog(in_pParent), ui(std::make_unique<Form>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Morvanth__Vrn__Debugger__AddressDialog"));
    resize(316, 41);
    setWindowTitle(tr("Go to Address"));
    ui->horizontalLayout = new QHBoxLayout(this);
    ui->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui->label = new QLabel(tr("Address:"), this);
    ui->label->setObjectName(QStringLiteral("label"));
    ui->lineEdit = new QLineEdit(this);
    ui->lineEdit->setObjectName(QStringLiteral("lineEdit"));
    ui->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    ui->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    ui->horizontalLayout->addWidget(ui->label);
    ui->horizontalLayout->addWidget(ui->lineEdit);
    ui->horizontalLayout->addWidget(ui->buttonBox);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->lineEdit, &QLineEdit::textChanged, this, &AddressDialog::onTextChanged);
    QMetaObject::connectSlotsByName(this);
    // The new field is empty and has sent no change signal yet, so this call is what disables OK
    // at the start.
    onTextChanged(ui->lineEdit->text());
}

// Defined here because deleting the Form needs its complete type.
AddressDialog::~AddressDialog() = default;

void AddressDialog::setAddressWidth(int in_nDigits)
{
    m_nWidth = in_nDigits;
    // Rewrites the present text: "0x1f" at width 8 is read as 31 and shown as "0x0000001f".
    setAddress(address());
}

void AddressDialog::setAddress(quint64 in_nAddress)
{
    // The width is a minimum: at width 4, 0x12345 keeps its five digits.
    ui->lineEdit->setText(tr("0x%1").arg(in_nAddress, m_nWidth, 16, QLatin1Char('0')));
}

quint64 AddressDialog::address() const
{
    quint64 nAddress = 0;
    return parse(ui->lineEdit->text(), &nAddress) ? nAddress : 0;
}

// "0x10" gives 16 and "10" gives 10. "1f" without the prefix, "0X10" with a capital X, empty text
// and numbers beyond 64 bits all fail.
bool AddressDialog::parse(const QString& in_cText, quint64* out_pAddress)
{
    const QString cPrefix = tr("0x");
    bool bOk = false;
    if (in_cText.startsWith(cPrefix))
        *out_pAddress = in_cText.mid(cPrefix.size()).toULongLong(&bOk, 16);
    else
        *out_pAddress = in_cText.toULongLong(&bOk, 10);
    return bOk;
}

// A typo would take the view to address 0.
void AddressDialog::onTextChanged(const QString& in_cText)
{
    quint64 nAddress = 0;
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(parse(in_cText, &nAddress));
}

} // namespace Morvanth::Vrn::Debugger
