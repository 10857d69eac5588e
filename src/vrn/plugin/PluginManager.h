#pragma once

#include "coreplugin/Id.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace Core {
class ActionContainer;
class Command;
} // namespace Core

namespace Morvanth::Config {
class CommandProcess;
}

namespace Morvanth::Vrn::Projects {
class Project;
}

namespace Morvanth::Debugger {
class AddressBreakpoint;
class BreakpointManager;
class SymbolManager;
} // namespace Morvanth::Debugger

namespace Morvanth::Vrn::Plugin {

// The menu commands a kit defines below "kit://plugins/project" and "kit://plugins/debug": host actions in
// the host's menus, enabled by the device and connection state, rebuilt when that state changes; triggered,
// they run their kit command with the device, trace points and symbol files as variables and show its
// output in General Messages. Also registers the kit's help files. Made on first use and never deleted.
class PluginManager : public QObject
{
    Q_OBJECT

public:
    struct CommandEntry
    {
        int promptIcon = 0; // QMessageBox::Icon
        QString promptTitle;
        QString promptText;
        QAction* action = nullptr;
        Core::Command* command = nullptr;
        Core::ActionContainer* container = nullptr;
        std::string entryUri;
    };
    using Entries = std::vector<std::unique_ptr<CommandEntry>>;

    // How a command runs: without a connected device, connected to a device of the start-up project's kit,
    // or connected to a device of another kit (then nothing of the project is handed over).
    enum class RunMode { Offline, SameKit, OtherKit };

    // Bits of the access words.
    enum Access { Disconnected = 0x01, Connected = 0x02, Device = 0x04, Locked = 0x08, Unlocked = 0x10, All = 0x20 };

    explicit PluginManager(QObject* in_pParent = nullptr);
    ~PluginManager() override;

    static PluginManager* instance();

    // The kit's help and menu commands for this state; rebuilds what the change affects.
    void update(Morvanth::Debugger::SymbolManager* in_pSymbols, Morvanth::Debugger::BreakpointManager* in_pBreakpoints,
                const std::string& in_cKit, bool in_bForce, bool in_bConnected, bool in_bCanLock, bool in_bLocked,
                const std::string& in_cDeviceUri);
    void createCommands(const std::string& in_cKit, const std::string& in_cArea, Entries& io_cEntries,
                        bool in_bAreaEnabled, bool in_bHasDevice, bool in_bCanLock, bool in_bLocked);
    static void hideIfEmptySubMenu(QMenu* in_pMenu);
    void removeCommands(Entries& io_cEntries);
    // The host menu a first menu path segment names, with the group entries go to; null for others.
    static Core::ActionContainer* menuContainer(const QString& in_cSegment, Core::Id& out_cGroup);
    // The namespace of the kit's help, or empty when there is none.
    QString helpNamespace() const;

    const Entries& projectEntries() const { return m_cProjectEntries; }
    const Entries& debugEntries() const { return m_cDebugEntries; }
    QStringList helpFiles() const { return m_cHelpFiles; }

    static CommandEntry* findEntry(const Entries& in_cEntries, QObject* in_pAction);
    std::string tracepointIds(int in_nResourceType) const;
    static std::string locationId(const Morvanth::Debugger::AddressBreakpoint* in_pBreakpoint);
    static void writeOutput(const QByteArray& in_cOutput, const QString& in_cPrefix);

public slots:
    void onUpdateDocuments();
    void onUpdateNamespaces();
    void onPluginCommand();
    void onReadReady(bool in_bStdError);
    void onCommandFinished(int in_nExitCode);

private:
    void renewHelp();
    static int accessBits(const std::string& in_cWord);
    static int promptIcon(const std::string& in_cWord);
    void setState(QAction* in_pAction, const std::string& in_cAccess, bool in_bAreaEnabled, bool in_bNeedsDevice,
                  bool in_bHasDevice, bool in_bCanLock, bool in_bLocked) const;
    Core::ActionContainer* subMenu(Core::ActionContainer* in_pParent, Core::Id& io_cId, const QString& in_cTitle,
                                   Core::Id in_cGroup) const;
    bool runCommand(const std::string& in_cEntryUri);
    RunMode runMode(const Projects::Project* in_pProject) const;
    void setProjectVariables(Config::CommandProcess& io_cProcess, Projects::Project* in_pProject, bool in_bOffline,
                             std::vector<std::pair<std::string, std::string>>& io_cSymbols,
                             std::vector<std::pair<std::string, std::string>>& out_cProperties) const;
    void setTargetVariables(Config::CommandProcess& io_cProcess, const Projects::Project* in_pProject) const;
    std::string chooseOfflineDevice(Projects::Project* in_pProject) const;

    Entries m_cProjectEntries;
    Entries m_cDebugEntries;
    QStringList m_cHelpNamespaces;
    std::string m_cDeviceUri;
    std::string m_cKit;
    Morvanth::Debugger::SymbolManager* m_pSymbols = nullptr;
    Morvanth::Debugger::BreakpointManager* m_pBreakpoints = nullptr;
    bool m_bConnected = false;
    QStringList m_cHelpFiles;
    bool m_bHelpReady = false;
    QIcon m_cLockIcon;
    QIcon m_cUnlockIcon;
};

} // namespace Morvanth::Vrn::Plugin
