#pragma once

#include <QDialog>

#include <memory>

namespace Morvanth::Vrn::Debugger {

// Asks for a code address: hexadecimal after "0x", else decimal. The current address shows in hexadecimal,
// padded to the core's address width. OK is offered only while the text is an address.
class AddressDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AddressDialog(QWidget* in_pParent = nullptr);
    ~AddressDialog() override;

    // Pads the address shown to this many hexadecimal digits (at least); text that is no address becomes 0.
    void setAddressWidth(int in_nDigits);
    void setAddress(quint64 in_nAddress);
    // The address typed; 0 for text that is no address.
    quint64 address() const;

private:
    struct Form;

    static bool parse(const QString& in_cText, quint64* out_pAddress);
    void onTextChanged(const QString& in_cText);

    std::unique_ptr<Form> ui;
    int m_nWidth = 0;
};

} // namespace Morvanth::Vrn::Debugger
