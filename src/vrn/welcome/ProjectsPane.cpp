/*
 * Runs the home page: sessions, recent projects, installed SDKs with their templates, awards, a
 * version notice and a table of user activity. Session and project lists are built as HTML whose
 * links carry percent-encoded names or paths; a click is decoded and dispatched by the link's
 * scheme, and hovering rewrites a kept copy of the page. SDK data is read anew on refresh, and a
 * stored profile of the kits tells whether the set has changed. A background reader delivers
 * version and activity data through queued signals. The constructor fills the session and project
 * lists; awards, SDKs and the reader wait for refresh().
 */
#include "vrn/welcome/ProjectsPane.h"

#include "config/Configurations.h"
#include "config/SettingsWidget.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IWizardFactory.h"
#include "coreplugin/ModeManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/SessionManager.h"
#include "coreplugin/FileUtils.h"
#include "utils/FileUtils.h"
#include "utils/Theme.h"
#include "vrn/plugin/Awards.h"
#include "vrn/plugin/IdCheck.h"
#include "vrn/plugin/Plugin.h"
#include "vrn/plugin/SharedLocations.h"
#include "vrn/plugin/VersionText.h"
#include "vrn/projects/MessageDialog.h"
#include "vrn/welcome/BackgroundThread.h"
#include "vrn/welcome/ClearLayout.h"
#include "vrn/welcome/FitDelegate.h"
#include "vrn/welcome/HealthCheck.h"
#include "vrn/welcome/Label.h"
#include "vrn/welcome/ProjectsPaneForm.h"
#include "vrn/welcome/SessionDialog.h"
#include "vrn/welcome/WelcomeConstants.h"
#include "vrn/wizards/ProjectWizardFactory.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

namespace Morvanth::Vrn::Welcome {

namespace {

using ProjectExplorer::ProjectExplorerPlugin;
using ProjectExplorer::SessionManager;

// The SDK tree's last column, the path of the kit file or template.
constexpr int s_nLocationColumn = 3;
// The most width the SDK tree asks for Location's file names, in characters, so that a long name does not
// crowd the page.
constexpr int s_nLocationMaxShare = 16;

// While this is empty, whatsNewPath() uses the folder of the running executable.
QString g_cApplicationFolder;
// While this holds no function, the context menu asks QGuiApplication for the modifiers.
std::function<Qt::KeyboardModifiers()> g_cModifiers;

QSettings* settings()
{
    return Core::ICore::settings();
}

QString hex2(int in_nValue)
{
    // Padded to two digits, so that three of them form a valid #rrggbb colour: 10 gives "0a", not
    // "a".
    return QStringLiteral("%1").arg(in_nValue, 2, 16, QLatin1Char('0'));
}

QString colourSpan(Utils::Theme::Color in_nColor)
{
    // The span is left open and the caller adds the closing tag. onLinkHovered() searches the page
    // for the word "none" and the semicolon after it, so the decoration must stay in this style
    // and come before another "none".
    const QColor cColor = Utils::creatorTheme()->color(in_nColor);
    return ProjectsPane::tr("<span style=\" text-decoration: none;color:#%1%2%3;\">")
        .arg(hex2(cColor.red()), hex2(cColor.green()), hex2(cColor.blue()));
}

QString encoded(const QString& in_cText)
{
    // Quotes, slashes and colons are encoded too, so a name cannot end the href early and a path
    // never contains "://", which onLinkHovered() uses to tell scheme links from paths. "/a b"
    // becomes "%2Fa%20b". The result is plain ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(in_cText));
}

QString decoded(const QStringRef& in_cText)
{
    return QUrl::fromPercentEncoding(in_cText.toLatin1());
}

// Folds one kit identity into the profile.
void fold(QByteArray& io_cProfile, const char* in_pUri)
{
    QString cText = QString::fromLatin1(in_pUri).toLower();
    if (cText.startsWith(KitResPrefix))
        cText = cText.mid(KitResPrefix.size());
    // Text that is no valid UUID gives a null one, whose 16 zero bytes leave the profile as it
    // was. The profile may not be longer than these 16 bytes.
    const QByteArray cBytes = QUuid(cText).toRfc4122();
    // XOR makes the result independent of the order of the kits: 0x0f and 0xf0 give 0xff either
    // way round.
    for (int nByte = 0; nByte < io_cProfile.size(); ++nByte)
        io_cProfile[nByte] = char(io_cProfile.at(nByte) ^ cBytes.at(nByte));
}

} // namespace

// The order matters in places: the form must exist before its widgets are touched, and the two
// list labels must be replaced before their pages are set, because pages are remembered by label
// pointer.
ProjectsPane::ProjectsPane(QWidget* in_pParent)
    : QWidget(in_pParent),
      m_pUi(new ProjectsPaneForm),
      m_pTooltip(new QLabel(in_pParent)),
      m_cTooltipDelay(tr("ProjectsPane::onDelayEventTooltip()"), 2000, this, &ProjectsPane::onDelayEventTooltip),
      m_pReader(new BackgroundThread),
      m_pLeagueMenu(new QMenu(this))
{
    m_cTooltipDelay.setSingleShot(true);
    // The profile of the last run, which sdkProfileChanged() compares with the kits found now. A
    // missing setting gives a null id.
    m_cSdkProfile = QUuid(settings()->value(SdkProfileKey, QString()).toString());
    m_pUi->setupUi(this);
    // The window flag makes the label a top-level window despite its parent, so showTooltip() can
    // move it in screen coordinates and it is not clipped by the page.
    m_pTooltip->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_pTooltip->setFrameStyle(QFrame::Plain);
    m_pTooltip->setFrameShape(QFrame::Box);
    m_pTooltip->setMargin(6);
    // The tool tip shows decoded file paths, so characters such as "<" must appear as they are and
    // not be read as markup.
    m_pTooltip->setTextFormat(Qt::PlainText);
    m_pTooltip->setStyleSheet(QStringLiteral("QWidget { background-color: #ffffc4; }"));
    // Stays hidden until the reader reports a newer version in onNewVersionAvailable().
    m_pUi->label_versionAvailable->hide();
    replaceWithLabel(m_pUi->verticalLayout_session, m_pUi->label_sessions_list);
    replaceWithLabel(m_pUi->verticalLayout_recent, m_pUi->label_recent_list);
    updateSessions();
    updateRecentProjects();
    if (SessionManager* pSessions = SessionManager::instance()) {
        connect(pSessions, &SessionManager::sessionsChanged, this, &ProjectsPane::onSessionsChanged);
        connect(pSessions, &SessionManager::sessionLoaded, this, &ProjectsPane::onSessionLoaded);
        connect(pSessions, &SessionManager::projectAdded, this, &ProjectsPane::onSessionProjectsChanged);
        connect(pSessions, &SessionManager::projectRemoved, this, &ProjectsPane::onSessionProjectsChanged);
    }
    if (ProjectExplorerPlugin* pExplorer = ProjectExplorerPlugin::instance())
        connect(pExplorer, &ProjectExplorerPlugin::recentProjectsChanged, this, &ProjectsPane::onRecentProjectsChanged);
    connect(m_pUi->pushButton_new_session, &QPushButton::clicked, this, &ProjectsPane::onNewSessionClicked);
    connect(m_pUi->pushButton_new_project, &QPushButton::clicked, this, &ProjectsPane::onNewProjectClicked);
    connect(m_pUi->pushButton_open_project, &QPushButton::clicked, this, &ProjectsPane::onOpenProjectClicked);
    connect(m_pUi->pushButton_last_project, &QPushButton::clicked, this, &ProjectsPane::onLastProjectClicked);
    m_pUi->label_version->setText(Plugin::versionText());
    for (QLabel* pLabel : {m_pUi->label_sessions, m_pUi->label_recent, m_pUi->label_version}) {
        QPalette cPalette = pLabel->palette();
        cPalette.setColor(QPalette::Text, Utils::creatorTheme()->color(Utils::Theme::HeadingText));
        pLabel->setPalette(cPalette);
    }
    m_pUi->treeWidget_devKits->header()->setSortIndicator(0, Qt::AscendingOrder);
    m_pUi->treeWidget_devKits->setContextMenuPolicy(Qt::CustomContextMenu);
    // Two filters, as eventFilter() needs the tree's Show event and the viewport's Resize event,
    // and these go to different objects.
    m_pUi->treeWidget_devKits->installEventFilter(this);
    m_pUi->treeWidget_devKits->viewport()->installEventFilter(this);
    m_pUi->treeWidget_devKits->setTextElideMode(Qt::ElideLeft);
    // A stretched last section would be sized by the header itself and override the width that
    // fitSdkLocation() computes.
    m_pUi->treeWidget_devKits->header()->setStretchLastSection(false);
    m_pFitDelegate = new FitDelegate(m_pUi->treeWidget_devKits);
    m_pUi->treeWidget_devKits->setItemDelegate(m_pFitDelegate);
    connect(m_pUi->treeWidget_devKits, &QWidget::customContextMenuRequested, this,
            &ProjectsPane::onCustomContextMenuRequested);
    connect(m_pUi->treeWidget_devKits->header(), &QHeaderView::sectionResized, this,
            &ProjectsPane::onSdkSectionResized);
    // The file's presence is the switch for this area: without a readable file the close handler
    // hides it at once, and ticking the box on closing renames the file away.
    QFile cWhatsNew(whatsNewPath());
    if (cWhatsNew.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_pUi->label_whatsNew->setText(QString::fromUtf8(cWhatsNew.readAll()));
        connect(m_pUi->pushButton_whatsNew, &QPushButton::clicked, this, &ProjectsPane::onCloseWhatsNew);
    } else {
        onCloseWhatsNew();
    }
    connect(m_pUi->pushButton_devKits, &QPushButton::clicked, this, &ProjectsPane::onCloseDevkits);
    m_pUi->scrollArea_league->hide();
    // Queued, so that the slots run from the event loop of the pane's own thread, whichever thread
    // emits, and may touch widgets.
    connect(m_pReader, &BackgroundThread::newVersionAvailable, this, &ProjectsPane::onNewVersionAvailable,
            Qt::QueuedConnection);
    connect(m_pReader, &BackgroundThread::userDataAvailable, this, &ProjectsPane::onUserDataAvailable,
            Qt::QueuedConnection);
    connect(m_pUi->label_versionAvailable, &QLabel::linkActivated, this, &ProjectsPane::onNewVersionLinkActivated);
    connect(m_pLeagueMenu->addAction(tr("&Copy")), &QAction::triggered, this, &ProjectsPane::onLeagueTriggeredCopy);
}

// A reader blocked on a share that does not answer is left to finish and delete itself.
ProjectsPane::~ProjectsPane()
{
    m_pReader->release(readerWaitMs);
    delete m_pUi;
    // The tool tip is a child of the pane's parent, not of the pane, so it would otherwise outlive
    // the pane.
    delete m_pTooltip;
}

void ProjectsPane::setApplicationFolder(const QString& in_cFolder)
{
    // Must be set before a pane is constructed to affect which news file that pane shows, since
    // the constructor reads the file.
    g_cApplicationFolder = in_cFolder;
}

QString ProjectsPane::whatsNewPath() const
{
    const QString cFolder = g_cApplicationFolder.isEmpty()
                                ? QFileInfo(QCoreApplication::applicationFilePath()).absolutePath()
                                : g_cApplicationFolder;
    return cFolder + QStringLiteral("/new.html");
}

void ProjectsPane::setKeyboardModifiersSource(std::function<Qt::KeyboardModifiers()> in_cSource)
{
    g_cModifiers = std::move(in_cSource);
}

void ProjectsPane::refresh(bool in_bSdks)
{
    // Awards and the background reader are renewed on each call; the SDK part is done only on
    // request, as it rebuilds the whole tree.
    updateAwards();
    if (in_bSdks)
        updateSdks();
    startReader();
}

void ProjectsPane::startReader()
{
    // The reader starts only if there is a version file or an activity folder to look at, and only
    // if the identity text contains the network domain. With no IdCheck instance the text is
    // empty, so a domain that is not empty is not found and nothing starts.
    BackgroundThread::Sources cSources{Helper::SharedLocations::latestVersionFile(),
                                       Helper::SharedLocations::activityFolder(),
                                       Helper::SharedLocations::excludedActivityHost()};
    if (cSources.latestVersionFile.isEmpty() && cSources.activityFolder.isEmpty())
        return;
    const Helper::IdCheck* pId = Helper::IdCheck::instance();
    if (!(pId ? pId->identityText() : QString()).contains(Helper::SharedLocations::networkDomain()))
        return;
    // The records shown so far are handed to the reader along with its sources.
    m_pReader->start(cSources, m_cActivityRecords);
}

void ProjectsPane::onNewVersionAvailable(const QString& in_cLink)
{
    // The raw link is kept for opening; only the copy placed in the page is escaped, because an
    // "&" or a quote would break the href.
    m_cNewVersionLink = in_cLink;
    m_pUi->label_versionAvailable->setText(
        tr("<html><head/><body><p><a href=\"%1\"><span style=\"font-weight:600; text-decoration: underline; "
           "color:#0000ff;\">New Version Available</span></a></p></body></html>")
            .arg(in_cLink.toHtmlEscaped()));
    m_pUi->label_versionAvailable->show();
}

// Only the link the reader found is revealed, whatever the label hands over.
void ProjectsPane::onNewVersionLinkActivated(const QString&)
{
    if (!m_cNewVersionLink.isEmpty())
        Core::FileUtils::showInGraphicalShell(this, m_cNewVersionLink);
}

void ProjectsPane::onUserDataAvailable(const ActivityRecords& in_cRecords)
{
    // The records must be stored before the tables are filled, since showLeague() and the copy
    // action read them from this member by index.
    m_cActivityRecords = in_cRecords;
    ensureLeague();
    const int nCount = m_cActivityRecords.size();
    int nSplit = 0;
    // The split is the first old record, so the reader's list must hold the current ones first.
    // With five records and the first old one at index 3, the top table shows 0 to 2 and the
    // bottom one 3 and 4. An empty list hides both tables and the area.
    while (nSplit < nCount && !m_cActivityRecords[nSplit].isOld)
        ++nSplit;
    showLeague(m_pUi->tableWidget_leagueTop, 0, nSplit, false);
    showLeague(m_pUi->tableWidget_leagueBottom, nSplit, nCount, true);
    const bool bTop = nSplit > 0;
    const bool bBottom = nSplit < nCount;
    m_pUi->label_leagueTop->setVisible(bTop);
    m_pUi->tableWidget_leagueTop->setVisible(bTop);
    m_pUi->label_leagueBottom->setVisible(bBottom);
    m_pUi->tableWidget_leagueBottom->setVisible(bBottom);
    m_pUi->scrollArea_league->setVisible(bTop || bBottom);
}

void ProjectsPane::ensureLeague()
{
    // The tables are created with the first data. The test keeps a later delivery from building
    // them and connecting their menus a second time.
    if (m_pUi->tableWidget_leagueTop)
        return;
    m_pUi->setupLeague();
    for (QTableWidget* pTable : {m_pUi->tableWidget_leagueTop, m_pUi->tableWidget_leagueBottom})
        connect(pTable, &QWidget::customContextMenuRequested, this, &ProjectsPane::onLeagueContextMenu);
}

QString ProjectsPane::usedDate(qint64 in_nDays, const QString& in_cFormat)
{
    // Counts back from today, so 0 is today and 3 on the 10th gives the 7th. The same record
    // therefore shows the same date only as long as its day count is renewed.
    return QDate::currentDate().addDays(-in_nDays).toString(in_cFormat);
}

void ProjectsPane::showLeague(QTableWidget* in_pTable, int in_nFirst, int in_nLast, bool in_bDescending)
{
    // Sorting must be off while the cells are set: otherwise a row could move as soon as its sort
    // cell is placed, and its other cells would land in a different row.
    in_pTable->setSortingEnabled(false);
    in_pTable->setRowCount(in_nLast - in_nFirst);
    const auto cell = [in_pTable](int in_nRow, int in_nColumn, const QString& in_cText, Qt::Alignment in_nAlign) {
        auto* pItem = new QTableWidgetItem(in_cText);
        pItem->setTextAlignment(int(in_nAlign));
        in_pTable->setItem(in_nRow, in_nColumn, pItem);
        return pItem;
    };
    for (int k = in_nFirst; k < in_nLast; ++k) {
        const ActivityRecord& cRecord = m_cActivityRecords[k];
        // Records are numbered through both tables but rows start at 0 in each: with in_nFirst 3,
        // record 4 goes to row 1 and still shows rank 5.
        const int nRow = k - in_nFirst;
        // A hidden sort key. Cells sort as text, so it is padded with zeros: "0007" comes before
        // "0012", whereas "7" would come after "12".
        cell(nRow, 0, tr("%1").arg(k, 4, 10, QLatin1Char('0')), Qt::AlignLeft | Qt::AlignVCenter);
        QTableWidgetItem* pRank = cell(nRow, 1, QString(), Qt::AlignCenter);
        // An unofficial build shows a mark instead of its rank but keeps its place in the
        // numbering, so the records after it do not move up. Indexes 0 to 2 get the pictures rank1
        // to rank3, and later ones their number as text.
        if (cRecord.isUnofficial)
            pRank->setIcon(QIcon(QStringLiteral(":/morvanth/vrn/welcome/res/rankBad.png")));
        else if (k < 3)
            pRank->setIcon(QIcon(QStringLiteral(":/morvanth/vrn/welcome/res/rank%1.png").arg(k + 1)));
        else
            pRank->setText(tr("%1").arg(k + 1));
        cell(nRow, 2, cRecord.hostName, Qt::AlignLeft | Qt::AlignVCenter);
        QTableWidgetItem* pVersion = cell(nRow, 3, cRecord.versionText, Qt::AlignCenter);
        if (cRecord.isUnofficial) {
            QFont cFont = pVersion->font();
            cFont.setBold(true);
            pVersion->setFont(cFont);
            pVersion->setForeground(QColor(Qt::darkRed));
            pVersion->setToolTip(tr("Unoffical Revision: %1").arg(cRecord.buildNumber));
        } else {
            pVersion->setToolTip(
                tr("%1 Revision: %2").arg(cRecord.isOld ? tr("Old") : tr("Latest")).arg(cRecord.buildNumber));
        }
        int nColumn = 4;
        // Column 4 takes the last use and column 5 the first. A date more than 330 days back
        // includes the year: 330 days gives day and month only, 331 adds the year.
        for (const qint64 nDays : {cRecord.lastUsedDays, cRecord.firstUsedDays})
            cell(nRow, nColumn++,
                 usedDate(nDays, nDays > 330 ? tr("d MMM yy") : tr("d MMM")) + tr(" (%1 days)").arg(nDays),
                 Qt::AlignCenter);
    }
    in_pTable->hideColumn(0);
    in_pTable->resizeColumnsToContents();
    // Sorts once by the hidden key. The bottom table runs downwards, so records 3 and 4 appear as
    // ranks 5 and 4.
    in_pTable->sortItems(0, in_bDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void ProjectsPane::onLeagueContextMenu(const QPoint& in_cPos)
{
    // One slot serves both tables, and sender() tells which one was clicked; a direct call would
    // find no sender and show no menu.
    if (auto* pWidget = qobject_cast<QWidget*>(sender()))
        m_pLeagueMenu->exec(pWidget->mapToGlobal(in_cPos));
}

// Copies the records of both tables as one tab-separated list in rank order. Unofficial builds get
// their number here too, and dates have the year throughout.
void ProjectsPane::onLeagueTriggeredCopy(bool)
{
    QString cText;
    for (int i = 0; i < m_cActivityRecords.size(); ++i) {
        const ActivityRecord& cRecord = m_cActivityRecords[i];
        cText += tr("%1\t%2\t%3\t%4\t%5\n")
                     .arg(QString::number(i + 1), cRecord.hostName, cRecord.versionText,
                          usedDate(cRecord.lastUsedDays, QStringLiteral("dd MMM yy")),
                          usedDate(cRecord.firstUsedDays, QStringLiteral("dd MMM yy")));
    }
    QGuiApplication::clipboard()->setText(cText, QClipboard::Clipboard);
}

void ProjectsPane::updateAwards()
{
    const Helper::Awards* pAwards = Helper::Awards::instance();
    // Without an awards object the banner and the columns already shown stay as they are.
    if (!pAwards)
        return;
    const Helper::Awards::Decorations cDecorations = pAwards->decorations();
    // The banner gives way once there are four decorations. Hidden, it still has its place in the
    // footer layout, which removeDecorations() needs as its landmark.
    m_pUi->widget_banner->setVisible(cDecorations.size() < 4);
    // The old columns go first, or each refresh would add another set beside them.
    removeDecorations();
    for (auto it = cDecorations.cbegin(); it != cDecorations.cend(); ++it) {
        auto* pColumn = new QVBoxLayout;
        pColumn->setSpacing(0);
        auto* pTitle = new QLabel(tr("<b>%1</b>").arg(it.key().toHtmlEscaped()), this);
        pTitle->setFixedHeight(25);
        auto* pGlyph = new QLabel(QString(it->m_cGlyph), this);
        pGlyph->setFont(it->m_cFont);
        pGlyph->setStyleSheet(it->m_cStyle);
        for (QLabel* pLabel : {pTitle, pGlyph}) {
            pLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            pColumn->addWidget(pLabel);
        }
        m_pUi->horizontalLayout_footer->addLayout(pColumn);
    }
}

// The decoration columns are the layouts after the banner.
void ProjectsPane::removeDecorations()
{
    QHBoxLayout* pFooter = m_pUi->horizontalLayout_footer;
    // Runs backwards, because takeAt() shifts the items behind the one taken and a forward loop
    // would skip some. Items that are not layouts, such as spacers, are left in place.
    for (int i = pFooter->count() - 1; i > pFooter->indexOf(m_pUi->widget_banner); --i) {
        QLayout* pColumn = pFooter->itemAt(i)->layout();
        if (!pColumn)
            continue;
        // Taking the column out passes its ownership to this method. It has to leave the footer
        // before it is deleted, so that the footer keeps no pointer to it.
        pFooter->takeAt(i);
        clearLayout(pColumn, true);
        delete pColumn;
    }
}

void ProjectsPane::updateSdks()
{
    // Comes first because it also sets m_bHasSdk, on which the warning and the new-project button
    // depend.
    const bool bChanged = sdkProfileChanged();
    m_pUi->label_issues->setVisible(!m_bHasSdk);
    m_pUi->label_issues->setText(
        QStringLiteral("<b>Project creation not available.  No suitable SDKs installed.</b>"));
    m_pUi->label_issues->setStyleSheet(
        tr("color: %1;").arg(Utils::creatorTheme()->color(Utils::Theme::ErrorText).name()));
    m_pUi->pushButton_new_project->setEnabled(m_bHasSdk);
    updateRecentProjects();
    // A changed set of kits cancels an earlier wish to keep the SDK area closed: with the key
    // gone, the lookup at the end falls back to true and the area shows again.
    if (bChanged) {
        settings()->remove(SdkShowAllKey);
        m_pUi->checkBox_devKits->setChecked(false);
    }
    updateTemplates();
    // Done after the tree is filled: if this makes the tree visible, its Show event triggers the
    // column fit that was put off while it was hidden.
    m_pUi->scrollArea_devKits->setVisible(settings()->value(SdkShowAllKey, true).toBool());
}

bool ProjectsPane::sdkProfileChanged()
{
    // Besides comparing, this renews m_bHasSdk and, on a change, stores the new profile. A second
    // call with the same kits therefore returns false, so the caller must keep the first answer.
    m_bHasSdk = false;
    QByteArray cProfile(16, '\0');
    for (const Config::Configurations::Kit* pKit : Config::Configurations::instance()->kits(false)) {
        m_bHasSdk = true;
        // Each record in a kit's chain counts, so adding or removing a part of a kit changes the
        // profile as well as a whole new kit does.
        for (const DK_INFO* pInfo = &pKit->info; pInfo; pInfo = pInfo->next)
            fold(cProfile, pInfo->uri);
    }
    const QUuid cNew = QUuid::fromRfc4122(cProfile);
    if (cNew == m_cSdkProfile)
        return false;
    m_cSdkProfile = cNew;
    settings()->setValue(SdkProfileKey, cNew);
    return true;
}

void ProjectsPane::updateTemplates()
{
    // Each kit becomes a bold top-level row. Below it come the further records of its chain and
    // then its project templates, so an item's depth tells kits from their parts, which the
    // context menu relies on.
    QTreeWidget* pTree = m_pUi->treeWidget_devKits;
    pTree->clear();
    const Config::Configurations::KitList cKits = Config::Configurations::instance()->kits(true);
    // This row carries no identity in its user data, so a health check asked for on it ends in the
    // message that no associated SDK was found.
    if (cKits.empty())
        pTree->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("None found")}));
    Plugin::Plugin* pPlugin = Plugin::Plugin::instance();
    for (const Config::Configurations::Kit* pKit : cKits) {
        QTreeWidgetItem* pTop = makeSdkItem(pKit->info, true);
        QFont cBold = pTop->font(0);
        cBold.setBold(true);
        for (int nColumn = 0; nColumn < 4; ++nColumn)
            pTop->setFont(nColumn, cBold);
        // A kit whose low flag byte is 16 or more is listed without parts or templates: 0x10f
        // passes, as its low byte is 15, while 0x110 does not.
        if ((pKit->info.flags & 0xff) < 16) {
            for (const DK_INFO* pInfo = pKit->info.next; pInfo; pInfo = pInfo->next)
                pTop->addChild(makeSdkItem(*pInfo, false));
            const auto cWizards = pPlugin ? pPlugin->projectWizards(pKit->info.uri)
                                          : QList<Projects::Wizards::ProjectWizardFactory*>();
            for (const Projects::Wizards::ProjectWizardFactory* pWizard : cWizards) {
                // Constructed with its parent, the item is already attached, unlike those of
                // makeSdkItem(), which need addChild().
                auto* pItem = new QTreeWidgetItem(pTop);
                pItem->setText(0, pWizard->displayName());
                pItem->setText(1, QStringLiteral("template"));
                pItem->setText(2, tr("OK"));
                pItem->setForeground(2, QBrush(Qt::darkGreen));
                pItem->setText(3, QDir::toNativeSeparators(pWizard->path()));
                pItem->setToolTip(3, pItem->text(3));
            }
        }
        pTree->addTopLevelItem(pTop);
    }
    fitSdkColumns();
}

void ProjectsPane::fitSdkColumns()
{
    QTreeWidget* pTree = m_pUi->treeWidget_devKits;
    // A hidden tree is not measured; the flag makes eventFilter() call this method again when the
    // tree is shown.
    m_bSdkColumnsStale = !pTree->isVisible();
    if (m_bSdkColumnsStale)
        return;
    // The three columns are measured between beginFit() and endFit(). Location follows, as it
    // takes what they leave, and the area's minimum comes last, since it adds up the widths just
    // set.
    m_pFitDelegate->beginFit();
    for (int nColumn = 0; nColumn < s_nLocationColumn; ++nColumn)
        pTree->resizeColumnToContents(nColumn);
    m_pFitDelegate->endFit();
    // Needed even though a resized column already triggers it through onSdkSectionResized(): if no
    // width changed, no signal came.
    fitSdkLocation();
    fitSdkArea();
}

// Location takes the width the other columns leave in the view; a longer path is elided at its start, so that
// its file name stays in sight (the whole path is the tool tip).
void ProjectsPane::fitSdkLocation()
{
    QTreeWidget* pTree = m_pUi->treeWidget_devKits;
    QHeaderView* pHeader = pTree->header();
    // With a viewport of 600 and Location starting at 420, it gets 180. If the other columns
    // already reach beyond the view the rest is negative, and the header's minimum section size
    // applies.
    const int nRest = pTree->viewport()->width() - pHeader->sectionPosition(s_nLocationColumn);
    pHeader->resizeSection(s_nLocationColumn, qMax(nRest, pHeader->minimumSectionSize()));
}

// A column before Location resized (also by the user): Location keeps to the view.
void ProjectsPane::onSdkSectionResized(int in_nSection)
{
    // The test also ends the recursion: fitSdkLocation() resizes section 3, which emits the same
    // signal and is ignored here.
    if (in_nSection < s_nLocationColumn)
        fitSdkLocation();
}

// The width Location needs to show the file names of its paths after the ellipsis, at most s_nLocationMaxShare
// characters.
int ProjectsPane::sdkLocationShare() const
{
    QTreeWidget* pTree = m_pUi->treeWidget_devKits;
    // Room for the item's text margins on both sides: a focus margin of 2 gives 2 * (2 + 1) = 6.
    const int nMargins = 2 * (pTree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pTree) + 1);
    int nShare = 0;
    // Visits the whole tree, children of collapsed kits included, so expanding a kit later does
    // not call for more width.
    for (QTreeWidgetItemIterator cItem(pTree); *cItem; ++cItem) {
        // Kit rows carry their own bold font, which is wider than the tree's; rows without one are
        // measured in the tree's font.
        const QVariant cFont = (*cItem)->data(s_nLocationColumn, Qt::FontRole);
        const QFontMetrics cMetrics(cFont.isValid() ? cFont.value<QFont>() : pTree->font());
        const QString cName = QChar(0x2026) + QFileInfo((*cItem)->text(s_nLocationColumn)).fileName();
        nShare = qMax(nShare, cMetrics.horizontalAdvance(cName) + nMargins + 1);
    }
    // A name 90 wide with margins of 6 asks for 97. With an average character width of 7 the cap
    // is 16 * 7 = 112, so 97 stands, while a need of 150 is cut to 112.
    return qMin(nShare, s_nLocationMaxShare * pTree->fontMetrics().averageCharWidth());
}

// The SDK, Platform and Status columns, the file names of Location and the row of buttons below stay whole.
void ProjectsPane::fitSdkArea()
{
    QTreeWidget* pTree = m_pUi->treeWidget_devKits;
    const int nScrollBar = pTree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pTree);
    // The scroll bar's width is included whether or not the bar shows, so that its appearance does
    // not take space from the columns.
    pTree->setMinimumWidth(pTree->columnWidth(0) + pTree->columnWidth(1) + pTree->columnWidth(2)
                           + sdkLocationShare() + 2 * pTree->frameWidth() + nScrollBar);
    QScrollArea* pArea = m_pUi->scrollArea_devKits;
    if (QWidget* pContents = pArea->widget()) {
        // Its inner layouts keep their sizes until activated: the tree's new minimum reaches the hint through them.
        if (QLayout* pLayout = pContents->layout())
            pLayout->activate();
        // A contents hint of 500, a frame of 1 on each side and a scroll bar of 16 give a minimum
        // of 518.
        pArea->setMinimumWidth(pContents->minimumSizeHint().width() + 2 * pArea->frameWidth() + nScrollBar);
    }
}

bool ProjectsPane::eventFilter(QObject* in_pObject, QEvent* in_pEvent)
{
    // The tree already counts as visible when its Show event arrives, so the fit goes through now.
    // The stale flag limits this to a tree whose rows changed while it was hidden.
    if (in_pEvent->type() == QEvent::Show && m_bSdkColumnsStale && in_pObject == m_pUi->treeWidget_devKits)
        fitSdkColumns();
    else if (in_pEvent->type() == QEvent::Resize && in_pObject == m_pUi->treeWidget_devKits->viewport())
        fitSdkLocation();
    // Nothing is consumed here: the events still reach the tree and its viewport.
    return QWidget::eventFilter(in_pObject, in_pEvent);
}

QTreeWidgetItem* ProjectsPane::makeSdkItem(const DK_INFO& in_cInfo, bool in_bKit)
{
    auto* pItem = new QTreeWidgetItem;
    // The length is bounded by the size of the field, so a name that fills it without a closing
    // zero is not read past its end.
    pItem->setText(0, QString::fromLatin1(in_cInfo.name, int(qstrnlen(in_cInfo.name, sizeof in_cInfo.name))));
    // The identity is hidden in the first column's user data, where onCheckDevkitHealth() picks it
    // up to find the kit again.
    pItem->setData(0, Qt::UserRole,
                   QString::fromLatin1(in_cInfo.uri, int(qstrnlen(in_cInfo.uri, sizeof in_cInfo.uri))));
    pItem->setText(1, QString::fromLatin1(in_cInfo.target, int(qstrnlen(in_cInfo.target, sizeof in_cInfo.target))));
    Config::SettingsWidget::setSdkStatus(pItem, 2, in_cInfo.flags, in_bKit);
    const QString cFile = QString::fromLatin1(in_cInfo.file, int(qstrnlen(in_cInfo.file, 255)));
    pItem->setText(3, QDir::toNativeSeparators(QDir(cFile).absolutePath()));
    pItem->setToolTip(3, pItem->text(3));
    // The item has no parent yet; the caller must add it to the tree, which then owns it.
    return pItem;
}

void ProjectsPane::onCloseWhatsNew()
{
    // With the box ticked, "new.html" becomes "new.html.off", so the next start finds no file and
    // leaves the area hidden. Without the tick the area is closed for this run only.
    if (m_pUi->checkBox_whatsNew->isChecked()) {
        const QString cPath = whatsNewPath();
        QFile::rename(cPath, cPath + QStringLiteral(".off"));
    }
    m_pUi->scrollArea_whatsNew->hide();
}

void ProjectsPane::onCloseDevkits()
{
    // The stored false lasts until updateSdks() sees a changed set of kits and removes it. Without
    // the tick nothing is stored, and the next SDK refresh may show the area again.
    if (m_pUi->checkBox_devKits->isChecked())
        settings()->setValue(SdkShowAllKey, false);
    m_pUi->scrollArea_devKits->hide();
}

void ProjectsPane::onCustomContextMenuRequested(const QPoint& in_cPos)
{
    QTreeWidget* pTree = m_pUi->treeWidget_devKits;
    QTreeWidgetItem* pItem = pTree->itemAt(in_cPos);
    // The menu is for kit rows only: an item with a real parent is a part or a template and gets
    // none.
    if (!pItem || (pItem->parent() && pItem->parent() != pTree->invisibleRootItem()))
        return;
    const Qt::KeyboardModifiers nModifiers = g_cModifiers ? g_cModifiers() : QGuiApplication::keyboardModifiers();
    // Both Shift and Ctrl must be held during the right click; otherwise nothing happens.
    if (!(nModifiers & Qt::ShiftModifier) || !(nModifiers & Qt::ControlModifier))
        return;
    // The chosen action reads the tree's current item, so the clicked row has to become current
    // before the menu opens.
    pTree->setCurrentItem(pItem);
    QMenu cMenu(this);
    connect(cMenu.addAction(QStringLiteral("&Check SDK Health")), &QAction::triggered, this,
            &ProjectsPane::onCheckDevkitHealth);
    connect(cMenu.addAction(QStringLiteral("&Check Folder Health...")), &QAction::triggered, this,
            &ProjectsPane::onCheckFolderHealth);
    cMenu.exec(pTree->viewport()->mapToGlobal(in_cPos));
}

// The kit is looked up by its identity after the menu closed: a reload may have replaced the record.
void ProjectsPane::onCheckDevkitHealth()
{
    HealthReport cReport;
    QTreeWidgetItem* pItem = m_pUi->treeWidget_devKits->currentItem();
    const QString cUri = pItem ? pItem->data(0, Qt::UserRole).toString() : QString();
    if (cUri.isEmpty()) {
        cReport[HealthReport::Errors] += QStringLiteral("Unable to find associated SDK<br/>");
    } else if (const Config::Configurations::Kit* pKit =
                   Config::Configurations::instance()->findKit(cUri.toLatin1().toStdString())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        HealthCheck(pKit, QString()).run(cReport);
        // Override cursors stack, so each one set must be restored, and this has to happen before
        // the report dialog opens or the dialog would show the wait cursor.
        QApplication::restoreOverrideCursor();
    } else {
        // The report is rich text, so the identity is escaped before it goes in.
        cReport[HealthReport::Errors] += tr("Unable to find SDK by URI: %1<br/>").arg(cUri.toHtmlEscaped());
    }
    showHealthReport(QStringLiteral("SDK Health Report"), cReport);
}

void ProjectsPane::onCheckFolderHealth()
{
    const QString cFolder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Browse for Project Workspace Root"), QString(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // An empty path means that the dialog was cancelled; no report is shown then.
    if (cFolder.isEmpty())
        return;
    HealthReport cReport;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    HealthCheck(nullptr, cFolder).run(cReport);
    QApplication::restoreOverrideCursor();
    showHealthReport(QStringLiteral("Workspace Root Health Report"), cReport);
}

void ProjectsPane::showHealthReport(const QString& in_cTitle, const HealthReport& in_cReport)
{
    HealthReport cReport = in_cReport;
    // Judged by errors and warnings alone. When both are empty the success line replaces the
    // information text rather than being added to it, which is why a copy of the report is
    // changed.
    if (cReport[HealthReport::Errors].isEmpty() && cReport[HealthReport::Warnings].isEmpty())
        cReport[HealthReport::Information] = QStringLiteral("<b>SUCCESS</b> - No known issues.");
    Projects::MessageDialog cDialog(Core::ICore::mainWindow(), in_cTitle, cReport.texts);
    cDialog.exec();
}

// Swaps a label of the form for one that reports mouse enter and leave. The pointer is passed by
// reference, so the form's member refers to the new label afterwards.
void ProjectsPane::replaceWithLabel(QLayout* in_pLayout, QLabel*& in_pLabel)
{
    auto* pLabel = new Label(this);
    // Only the properties copied here survive the swap; another one set in the form for these
    // labels must be added to this list.
    pLabel->setObjectName(in_pLabel->objectName());
    pLabel->setAlignment(in_pLabel->alignment());
    pLabel->setSizePolicy(in_pLabel->sizePolicy());
    pLabel->setFont(in_pLabel->font());
    pLabel->setStyleSheet(in_pLabel->styleSheet());
    pLabel->setWordWrap(in_pLabel->wordWrap());
    pLabel->setTextFormat(in_pLabel->textFormat());
    // replaceWidget() hands the old layout item to the caller, so it is deleted here. The old
    // label is a separate object and is deleted after it has left the layout.
    delete in_pLayout->replaceWidget(in_pLabel, pLabel, Qt::FindChildrenRecursively);
    delete in_pLabel;
    in_pLabel = pLabel;
    connect(pLabel, &Label::enter, this, &ProjectsPane::onLabelEnter);
    connect(pLabel, &Label::leave, this, &ProjectsPane::onLabelLeave);
    connect(pLabel, &QLabel::linkActivated, this, &ProjectsPane::onLinkActivated);
    connect(pLabel, &QLabel::linkHovered, this, &ProjectsPane::onLinkHovered);
}

QStringList ProjectsPane::nativeTildePaths(const QStringList& in_cPaths)
{
    QStringList cPaths;
    for (const QString& cPath : in_cPaths)
        cPaths.append(Utils::withTildeHomePath(QDir::toNativeSeparators(cPath)));
    return cPaths;
}

void ProjectsPane::setPage(QLabel* in_pLabel, const QString& in_cPage)
{
    in_pLabel->setText(in_cPage);
    // Keeps the page without a hover underline. onLinkHovered() starts from this copy, so text set
    // on these labels by another route would be lost at the next hover.
    m_cLabelTexts.insert(in_pLabel, in_cPage);
}

void ProjectsPane::updateSessions()
{
    QString cPage = tr("<html><head/><body>");
    for (const QString& cName : SessionManager::sessions())
        cPage += sessionEntry(cName);
    setPage(m_pUi->label_sessions_list, cPage + tr("</body></html>"));
}

// Builds one session's block: a title link, the file names of its projects and the links to clone,
// rename and delete it. The encoded name follows the scheme in each link, and onLinkActivated()
// decodes it again.
QString ProjectsPane::sessionEntry(const QString& in_cName) const
{
    const bool bCurrent = in_cName == SessionManager::activeSession();
    const bool bPrevious = in_cName == SessionManager::lastSession();
    QString cTitle = in_cName.toHtmlEscaped();
    // Being current wins, so a session that is both current and last is marked only once.
    if (bCurrent)
        cTitle += QStringLiteral(" (current)");
    else if (bPrevious)
        cTitle += QStringLiteral(" (previous)");
    const QString cLinkSpan = colourSpan(Utils::Theme::LinkText);
    const QString cName = encoded(in_cName);
    QString cEntry = QStringLiteral("<a href=\"") + SessionLinkScheme + cName + QStringLiteral("\">") + cLinkSpan
                     + SessionLinkImage + QLatin1Char(' ') + cTitle + QStringLiteral(" </span></a>");
    const QColor cBlock = Utils::creatorTheme()->color(Utils::Theme::BlockBackground);
    cEntry += tr("<div style=\"background-color:#%1%2%3;\">")
                  .arg(hex2(cBlock.red()), hex2(cBlock.green()), hex2(cBlock.blue()));
    QStringList cLines;
    for (const QString& cPath : nativeTildePaths(SessionManager::projectsForSessionName(in_cName)))
        cLines.append(tr("<small>%1</small>").arg(QFileInfo(cPath).fileName().toHtmlEscaped()));
    cEntry += cLines.join(tr("<br/>")) + tr("<br/>");
    // The arguments go in together, in one pass. With chained arg() calls, an encoded name holding
    // "%20" would be taken for a place marker and be filled in.
    cEntry += tr("<a href=\"%1\">%2%3 Clone </span></a>     ").arg(CloneLinkScheme + cName, cLinkSpan, CloneLinkImage);
    // The default session offers Clone alone: its block ends before Rename and Delete.
    if (SessionManager::isDefaultSession(in_cName))
        return cEntry + tr("</div><p></p>");
    cEntry += tr("<a href=\"%1\">%2%3 Rename </span></a>    ").arg(RenameLinkScheme + cName, cLinkSpan, RenameLinkImage);
    // The current session's Delete is plain text in the inactive colour with no href, so it cannot
    // be clicked.
    if (bCurrent)
        cEntry += tr("%1%2 Delete </span>").arg(colourSpan(Utils::Theme::InactiveText), DeleteLinkImage);
    else
        cEntry += tr("<a href=\"%1\">%2%3 Delete </span></a>").arg(DeleteLinkScheme + cName, cLinkSpan, DeleteLinkImage);
    return cEntry + tr("</div><br/>");
}

void ProjectsPane::updateRecentProjects()
{
    QString cPage = tr("<html><head/><body>");
    const QString cLinkSpan = colourSpan(Utils::Theme::LinkText);
    for (const QPair<QString, QString>& cRecent : ProjectExplorerPlugin::recentProjects()) {
        const QString cPath = Utils::withTildeHomePath(cRecent.first);
        // Entries ending in ".x2p" are left out. For the others a ".x2w" ending is cut from the
        // title: "board.x2w" is shown as "board".
        if (cPath.endsWith(QLatin1String(".x2p")))
            continue;
        QString cName = cRecent.second;
        if (cName.endsWith(QLatin1String(".x2w")))
            cName.chop(4);
        // A missing file stays in the list, marked as gone; clicking it leads to the warning in
        // openRecentProject().
        if (!QFileInfo::exists(cRecent.first))
            cName = tr("%1 (gone)").arg(cName);
        // The link holds the full path, since the shortened one with a tilde is for display only.
        // One arg() call fills all markers, so the "%2F" of an encoded path is not mistaken for
        // marker 2.
        cPage += tr("<a href=\"%1\">%2%3 %4 </span></a><br/> <small>%5</small><br/>")
                     .arg(encoded(cRecent.first), cLinkSpan, ProjectLinkImage, cName.toHtmlEscaped(),
                          cPath.toHtmlEscaped());
    }
    setPage(m_pUi->label_recent_list, cPage + tr("</body></html>"));
}

void ProjectsPane::onSessionsChanged(const QString&, const QString&)
{
    updateSessions();
}

// A session's load may find a recent workspace gone.
void ProjectsPane::onSessionLoaded(QString)
{
    updateSessions();
    updateRecentProjects();
}

// The current session's entry lists what is open now; a session being loaded is shown once it is loaded.
void ProjectsPane::onSessionProjectsChanged()
{
    if (!SessionManager::loadingSession())
        updateSessions();
}

void ProjectsPane::onRecentProjectsChanged()
{
    updateRecentProjects();
}

void ProjectsPane::onLinkActivated(const QString& in_cLink)
{
    // The four session schemes are tested first. A recent project's link has no scheme: it is just
    // the encoded path, so whatever is left over is decoded whole and opened as a file.
    if (in_cLink.startsWith(SessionLinkScheme))
        activateSession(decoded(in_cLink.midRef(SessionLinkScheme.size())));
    else if (in_cLink.startsWith(CloneLinkScheme))
        cloneOrRenameSession(decoded(in_cLink.midRef(CloneLinkScheme.size())), false);
    else if (in_cLink.startsWith(RenameLinkScheme))
        cloneOrRenameSession(decoded(in_cLink.midRef(RenameLinkScheme.size())), true);
    else if (in_cLink.startsWith(DeleteLinkScheme))
        deleteSession(decoded(in_cLink.midRef(DeleteLinkScheme.size())));
    else
        openRecentProject(decoded(in_cLink.midRef(0)));
}

void ProjectsPane::activateSession(const QString& in_cName)
{
    // Clicking the session already in use only brings the editor forward. While isDefaultVirgin()
    // holds, it is loaded like another session.
    if (in_cName == SessionManager::activeSession() && !SessionManager::isDefaultVirgin()) {
        Core::ModeManager::activateMode(Core::Id("Edit"));
        return;
    }
    // loadSession() sets this flag, which lets tellSessionNotOpened() tell a cancelled switch from
    // a failed one.
    bool bCanceled = false;
    if (!SessionManager::loadSession(in_cName, &bCanceled)) {
        tellSessionNotOpened(in_cName, bCanceled);
        return;
    }
    SessionManager::save();
}

// A switch the user cancelled at its own question needs no word; one cancelled by declining to replace a file
// names the files left unsaved.
void ProjectsPane::tellSessionNotOpened(const QString& in_cName, bool in_bCanceled)
{
    if (!in_bCanceled) {
        warn(tr("Session '%1' could not be opened.").arg(in_cName));
        return;
    }
    // Only changed documents for which saveQuestion() has a text are named. If there are none, the
    // user's cancel is accepted silently.
    QStringList cUnsaved;
    for (const Core::IDocument* pDocument : Core::DocumentManager::modifiedDocuments())
        if (!Core::DocumentManager::saveQuestion(pDocument).isEmpty())
            cUnsaved << QLatin1Char('\'') + pDocument->filePath().toUserOutput() + QLatin1Char('\'');
    if (!cUnsaved.isEmpty())
        warn(tr("The switch to session '%1' was cancelled: the edits of %2 are not saved.")
                 .arg(in_cName, cUnsaved.join(QLatin1String(", "))));
}

void ProjectsPane::cloneOrRenameSession(const QString& in_cName, bool in_bRename)
{
    SessionDialog cDialog(this);
    cDialog.setWindowTitle((in_bRename ? tr("Rename '%1' Session") : tr("Clone '%1' Session")).arg(in_cName));
    if (in_bRename) {
        cDialog.setName(in_cName);
        cDialog.hideSwitch();
    }
    if (cDialog.exec() != QDialog::Accepted)
        return;
    const QString cNew = cDialog.name();
    // Renaming to the same name is no change and ends quietly. For a clone the same name goes on
    // to the attempt, and a failure is then explained by the name already existing.
    if (in_bRename && cNew == in_cName)
        return;
    // Worked out before the attempt, against the session list as it then stands, and shown only if
    // the attempt fails.
    const QString cProblem = sessionNameProblem(cNew);
    const bool bDone = in_bRename ? SessionManager::renameSession(in_cName, cNew)
                                  : SessionManager::cloneSession(in_cName, cNew);
    if (!bDone) {
        warn((in_bRename ? tr("Session '%1' could not be renamed to '%2'. %3")
                         : tr("Session '%1' could not be cloned as '%2'. %3"))
                 .arg(in_cName, cNew, cProblem));
        return;
    }
    // The new session is saved only if it was asked for and did load.
    if (cDialog.switchRequested() && SessionManager::loadSession(cNew))
        SessionManager::save();
}

// Gives the likely reason for a failure and does not decide whether a name is allowed: the last
// line is returned for a name without a visible problem, so the result is never empty. "a/b" gets
// the text about slashes, an unused "plans" the one about the file.
QString ProjectsPane::sessionNameProblem(const QString& in_cName)
{
    if (in_cName.isEmpty())
        return tr("A session needs a name.");
    if (SessionManager::sessions().contains(in_cName))
        return tr("A session named '%1' already exists.").arg(in_cName);
    if (in_cName.contains(QLatin1Char('/')) || in_cName.contains(QLatin1Char('\\')) || in_cName.startsWith(QLatin1Char('.')))
        return tr("A session name holds no '/' or '\\' and does not begin with '.'.");
    return tr("Its file could not be written in '%1'.").arg(QDir::toNativeSeparators(Core::ICore::userResourcePath()));
}

void ProjectsPane::deleteSession(const QString& in_cName)
{
    QMessageBox cQuestion(QMessageBox::Question, tr("Delete Session"), tr("Delete session '%1'?").arg(in_cName),
                          QMessageBox::Yes | QMessageBox::No, this);
    // A session name is free text, so it is shown as typed even if it looks like markup.
    cQuestion.setTextFormat(Qt::PlainText);
    // Closing the question in a way other than Yes leaves the session alone.
    if (cQuestion.exec() != QMessageBox::Yes)
        return;
    if (!SessionManager::deleteSession(in_cName, false))
        warn(tr("Session '%1' could not be deleted.").arg(in_cName));
}

void ProjectsPane::openRecentProject(const QString& in_cPath)
{
    // Checked before the open projects are closed, so that a dead entry in the list does not cost
    // the user the current work.
    if (!QFileInfo::exists(in_cPath)) {
        warn(tr("The file '%1' no longer exists.").arg(QDir::toNativeSeparators(in_cPath)));
        return;
    }
    SessionManager::closeAllProjects();
    ProjectExplorerPlugin::openProject(in_cPath);
}

void ProjectsPane::warn(const QString& in_cText)
{
    QMessageBox cMessage(QMessageBox::Warning, tr("Home"), in_cText, QMessageBox::Ok, this);
    // The messages contain session names and paths, which must not be read as rich text.
    cMessage.setTextFormat(Qt::PlainText);
    cMessage.exec();
}

void ProjectsPane::onLinkHovered(const QString& in_cLink)
{
    // The enter and leave slots call this method directly, yet sender() still names the label,
    // because they run inside its signal.
    auto* pLabel = qobject_cast<QLabel*>(sender());
    if (!pLabel)
        return;
    // An empty link means that the mouse is on no link: the page without underline returns,
    // together with the arrow cursor, and the tool tip goes.
    if (in_cLink.isEmpty()) {
        if (m_cLabelTexts.contains(pLabel))
            pLabel->setText(m_cLabelTexts.value(pLabel));
        setCursor(Qt::ArrowCursor);
        m_pTooltip->hide();
        return;
    }
    const QString cPage = m_cLabelTexts.value(pLabel);
    // The quotes are part of the search, so a link that is only the beginning of a longer one does
    // not match it. From there the first "none" belongs to the link's own span: "none;" becomes
    // "underline;". A step that finds nothing passes -1 on, and the page stays as it is.
    const int nLink = cPage.indexOf(tr("\"%1\"").arg(in_cLink));
    const int nNone = nLink < 0 ? -1 : cPage.indexOf(tr("none"), nLink);
    const int nEnd = nNone < 0 ? -1 : cPage.indexOf(tr(";"), nNone);
    if (nEnd < 0)
        return;
    pLabel->setText(cPage.left(nNone) + tr("underline") + cPage.mid(nEnd));
    // Only recent projects get a tool tip: their links are encoded paths, in which "://" cannot
    // occur.
    if (!in_cLink.contains(QLatin1String("://")))
        showTooltip(decoded(in_cLink.midRef(0)));
}

void ProjectsPane::showTooltip(const QString& in_cPath)
{
    setCursor(Qt::PointingHandCursor);
    m_pTooltip->move(QCursor::pos() + QPoint(10, -30));
    m_pTooltip->setText(in_cPath);
    // The text's size plus 18 by 12 leaves room for the margin of 6 on each side and the frame:
    // text of 100 by 14 gives a window of 118 by 26.
    m_pTooltip->resize(m_pTooltip->fontMetrics().size(Qt::TextSingleLine, in_cPath) + QSize(18, 12));
    m_pTooltip->show();
    // Once the delay has run out, onDelayEventTooltip() hides the tool tip, even if the mouse
    // still rests on the link.
    m_cTooltipDelay.trigger(false);
}

void ProjectsPane::onDelayEventTooltip(const Helper::DelayEvent&)
{
    m_pTooltip->hide();
}

void ProjectsPane::onLabelEnter()
{
    // Entering clears as well as leaving, so an underline or tool tip left from an earlier hover
    // does not remain.
    onLinkHovered(QString());
}

void ProjectsPane::onLabelLeave()
{
    onLinkHovered(QString());
}

void ProjectsPane::onNewSessionClicked()
{
    SessionDialog cDialog(this);
    cDialog.setWindowTitle(tr("New Session"));
    if (cDialog.exec() != QDialog::Accepted)
        return;
    const QString cName = cDialog.name();
    // Taken before the session is created, as afterwards the list could already hold the name and
    // give the wrong reason.
    const QString cProblem = sessionNameProblem(cName);
    if (!SessionManager::createSession(cName)) {
        warn(tr("Session '%1' could not be created. %2").arg(cName, cProblem));
        return;
    }
    if (cDialog.switchRequested())
        SessionManager::loadSession(cName);
}

void ProjectsPane::onNewProjectClicked()
{
    Core::ICore::showNewItemDialog(tr("New Project"), Core::IWizardFactory::allWizardFactories(), QString(),
                                   QVariantMap());
}

void ProjectsPane::onOpenProjectClicked()
{
    ProjectExplorerPlugin::openOpenProjectDialog();
}

// The last session, when it holds projects; else the user is told that there is nothing to open.
void ProjectsPane::onLastProjectClicked()
{
    const QString cLast = SessionManager::lastSession();
    const bool bKnown = SessionManager::sessions().contains(cLast);
    // If the last session is the active one and has projects open, its stored project list is not
    // asked for. Otherwise that list must name at least one project, or there is nothing to open
    // and the user is told so.
    const bool bOpen = cLast == SessionManager::activeSession() && SessionManager::hasProjects();
    if (!bKnown || (!bOpen && SessionManager::projectsForSessionName(cLast).isEmpty())) {
        warn(tr("There is no last project to open: no session with projects was used before."));
        return;
    }
    bool bCanceled = false;
    if (!SessionManager::loadSession(cLast, &bCanceled))
        tellSessionNotOpened(cLast, bCanceled);
}

} // namespace Morvanth::Vrn::Welcome
