#pragma once

#include <QHash>
#include <QMainWindow>
#include <QVariant>

class QAction;
class QDockWidget;
class QMenu;

namespace Utils {

// A main window whose widgets live in dock widgets: one toggle action per dock, a reset-layout action and
// the dock state as settings (the window state and each dock's visibility and floating).
class FancyMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit FancyMainWindow(QWidget* in_pParent = nullptr);
    ~FancyMainWindow() override;

    // Wraps the widget in a new dock of this window (not yet placed in a dock area), named and titled after
    // the widget. An immutable dock cannot be moved, floated or closed. Null for a null widget.
    QDockWidget* addDockForWidget(QWidget* in_pWidget, bool in_bImmutable = false);
    QList<QDockWidget*> dockWidgets() const;

    // While tracking is on, showing or hiding a dock through its toggle action is remembered for the
    // settings; off, the settings keep the visibility they had.
    void setTrackingEnabled(bool in_bEnabled);
    bool isTrackingEnabled() const;

    QHash<QString, QVariant> saveSettings() const;
    void restoreSettings(const QHash<QString, QVariant>& in_cSettings);

    // Shows or hides the docks' toggle actions (in menus built from them).
    void setDockActionsVisible(bool in_bVisible);
    // The docks' toggle actions by title, a separator and the reset-layout action.
    void addDockActionsToMenu(QMenu* in_pMenu);

    QAction* menuSeparator1() const;
    QAction* menuSeparator2() const;
    QAction* resetLayoutAction() const;

signals:
    // The user asked for the default layout.
    void resetLayout();

private:
    void onDockToggled(QDockWidget* in_pDock, bool in_bVisible);

    static QString visibleKey(const QDockWidget* in_pDock);
    static QString floatingKey(const QDockWidget* in_pDock);

    bool m_bTracking = false;
    bool m_bDockActionsVisible = true;
    QAction* m_pMenuSeparator1;
    QAction* m_pMenuSeparator2;
    QAction* m_pResetLayout;
};

} // namespace Utils
