#pragma once

#include "debugger/core/CoreViewDescriptor.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <string>

class QSettings;

namespace Morvanth::Debugger {

class CoreWidget;
class DebugEngine;

namespace UI {
class MainWindow;
}

// Owns the list of debugger views: makes them from the view table with unique object names and titles,
// has the debug window dock them, duplicates a view on its split button, passes the engine's notifications
// on to every view, and saves, restores, resets and closes views.
class CoreManager : public QObject
{
    Q_OBJECT

public:
    CoreManager(DebugEngine* in_pEngine, UI::MainWindow* in_pMainWindow);

    // Keeps the table, follows the engine and makes one view per row.
    void createViews(const CoreViewDescriptor* in_pTable, int in_nCount);
    CoreWidget* addView(const CoreViewDescriptor& in_cRow);
    void removeView(CoreWidget* in_pView);
    // One more view for every row of the kept table.
    void createDefaultViews();
    // The views whose object name starts with the prefix, in list order.
    QList<CoreWidget*> findViews(const QString& in_cPrefix) const;
    const QList<CoreWidget*>& views() const { return m_cViews; }
    void setConnected(bool in_bConnected);
    void kitChanged(const std::string& in_cKit);
    void setCurrentCore(const QString& in_cCore);
    // A further view of the view's kind beside it; null when none can be made.
    CoreWidget* duplicateView(CoreWidget* in_pView);
    // The title with the smallest number no view of that title uses ("Registers", "Registers.1", ...).
    QString uniqueTitle(const QString& in_cTitle) const;

    void saveLayout(QSettings& io_cDockSettings, QSettings& io_cTypeSettings);
    void restoreLayout(QSettings& io_cDockSettings, QSettings& io_cTypeSettings);
    // Gives the saved groups to existing views or to duplicates; the views given a group.
    QList<CoreWidget*> restoreViews(QSettings& io_cDockSettings, QSettings& io_cTypeSettings);
    // The user closed the view's dock: a further view of its kind goes, the last one only loses its dock.
    void closeView(CoreWidget* in_pView);
    // Titles the views of that title in list order: "title", "title.1", ...
    void renumberTitles(const QString& in_cTitle);

public slots:
    void onAddDuplicateCoreWidget(Morvanth::Debugger::CoreWidget* in_pWidget);
    void onCoreListUpdated(QStringList in_cCoreList);
    void onCoreState(QString in_cCoreName, int in_nState);
    void onSelectByName(QString in_cCoreName, QString in_cName);
    void onSnapshotAllData(QString in_cCoreName);
    void onUpdateAllData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh);
    // One view per kind, each following the current core.
    void resetLayout();

private:
    CoreWidget* createView(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf);
    CoreWidget* constructView(int in_nType) const;
    CoreWidget* constructVariables(int in_nType) const;
    void placeDuplicate(CoreWidget* in_pView, CoreWidget* in_pSource) const;
    CoreWidget* claimView(const QString& in_cType);
    QString kindOf(const QString& in_cObjectName) const;

    QList<CoreWidget*> m_cViews;
    UI::MainWindow* m_pMainWindow;
    DebugEngine* m_pEngine;
    const CoreViewDescriptor* m_pTable = nullptr;
    int m_nTableSize = 0;
};

} // namespace Morvanth::Debugger
