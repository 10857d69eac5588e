#pragma once

#include <QMainWindow>

#include <functional>

class QLineEdit;

namespace Core {

class ActionContainer;
class IMode;

namespace Internal {

class MessageOutputPane;
class ModeWidget;

// The IDE's main window: the menu bar with the host's menus, the mode bar with the Edit mode and its
// editor area, the output panes below, and the status bar. It becomes ICore::mainWindow and owns the
// action manager, so that menus and commands go with it.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* in_pParent = nullptr);
    ~MainWindow() override;

protected:
    // Closing the main window ends the IDE, once the pre-close listeners agreed and the user has decided about
    // modified documents.
    void closeEvent(QCloseEvent* in_pEvent) override;
    void showEvent(QShowEvent* in_pEvent) override;
    bool eventFilter(QObject* in_pObject, QEvent* in_pEvent) override;

private slots:
    void onOptions();
    void updateFileActions();

private:
    void createMenus();
    ActionContainer* createMenu(const char* in_pId, const QString& in_cTitle, const QList<const char*>& in_cGroups);
    void createActions();
    void createHelpActions();
    void createFileActions();
    QAction* addFileAction(const QString& in_cText, const char* in_pId, const QKeySequence& in_cKeys,
                           const std::function<void()>& in_cTrigger);
    void createEditMode();
    // Copy, Go to Line and the locator's entry field.
    void createEditActions();
    void onLocatorEntered();
    // The window manager's frame is known once the window is shown: the first start's window fits the
    // available screen with it.
    void fitIntoScreen();

    ModeWidget* m_pModeWidget;
    IMode* m_pEditMode = nullptr;
    MessageOutputPane* m_pMessagePane;
    QAction* m_pSave = nullptr;
    QAction* m_pSaveAs = nullptr;
    QAction* m_pSaveAll = nullptr;
    QAction* m_pClose = nullptr;
    QLineEdit* m_pLocator = nullptr;
    bool m_bPlaced = false;
};

} // namespace Internal
} // namespace Core
