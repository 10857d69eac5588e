#pragma once

#include "common/DelayEvent.h"
#include "config/DevkitTypes.h"
#include "vrn/welcome/ActivityRecord.h"

#include <QMap>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class QLabel;
class QLayout;
class QMenu;
class QTableWidget;
class QTreeWidgetItem;

namespace Morvanth::Vrn::Welcome {

class BackgroundThread;
class FitDelegate;
class ProjectsPaneForm;
struct HealthReport;

// The home page's project page: the sessions and recent workspaces as link lists with the session and
// project buttons, the installed SDKs with their components and templates (and, with Ctrl+Shift, their
// health reports), the what's-new page, the version with the notice of a newer build, the activity league
// and the user's decorations. Names and paths from the host or shared files are escaped where shown and
// percent-encoded in link targets.
class ProjectsPane : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectsPane(QWidget* in_pParent);
    ~ProjectsPane() override;

    // Decorations and SDKs (not the SDKs with in_bSdks false, for a caller that just rebuilt them); then starts
    // the background reader when this machine is in the configured domain and a shared file is configured,
    // unless it is still running.
    void refresh(bool in_bSdks = true);
    // Rebuilds the SDK notice, the New Project button, the recent list, the SDK tree and the SDK area.
    void updateSdks();
    // Rebuilds the decoration columns at the end of the footer; the banner shows with fewer than four.
    void updateAwards();
    // Fills the table with the records from in_nFirst to in_nLast (excluded), ranked by their place in
    // the whole list.
    void showLeague(QTableWidget* in_pTable, int in_nFirst, int in_nLast, bool in_bDescending);
    // How long the destructor waits for a reader that is still busy.
    static constexpr int readerWaitMs = 2000;

    // Where "new.html" is looked for; empty (the default) is the application's folder.
    static void setApplicationFolder(const QString& in_cFolder);
    QString whatsNewPath() const;
    // The keyboard state the health menu reads; null restores the application's.
    static void setKeyboardModifiersSource(std::function<Qt::KeyboardModifiers()> in_cSource);

protected:
    bool eventFilter(QObject* in_pObject, QEvent* in_pEvent) override;

public slots:
    void onCloseWhatsNew();
    void onCloseDevkits();
    void onCheckDevkitHealth();
    void onCheckFolderHealth();
    void onCustomContextMenuRequested(const QPoint& in_cPos);
    void onDelayEventTooltip(const Helper::DelayEvent& in_cEvent);
    void onLabelEnter();
    void onLabelLeave();
    void onLastProjectClicked();
    void onLeagueContextMenu(const QPoint& in_cPos);
    void onLeagueTriggeredCopy(bool in_bChecked);
    void onLinkActivated(const QString& in_cLink);
    void onLinkHovered(const QString& in_cLink);
    void onNewSessionClicked();
    void onNewProjectClicked();
    void onNewVersionAvailable(const QString& in_cLink);
    void onNewVersionLinkActivated(const QString& in_cLink);
    void onOpenProjectClicked();
    void onRecentProjectsChanged();
    void onSessionProjectsChanged();
    void onSessionLoaded(QString in_cSessionName);
    void onSessionsChanged(const QString& in_cOldSession, const QString& in_nNewSession);
    void onSdkSectionResized(int in_nSection);
    void onUserDataAvailable(const Morvanth::Vrn::Welcome::ActivityRecords& in_cRecords);

private:
    bool sdkProfileChanged();
    void updateTemplates();
    // The SDK tree's columns fit their contents now, or when the tree is next shown while it is hidden.
    void fitSdkColumns();
    void fitSdkLocation();
    int sdkLocationShare() const;
    void fitSdkArea();
    QTreeWidgetItem* makeSdkItem(const DK_INFO& in_cInfo, bool in_bKit);
    void replaceWithLabel(QLayout* in_pLayout, QLabel*& in_pLabel);
    void updateSessions();
    void updateRecentProjects();
    QString sessionEntry(const QString& in_cName) const;
    void setPage(QLabel* in_pLabel, const QString& in_cPage);
    void showTooltip(const QString& in_cPath);
    void activateSession(const QString& in_cName);
    void tellSessionNotOpened(const QString& in_cName, bool in_bCanceled);
    void cloneOrRenameSession(const QString& in_cName, bool in_bRename);
    void deleteSession(const QString& in_cName);
    void openRecentProject(const QString& in_cPath);
    void showHealthReport(const QString& in_cTitle, const HealthReport& in_cReport);
    void warn(const QString& in_cText);
    // Why the session manager refused a new session name (taken, empty, a path); else why its file failed.
    static QString sessionNameProblem(const QString& in_cName);
    static QStringList nativeTildePaths(const QStringList& in_cPaths);
    void startReader();
    void ensureLeague();
    void removeDecorations();
    static QString usedDate(qint64 in_nDays, const QString& in_cFormat);

    ProjectsPaneForm* m_pUi;
    QMap<QLabel*, QString> m_cLabelTexts;
    QUuid m_cSdkProfile;
    QPointer<QLabel> m_pTooltip;
    Helper::DelayEvent m_cTooltipDelay;
    bool m_bHasSdk = false;
    bool m_bSdkColumnsStale = false;
    BackgroundThread* m_pReader;
    ActivityRecords m_cActivityRecords;
    QString m_cNewVersionLink;
    QMenu* m_pLeagueMenu;
    FitDelegate* m_pFitDelegate = nullptr;
};

} // namespace Morvanth::Vrn::Welcome
