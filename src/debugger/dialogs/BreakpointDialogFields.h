#pragma once

#include <QString>
#include <QtGlobal>

#include <map>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace Morvanth::Debugger::BreakpointDialogFields {

// A field's text read as an address: "0x", "0X" or "x" and hexadecimal digits, or decimal digits; blanks
// around it are ignored.
struct Address
{
    bool read = false;
    quint64 value = 0;
    // Why the text is no address ("" when it reads); in_cName names the field in it.
    QString problem;
};
Address readAddress(const QString& in_cText, const QString& in_cName);
// The field's address; 0 when its text is no address or there is no field.
quint64 address(const QLineEdit* in_pField);
QString addressText(quint64 in_nAddress);
// Why the core cannot hold the address, its addresses being in_nDigits hexadecimal digits wide ("" when it can,
// or when the width is not known: 0 digits); in_cName names the field in it.
QString widthProblem(quint64 in_nAddress, int in_nDigits, const QString& in_cName, const std::string& in_cCore);
// The digits of the core's addresses in the map; 0 when it has none.
int coreDigits(const std::map<std::string, int>& in_cDigits, const std::string& in_cCore);
// Shows why the entry is refused, and enables OK only while there is no reason.
void showProblem(QLabel* in_pLabel, QWidget* in_pOk, const QString& in_cProblem);
// Appends the names, selects the one equal to in_cCurrent, and shows the row only when there are names.
void setCores(QLabel* in_pLabel, QComboBox* in_pList, const std::vector<std::string>& in_cCores,
              const std::string& in_cCurrent);
std::string coreName(const QComboBox* in_pList);

} // namespace Morvanth::Debugger::BreakpointDialogFields
