#pragma once

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;

namespace Morvanth::Device {
struct DeviceEntry;
}

namespace Morvanth::Debugger {

// Enters or edits a manually added device: the kit it belongs to, its name and its location. It reads and
// writes one device record and stores nothing itself.
class EditDeviceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EditDeviceDialog(QWidget* in_pParent = nullptr);
    ~EditDeviceDialog() override;

    // Lists the usable kits sorted by text and selects the one with the identity (else the first).
    void selectKit(const QString& in_cKit);
    // Presets location, name and kit from the record.
    void setDevice(const Device::DeviceEntry* in_pDevice);
    void setKitLocked(bool in_bLocked);
    // The record of the dialog's values: location in lower case, texts cut whole within their fields, the
    // rest zero.
    void getDevice(Device::DeviceEntry* out_pDevice) const;

    // The UTF-8 bytes of the text, cut at a character boundary to at most in_nMax bytes.
    static QByteArray utf8Within(const QString& in_cText, int in_nMax);

private slots:
    void onLineEditTextChanged();

private:
    struct Form;
    Form* m_pForm;
};

} // namespace Morvanth::Debugger
