/*
 * Collects an address range, the accesses that trigger and an optional core, and refuses the entry
 * with a reason while it cannot be used. Each change of a text, the core, the bounds or the digits
 * runs checkEntry(), which shows the first problem that problem() finds. The address getters clamp
 * to the bounds of setRange(), while the texts stay as typed, so the problem tests work on both
 * forms: typed values for width and order, clamped ones for the overlap with the bounds.
 */
#include "debugger/dialogs/DataBreakpointDialog.h"

#include "debugger/dialogs/BreakpointDialogFields.h"

#include "ui_databreakpointdialog.h"

#include <QComboBox>
#include <QPushButton>

#include <utility>

namespace Morvanth::Debugger {

DataBreakpointDialog::DataBreakpointDialog(QWidget* in_pParent)
    : QDialog(in_pParent), m_pForm(new Ui::DataBreakpointDialog), m_nRangeMin(0), m_nRangeMax(0)
{
    m_pForm->setupUi(this);
    m_pForm->label_coreName->hide();
    m_pForm->comboBox_coreList->hide();
    for (QLineEdit* pField : {m_pForm->lineEdit_start, m_pForm->lineEdit_end})
        connect(pField, &QLineEdit::textChanged, this, [this] { checkEntry(); });
    connect(m_pForm->comboBox_coreList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { checkEntry(); });
    // The untouched form needs its first check here, because the signals above come only with a
    // change.
    checkEntry();
}

DataBreakpointDialog::~DataBreakpointDialog()
{
    delete m_pForm;
}

quint64 DataBreakpointDialog::startAddress() const
{
    const quint64 nStart = BreakpointDialogFields::address(m_pForm->lineEdit_start);
    // With bounds 0x1000 to 0x1fff a typed start of 0x800 is returned as 0x1000. A text that is no
    // address counts as 0 and is raised the same way.
    return hasRange() && nStart < m_nRangeMin ? m_nRangeMin : nStart;
}

quint64 DataBreakpointDialog::lastAddress() const
{
    const quint64 nLast = BreakpointDialogFields::address(m_pForm->lineEdit_end);
    return hasRange() && nLast > m_nRangeMax ? m_nRangeMax : nLast;
}

std::string DataBreakpointDialog::coreName() const
{
    return BreakpointDialogFields::coreName(m_pForm->comboBox_coreList);
}

void DataBreakpointDialog::setStartAddress(quint64 in_nAddress)
{
    // Setting a different text emits textChanged, so the check runs without a call here.
    m_pForm->lineEdit_start->setText(tr("0x%1").arg(in_nAddress, 0, 16));
}

void DataBreakpointDialog::setLastAddress(quint64 in_nAddress)
{
    m_pForm->lineEdit_end->setText(tr("0x%1").arg(in_nAddress, 0, 16));
}

void DataBreakpointDialog::setRange(quint64 in_nMin, quint64 in_nMax, int in_nDigits)
{
    m_nRangeMin = in_nMin;
    m_nRangeMax = in_nMax;
    m_pForm->lineEdit_start->setPlaceholderText(tr("e.g. ") +
                                                tr("0x%1").arg(in_nMin, in_nDigits, 16, QLatin1Char('0')));
    m_pForm->lineEdit_end->setPlaceholderText(tr("e.g. ") +
                                              tr("0x%1").arg(in_nMax, in_nDigits, 16, QLatin1Char('0')));
    // Placeholders emit no textChanged, yet new bounds can change the verdict on the same texts.
    checkEntry();
}

void DataBreakpointDialog::setCores(const std::vector<std::string>& in_cCores, const std::string& in_cCurrent)
{
    BreakpointDialogFields::setCores(m_pForm->label_coreName, m_pForm->comboBox_coreList, in_cCores, in_cCurrent);
    checkEntry();
}

void DataBreakpointDialog::setAddressDigits(const std::map<std::string, int>& in_cDigits)
{
    m_cDigits = in_cDigits;
    checkEntry();
}

void DataBreakpointDialog::setTrigger(bool in_bRead, bool in_bWrite)
{
    m_pForm->checkBox_read->setChecked(in_bRead);
    m_pForm->checkBox_write->setChecked(in_bWrite);
}

bool DataBreakpointDialog::isRead() const
{
    return m_pForm->checkBox_read->isChecked();
}

bool DataBreakpointDialog::isWrite() const
{
    return m_pForm->checkBox_write->isChecked();
}

bool DataBreakpointDialog::hasRange() const
{
    // Equal bounds mean no limit, which is also the state after construction with 0 and 0.
    return m_nRangeMin < m_nRangeMax;
}

QString DataBreakpointDialog::problem() const
{
    using BreakpointDialogFields::addressText;
    const BreakpointDialogFields::Address cStart =
        BreakpointDialogFields::readAddress(m_pForm->lineEdit_start->text(), tr("Start"));
    // The tests run from Start to Last and from reading to comparing, so the later ones can rely
    // on both values having been read.
    if (!cStart.read)
        return cStart.problem;
    const BreakpointDialogFields::Address cLast =
        BreakpointDialogFields::readAddress(m_pForm->lineEdit_end->text(), tr("Last"));
    if (!cLast.read)
        return cLast.problem;
    const std::string cCore = coreName();
    const int nDigits = BreakpointDialogFields::coreDigits(m_cDigits, cCore);
    // The width is tested on the typed values, before any clamping could hide an address that is
    // too wide.
    for (const auto& cField : {std::make_pair(cStart.value, tr("Start")), std::make_pair(cLast.value, tr("Last"))}) {
        const QString cWidth = BreakpointDialogFields::widthProblem(cField.first, nDigits, cField.second, cCore);
        if (!cWidth.isEmpty())
            return cWidth;
    }
    if (cStart.value > cLast.value)
        return tr("Start %1 lies after Last %2.").arg(addressText(cStart.value), addressText(cLast.value));
    // The typed order is right by now, so crossed clamped values mean that the entry misses the
    // bounds entirely. With bounds 0x1000 to 0x1fff, an entry of 0x3000 to 0x3fff keeps its start
    // 0x3000 but gets the last address 0x1fff.
    if (startAddress() > lastAddress())
        return tr("The range lies outside %1 to %2.").arg(addressText(m_nRangeMin), addressText(m_nRangeMax));
    return QString();
}

void DataBreakpointDialog::checkEntry()
{
    BreakpointDialogFields::showProblem(m_pForm->label_reason, m_pForm->buttonBox->button(QDialogButtonBox::Ok),
                                        problem());
}

} // namespace Morvanth::Debugger
