/*
 * Keeps the state the IDE shares in a single object: the main window, two settings files, the
 * context objects and the close listeners. The static methods reach it through instance(), so
 * whichever is called first creates it. The application object becomes its parent and must exist
 * by then for the core to be destroyed with it. Each settings file is opened when it is first
 * asked for, and saveSettings lets others store their values before both are written.
 */
#include "coreplugin/ICore.h"

#include "coreplugin/ActionManager.h"
#include "coreplugin/IContext.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/IWizardFactory.h"
#include "coreplugin/internal/NewDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>

namespace Core {

namespace {

// Null before the first instance() call and again once the core is destroyed.
ICore* g_pInstance = nullptr;

QString configFolder()
{
    // A variable set to an empty string counts as not set.
    const QString cFolder = qEnvironmentVariable("ZELK_IDE_CONFIG_DIR");
    if (!cFolder.isEmpty())
        return cFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

std::unique_ptr<QSettings> openSettings(const QString& in_cFileName)
{
    const QString cFolder = configFolder();
    // Creates missing parent folders too, and changes nothing when the folder exists.
    QDir().mkpath(cFolder);
    return std::make_unique<QSettings>(QDir(cFolder).filePath(in_cFileName), QSettings::IniFormat);
}

} // namespace

// The application owns the core, so its settings are written when the application ends.
ICore::ICore() : QObject(QCoreApplication::instance())
{
}

ICore::~ICore()
{
    g_pInstance = nullptr;
}

ICore* ICore::instance()
{
    if (!g_pInstance)
        g_pInstance = new ICore;
    return g_pInstance;
}

void ICore::updateAdditionalContexts(const Context& in_cRemove, const Context& in_cAdd)
{
    ActionManager::instance()->updateAdditionalContexts(in_cRemove, in_cAdd);
}

void ICore::addContextObject(IContext* in_pContext)
{
    ICore* pCore = instance();
    // An object added twice is listed once; null is ignored.
    if (in_pContext && !pCore->m_cContextObjects.contains(in_pContext))
        pCore->m_cContextObjects.append(in_pContext);
}

void ICore::removeContextObject(IContext* in_pContext)
{
    instance()->m_cContextObjects.removeAll(in_pContext);
}

QList<IContext*> ICore::contextObjects()
{
    QList<IContext*> cObjects;
    for (const QPointer<IContext>& pContext : qAsConst(instance()->m_cContextObjects)) {
        // The entry of a destroyed object reads null and is skipped, so callers get only objects
        // alive at this moment.
        if (pContext)
            cObjects.append(pContext);
    }
    return cObjects;
}

void ICore::addPreCloseListener(const std::function<bool()>& in_cListener)
{
    instance()->m_cPreCloseListeners.append(in_cListener);
}

bool ICore::askPreCloseListeners()
{
    // A listener may add another while it asks: the list is copied.
    const QList<std::function<bool()>> cListeners = instance()->m_cPreCloseListeners;
    // Without listeners the close is agreed to. One added during the loop is first asked at the
    // next close.
    for (const std::function<bool()>& cListener : cListeners) {
        if (!cListener())
            return false;
    }
    return true;
}

QMainWindow* ICore::mainWindow()
{
    return instance()->m_pMainWindow;
}

void ICore::setMainWindow(QMainWindow* in_pWindow)
{
    instance()->m_pMainWindow = in_pWindow;
}

QSettings* ICore::settings(QSettings::Scope in_nScope)
{
    ICore* pCore = instance();
    // A reference to the member, so that the assignment below stores the opened settings for later
    // calls. Any scope other than UserScope means the shared file.
    std::unique_ptr<QSettings>& pSettings =
        in_nScope == QSettings::UserScope ? pCore->m_pUserSettings : pCore->m_pSharedSettings;
    if (!pSettings)
        pSettings = openSettings(in_nScope == QSettings::UserScope ? QStringLiteral("ide.ini")
                                                                   : QStringLiteral("ide-shared.ini"));
    return pSettings.get();
}

QString ICore::userResourcePath()
{
    return configFolder();
}

void ICore::saveSettings()
{
    ICore* pCore = instance();
    // The order matters: directly connected receivers put their values into the settings objects
    // during these two signals, and only then does sync write them to disk. A value set in
    // response to savedSettings comes too late for this write.
    emit pCore->saveSettingsRequested();
    emit pCore->aboutToSaveSettings();
    settings(QSettings::UserScope)->sync();
    settings(QSettings::SystemScope)->sync();
    emit pCore->savedSettings();
}

void ICore::showNewItemDialog(const QString& in_cTitle, const QList<IWizardFactory*>& in_cFactories,
                              const QString& in_cDefaultLocation, const QVariantMap& in_cExtraVariables)
{
    // The guarded pointer turns null if the wizard is destroyed while the dialog closes, which the
    // check after the block catches.
    QPointer<IWizardFactory> pFactory;
    {
        // The block destroys the dialog before the wizard runs, so the two are not open together.
        Internal::NewDialog cDialog(mainWindow());
        cDialog.setWindowTitle(in_cTitle);
        cDialog.setWizardFactories(in_cFactories);
        if (cDialog.exec() != QDialog::Accepted)
            return;
        // The dialog's loop may have cleared the wizards: only one still alive runs.
        pFactory = cDialog.currentWizard();
    }
    if (!pFactory)
        return;
    QString cPath = in_cDefaultLocation;
    // A location given by the caller is used for wizards of every kind; the kind matters only when
    // it is empty.
    if (cPath.isEmpty() && pFactory->kind() == IWizardFactory::ProjectWizard)
        cPath = DocumentManager::projectsDirectory().toString();
    else if (cPath.isEmpty())
        cPath = DocumentManager::fileDialogInitialDirectory();
    pFactory->runWizard(cPath, mainWindow(), in_cExtraVariables);
}

} // namespace Core
