/*
 * Rebuilds the command consoles in the bottom dock area when the kit or device changes.
 * onKitChanged saves each console's state by its command, removes the old docks and has
 * addCommandTabs create one console per command line tool of the new kit. A console whose command
 * exists in both kits takes its saved state back and goes on from there. Window tracking is off
 * during the exchange.
 */
#include "vrn/debugger/DebugManager.h"

#include "config/Configurations.h"
#include "coreplugin/Command.h"
#include "debugger/core/CoreCommands.h"
#include "debugger/core/CoreManager.h"
#include "debugger/core/CoreViewDescriptor.h"
#include "debugger/core/CoreWidget.h"
#include "vrn/debugger/DebugMainWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QStandardPaths>
#include <QTimer>

// The kit's command consoles, one tab each in the bottom dock area.

namespace Morvanth::Vrn::Debugger {

void DebugManager::updateKit()
{
    onKitChanged();
}

// Makes a tool name usable as a file name: characters other than letters, digits, space, dot,
// underscore and hyphen become underscores, so "a:b" gives "a_b.log". A name with no letter or
// digit, such as "..", falls back to "console.log".
QString DebugManager::commandLogFile(const QString& in_cFolder, const QString& in_cName)
{
    QString cName = in_cName;
    bool bNamed = false;
    for (QChar& rcChar : cName) {
        if (rcChar.isLetterOrNumber())
            bNamed = true;
        else if (rcChar != QLatin1Char(' ') && rcChar != QLatin1Char('.') && rcChar != QLatin1Char('_')
                 && rcChar != QLatin1Char('-'))
            rcChar = QLatin1Char('_');
    }
    return tr("%1/%2.log").arg(in_cFolder, bNamed ? cName : QStringLiteral("console"));
}

// Ctrl+Shift plus the first character in upper case, so "shell" gets Ctrl+Shift+S. Two tools with
// the same initial get the same sequence; a name that is empty or starts with another character
// gets none.
QKeySequence DebugManager::commandShortcut(const QString& in_cName)
{
    if (in_cName.isEmpty() || !in_cName.at(0).isLetterOrNumber())
        return QKeySequence();
    return QKeySequence(int(Qt::CTRL | Qt::SHIFT) + in_cName.at(0).toUpper().unicode());
}

void DebugManager::onKitChanged()
{
    if (!m_pServices || !m_pDebugMainWindow)
        return;
    const std::string cKit = m_pServices->kitURI();
    const std::string cDevice = m_pServices->deviceURI();
    updateDeviceStatus();
    onDeployConfigurationChanged();
    // Without views yet, the consoles are added when the views are made.
    if (!m_pCoreManager || !m_pDebugMainWindow->firstDockInArea(Qt::BottomDockWidgetArea) || m_bReconnecting)
        return;
    // With the kit unchanged, the consoles are kept if the device is the same or reported as
    // "nodevice", so losing the device does not close them. The status bar has been refreshed
    // above in either case.
    if (cKit == m_cKitURI && (cDevice == m_cDeviceURI || cDevice == "nodevice"))
        return;
    m_cKitURI = cKit;
    m_cDeviceURI = cDevice;
    m_pDebugMainWindow->setTrackingEnabled(false);
    for (Morvanth::Debugger::CoreWidget* pView : m_pCoreManager->findViews(QStringLiteral("Docks.Commands"))) {
        // The state must be taken before the view is removed. It is keyed by the command, which
        // addCommandTabs uses to find it again.
        if (auto* pConsole = qobject_cast<Morvanth::Debugger::CoreCommands*>(pView))
            m_cConsoleStates[pConsole->command()] = pConsole->takeState();
        m_pDebugMainWindow->removeDock(pView->parentWidget());
        m_pCoreManager->removeView(pView);
    }
    if (const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(cKit))
        addCommandTabs(pKit->plugins, !cDevice.empty());
    m_pDebugMainWindow->setTrackingEnabled(true);
    m_pDebugMainWindow->update();
    m_pCoreManager->kitChanged(m_pServices->kitURI());
}

// One command console per "commandline" tool of the kit, tabified in the bottom area.
void DebugManager::addCommandTabs(const Config::UriList& in_cUris, bool in_bDevice)
{
    // Looked up after the old consoles were removed, so it is one of the other docks, or null if
    // none is left there.
    QDockWidget* pBottom = m_pDebugMainWindow->firstDockInArea(Qt::BottomDockWidgetArea);
    const QString cFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/')
                            + QCoreApplication::applicationName();
    QDir().mkpath(cFolder);
    QList<QPointer<QDockWidget>> cDocks;
    std::string cPrevious;
    for (const std::string& cTool : Config::Configurations::childUris(in_cUris, "kit://plugins/tabs/")) {
        // Only neighbours are compared, so this relies on equal names following each other in the
        // list. The repeat is reported and skipped, which keeps view ids unique.
        if (cTool == cPrevious) {
            std::string cError;
            m_pServices->reportError(nullptr, tr("WARNING: Duplicate names found '%1'").arg(QString::fromStdString(cTool)).toStdString(),
                                     &cError);
            continue;
        }
        cPrevious = cTool;
        if (Config::Configurations::uriValue(in_cUris, cTool + "/type") != "commandline")
            continue;
        // A tool that needs a device gets no console until there is one; onKitChanged comes here
        // again when the device changes.
        if (Config::Configurations::uriValue(in_cUris, cTool + "/access") == "device" && !in_bDevice)
            continue;
        const QString cName = QString::fromStdString(cTool).section(QLatin1Char('/'), -1);
        Morvanth::Debugger::CoreViewDescriptor cRow;
        cRow.type = Morvanth::Debugger::ViewCommands;
        cRow.title = cName;
        // The id starts with the text that onKitChanged passes to findViews, which is how the
        // consoles are found again for removal.
        cRow.id = QStringLiteral("Docks.Commands.") + cName;
        cRow.dockArea = Qt::BottomDockWidgetArea;
        cRow.shortcut = commandShortcut(cName);
        auto* pView = qobject_cast<Morvanth::Debugger::CoreCommands*>(m_pCoreManager->addView(cRow));
        if (!pView)
            continue;
        pView->setCommand(cTool);
        pView->setLogFilename(commandLogFile(cFolder, cName));
        const auto pState = m_cConsoleStates.find(cTool);
        if (pState != m_cConsoleStates.end()) {
            pView->continueFrom(pState->second);
            // A state is handed over once. States of tools that the present kit lacks stay in the
            // map for a later kit that has them.
            m_cConsoleStates.erase(pState);
        }
        auto* pDock = qobject_cast<QDockWidget*>(pView->parentWidget());
        if (!pDock)
            continue;
        m_pDebugMainWindow->addDockWidget(Qt::BottomDockWidgetArea, pDock);
        if (pBottom && pBottom != pDock)
            m_pDebugMainWindow->tabifyDockWidget(pBottom, pDock);
        cDocks.append(pDock);
    }
    // Shown once the window finished its layout.
    for (const QPointer<QDockWidget>& pDock : cDocks)
        QTimer::singleShot(0, this, [pDock] {
            if (pDock) {
                pDock->show();
                pDock->raise();
            }
        });
}

} // namespace Morvanth::Vrn::Debugger
