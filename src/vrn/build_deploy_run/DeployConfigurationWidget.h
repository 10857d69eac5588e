#pragma once

#include "vrn/build_deploy_run/DeviceConfigurationWidget.h"

#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace Morvanth::Device {
struct DeviceEntry;
}

namespace ProjectExplorer {
class BuildConfiguration;
class DeployConfiguration;
class Project;
} // namespace ProjectExplorer

namespace Morvanth {
namespace Vrn {

namespace Projects {
class Project;
}

// The deploy configuration's page: the devices of the project's kit, the one chosen for the target name (in
// every open project), manual devices added, edited and removed, discovery, deploying to all targets, and
// under "By Project:" the target and device of every open project.
class DeployConfigurationWidget : public DeviceConfigurationWidget
{
    Q_OBJECT

public:
    explicit DeployConfigurationWidget(ProjectExplorer::DeployConfiguration* in_pConfiguration);
    ~DeployConfigurationWidget() override;

    std::string deviceURI() override;
    // Stores the URI for the target name and selects its item.
    virtual void setDeviceURI(const QString& in_cTargetName, const QString& in_cUri, bool in_bDiscovered);
    // Selects the item of the URI without storing anything.
    virtual void selectDeviceURI(QComboBox* in_pCombo, const QString& in_cUri);

    // Whether the "By Project:" panel is open, for every deploy page of the process.
    static bool isExpanded() { return s_bExpanded; }

private slots:
    void onActiveBuildConfigurationChanged(ProjectExplorer::BuildConfiguration* in_pConfiguration);
    void onAddClicked();
    void onDeployAllToggled(bool in_bToggled);
    void onDeployConfigurationChanged(int in_nIndex);
    void onDeviceChanged(int in_nIndex);
    void onDeviceListChanged();
    void onDeviceURIchanged();
    void onDevicesDoubleClicked(QModelIndex in_cModelIndex);
    void onEditClicked();
    void onExpandShrinkClicked();
    void onRefreshClicked();
    void onRemoveClicked();
    void onStartupProjectChanged(ProjectExplorer::Project* in_pProject);
    void onTargetNameChanged();

private:
    struct DeviceInfo
    {
        QString uri;
        bool discovered = false;
        bool lockable = false;
        bool locked = false;
    };

    static void onDeviceNotice(void* in_pContext, int in_nRemoved, const Device::DeviceEntry* in_pDevice);
    static QString deviceKey(const Device::DeviceEntry& in_cDevice);
    static QString deviceText(const Device::DeviceEntry& in_cDevice);
    static QString projectDevices(Projects::Project* in_pProject);
    static Projects::Project* openProject(const QVariant& in_cData);

    void buildForm();
    Projects::Project* project() const;
    QString targetName() const;
    void suspendSignals();
    void resumeSignals();
    void fillDevices(const std::string& in_cKit);
    void addDeviceItem(const Device::DeviceEntry& in_cDevice);
    void selectDevice(const QString& in_cUri);
    void showStoredDevice();
    void applyDevice(int in_nIndex);
    int findItem(const QString& in_cUri, bool in_bSkipDiscovered) const;
    void updateToolTip();
    void updateButtons();
    // Runs the entry dialog, preset from the record when given; false when cancelled or the page went.
    bool runDialog(const Device::DeviceEntry* in_pPreset, Device::DeviceEntry& out_cDevice);
    // Adds the record after the duplicate question: 1 added, 0 declined, -1 refused by the kit model.
    int addWithDuplicateTest(const Device::DeviceEntry& in_cDevice);
    // False when nothing was removed (a refusal is explained to the user).
    bool removeDeviceAt(int in_nIndex);
    void removeItem(int in_nIndex);
    void selectEdited(const QString& in_cOldUri, const QString& in_cNewUri);
    bool isKitDevice(const Device::DeviceEntry& in_cDevice) const;
    void deviceNotice(bool in_bRemoved, const Device::DeviceEntry& in_cDevice);
    void refreshTable();
    void addTableRow(Projects::Project* in_pProject);
    void showPanel(bool in_bOpen);

    static bool s_bExpanded;

    QPointer<ProjectExplorer::DeployConfiguration> m_pConfiguration;
    std::string m_cKit;
    QMap<QString, DeviceInfo> m_cDevices;
    int m_nSuspended = 1;
    QTimer m_cTableTimer;
    QComboBox* m_pDevice = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pEdit = nullptr;
    QPushButton* m_pRemove = nullptr;
    QPushButton* m_pRefresh = nullptr;
    QCheckBox* m_pDeployAll = nullptr;
    QToolButton* m_pExpand = nullptr;
    QWidget* m_pPanel = nullptr;
    QTableWidget* m_pTable = nullptr;
};

} // namespace Vrn
} // namespace Morvanth
