#pragma once

#include "coreplugin/Id.h"

#include <QObject>
#include <QPointer>
#include <QVector>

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
    void setModeWidget(Internal::ModeWidget* in_pWidget);
    void setCurrent(IMode* in_pMode);

    QVector<IMode*> m_cModes;
    IMode* m_pCurrent = nullptr;
    QPointer<Internal::ModeWidget> m_pWidget;
};

} // namespace Core
