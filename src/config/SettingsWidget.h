#pragma once

#include "config/Configurations.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class QTreeWidgetItem;

namespace Morvanth::Config {

namespace Ui {
class SettingsWidget;
}

// The kit root folders of the options page: the kits of the kit model with their status, a folder field
// that tells at once whether the folder holds a kit that can be added, and Add/Remove.
class SettingsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsWidget(QWidget* in_pParent = nullptr);
    ~SettingsWidget() override;

    // Status text of a kit in the column, its explanation as tool tip of every column, and a colour.
    static void setSdkStatus(QTreeWidgetItem* in_pRow, int in_nColumn, std::uint16_t in_nFlags,
                             bool in_bComponentProblem);

    // The names of the open projects that use a kit, by the kit's identity; Remove asks before it removes
    // a kit that has any.
    using KitUsers = std::function<QStringList(const std::string& in_cIdentity)>;
    static void setKitUsers(KitUsers in_cUsers);

signals:
    // What Add or Remove did, as a sentence for the user.
    void reported(const QString& in_cText);

private slots:
    void addClicked();
    void browseRootLocation();
    void editRootLocationChanged();
    void kitChanged();
    void removeClicked();

private:
    void addKitItem(QTreeWidgetItem* in_pParent, const Configurations::Kit* in_pKit);
    void checkRootLocation(const std::string& in_cFolder);
    void fixReasonLine();
    // The line under the field: the text, and the icon (none for null).
    void showReason(const QString& in_cMessage, const char* in_pIcon);
    QString refusalReason(const std::string& in_cFolder, int in_nResult) const;
    void relistKit(const std::string& in_cFolder);
    void updateRowStatus(QTreeWidgetItem* in_pRow);
    void refreshStatus();
    void fitColumns();
    void selectKitRow(const QString& in_cIdentity);
    std::string fieldFolder() const;
    QTreeWidgetItem* rowAt(const QString& in_cLocation) const;
    bool confirmRemoval(const Configurations::Kit* in_pKit, const QString& in_cName);

    static KitUsers s_cKitUsers;

    Ui::SettingsWidget* m_pUi;
    Configurations* m_pConfigurations;
    QTreeWidgetItem* m_pRootRow;
};

} // namespace Morvanth::Config
