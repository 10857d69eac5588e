/*
 * Builds the widgets and layouts of the project page and keeps pointers to them as members, which
 * the pane then fills. setupUi is the entry point: it creates the vertical page layout and the
 * horizontal project area inside it, then runs one setup method per region, and each appends to
 * those shared layouts, so the call order is the order on screen. Names and tab order come last
 * because they read pointers that the setup methods assign. setupLeague is separate: setupUi
 * leaves the league's scroll area empty, and the tables are built when that method is called
 * afterwards.
 */
#include "vrn/welcome/ProjectsPaneForm.h"

#include "vrn/plugin/PictureReadAhead.h"
#include "vrn/welcome/PictureWidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace Morvanth::Vrn::Welcome {

using Plugin::PictureReadAhead;

namespace {

// The context is the full class name of ProjectsPane, so the texts here are looked up among the
// same translations as that class's own tr() calls. A renamed class or namespace needs the same
// change here, or the texts fall back to the untranslated source.
QString tr(const char* in_pText)
{
    return QCoreApplication::translate("Morvanth::Vrn::Welcome::ProjectsPane", in_pText);
}

QFont calibri(int in_nPoints, bool in_bBold = false)
{
    QFont cFont(QStringLiteral("Calibri Light"), in_nPoints);
    // 75 is the value of QFont::Bold on the 0 to 99 weight scale.
    if (in_bBold)
        cFont.setWeight(75);
    return cFont;
}

// Translates the text itself, so callers pass the bare English literal and not the result of tr().
QLabel* heading(const char* in_pText, QWidget* in_pParent)
{
    auto* pLabel = new QLabel(tr(in_pText), in_pParent);
    pLabel->setFont(calibri(14, true));
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return pLabel;
}

QLabel* listLabel(QWidget* in_pParent)
{
    auto* pLabel = new QLabel(in_pParent);
    pLabel->setFont(calibri(12));
    // Rich text is set explicitly instead of being detected, so everything shown here is parsed as
    // markup. Names and paths must be escaped before they are put in.
    pLabel->setTextFormat(Qt::RichText);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The surrounding scroll area has no horizontal scroll bar, so a long entry has to wrap to
    // stay readable.
    pLabel->setWordWrap(true);
    return pLabel;
}

QPushButton* button(const char* in_pText, const char* in_pIcon, QWidget* in_pParent)
{
    auto* pButton = new QPushButton(PictureReadAhead::icon(QLatin1String(in_pIcon)), tr(in_pText), in_pParent);
    pButton->setFont(calibri(14));
    // Minimum and maximum width are both 150, which keeps the buttons equally wide in every
    // language; a translation too long for that is cut off. The height of 35 is only a lower
    // bound.
    pButton->setMinimumSize(150, 35);
    pButton->setMaximumWidth(150);
    return pButton;
}

// A frameless scroll area without horizontal scroll bar around a column layout.
QScrollArea* scrollArea(QWidget* in_pParent, QVBoxLayout*& out_pInner, bool in_bFramed)
{
    auto* pArea = new QScrollArea(in_pParent);
    // Only the unframed variant loses its frame and horizontal bar. With in_bFramed true the area
    // keeps Qt's defaults, including a horizontal bar when the contents are too wide.
    if (!in_bFramed) {
        pArea->setFrameShape(QFrame::NoFrame);
        pArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Lets the contents follow the width of the viewport, which is what makes word-wrapped labels
    // inside wrap at the visible edge.
    pArea->setWidgetResizable(true);
    auto* pContents = new QWidget;
    auto* pOuter = new QVBoxLayout(pContents);
    pOuter->setSpacing(0);
    pOuter->setContentsMargins(5, 0, 0, 0);
    // The caller adds its widgets to this inner layout. As it is nested in the layout of
    // pContents, a widget added to it is reparented to pContents, even though the callers create
    // their widgets with the pane as parent.
    out_pInner = new QVBoxLayout;
    out_pInner->setSpacing(0);
    pOuter->addLayout(out_pInner);
    // pContents was created without a parent; the area takes ownership here. Its layout has to be
    // installed before this call, or the contents may not show.
    pArea->setWidget(pContents);
    return pArea;
}

} // namespace

// Call once, on a pane that has no layout yet: the QVBoxLayout constructor installs itself on the
// pane, and Qt refuses a second one.
void ProjectsPaneForm::setupUi(QWidget* in_pPane)
{
    // A name the creator has already given is kept.
    if (in_pPane->objectName().isEmpty())
        in_pPane->setObjectName(QStringLiteral("Morvanth__Vrn__Welcome__ProjectsPane"));
    in_pPane->setWindowTitle(tr("Form"));
    in_pPane->resize(1273, 613);
    in_pPane->setMinimumSize(900, 500);
    verticalLayout = new QVBoxLayout(in_pPane);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(10, 0, 10, 10);
    horizontalLayout_project_area = new QHBoxLayout;
    horizontalLayout_project_area->setSpacing(7);
    horizontalLayout_project_area->setContentsMargins(30, 10, 30, 0);
    verticalLayout->addLayout(horizontalLayout_project_area);
    // Each of these calls appends to the project area, giving sessions, separator, recent projects
    // and side area from left to right. The footer goes into the vertical layout below them.
    setupSessions(in_pPane);
    line = new QFrame(in_pPane);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    horizontalLayout_project_area->addWidget(line);
    setupRecent(in_pPane);
    setupSideArea(in_pPane);
    setupFooter(in_pPane);
    nameWidgets();
    // The focus order, linked pair by pair from the front: the first call puts
    // pushButton_new_session after scrollArea_session, the next puts pushButton_new_project after
    // that. Each call moves its second widget directly behind its first, so the pairs must run in
    // list order.
    const QList<QWidget*> cOrder = {scrollArea_session, pushButton_new_session, pushButton_new_project,
                                    pushButton_open_project, pushButton_last_project, scrollArea_projects,
                                    scrollArea_whatsNew, checkBox_whatsNew, pushButton_whatsNew, scrollArea_league,
                                    scrollArea_devKits,
                                    treeWidget_devKits, checkBox_devKits, pushButton_devKits};
    for (int i = 1; i < cOrder.size(); ++i)
        QWidget::setTabOrder(cOrder.at(i - 1), cOrder.at(i));
}

void ProjectsPaneForm::nameWidgets()
{
    // The pointers are copied when the array is built, so every widget listed must exist by now; a
    // new setup method has to run before this one. The league's labels and tables are left out
    // because setupLeague creates and names them later.
    const std::pair<QObject*, const char*> cNames[] = {
        {label_sessions, "label_sessions"}, {scrollArea_session, "scrollArea_session"},
        {label_sessions_list, "label_sessions_list"}, {pushButton_new_session, "pushButton_new_session"},
        {line, "line"}, {pushButton_new_project, "pushButton_new_project"},
        {pushButton_open_project, "pushButton_open_project"}, {pushButton_last_project, "pushButton_last_project"},
        {label_issues, "label_issues"}, {label_recent, "label_recent"}, {scrollArea_projects, "scrollArea_projects"},
        {label_recent_list, "label_recent_list"}, {scrollArea_whatsNew, "scrollArea_whatsNew"},
        {label_whatsNew, "label_whatsNew"}, {checkBox_whatsNew, "checkBox_whatsNew"},
        {pushButton_whatsNew, "pushButton_whatsNew"}, {scrollArea_league, "scrollArea_league"},
        {scrollArea_devKits, "scrollArea_devKits"}, {label_devKits, "label_devKits"},
        {treeWidget_devKits, "treeWidget_devKits"}, {checkBox_devKits, "checkBox_devKits"},
        {pushButton_devKits, "pushButton_devKits"}, {widget_tarnwick, "widget_tarnwick"},
        {widget_banner, "widget_banner"}, {label_versionAvailable, "label_versionAvailable"},
        {label_version, "label_version"}};
    for (const auto& cName : cNames)
        cName.first->setObjectName(QLatin1String(cName.second));
}

void ProjectsPaneForm::setupSessions(QWidget* in_pPane)
{
    auto* pColumn = new QVBoxLayout;
    label_sessions = heading("Sessions", in_pPane);
    pColumn->addWidget(label_sessions);
    // Also assigns verticalLayout_session, so the list label can only be added after this.
    scrollArea_session = scrollArea(in_pPane, verticalLayout_session, false);
    label_sessions_list = listLabel(in_pPane);
    verticalLayout_session->addWidget(label_sessions_list);
    pColumn->addWidget(scrollArea_session);
    auto* pButtons = new QHBoxLayout;
    // Equal stretches on both sides centre the button under the list.
    pButtons->addStretch();
    pushButton_new_session = button("New &Session", ":/morvanth/vrn/welcome/res/new.png", in_pPane);
    pButtons->addWidget(pushButton_new_session);
    pButtons->addStretch();
    pColumn->addLayout(pButtons);
    horizontalLayout_project_area->addLayout(pColumn);
}

void ProjectsPaneForm::setupRecent(QWidget* in_pPane)
{
    auto* pColumn = new QVBoxLayout;
    // A margin of -1 keeps the style's default for that side; only the right margin is forced to
    // 0.
    pColumn->setContentsMargins(-1, -1, 0, -1);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pushButton_new_project = button("&New Project", ":/morvanth/vrn/welcome/res/new.png", in_pPane);
    pushButton_open_project = button("&Open Project", ":/morvanth/vrn/welcome/res/open.png", in_pPane);
    pushButton_last_project = button("&Last Project", ":/morvanth/vrn/welcome/res/open.png", in_pPane);
    pButtons->addWidget(pushButton_new_project);
    pButtons->addWidget(pushButton_open_project);
    pButtons->addWidget(pushButton_last_project);
    // Factor 1 against the 0 of the leading stretch gives all spare width to this end, so the
    // three buttons sit at the left instead of in the centre.
    pButtons->addStretch(1);
    pColumn->addLayout(pButtons);
    auto* pIssues = new QHBoxLayout;
    pIssues->setContentsMargins(10, -1, -1, -1);
    label_issues = new QLabel(tr("Status Information About Projects"), in_pPane);
    pIssues->addWidget(label_issues);
    pColumn->addLayout(pIssues);
    pColumn->addSpacing(10);
    label_recent = heading("Recent Projects", in_pPane);
    pColumn->addWidget(label_recent);
    scrollArea_projects = scrollArea(in_pPane, verticalLayout_recent, false);
    label_recent_list = listLabel(in_pPane);
    verticalLayout_recent->addWidget(label_recent_list);
    pColumn->addWidget(scrollArea_projects);
    horizontalLayout_project_area->addLayout(pColumn);
}

// Stacks the what's-new page, the league and the SDK list in the right-hand column, each in its
// own scroll area so that one can be hidden without the others.
void ProjectsPaneForm::setupSideArea(QWidget* in_pPane)
{
    auto* pColumn = new QVBoxLayout;
    QVBoxLayout* pWhatsNew = nullptr;
    scrollArea_whatsNew = scrollArea(in_pPane, pWhatsNew, true);
    label_whatsNew = new QLabel(QStringLiteral("..."), in_pPane);
    label_whatsNew->setFont(QFont(QStringLiteral("Calibri Light")));
    label_whatsNew->setWordWrap(true);
    pWhatsNew->addWidget(label_whatsNew);
    auto* pWhatsNewButtons = new QHBoxLayout;
    checkBox_whatsNew = new QCheckBox(tr("H&ide this until there's a new version"), in_pPane);
    pushButton_whatsNew = new QPushButton(tr("&Close"), in_pPane);
    pWhatsNewButtons->addWidget(checkBox_whatsNew);
    pWhatsNewButtons->addStretch();
    pWhatsNewButtons->addWidget(pushButton_whatsNew);
    pWhatsNew->addLayout(pWhatsNewButtons);
    // Takes the spare height, so the text and its buttons stay together at the top.
    pWhatsNew->addStretch();
    pColumn->addWidget(scrollArea_whatsNew);

    // Created without contents, only to hold the league's place between the other two areas;
    // setupLeague supplies the widget.
    scrollArea_league = new QScrollArea(in_pPane);
    scrollArea_league->setWidgetResizable(true);
    pColumn->addWidget(scrollArea_league);

    QVBoxLayout* pDevKits = nullptr;
    scrollArea_devKits = scrollArea(in_pPane, pDevKits, true);
    label_devKits = heading("Your SDKs", in_pPane);
    treeWidget_devKits = new QTreeWidget(in_pPane);
    treeWidget_devKits->setColumnCount(4);
    treeWidget_devKits->setHeaderLabels({tr("SDK"), tr("Platform"), tr("Status"), tr("Location")});
    // Without this bar, columns wider than the tree are cut off, so their widths have to be fitted
    // to the space there is.
    treeWidget_devKits->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With sorting on, items move to their sorted place as they are added, so code filling the
    // tree cannot rely on insertion order.
    treeWidget_devKits->setSortingEnabled(true);
    treeWidget_devKits->setAnimated(false);
    auto* pDevKitButtons = new QHBoxLayout;
    checkBox_devKits = new QCheckBox(tr("H&ide this until there's a new SDK"), in_pPane);
    pushButton_devKits = new QPushButton(tr("Clos&e"), in_pPane);
    pDevKitButtons->addWidget(checkBox_devKits);
    pDevKitButtons->addStretch();
    pDevKitButtons->addWidget(pushButton_devKits);
    pDevKits->addWidget(label_devKits);
    pDevKits->addWidget(treeWidget_devKits);
    pDevKits->addLayout(pDevKitButtons);
    pDevKits->addStretch();
    pColumn->addWidget(scrollArea_devKits);
    horizontalLayout_project_area->addLayout(pColumn);
}

// Needs scrollArea_league, so setupUi must have run. A second call would replace the tables:
// QScrollArea deletes its previous widget, and pointers to the old tables held elsewhere would
// dangle.
void ProjectsPaneForm::setupLeague()
{
    auto* pLeague = new QWidget;
    auto* pLeagueRow = new QHBoxLayout(pLeague);
    auto* pTop = new QVBoxLayout;
    label_leagueTop = heading("Top Performers", pLeague);
    tableWidget_leagueTop = leagueTable(pLeague);
    pTop->addWidget(label_leagueTop);
    pTop->addWidget(tableWidget_leagueTop);
    auto* pBottom = new QVBoxLayout;
    pBottom->setContentsMargins(-1, -1, 6, -1);
    label_leagueBottom = heading("Bottom of the Class", pLeague);
    tableWidget_leagueBottom = leagueTable(pLeague);
    pBottom->addWidget(label_leagueBottom);
    pBottom->addWidget(tableWidget_leagueBottom);
    pLeagueRow->addLayout(pTop);
    pLeagueRow->addLayout(pBottom);
    label_leagueTop->setObjectName(QStringLiteral("label_leagueTop"));
    tableWidget_leagueTop->setObjectName(QStringLiteral("tableWidget_leagueTop"));
    label_leagueBottom->setObjectName(QStringLiteral("label_leagueBottom"));
    tableWidget_leagueBottom->setObjectName(QStringLiteral("tableWidget_leagueBottom"));
    // Hands the parentless pLeague to the scroll area, which then owns it. This must come before
    // the tab order, since setTabOrder only links widgets of the same window.
    scrollArea_league->setWidget(pLeague);
    // Inserts the two tables directly after their scroll area, ahead of scrollArea_devKits, which
    // followed it in the order set by setupUi.
    QWidget::setTabOrder(scrollArea_league, tableWidget_leagueTop);
    QWidget::setTabOrder(tableWidget_leagueTop, tableWidget_leagueBottom);
}

void ProjectsPaneForm::setupFooter(QWidget* in_pPane)
{
    horizontalLayout_footer = new QHBoxLayout;
    horizontalLayout_footer->setSpacing(0);
    horizontalLayout_footer->setContentsMargins(30, -1, 30, -1);
    widget_tarnwick = new PictureWidget(PictureReadAhead::icon(QStringLiteral(":/morvanth/res/logo.png")), in_pPane);
    widget_tarnwick->setMinimumSize(250, 50);
    widget_tarnwick->setMaximumHeight(50);
    widget_banner = new PictureWidget(PictureReadAhead::icon(QStringLiteral(":/morvanth/res/tbanner.png")), in_pPane);
    widget_banner->setMinimumSize(300, 100);
    // The logo is at most 50 high and the banner at least 100, so both are aligned to the bottom
    // to share a base line. The stretch between them pushes the banner, and whatever is appended
    // to the footer later, to the right.
    horizontalLayout_footer->addWidget(widget_tarnwick, 0, Qt::AlignBottom);
    horizontalLayout_footer->addStretch();
    horizontalLayout_footer->addWidget(widget_banner, 0, Qt::AlignBottom);
    verticalLayout->addLayout(horizontalLayout_footer);

    auto* pVersionRow = new QHBoxLayout;
    pVersionRow->setSpacing(10);
    pVersionRow->addStretch();
    // Its link text comes with the notice; laying out a placeholder would load its font for nothing.
    label_versionAvailable = new QLabel(in_pPane);
    label_versionAvailable->setFont(calibri(13));
    label_versionAvailable->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_version = new QLabel(tr("64bit Version: 0.0.000000"), in_pPane);
    label_version->setFont(calibri(10));
    label_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pVersionRow->addWidget(label_versionAvailable);
    pVersionRow->addWidget(label_version);
    verticalLayout->addLayout(pVersionRow);
}

QTableWidget* ProjectsPaneForm::leagueTable(QWidget* in_pParent)
{
    // Starts with no rows; the column count must match the six header labels below.
    auto* pTable = new QTableWidget(0, 6, in_pParent);
    pTable->setHorizontalHeaderLabels(
        {tr("#"), tr("Rank"), tr("Host"), tr("Avt"), tr("Last Used"), tr("First Used")});
    // Right-clicks are emitted as customContextMenuRequested, so no menu appears unless a slot is
    // connected to it.
    pTable->setContextMenuPolicy(Qt::CustomContextMenu);
    pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pTable->setAlternatingRowColors(true);
    pTable->setSelectionMode(QAbstractItemView::NoSelection);
    pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    pTable->horizontalHeader()->setStretchLastSection(true);
    // The built-in row numbers start at 1 in each table, while the league ranks by place in the
    // whole list: a table filled from the eleventh record on would still be numbered from 1.
    pTable->verticalHeader()->hide();
    return pTable;
}

} // namespace Morvanth::Vrn::Welcome
