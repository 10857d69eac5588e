#pragma once

#include <QDialog>

#include <map>
#include <string>
#include <vector>

namespace Morvanth::Debugger {

namespace Ui {
class AddressBreakpointDialog;
}

// Modal dialog that asks for the code address of a new breakpoint and, when the caller offers a choice,
// its core. OK is possible only while the text is an address the chosen core can hold; otherwise the dialog
// says why.
class AddressBreakpointDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AddressBreakpointDialog(QWidget* in_pParent);
    ~AddressBreakpointDialog() override;

    quint64 address() const;
    std::string coreName() const;
    // Shows the address in hexadecimal, zero-padded to in_nDigits, also as the field's example.
    void setAddress(quint64 in_nAddress, int in_nDigits);
    void setCores(const std::vector<std::string>& in_cCores, const std::string& in_cCurrent);
    // The hexadecimal digits of each core's code addresses; a core not in it, or with 0, is not checked.
    void setAddressDigits(const std::map<std::string, int>& in_cDigits);

private:
    void checkEntry();

    Ui::AddressBreakpointDialog* m_pForm;
    std::map<std::string, int> m_cDigits;
};

} // namespace Morvanth::Debugger
