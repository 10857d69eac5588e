/*
 * Turns the menu commands and help files that a kit's configuration describes into host menu
 * entries and registered documentation, and runs a command when its entry is triggered. Control
 * enters through update, which stores the debugger's state and then rebuilds the parts whose
 * inputs changed. A triggered entry passes through onPluginCommand, which may ask the user first,
 * to runCommand, which hands device, project, symbol and tracepoint values to a process. Output
 * and exit code come back through signals into the host's messages. The stored kit and connection
 * state steer both the entries and the runs, so update stores them before it builds anything.
 */
#include "vrn/plugin/PluginManager.h"

#include "config/CommandProcess.h"
#include "config/Configurations.h"
#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/CoreConstants.h"
#include "coreplugin/HelpManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/MessageManager.h"
#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/BreakpointManager.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "debugger/engine/SymbolFile.h"
#include "debugger/engine/SymbolManager.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/debugger/LazyIconEngine.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/WorkspaceManager.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>

#include <algorithm>

namespace Morvanth::Vrn::Plugin {

namespace {

using Config::Configurations;
using Morvanth::Debugger::Breakpoint;
using Morvanth::Vrn::BuildConfiguration;

// Root keys below which a kit lists its menu entries. Entries of the project area are enabled by
// default while disconnected, those of the debug area while connected.
const char g_cProjectArea[] = "kit://plugins/project";
const char g_cDebugArea[] = "kit://plugins/debug";

// The size is passed along, so the conversion does not stop at a zero byte inside the text.
QString fromUtf8(const std::string& in_cText)
{
    return QString::fromUtf8(in_cText.c_str(), int(in_cText.size()));
}

} // namespace

// Both help signals are connected here because registration has to wait for the help system: files
// found earlier stay in m_cHelpFiles until one of the slots has set m_bHelpReady.
PluginManager::PluginManager(QObject* in_pParent)
    : QObject(in_pParent),
      m_cLockIcon(Debugger::LazyIconEngine::icon(QStringLiteral(":/morvanth/debugger/res/lock.png"))),
      m_cUnlockIcon(Debugger::LazyIconEngine::icon(QStringLiteral(":/morvanth/debugger/res/unlock.png")))
{
    Core::HelpManager::Signals* pSignals = Core::HelpManager::Signals::instance();
    connect(pSignals, &Core::HelpManager::Signals::setupFinished, this, &PluginManager::onUpdateDocuments);
    connect(pSignals, &Core::HelpManager::Signals::documentationChanged, this, &PluginManager::onUpdateNamespaces);
}

PluginManager::~PluginManager() = default;

// Made on the first call and never deleted. That first call should come before the help system
// reports its setup as finished, or the object misses the signal that registers waiting files.
PluginManager* PluginManager::instance()
{
    static PluginManager* s_pInstance = new PluginManager;
    return s_pInstance;
}

// The symbol and breakpoint managers are kept as plain pointers and used later, when a command
// runs. The caller therefore has to pass new ones, or null, before the old objects are destroyed.
void PluginManager::update(Morvanth::Debugger::SymbolManager* in_pSymbols,
                           Morvanth::Debugger::BreakpointManager* in_pBreakpoints, const std::string& in_cKit,
                           bool in_bForce, bool in_bConnected, bool in_bCanLock, bool in_bLocked,
                           const std::string& in_cDeviceUri)
{
    m_pSymbols = in_pSymbols;
    m_pBreakpoints = in_pBreakpoints;
    // The three comparisons need the values of the previous call, so they stand before the members
    // are overwritten.
    const bool bDeviceChanged = in_cDeviceUri != m_cDeviceUri;
    const bool bWasConnected = m_bConnected;
    const bool bKitChanged = in_cKit != m_cKit;
    m_cDeviceUri = in_cDeviceUri;
    m_cKit = in_cKit;
    m_bConnected = in_bConnected;
    if (bKitChanged || in_bForce)
        renewHelp();
    const bool bHasDevice = !in_cDeviceUri.empty();
    // Whether an entry is enabled is worked out once, when it is made. A new device or connection
    // state therefore replaces the entries instead of updating them.
    if (in_bForce || bKitChanged || bDeviceChanged || in_bConnected != bWasConnected) {
        removeCommands(m_cProjectEntries);
        createCommands(in_cKit, g_cProjectArea, m_cProjectEntries, !in_bConnected, bHasDevice, in_bCanLock, in_bLocked);
    }
    if (bKitChanged || in_bConnected != bWasConnected) {
        removeCommands(m_cDebugEntries);
        createCommands(in_cKit, g_cDebugArea, m_cDebugEntries, in_bConnected, bHasDevice, in_bCanLock, in_bLocked);
    }
}

// Help files of the kit ("kit://doc/.../help..." values, relative to the kit folder) that the user has not
// added himself.
void PluginManager::renewHelp()
{
    // Documentation is withdrawn by namespace, not by file. The file list is cleared as well, so
    // that the comparison further down does not mistake the same files for still registered ones
    // and skip them.
    if (!m_cHelpNamespaces.isEmpty()) {
        Core::HelpManager::unregisterDocumentation(m_cHelpNamespaces);
        m_cHelpNamespaces.clear();
        m_cHelpFiles.clear();
    }
    const Configurations::Kit* pKit = Configurations::instance()->findKit(m_cKit);
    if (!pKit)
        return;
    // A file the user added himself is left out, because withdrawing the kit's namespaces later
    // would take his documentation away too.
    const QStringList cUserFiles = Core::HelpManager::userDocumentationPaths();
    const QDir cKitFolder(QString::fromUtf8(pKit->path));
    QStringList cFiles;
    for (const auto& cEntry : pKit->doc) {
        if (cEntry.first.find("/help") == std::string::npos)
            continue;
        // The path is made absolute and cleaned so that it can be compared as text: with the kit
        // in /opt/kit, the value doc/../help/a.qch becomes /opt/kit/help/a.qch.
        const QString cPath = QDir::cleanPath(cKitFolder.absoluteFilePath(fromUtf8(cEntry.second)));
        if (!cUserFiles.contains(cPath))
            cFiles.append(cPath);
    }
    if (cFiles == m_cHelpFiles)
        return;
    m_cHelpFiles = cFiles;
    // Before the help system is ready the list is just kept; onUpdateDocuments registers it then.
    if (m_bHelpReady && !m_cHelpFiles.isEmpty())
        Core::HelpManager::registerDocumentation(m_cHelpFiles);
}

// Expects io_cEntries to have been emptied by removeCommands, since new entries are appended. An
// unknown kit adds none.
void PluginManager::createCommands(const std::string& in_cKit, const std::string& in_cArea, Entries& io_cEntries,
                                   bool in_bAreaEnabled, bool in_bHasDevice, bool in_bCanLock, bool in_bLocked)
{
    const Configurations::Kit* pKit = Configurations::instance()->findKit(in_cKit);
    if (!pKit)
        return;
    std::string cPrevious;
    for (const std::string& cUri : Configurations::childUris(pKit->plugins, in_cArea + "/menu/")) {
        // Drops a repeated URI when it directly follows its equal, so one menu entry is not built
        // once for each of its keys.
        if (cUri == cPrevious)
            continue;
        cPrevious = cUri;
        auto value = [&](const char* in_pKey) { return Configurations::uriValue(pKit->plugins, cUri + in_pKey); };
        const QString cName = fromUtf8(value("/name"));
        // The name is a menu path whose last part is the visible text: Tools/Flash/Erase all gives
        // the text "Erase all" below Tools and Flash. A name without a slash has no menu and is
        // skipped.
        const int nSlash = cName.lastIndexOf(QLatin1Char('/'));
        if (nSlash < 0)
            continue;
        const std::string cAccess = value("/access");
        const std::string cCommand = value("/command");
        // Any non-empty device option of the command, whatever its text, makes the entry depend on
        // a device.
        const bool bNeedsDevice =
            !Configurations::uriValue(pKit->commands, "kit://commands/" + cCommand + "/options/device").empty();

        auto pEntry = std::make_unique<CommandEntry>();
        pEntry->promptIcon = promptIcon(value("/prompt/icon"));
        pEntry->promptTitle = fromUtf8(value("/prompt/title"));
        pEntry->promptText = fromUtf8(value("/prompt/text"));
        pEntry->entryUri = cUri;
        QString cActionId = cName;
        // Dots are removed first because they become the separator afterwards: Tools/Flash/Run
        // v1.2 gives Tools.Flash.Run.v12.
        cActionId.remove(QLatin1Char('.')).replace(QLatin1Char('/'), QLatin1Char('.')).replace(QLatin1Char(' '), QLatin1Char('.'));
        pEntry->action = new QAction(cName.mid(nSlash + 1), this);
        pEntry->action->setToolTip(fromUtf8(value("/tooltip")));
        setState(pEntry->action, cAccess, in_bAreaEnabled, bNeedsDevice, in_bHasDevice, in_bCanLock, in_bLocked);

        const QStringList cPath = cName.left(nSlash).split(QLatin1Char('/'));
        Core::Id cGroup;
        Core::ActionContainer* pContainer = menuContainer(cPath.first(), cGroup);
        // An unknown first word leaves the entry without command and container. It is still
        // stored, so that removeCommands releases its action.
        if (pContainer) {
            // The identifier grows with each level, starting from the group's: with group G and
            // the path Tools/Flash/Bank, the sub-menus become G.Flash and G.Flash.Bank. Equal
            // titles in different branches thus stay apart.
            Core::Id cCurrent = cGroup;
            for (int i = 1; i < cPath.size(); ++i)
                pContainer = subMenu(pContainer, cCurrent, cPath[i], cGroup);
            Core::Command* pCommand = Core::ActionManager::registerAction(pEntry->action, Core::Id::fromString(cActionId),
                                                                        Core::Context(Core::Constants::C_GLOBAL));
            // With these two attributes the host's command takes over the text and icon of the
            // entry's own action, including the lock icons from setState.
            pCommand->setAttribute(Core::Command::CA_UpdateText);
            pCommand->setAttribute(Core::Command::CA_UpdateIcon);
            pCommand->setDescription(fromUtf8(value("/description")));
            // The slot listens to the command's action, not to the entry's, and findEntry compares
            // with the same one. The unique connection keeps one click from running the slot twice
            // if the command was already connected.
            connect(pCommand->action(), &QAction::triggered, this, &PluginManager::onPluginCommand, Qt::UniqueConnection);
            pContainer->addAction(pCommand);
            pEntry->command = pCommand;
            pEntry->container = pContainer;
        }
        io_cEntries.push_back(std::move(pEntry));
    }
}

// The sub-menu below the parent with the title, found by its id or made; io_cId becomes its id.
Core::ActionContainer* PluginManager::subMenu(Core::ActionContainer* in_pParent, Core::Id& io_cId,
                                              const QString& in_cTitle, Core::Id in_cGroup) const
{
    // Both values are filled in by one arg call, so a percent sign in the identifier or title is
    // not taken for a placeholder.
    io_cId = Core::Id::fromString(tr("%1.%2").arg(io_cId.toString(), in_cTitle));
    if (Core::ActionContainer* pFound = Core::ActionManager::actionContainer(io_cId)) {
        // The menu may have been hidden by hideIfEmptySubMenu when its last command went, so
        // finding it again has to show it.
        pFound->menu()->menuAction()->setVisible(true);
        return pFound;
    }
    Core::ActionContainer* pMenu = Core::ActionManager::createMenu(io_cId);
    // The new menu gets the group of its main menu too, because a deeper sub-menu is added to its
    // parent under that same group.
    pMenu->appendGroup(in_cGroup);
    pMenu->menu()->setTitle(in_cTitle);
    pMenu->menu()->setEnabled(true);
    in_pParent->addMenu(pMenu, in_cGroup);
    return pMenu;
}

// Later rules override earlier ones, so their order matters. Take a project entry with access
// "locked" that needs a device, while disconnected with a locked, lockable device: the area
// enables it, the device rule disables it and sets the lock mark, and the rule for locked devices
// enables it again. It ends enabled, with the lock icon.
void PluginManager::setState(QAction* in_pAction, const std::string& in_cAccess, bool in_bAreaEnabled,
                             bool in_bNeedsDevice, bool in_bHasDevice, bool in_bCanLock, bool in_bLocked) const
{
    const int nAccess = accessBits(in_cAccess);
    bool bEnabled = in_bAreaEnabled;
    bool bLockMark = false;
    // An entry that depends on a device needs one that is present and not locked. Access "device"
    // applies this rule even when the area itself is disabled.
    if ((in_bAreaEnabled && in_bNeedsDevice) || nAccess == Device) {
        bEnabled = in_bHasDevice && !(in_bCanLock && in_bLocked);
        bLockMark = in_bCanLock && in_bLocked;
    }
    // These three words replace the result so far. They read m_bConnected, which update has to set
    // before it creates entries.
    if (nAccess == All)
        bEnabled = true;
    else if (nAccess == Disconnected)
        bEnabled = !m_bConnected;
    else if (nAccess == Connected)
        bEnabled = m_bConnected;
    bool bUnlockIcon = false;
    // A locked or unlocked access word can enable an entry but never disables it; when the lock
    // state does not match, the earlier result stands.
    if (in_bCanLock && nAccess == Locked && in_bLocked)
        bEnabled = true;
    if (in_bCanLock && nAccess == Unlocked && !in_bLocked) {
        bEnabled = true;
        bUnlockIcon = true;
        in_pAction->setIcon(m_cUnlockIcon);
    }
    if (!bUnlockIcon && bLockMark)
        in_pAction->setIcon(m_cLockIcon);
    in_pAction->setEnabled(bEnabled);
}

// Undoes createCommands for one area and leaves the list empty. Entries that found no menu have
// just their action to release.
void PluginManager::removeCommands(Entries& io_cEntries)
{
    for (const auto& pEntry : io_cEntries) {
        if (pEntry->container && pEntry->command) {
            QMenu* pMenu = pEntry->container->menu();
            // The action leaves the menu before it is unregistered, because the host may delete
            // the command with its last action. From the unregister call on, the command must not
            // be touched.
            pMenu->removeAction(pEntry->command->action());
            Core::ActionManager::unregisterAction(pEntry->action, pEntry->command->id());
            hideIfEmptySubMenu(pMenu);
        }
        // Deletion is deferred because the menus can be rebuilt while a command from them is still
        // being handled.
        pEntry->action->deleteLater();
    }
    io_cEntries.clear();
}

// A kit's sub-menu left without commands is not shown; the menus of the menu bar stay.
void PluginManager::hideIfEmptySubMenu(QMenu* in_pMenu)
{
    // A sub-menu's action sits in another QMenu, that of a main menu in the menu bar, which is not
    // a QMenu. This tells the two apart without a list of names.
    const QList<QWidget*> cOwners = in_pMenu->menuAction()->associatedWidgets();
    const bool bSubMenu = std::any_of(cOwners.cbegin(), cOwners.cend(),
                                      [](const QWidget* in_pOwner) { return qobject_cast<const QMenu*>(in_pOwner); });
    // Hidden actions count as absent, so a menu that holds nothing but hidden sub-menus is hidden
    // as well.
    const QList<QAction*> cLeft = in_pMenu->actions();
    if (bSubMenu && std::none_of(cLeft.cbegin(), cLeft.cend(), [](const QAction* in_pAction) { return in_pAction->isVisible(); }))
        in_pMenu->menuAction()->setVisible(false);
}

// The word has to match exactly, including case, in the form that tr returns. For any other word
// the result is null and out_cGroup keeps its value.
Core::ActionContainer* PluginManager::menuContainer(const QString& in_cSegment, Core::Id& out_cGroup)
{
    const struct
    {
        QString word;
        const char* container;
        const char* group;
    } aMenus[] = {{tr("Debug"), Core::Constants::M_DEBUG, Core::Constants::G_DEBUG_GENERAL},
                  {tr("Build"), Core::Constants::M_BUILD, Core::Constants::G_BUILD_RUN},
                  {tr("File"), Core::Constants::M_FILE, Core::Constants::G_FILE_PRINT},
                  {tr("Edit"), Core::Constants::M_EDIT, Core::Constants::G_EDIT_OTHER},
                  {tr("Tools"), Core::Constants::M_TOOLS, Core::Constants::G_TOOLS_OPTIONS},
                  {tr("Window"), Core::Constants::M_WINDOW, Core::Constants::G_WINDOW_OTHER},
                  {tr("Help"), Core::Constants::M_HELP, Core::Constants::G_HELP_ABOUT}};
    for (const auto& cMenu : aMenus) {
        if (in_cSegment == cMenu.word) {
            out_cGroup = Core::Id(cMenu.group);
            return Core::ActionManager::actionContainer(cMenu.container);
        }
    }
    return nullptr;
}

// The namespace of the last help file that has one, or an empty string while none is known.
QString PluginManager::helpNamespace() const
{
    return m_cHelpNamespaces.isEmpty() ? QString() : m_cHelpNamespaces.last();
}

void PluginManager::onUpdateDocuments()
{
    m_bHelpReady = true;
    if (!m_cHelpFiles.isEmpty())
        Core::HelpManager::registerDocumentation(m_cHelpFiles);
}

// Namespaces are read again after each change of the documentation, as renewHelp needs them to
// withdraw the files. A file that yields no namespace is left out, so this list can be shorter
// than m_cHelpFiles.
void PluginManager::onUpdateNamespaces()
{
    m_bHelpReady = true;
    m_cHelpNamespaces.clear();
    for (const QString& cFile : qAsConst(m_cHelpFiles)) {
        const QString cNamespace = Core::HelpManager::namespaceFromFile(cFile);
        if (!cNamespace.isEmpty())
            m_cHelpNamespaces.append(cNamespace);
    }
}

// One whole word is recognised, not a combination. An empty or unknown word gives 0, and the entry
// then follows its area and device alone.
int PluginManager::accessBits(const std::string& in_cWord)
{
    const std::pair<const char*, int> aWords[] = {{"disconnected", Disconnected}, {"connected", Connected},
                                                  {"device", Device},             {"locked", Locked},
                                                  {"unlocked", Unlocked},         {"all", All}};
    for (const auto& cWord : aWords) {
        if (in_cWord == cWord.first)
            return cWord.second;
    }
    return 0;
}

// An unknown or missing word gives a prompt without an icon; whether a prompt appears at all
// depends on its text.
int PluginManager::promptIcon(const std::string& in_cWord)
{
    const std::pair<const char*, QMessageBox::Icon> aIcons[] = {{"information", QMessageBox::Information},
                                                               {"warning", QMessageBox::Warning},
                                                               {"critical", QMessageBox::Critical},
                                                               {"question", QMessageBox::Question}};
    for (const auto& cIcon : aIcons) {
        if (in_cWord == cIcon.first)
            return cIcon.second;
    }
    return QMessageBox::NoIcon;
}

// Entries without a command are passed over, since no menu item can trigger them.
PluginManager::CommandEntry* PluginManager::findEntry(const Entries& in_cEntries, QObject* in_pAction)
{
    for (const auto& pEntry : in_cEntries) {
        if (pEntry->command && pEntry->command->action() == in_pAction)
            return pEntry.get();
    }
    return nullptr;
}

// The entry is copied before the prompt: the menus may be rebuilt while it is open.
void PluginManager::onPluginCommand()
{
    CommandEntry* pEntry = findEntry(m_cProjectEntries, sender());
    if (!pEntry)
        pEntry = findEntry(m_cDebugEntries, sender());
    if (!pEntry)
        return;
    const CommandEntry cEntry = *pEntry;
    if (!cEntry.promptText.isEmpty()) {
        QMessageBox cBox(QMessageBox::Icon(cEntry.promptIcon), cEntry.promptTitle, cEntry.promptText,
                         QMessageBox::Yes | QMessageBox::No, Core::ICore::mainWindow());
        // Closing the box without an answer counts as No, because anything but Yes ends here.
        if (cBox.exec() != QMessageBox::Yes)
            return;
    }
    runCommand(cEntry.entryUri);
}

// The start-up project of the plug-in's type lends its kit when none is known or no device is connected.
// Values are handed over as variables, each substituted into one argument. The process is released when
// it ends.
bool PluginManager::runCommand(const std::string& in_cEntryUri)
{
    // This comes before runMode, which compares the kit name set here. The borrowed kit stays in
    // m_cKit after the run, so the next update compares with it.
    auto* pProject = qobject_cast<Projects::Project*>(ProjectExplorer::SessionManager::startupProject());
    if (pProject && (m_cKit.empty() || !m_bConnected))
        m_cKit = pProject->activeKitName();
    const RunMode eMode = runMode(pProject);
    Configurations::Kit* pKit = m_cKit.empty() ? nullptr : Configurations::instance()->findKit(m_cKit);
    if (!pKit)
        return false;
    // Made after the kit check, so the early return has nothing to release.
    auto* pProcess = new Config::CommandProcess(Core::ICore::mainWindow(), in_cEntryUri);
    connect(pProcess, &Config::CommandProcess::finished, this, &PluginManager::onCommandFinished);
    connect(pProcess, &Config::CommandProcess::finished, pProcess, &QObject::deleteLater);
    pProcess->setKit(pKit);
    // The debugger's device is the starting value; offline, setProjectVariables sets the variable
    // again with the device of the project's target.
    pProcess->setVariable("device", m_cDeviceUri, false);
    std::vector<std::pair<std::string, std::string>> cSymbols;
    // Offline the debugger's symbol files are not used; the active build configuration supplies
    // them instead.
    if (eMode != RunMode::Offline && m_pSymbols) {
        for (std::size_t i = 0; i < m_pSymbols->symbolFileCount(); ++i)
            cSymbols.emplace_back(m_pSymbols->symbolFile(i)->core, m_pSymbols->symbolFile(i)->elfPath);
    }
    Config::Command::Pairs cProperties;
    // While connected with a kit other than the project's, the command gets no project values, as
    // they would belong to a different kit.
    if (eMode != RunMode::OtherKit && pProject && pProject->activeTarget())
        setProjectVariables(*pProcess, pProject, eMode == RunMode::Offline, cSymbols, cProperties);
    for (const auto& cSymbol : cSymbols)
        pProcess->addElf(cSymbol.first, cSymbol.second);
    pProcess->setVariable("tracein", tracepointIds(Breakpoint::ResourceType::TraceStart), false);
    pProcess->setVariable("traceout", tracepointIds(Breakpoint::ResourceType::TraceEnd), false);
    if (pProcess->isResolved())
        connect(pProcess, &Config::CommandProcess::readReady, this, &PluginManager::onReadReady, Qt::UniqueConnection);
    const bool bStarted = pProcess->start(cProperties);
    Core::MessageManager::write(pProcess->commandLine());
    // A process that did not start is released here. Deferred deletion also avoids a clash if
    // finished has already requested it. The result tells whether the command started, not whether
    // it succeeded.
    if (!bStarted)
        pProcess->deleteLater();
    return bStarted;
}

// Compares the current kit with the project's, so runCommand has to settle m_cKit first. Connected
// without a project counts as another kit.
PluginManager::RunMode PluginManager::runMode(const Projects::Project* in_pProject) const
{
    if (!m_bConnected)
        return RunMode::Offline;
    return in_pProject && m_cKit == in_pProject->activeKitName() ? RunMode::SameKit : RunMode::OtherKit;
}

// The project, its active target and workspace; offline also the device chosen for the target, the active
// build configuration, its symbol files (unless the debugger gave some) and its properties.
void PluginManager::setProjectVariables(Config::CommandProcess& io_cProcess, Projects::Project* in_pProject,
                                        bool in_bOffline, std::vector<std::pair<std::string, std::string>>& io_cSymbols,
                                        Config::Command::Pairs& out_cProperties) const
{
    // The target is used without a check; runCommand calls this method just for a project that has
    // an active one.
    ProjectExplorer::Target* pTarget = in_pProject->activeTarget();
    io_cProcess.setVariable("project", in_pProject->projectFilePath().toString().toStdString(), true);
    io_cProcess.setVariable("target", Projects::Project::targetName(pTarget).toStdString(), false);
    if (in_pProject->projectFile())
        setTargetVariables(io_cProcess, in_pProject);
    io_cProcess.setVariable("workspace", Projects::WorkspaceManager::instance()->fileName().toStdString(), true);
    if (!in_bOffline)
        return;
    const std::string cDevice = chooseOfflineDevice(in_pProject);
    auto* pConfiguration = qobject_cast<BuildConfiguration*>(pTarget->activeBuildConfiguration());
    // Without a build configuration of the plug-in's type and a deploy configuration, the values
    // below are left out and the device set by runCommand stands.
    if (!pConfiguration || !pTarget->activeDeployConfiguration())
        return;
    io_cProcess.setVariable("device", cDevice, false);
    io_cProcess.setVariable("configuration", pConfiguration->displayName().toStdString(), false);
    if (io_cSymbols.empty()) {
        for (const Morvanth::Debugger::ELF& cFile : pConfiguration->symbolFiles())
            io_cSymbols.emplace_back(cFile.core, cFile.file);
    }
    const Projects::ProjectFile::Properties cProperties = pConfiguration->properties();
    for (const QString& cName : cProperties.keys())
        out_cProperties.emplace_back(cName.toStdString(), cProperties.find(cName)->value);
}

// The active target's name first, then the project file's other target names, each with its device.
// An empty device leaves its separator in "devices" once that text has begun.
void PluginManager::setTargetVariables(Config::CommandProcess& io_cProcess, const Projects::Project* in_pProject) const
{
    const QString cActive = Projects::Project::targetName(in_pProject->activeTarget());
    QStringList cNames = in_pProject->projectFile()->targetNames();
    // Removing the name before putting it in front lists the active target once, even if the
    // project file repeats it or lacks it.
    cNames.removeAll(cActive);
    cNames.prepend(cActive);
    std::string cDevices;
    std::string cTargetDevices;
    // With active target A on usb1, B without a device and C on usb2, targets is A;B;C, devices is
    // usb1;;usb2 and targetdevices is A:usb1;B:;C:usb2.
    for (const QString& cName : qAsConst(cNames)) {
        const std::string cUri = in_pProject->projectFile()->deviceURI(cName);
        if (!cDevices.empty())
            cDevices += ';';
        cDevices += cUri;
        if (!cTargetDevices.empty())
            cTargetDevices += ';';
        cTargetDevices += cName.toStdString() + ':' + cUri;
    }
    io_cProcess.setVariable("targetdevices", cTargetDevices, false);
    io_cProcess.setVariable("targets", cNames.join(QLatin1Char(';')).toStdString(), false);
    io_cProcess.setVariable("devices", cDevices, false);
}

// The target's stored device; a target without one gets the kit's first device, enumerated afresh, when the
// target has an active configuration of the plug-in's and a deploy configuration.
std::string PluginManager::chooseOfflineDevice(Projects::Project* in_pProject) const
{
    ProjectExplorer::Target* pTarget = in_pProject->activeTarget();
    const std::string cStored = in_pProject->deviceURI(pTarget, false);
    // The stored word "nodevice" counts as no device, just like an empty value.
    if (!cStored.empty() && cStored != "nodevice")
        return cStored;
    // Override cursors are stacked, so this call and the restore after the enumeration have to
    // stay paired.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string cBest = Configurations::instance()->bestDeviceUri(cStored, true, true, m_cKit);
    QGuiApplication::restoreOverrideCursor();
    if (!qobject_cast<BuildConfiguration*>(pTarget->activeBuildConfiguration()) || !pTarget->activeDeployConfiguration()
        || cBest.empty() || cBest == cStored)
        return cStored;
    // The choice is stored under the target's name, so the next offline run finds it and needs no
    // enumeration.
    in_pProject->setDeviceURI(Projects::Project::targetName(pTarget), cBest, false, true);
    return cBest;
}

// An address breakpoint of the wanted kind takes precedence over a source breakpoint. The result
// is empty without a breakpoint manager or a match.
std::string PluginManager::tracepointIds(int in_nResourceType) const
{
    if (!m_pBreakpoints)
        return std::string();
    Breakpoint* pFound = m_pBreakpoints->findByKind(Breakpoint::Kind::Address, in_nResourceType);
    if (!pFound)
        pFound = m_pBreakpoints->findByKind(Breakpoint::Kind::Source, in_nResourceType);
    // A dynamic_cast of null gives null, so a search without a match falls through both casts to
    // the empty result.
    if (const auto* pAddress = dynamic_cast<const Morvanth::Debugger::AddressBreakpoint*>(pFound))
        return locationId(pAddress);
    const auto* pSource = dynamic_cast<const Morvanth::Debugger::SourceBreakpoint*>(pFound);
    if (!pSource)
        return std::string();
    std::string cIds;
    // One source line can stand for several addresses; each resolved one is added, separated by
    // semicolons, and the others are skipped.
    for (int i = 0; i < pSource->size(); ++i) {
        const auto* pResolved = dynamic_cast<const Morvanth::Debugger::AddressBreakpoint*>(pSource->at(i));
        if (!pResolved)
            continue;
        if (!cIds.empty())
            cIds += ';';
        cIds += locationId(pResolved);
    }
    return cIds;
}

std::string PluginManager::locationId(const Morvanth::Debugger::AddressBreakpoint* in_pBreakpoint)
{
    // The address is written in base 16 and padded with zeros to eight digits: 496 becomes
    // 0x000001f0. A longer address is not cut.
    const QString cAddress = tr("0x%1").arg(in_pBreakpoint->address(), 8, 16, QLatin1Char('0'));
    return in_pBreakpoint->coreName() + '/' + cAddress.toStdString();
}

// The line break that ends a chunk ends its last line; it makes no empty line of its own.
void PluginManager::writeOutput(const QByteArray& in_cOutput, const QString& in_cPrefix)
{
    QString cText = QString::fromLocal8Bit(in_cOutput);
    const QString cSeparator = tr("\r\n");
    if (cText.endsWith(cSeparator))
        cText.chop(cSeparator.size());
    else if (cText.endsWith(QLatin1Char('\n')))
        cText.chop(1);
    // The text "a\r\nb\r\n" has lost its last break by now and gives two messages, a and b. A lone
    // line feed inside the text does not split it, so the prefix appears once for such a block.
    const QStringList cParts = cText.split(cSeparator);
    for (const QString& cPart : cParts)
        Core::MessageManager::write(in_cPrefix + cPart);
}

// The process is taken from sender, so this slot does its work when a signal calls it; a direct
// call returns at once.
void PluginManager::onReadReady(bool in_bStdError)
{
    auto* pProcess = qobject_cast<Config::CommandProcess*>(sender());
    if (!pProcess)
        return;
    writeOutput(pProcess->readAll(in_bStdError), in_bStdError ? tr("Error:") : tr(""));
}

// The devices are refreshed whatever the exit code, provided a debug manager exists.
void PluginManager::onCommandFinished(int in_nExitCode)
{
    Core::MessageManager::write(tr("The command ended with exit code %1.").arg(in_nExitCode));
    if (Debugger::DebugManager* pDebugManager = Debugger::DebugManager::instance())
        pDebugManager->refreshDevices();
}

} // namespace Morvanth::Vrn::Plugin
