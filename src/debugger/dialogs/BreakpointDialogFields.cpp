/*
 * Holds the parsing, width checking and widget handling that the breakpoint dialogs share.
 * readAddress() turns a text into a value or a reason, widthProblem() judges a value that was read
 * against a core's digits, and showProblem() puts whichever reason came out onto the form. An
 * empty reason means the entry is accepted throughout, so the checks can be chained by passing on
 * the first text that is not empty.
 */
#include "debugger/dialogs/BreakpointDialogFields.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace Morvanth::Debugger::BreakpointDialogFields {

namespace {

// Free functions have no QObject::tr(), so the translation context is given by hand.
QString tr(const char* in_pText)
{
    return QCoreApplication::translate("Morvanth::Debugger::BreakpointDialogFields", in_pText);
}

} // namespace

Address readAddress(const QString& in_cText, const QString& in_cName)
{
    // The prefix decides the base: 0x1F, 0X1F and x1F read as 31, a bare 1F matches neither
    // pattern, and 010 is decimal 10.
    static const QRegularExpression s_cHex(QStringLiteral("^0?[xX]([0-9a-fA-F]+)$"));
    static const QRegularExpression s_cDecimal(QStringLiteral("^[0-9]+$"));
    Address cAddress;
    const QString cText = in_cText.trimmed();
    if (cText.isEmpty()) {
        cAddress.problem = tr("%1 is empty: enter an address.").arg(in_cName);
        return cAddress;
    }
    const QRegularExpressionMatch cHex = s_cHex.match(cText);
    // The patterns have already vetted the digits, so a failed conversion can only mean a number
    // above 64 bits.
    if (cHex.hasMatch())
        cAddress.value = cHex.captured(1).toULongLong(&cAddress.read, 16);
    else if (s_cDecimal.match(cText).hasMatch())
        cAddress.value = cText.toULongLong(&cAddress.read, 10);
    else {
        cAddress.problem = tr("%1 \"%2\" is no address: write 0x and hexadecimal digits, or decimal digits.")
                               .arg(in_cName, cText);
        return cAddress;
    }
    if (!cAddress.read) {
        cAddress.value = 0;
        cAddress.problem = tr("%1 \"%2\" does not fit in 64 bits.").arg(in_cName, cText);
    }
    return cAddress;
}

quint64 address(const QLineEdit* in_pField)
{
    return in_pField ? readAddress(in_pField->text(), QString()).value : 0;
}

QString addressText(quint64 in_nAddress)
{
    return QStringLiteral("0x%1").arg(in_nAddress, 0, 16);
}

QString widthProblem(quint64 in_nAddress, int in_nDigits, const QString& in_cName, const std::string& in_cCore)
{
    // With 16 digits every quint64 fits, and the shift below would be by 64 bits, which is
    // undefined for this type.
    if (in_nDigits <= 0 || in_nDigits >= 16)
        return QString();
    // 8 digits give (1 << 32) - 1 = 0xffffffff as the highest address.
    const quint64 nHighest = (quint64(1) << (4 * in_nDigits)) - 1;
    if (in_nAddress <= nHighest)
        return QString();
    return tr("%1 %2 lies past the %3-bit addresses of core %4: the highest is %5.")
        .arg(in_cName, addressText(in_nAddress))
        .arg(4 * in_nDigits)
        .arg(QString::fromStdString(in_cCore), addressText(nHighest));
}

int coreDigits(const std::map<std::string, int>& in_cDigits, const std::string& in_cCore)
{
    const auto it = in_cDigits.find(in_cCore);
    return it == in_cDigits.end() ? 0 : it->second;
}

void showProblem(QLabel* in_pLabel, QWidget* in_pOk, const QString& in_cProblem)
{
    in_pLabel->setText(in_cProblem);
    if (in_pOk)
        in_pOk->setEnabled(in_cProblem.isEmpty());
}

void setCores(QLabel* in_pLabel, QComboBox* in_pList, const std::vector<std::string>& in_cCores,
              const std::string& in_cCurrent)
{
    for (const std::string& cCore : in_cCores)
        in_pList->addItem(QString::fromStdString(cCore));
    // Without an exact match the list keeps its own selection, which for a list that was empty is
    // the first name added.
    const int nCurrent = in_pList->findText(QString::fromStdString(in_cCurrent), Qt::MatchExactly);
    if (nCurrent >= 0)
        in_pList->setCurrentIndex(nCurrent);
    in_pLabel->setVisible(!in_cCores.empty());
    in_pList->setVisible(!in_cCores.empty());
}

std::string coreName(const QComboBox* in_pList)
{
    // A list without a current item gives an empty name.
    return in_pList->currentText().toStdString();
}

} // namespace Morvanth::Debugger::BreakpointDialogFields
