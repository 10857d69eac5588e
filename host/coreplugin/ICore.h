#pragma once

#include "coreplugin/Context.h"

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QVariantMap>

#include <functional>
#include <memory>

class QMainWindow;

namespace Core {

class IContext;
class IWizardFactory;

namespace Internal {
class MainWindow;
}

// The IDE's core: its main window, its settings and the signals of its opening and closing.
// The configuration folder is the environment variable ZELK_IDE_CONFIG_DIR when it is set, otherwise
// the user's standard application configuration folder.
class ICore : public QObject
{
    Q_OBJECT

public:
    static ICore* instance();
    // The IDE's main window; null while there is none (as in unit tests).
    static QMainWindow* mainWindow();
    // The user settings ("ide.ini") and the shared settings ("ide-shared.ini") in the configuration folder.
    static QSettings* settings(QSettings::Scope in_nScope = QSettings::UserScope);
    // The configuration folder, where the IDE keeps its files (kits, tool chains, sessions).
    static QString userResourcePath();
    // Asks everyone to store their settings (aboutToSaveSettings), writes the settings files, then
    // announces savedSettings.
    static void saveSettings();
    // Lists the wizards by category; the chosen one runs for the default location (the projects folder for
    // a project wizard when the location is empty) with the extra values.
    static void showNewItemDialog(const QString& in_cTitle, const QList<IWizardFactory*>& in_cFactories,
                                  const QString& in_cDefaultLocation = QString(),
                                  const QVariantMap& in_cExtraVariables = QVariantMap());
    // Contexts active besides the global one (a focused view's context): commands of these contexts work.
    static void updateAdditionalContexts(const Context& in_cRemove, const Context& in_cAdd);
    // Context objects tie a widget to its context; a destroyed object leaves the list by itself.
    static void addContextObject(IContext* in_pContext);
    static void removeContextObject(IContext* in_pContext);
    static QList<IContext*> contextObjects();
    // Asked in order when the main window is about to close; a false answer keeps the IDE open (the later
    // listeners are not asked).
    static void addPreCloseListener(const std::function<bool()>& in_cListener);
    // True when every listener agrees to the close.
    static bool askPreCloseListeners();

signals:
    // After all plug-ins are initialized, before the main window shows.
    void coreAboutToOpen();
    // The user closes the main window: its editors are closed next, then the IDE quits.
    void windowAboutToClose();
    // After the main window closed, before the plug-ins shut down.
    void coreAboutToClose();
    // saveSettings was called: the first of its signals.
    void saveSettingsRequested();
    void aboutToSaveSettings();
    void savedSettings();

private:
    friend class Internal::MainWindow;

    ICore();
    ~ICore() override;
    static void setMainWindow(QMainWindow* in_pWindow);

    QPointer<QMainWindow> m_pMainWindow;
    std::unique_ptr<QSettings> m_pUserSettings;
    std::unique_ptr<QSettings> m_pSharedSettings;
    QList<QPointer<IContext>> m_cContextObjects;
    QList<std::function<bool()>> m_cPreCloseListeners;
};

} // namespace Core
