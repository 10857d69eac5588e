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

    // Action indexes that code refers to.
    enum Action {
        Attach = 1,
        CancelBuild = 10,
        Continue = 20,
        Pause = 26,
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

    // The action index of a command id; -1 for none of the manager's.
    static int actionIndexOf(const char* in_pId);
};

} // namespace Morvanth::Vrn::Debugger
