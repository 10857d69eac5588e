#pragma once

#include "debugger/core/CoreViewDescriptor.h"
#include "debugger/engine/CoreServices.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <string>

class QAction;
class QSettings;
class QVBoxLayout;

namespace Core {
class IContext;
}

namespace Morvanth::Debugger {

class CoreBox;
class CoreServices;

// The base of every dockable debugger view: an 8-pixel strip and a title bar with a core selector and a
// split button above the view's content, the choice between the IDE's current core (followed) and one
// picked core (pinned), and the operations through which the view manager drives the views.
class CoreWidget : public QWidget
{
    Q_OBJECT

public:
    enum Flag : int {
        TitleBarFlag = 1,    // title bar with core selector and split button shown
        DefaultViewFlag = 2, // the default view of its kind
        RestoredFlag = 4     // given a saved group during the current restore
    };

    explicit CoreWidget(CoreServices* in_pServices);
    ~CoreWidget() override;

    // Follows the floating of the dock the view was put in.
    virtual void dockAttached();
    virtual void restoreState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings);
    virtual void selectByName(const QString& in_cCore, const QString& in_cName);
    virtual void coreStateChanged(const QString& in_cCore, int in_nState);
    virtual void setConnected(bool in_bConnected);
    virtual void kitChanged(const std::string& in_cKit);
    // Builds the strip and the title bar; subclasses call it first and add their content to the layout.
    virtual QVBoxLayout* createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf);
    // The IDE's current core changed.
    virtual void setCurrentCore(const QString& in_cCore);
    virtual void snapshotData(const QString& in_cCore);
    virtual bool updateData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh);
    virtual void saveState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings);
    // The shown core changed; subclasses call the base first and then reload.
    virtual void setCoreName(const QString& in_cCore);
    virtual void coreListUpdated(const QStringList& in_cCores);
    // The shown core's state changed.
    virtual void currentCoreStateChanged(int in_nState);

    // The core the selector shows, pinned or followed.
    QString selectedCore() const;
    // The core the view shows and whether it follows the current core; keeps the pin in step.
    QString coreName(bool& out_bFollowsCurrent);
    // The table and handle of the core (the shown core for an empty name); true when both are set.
    bool coreDebug(CORE_DEBUG** out_pApi, void** out_pHandle, const std::string& in_cCore = std::string());
    // A menu action owned by the owner, appended to (or inserted before an action of) the content widget.
    QAction* addMenuAction(QObject* in_pOwner, const QString& in_cText, const QVariant& in_cData = QVariant());
    QAction* insertMenuAction(QObject* in_pOwner, QAction* in_pBefore, const QString& in_cText,
                              const QVariant& in_cData = QVariant());
    void setContextHelpId(const QString& in_cId);
    // The window title; the dock title adds a pinned core.
    void setTitle(const QString& in_cTitle);
    void setPinnedCore(const QString& in_cCore);
    // Back to the following entry.
    void resetCore();
    void setFlag(int in_nBits, bool in_bOn);

    int flags() const { return m_nFlags; }
    bool hasFlag(int in_nBits) const { return (m_nFlags & in_nBits) == in_nBits; }
    QString pinnedCore() const { return m_cPinnedCore; }
    CoreBox* coreBox() const { return m_pCoreBox; }
    QWidget* contentWidget() const { return m_pContentWidget; }
    QWidget* strip() const { return m_pStrip; }
    QWidget* titleBar() const { return m_pTitleBar; }
    CoreServices* services() const { return m_pServices; }
    Core::IContext* context() const { return m_pContext; }

signals:
    void addDuplicateCoreWidget(CoreWidget* in_pCoreWidget);

public slots:
    void onUpdateDockWidgetSettings();
    void onAddWidget();
    void onSelectCore(int in_nItem);

protected:
    void setContentWidget(QWidget* in_pWidget) { m_pContentWidget = in_pWidget; }

    CoreServices* m_pServices;
    CoreBox* m_pCoreBox = nullptr;
    QWidget* m_pContentWidget = nullptr;
    QWidget* m_pStrip = nullptr;
    QString m_cPinnedCore;
    int m_nFlags = 0;
    int m_nLastItem = -1;
    bool m_bConnected = false;
    Core::IContext* m_pContext;

private:
    QWidget* createTitleBar();
    // The selector was refilled or reselected without signals: the last item follows it.
    void syncLastItem();

    QWidget* m_pTitleBar = nullptr;
};

} // namespace Morvanth::Debugger
