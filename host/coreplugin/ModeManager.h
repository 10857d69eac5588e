#pragma once

#include "coreplugin/Id.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVector>

class QAction;

namespace Core {

class IMode;

namespace Internal {
class MainWindow;
class ModeWidget;
} // namespace Internal

// Keeps the IDE's modes and the current one, and shows them on the main window's mode bar when there is
// a main window. Created on first use and never deleted.
class ModeManager : public QObject
{
    Q_OBJECT

public:
    static ModeManager* instance();

    // Makes the mode with the id current; an unknown id changes nothing.
    static void activateMode(Id in_cId);
    static IMode* currentMode();
    static Id currentModeId();
    // Adds a button for the action under the modes; buttons of higher priority come first, and of equal
    // priority the one added later comes first.
    static void addAction(QAction* in_pAction, int in_nPriority);
    // As addAction for each action in turn (null ones left out).
    static void addActions(const QList<QAction*>& in_cActions, int in_nPriority);
    // The button of the old action shows the replacement from now on, in the same place. Null actions or
    // an old action without a button change nothing.
    static void swapAction(QAction* in_pOld, QAction* in_pReplacement);
    // The actions of the buttons under the modes, in their order.
    static QList<QAction*> actions();

signals:
    void currentModeChanged(Core::Id in_cMode, Core::Id in_cOldMode);

private:
    friend class IMode;
    friend class Internal::MainWindow;

    ModeManager();
    ~ModeManager() override;

    void addMode(IMode* in_pMode);
    static void removeMode(IMode* in_pMode);
    void updateModes();
    void insertAction(QAction* in_pAction, int in_nPriority);
    void updateActions();
    void setModeWidget(Internal::ModeWidget* in_pWidget);
    void setCurrent(IMode* in_pMode);

    struct ModeAction
    {
        QPointer<QAction> action;
        int priority;
    };

    QVector<IMode*> m_cModes;
    QVector<ModeAction> m_cActions;
    IMode* m_pCurrent = nullptr;
    QPointer<Internal::ModeWidget> m_pWidget;
};

} // namespace Core
