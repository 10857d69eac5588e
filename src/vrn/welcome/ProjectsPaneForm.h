#pragma once

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

namespace Morvanth::Vrn::Welcome {

// The widgets of the projects pane: sessions, project buttons and recent projects side by side with
// what's new, the league and the SDKs; below them the footer and the version row.
class ProjectsPaneForm
{
public:
    void setupUi(QWidget* in_pPane);
    // The league's labels and tables in scrollArea_league, made when first needed (the area is hidden until then).
    void setupLeague();

    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout_project_area = nullptr;
    QLabel* label_sessions = nullptr;
    QScrollArea* scrollArea_session = nullptr;
    QVBoxLayout* verticalLayout_session = nullptr;
    QLabel* label_sessions_list = nullptr;
    QPushButton* pushButton_new_session = nullptr;
    QFrame* line = nullptr;
    QPushButton* pushButton_new_project = nullptr;
    QPushButton* pushButton_open_project = nullptr;
    QPushButton* pushButton_last_project = nullptr;
    QLabel* label_issues = nullptr;
    QLabel* label_recent = nullptr;
    QScrollArea* scrollArea_projects = nullptr;
    QVBoxLayout* verticalLayout_recent = nullptr;
    QLabel* label_recent_list = nullptr;
    QScrollArea* scrollArea_whatsNew = nullptr;
    QLabel* label_whatsNew = nullptr;
    QCheckBox* checkBox_whatsNew = nullptr;
    QPushButton* pushButton_whatsNew = nullptr;
    QScrollArea* scrollArea_league = nullptr;
    QLabel* label_leagueTop = nullptr;
    QTableWidget* tableWidget_leagueTop = nullptr;
    QLabel* label_leagueBottom = nullptr;
    QTableWidget* tableWidget_leagueBottom = nullptr;
    QScrollArea* scrollArea_devKits = nullptr;
    QLabel* label_devKits = nullptr;
    QTreeWidget* treeWidget_devKits = nullptr;
    QCheckBox* checkBox_devKits = nullptr;
    QPushButton* pushButton_devKits = nullptr;
    QHBoxLayout* horizontalLayout_footer = nullptr;
    QWidget* widget_tarnwick = nullptr;
    QWidget* widget_banner = nullptr;
    QLabel* label_versionAvailable = nullptr;
    QLabel* label_version = nullptr;

private:
    void setupSessions(QWidget* in_pPane);
    void setupRecent(QWidget* in_pPane);
    void setupSideArea(QWidget* in_pPane);
    void setupFooter(QWidget* in_pPane);
    void nameWidgets();
    QTableWidget* leagueTable(QWidget* in_pParent);
};

} // namespace Morvanth::Vrn::Welcome
