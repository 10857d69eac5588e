#include "coreplugin/ICore.h"

#include "coreplugin/ActionManager.h"
#include "coreplugin/IWizardFactory.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardPaths>

namespace Core {

namespace {

ICore* g_pInstance = nullptr;

QString configFolder()
{
    const QString cFolder = qEnvironmentVariable("ZELK_IDE_CONFIG_DIR");
    if (!cFolder.isEmpty())
        return cFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

std::unique_ptr<QSettings> openSettings(const QString& in_cFileName)
{
    const QString cFolder = configFolder();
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
    emit pCore->aboutToSaveSettings();
    settings(QSettings::UserScope)->sync();
    settings(QSettings::SystemScope)->sync();
    emit pCore->savedSettings();
}

// The factories are held by guarded pointers: a kit reload during the dialog may delete them.
void ICore::showNewItemDialog(const QString& in_cTitle, const QList<IWizardFactory*>& in_cFactories,
                              const QString& in_cDefaultLocation, const QVariantMap&)
{
    QList<IWizardFactory*> cSorted = in_cFactories;
    std::stable_sort(cSorted.begin(), cSorted.end(), [](const IWizardFactory* in_pA, const IWizardFactory* in_pB) {
        return in_pA->displayCategory() + in_pA->displayName() < in_pB->displayCategory() + in_pB->displayName();
    });
    QDialog cDialog(mainWindow());
    cDialog.setWindowTitle(in_cTitle);
    auto* pList = new QListWidget(&cDialog);
    QList<QPointer<IWizardFactory>> cFactories;
    for (IWizardFactory* pFactory : qAsConst(cSorted)) {
        const QString cCategory = pFactory->displayCategory();
        auto* pItem = new QListWidgetItem(pFactory->icon(),
                                          cCategory.isEmpty() ? pFactory->displayName()
                                                              : cCategory + QStringLiteral(": ") + pFactory->displayName(),
                                          pList);
        pItem->setToolTip(pFactory->description());
        cFactories.append(pFactory);
    }
    pList->setCurrentRow(0);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &cDialog);
    pButtons->button(QDialogButtonBox::Ok)->setText(tr("Choose..."));
    pButtons->button(QDialogButtonBox::Ok)->setEnabled(!cFactories.isEmpty());
    connect(pButtons, &QDialogButtonBox::accepted, &cDialog, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, &cDialog, &QDialog::reject);
    connect(pList, &QListWidget::itemDoubleClicked, &cDialog, &QDialog::accept);
    auto* pLayout = new QVBoxLayout(&cDialog);
    pLayout->addWidget(pList);
    pLayout->addWidget(pButtons);
    if (cDialog.exec() != QDialog::Accepted)
        return;
    const int nRow = pList->currentRow();
    IWizardFactory* pChosen = nRow >= 0 && nRow < cFactories.size() ? cFactories.at(nRow).data() : nullptr;
    if (pChosen)
        pChosen->runWizard(in_cDefaultLocation.isEmpty() ? QDir::currentPath() : in_cDefaultLocation, mainWindow());
}

} // namespace Core
