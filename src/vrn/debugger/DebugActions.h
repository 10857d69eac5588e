#pragma once

#include "vrn/plugin/ActionDescriptor.h"

#include <cstddef>

namespace Morvanth::Vrn::Debugger {

// One entry of the menu placement table: a command into a container's group (null: the container's
// default group); a null command is a separator.
struct MenuPlacement
{
    const char* container;
    const char* group;
    const char* command;
};

// One entry of the icon table: the icon's number and its resource path.
struct DebugIcon
{
    int index;
    const char* path;
};

// One action that triggers a slot of the debug mode's manager, by the slot's name.
struct ActionSlot
{
    int actionIndex;
    const char* slot;
};

// The debug mode's commands, their menu places and its icons, as tables.
class DebugActions
{
public:
    static constexpr int actionSlots = 60;
    static constexpr int iconCount = 62;

    // The slot of each action in the manager's action array; every action is named here.
    enum Action {
        Attach = 1,
        BreakToggle = 2,
        BreakToggleDisabled = 3,
        BreakAdd = 4,
        BreakAddDisabled = 5,
        BreakData = 6,
        BreakDelete = 7,
        BreakEnable = 8,
        BreakDisable = 9,
        CancelBuild = 10, // the host's action
        TraceInAdd = 14,
        TraceOutAdd = 15,
        TraceInDelete = 16,
        TraceOutDelete = 17,
        TraceInToggle = 18,
        TraceOutToggle = 19,
        Continue = 20,
        WatchEditor = 23,
        Pause = 26,
        SaveLayout = 28,
        LoadLayout = 29,
        ViewsRefresh = 30,
        MemoryEditor = 31,
        DisassemblerEditor = 32,
        Restart = 33,
        StartActive = 37,
        StartActiveWithoutDeploy = 38,
        StartCurrent = 39,
        StartCurrentWithoutDeploy = 40,
        StepOver = 41,
        StepIn = 42,
        StepOut = 43,
        Stop = 44,
        Busy = 45,
        SourceDisassemblerNew = 46,
        SourceDisassembler = 47,
        SourceVariable = 48,
        SourceWatch = 49,
        SourceLocate = 50,
        ShowLocation = 51,
        SourceSetPC = 52,
        SourceRunTo = 53,
        DisassemblerLocate = 54,
        DisassemblerSetPC = 55,
        DisassemblerRunTo = 56,
        DisassemblerGoTo = 57,
        DisassemblerSource = 58,
        DisassemblerBreakData = 59,
    };

    // Icon numbers that code refers to.
    enum IconIndex { DebugModeIcon = 18 };

    static const Plugin::ActionDescriptor* actions();
    static std::size_t actionCount();
    static const MenuPlacement* menuPlacements();
    static std::size_t menuPlacementCount();
    static const DebugIcon* icons();
    // The actions connected to the manager's slots, in the order they are connected.
    static const ActionSlot* actionSlotTable();
    static std::size_t actionSlotCount();
    // The text of the command that deletes a breakpoint, shared with the editor's context menu.
    static const char* deleteBreakpointText();

    // The command id of an action of the table; null for the host's.
    static const char* commandId(Action in_eAction);
};

} // namespace Morvanth::Vrn::Debugger
