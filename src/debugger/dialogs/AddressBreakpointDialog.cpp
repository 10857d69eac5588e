/*
 * Builds the entry form for a code address and an optional core, and keeps one live check over it.
 * Text edits, core changes and the setters for cores and digits all end in checkEntry(), which
 * reads the field, tests the value against the chosen core's address width and hands the reason,
 * or an empty text, to the label and the OK button. The getters read the widgets anew on each
 * call, so there is no copy of the entry to keep in step.
 */
#include "debugger/dialogs/AddressBreakpointDialog.h"

#include "debugger/dialogs/BreakpointDialogFields.h"

#include "ui_addressbreakpointdialog.h"

#include <QComboBox>
#include <QPushButton>

namespace Morvanth::Debugger {

AddressBreakpointDialog::AddressBreakpointDialog(QWidget* in_pParent)
    : QDialog(in_pParent), m_pForm(new Ui::AddressBreakpointDialog)
{
    m_pForm->setupUi(this);
    // The core row stays hidden until setCores() is given names.
    m_pForm->label_coreName->hide();
    m_pForm->comboBox_coreList->hide();
    connect(m_pForm->lineEdit_address, &QLineEdit::textChanged, this, [this] { checkEntry(); });
    connect(m_pForm->comboBox_coreList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { checkEntry(); });
    // The connections above run only on a change, so this call gives the untouched form its reason
    // and its OK state.
    checkEntry();
}

AddressBreakpointDialog::~AddressBreakpointDialog()
{
    delete m_pForm;
}

quint64 AddressBreakpointDialog::address() const
{
    return BreakpointDialogFields::address(m_pForm->lineEdit_address);
}

std::string AddressBreakpointDialog::coreName() const
{
    return BreakpointDialogFields::coreName(m_pForm->comboBox_coreList);
}

void AddressBreakpointDialog::setAddress(quint64 in_nAddress, int in_nDigits)
{
    // The width is a minimum: 0x1000 with 8 digits becomes 0x00001000, and a longer address is not
    // cut.
    const QString cText = tr("0x%1").arg(in_nAddress, in_nDigits, 16, QLatin1Char('0'));
    m_pForm->lineEdit_address->setText(cText);
    m_pForm->lineEdit_address->setPlaceholderText(tr("e.g. ") + cText);
}

void AddressBreakpointDialog::setCores(const std::vector<std::string>& in_cCores, const std::string& in_cCurrent)
{
    BreakpointDialogFields::setCores(m_pForm->label_coreName, m_pForm->comboBox_coreList, in_cCores, in_cCurrent);
    checkEntry();
}

void AddressBreakpointDialog::setAddressDigits(const std::map<std::string, int>& in_cDigits)
{
    m_cDigits = in_cDigits;
    checkEntry();
}

void AddressBreakpointDialog::checkEntry()
{
    // An unread address has the value 0, which would pass the width test, so its own problem is
    // taken instead.
    const BreakpointDialogFields::Address cAddress =
        BreakpointDialogFields::readAddress(m_pForm->lineEdit_address->text(), tr("Address"));
    const std::string cCore = coreName();
    const QString cProblem = cAddress.read ? BreakpointDialogFields::widthProblem(
                                                 cAddress.value, BreakpointDialogFields::coreDigits(m_cDigits, cCore),
                                                 tr("Address"), cCore)
                                           : cAddress.problem;
    BreakpointDialogFields::showProblem(m_pForm->label_reason, m_pForm->buttonBox->button(QDialogButtonBox::Ok),
                                        cProblem);
}

} // namespace Morvanth::Debugger
