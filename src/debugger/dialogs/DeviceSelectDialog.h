#pragma once

#include "config/DevkitTypes.h"
#include "debugger/dialogs/SymbolSelectWidget.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class QSettings;
class QTreeWidgetItem;

namespace Morvanth::Device {
struct DeviceEntry;
}

namespace Morvanth::Debugger {

// Chooses the device to attach the debugger to, grouped by kit, with the symbol files to load and the attach
// options (handshake, reset, deep sleep, pausing cores). Manual devices are added, edited and removed here;
// they stay changed also when the dialog is cancelled.
class DeviceSelectDialog : public QDialog
{
    Q_OBJECT

public:
    // A kit handle other than DK_INVALID_HANDLE lists that kit only, without group rows; all devices widens the
    // kit model's listing; show options shows the handshake choices and the extra overrides.
    DeviceSelectDialog(QWidget* in_pParent, DK_HANDLE in_hKit, bool in_bAllDevices, bool in_bShowOptions);
    ~DeviceSelectDialog() override;

    void setSession(const std::string& in_cKit, const std::string& in_cDevice, const QString& in_cProjectFolder);
    // The last choice from the group "deviceSelectMRU"; the symbol sets show the device's previous files.
    void readSettings(QSettings* in_pSettings, bool in_bLastBuildEnabled);
    void writeSettings(QSettings* in_pSettings) const;
    void setSymbolCallbacks(const SymbolSelectWidget::SymbolListCallback& in_cList,
                            const SymbolSelectWidget::SymbolStatusCallback& in_cStatus);
    // Names what stores a device location ("'Project' (target 'name')"); removing a device they use asks first.
    using DeviceUsersCallback = std::function<QStringList(const QString& in_cUri)>;
    void setDeviceUsers(const DeviceUsersCallback& in_cUsers) { m_cDeviceUsers = in_cUsers; }

    // The kit identity and location of the last row selected; empty until one was.
    const std::string& kitUri() const { return m_cKitUri; }
    const std::string& deviceUri() const { return m_cDeviceUri; }
    QList<ELF> symbolFiles() const;
    bool resetWhenAttaching() const;
    bool deepSleepAllowed() const;
    // 0 handshake, 1 continue on handshake failure, 2 skip the initial handshake.
    int handshakeMode() const;
    bool pauseWhenAvailable() const;

    // Why the manual device list refused a change (a Device::ManualDeviceResult), as plain text.
    static QString manualListRefusal(int in_nResult);

private slots:
    void onRefreshDevicesClicked();
    void onAddDeviceClicked();
    void onEditDeviceClicked();
    void onRemoveDeviceClicked();
    void onTreeWidgetItemDoubleClicked(QTreeWidgetItem* in_pItem, int in_nColumn);
    void onTreeWidgetItemSelectionChanged();

private:
    struct Form;
    // Identifies a manual row across nested event loops.
    struct RowKey
    {
        QString kit;
        QString location;
    };

    void buildForm(bool in_bShowOptions);
    void refreshDevices(const std::string& in_cKit, const std::string& in_cDevice);
    // Stores the record; the row of in_pReplaced (an edited device) is left out of the duplicate test and goes
    // once the record is stored. False when the user declined or the kit model refused it.
    bool addDevice(Device::DeviceEntry* in_pDevice, const RowKey* in_pReplaced = nullptr);
    QTreeWidgetItem* addDeviceItem(QTreeWidgetItem* in_pGroup, const Device::DeviceEntry* in_pDevice, bool in_bSelect);
    // Deletes the row only when the kit model removed its device.
    bool removeDevice(QTreeWidgetItem* in_pItem);
    // After the kit model refused a change of the manual device list: tells the user when the list file was
    // the cause. in_cRefused says what did not happen, with the device's name as %1.
    void explainListRefusal(const QString& in_cRefused, const QString& in_cName);
    QTreeWidgetItem* groupRow(const QString& in_cKit) const;
    QTreeWidgetItem* manualRow(const RowKey& in_cKey, const QTreeWidgetItem* in_pSkipped = nullptr) const;
    // The record of a row: kit, location and name as UTF-8, its words; false without a row.
    static bool rowDevice(const QTreeWidgetItem* in_pItem, Device::DeviceEntry& out_cDevice, bool in_bWithName);
    // Runs the device entry dialog on the preset; false when it was not accepted or this dialog went meanwhile.
    bool runEntryDialog(const Device::DeviceEntry& in_cPreset, Device::DeviceEntry& out_cDevice);
    void applyOptions(quint32 in_nWords, quint32 in_nOptions);
    void setAllowed(bool in_bAllowed, bool in_bManual);
    void sortTree();

    Form* m_pForm;
    SymbolSelectWidget* m_pSymbols;
    std::string m_cKitUri;
    std::string m_cDeviceUri;
    QString m_cProjectFolder;
    DeviceUsersCallback m_cDeviceUsers;
    DK_HANDLE m_hKit;
    bool m_bAllDevices;
    bool m_bShowOptions;
};

} // namespace Morvanth::Debugger
