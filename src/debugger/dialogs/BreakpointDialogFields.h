#pragma once

#include <QtGlobal>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace Morvanth::Debugger::BreakpointDialogFields {

// The text after the first 'x' (either case) as a hexadecimal number, without one the whole text as a
// decimal number; 0 when that does not read or there is no field.
quint64 address(const QLineEdit* in_pField);
// Appends the names, selects the one equal to in_cCurrent, and shows the row only when there are names.
void setCores(QLabel* in_pLabel, QComboBox* in_pList, const std::vector<std::string>& in_cCores,
              const std::string& in_cCurrent);
std::string coreName(const QComboBox* in_pList);

} // namespace Morvanth::Debugger::BreakpointDialogFields
