/*
 * Describes the debugger's commands, their handlers, menu places and icons in constant tables, and
 * hands each out as a pointer to its first row. The tables refer to one another by value: an
 * action row holds an icon number, a slot row an Action, a menu row a command id as text. The
 * compiler checks neither the ids nor the icon numbers, so a change to one has to be carried
 * through the other tables by hand. Of the functions, commandId alone searches; the others return
 * a table, its length or a stored text.
 */
#include "vrn/debugger/DebugActions.h"

#include "coreplugin/Command.h"

#include <QByteArray>
#include <QtGlobal>

namespace Morvanth::Vrn::Debugger {

namespace {

// Qt Creator's attribute for hiding a command while its action is disabled. Rows that share a key
// are among those that carry it: StartActive and Continue both have F5, StartActiveWithoutDeploy
// and Restart both have Ctrl+F6. Qt triggers neither of two enabled actions with the same shortcut
// in one context, so the code that enables them has to keep such pairs apart.
constexpr uint32_t Hide = Core::Command::CA_Hide;
// Lets the command take over a text that its action is given later. Some of these rows have a key
// after a tab in their text, which Qt menus show in the shortcut column without binding it:
// BreakAdd shows F9 but has no key of its own, as F9 belongs to BreakToggle.
constexpr uint32_t UpdateText = Core::Command::CA_UpdateText;

// Shared by the BreakDelete row and deleteBreakpointText, so that both give the same wording.
// QT_TRANSLATE_NOOP just marks a text for the translation tools and leaves it as it is; whoever
// shows it must translate it in the context "QObject", or the translation is not found. The same
// holds for the marked texts in the rows below.
const char g_cDeleteBreakpoint[] = QT_TRANSLATE_NOOP("QObject", "Delete Breakpoint");

// clang-format off
const Plugin::ActionDescriptor g_cActions[] = {
    {DebugActions::StartActive, 36, Hide, "Debugger.Start.Active", QT_TRANSLATE_NOOP("QObject", "Start Debugging"),
     QT_TRANSLATE_NOOP("QObject", "Start Debugging.  Build and Deploy if necessary."), "F5", nullptr},
    {DebugActions::StartActiveWithoutDeploy, -1, Hide, "Debugger.Start.Active.WithoutDeploy",
     QT_TRANSLATE_NOOP("QObject", "Start Debugging (Skip All Other Steps)"),
     QT_TRANSLATE_NOOP("QObject", "Start Debugging without Building and without Deploying."), "Ctrl+F6", nullptr},
    {DebugActions::StartCurrent, 36, Hide, "Debugger.Start.Current",
     QT_TRANSLATE_NOOP("QObject", "Debug (Skip Dependencies)"),
     QT_TRANSLATE_NOOP("QObject", "Start Debugging.  Build and Deploy if necessary but skip dependencies."),
     "Ctrl+Shift+F5", nullptr},
    {DebugActions::StartCurrentWithoutDeploy, 36, Hide, "Debugger.Start.Current.WithoutDeploy",
     QT_TRANSLATE_NOOP("QObject", "Debug (Skip All Other Steps)"),
     QT_TRANSLATE_NOOP("QObject", "Start Debugging without Building and without Deploying."), nullptr, nullptr},
    {DebugActions::Attach, -1, Hide, "Debugger.Attach.ToRunning", QT_TRANSLATE_NOOP("QObject", "Attach Debugger"),
     nullptr, "Ctrl+F5", nullptr},
    {DebugActions::Restart, 34, Hide, "Debugger.Restart", QT_TRANSLATE_NOOP("QObject", "Restart Debugger"),
     QT_TRANSLATE_NOOP("QObject", "Restart Debugger.  Causes device to be reset."), "Ctrl+F6", nullptr},
    {DebugActions::Continue, 23, Hide, "Debugger.Continue", QT_TRANSLATE_NOOP("QObject", "Continue"), nullptr, "F5",
     nullptr},
    {DebugActions::Stop, 41, Hide, "Debugger.Stop", QT_TRANSLATE_NOOP("QObject", "Detach Debugger"), nullptr,
     "Shift+F5", nullptr},
    {DebugActions::Pause, 27, Hide, "Debugger.Pause", QT_TRANSLATE_NOOP("QObject", "Pause"), nullptr, "Pause", nullptr},
    {DebugActions::Busy, 27, UpdateText, "Debugger.Busy", QT_TRANSLATE_NOOP("QObject", "Debugger is Busy"), nullptr,
     nullptr, nullptr},
    {DebugActions::StepOver, 40, Hide, "Debugger.Step.Over", QT_TRANSLATE_NOOP("QObject", "Step Over"), nullptr, "F10",
     nullptr},
    {DebugActions::StepIn, 38, Hide, "Debugger.Step.In", QT_TRANSLATE_NOOP("QObject", "Step Into"), nullptr, "F11",
     nullptr},
    {DebugActions::StepOut, 39, Hide, "Debugger.Step.Out", QT_TRANSLATE_NOOP("QObject", "Step Out"), nullptr,
     "Shift+F11", nullptr},
    {DebugActions::ShowLocation, 46, Hide, "Debugger.Show.Location", QT_TRANSLATE_NOOP("QObject", "Show Location"),
     nullptr, "Ctrl+H", nullptr},
    {DebugActions::BreakAdd, 0, UpdateText, "Debugger.Break.Add", QT_TRANSLATE_NOOP("QObject", "Add Breakpoint\tF9"),
     nullptr, nullptr, nullptr},
    {DebugActions::BreakAddDisabled, 3, UpdateText, "Debugger.Break.Add.Disabled",
     QT_TRANSLATE_NOOP("QObject", "Add Disabled Breakpoint\tCtrl+F9"), nullptr, nullptr, nullptr},
    {DebugActions::BreakDelete, -1, UpdateText, "Debugger.Break.Delete", g_cDeleteBreakpoint, nullptr, nullptr,
     nullptr},
    {DebugActions::BreakDisable, 3, UpdateText, "Debugger.Break.Disable",
     QT_TRANSLATE_NOOP("QObject", "Disable Breakpoint"), nullptr, nullptr, nullptr},
    {DebugActions::BreakEnable, 0, UpdateText, "Debugger.Break.Enable",
     QT_TRANSLATE_NOOP("QObject", "Enable Breakpoint"), nullptr, nullptr, nullptr},
    {DebugActions::BreakToggle, 0, UpdateText, "Debugger.Break.Toggle",
     QT_TRANSLATE_NOOP("QObject", "Toggle Breakpoint"), nullptr, "F9", nullptr},
    {DebugActions::BreakToggleDisabled, 3, UpdateText, "Debugger.Break.Toggle.Disabled",
     QT_TRANSLATE_NOOP("QObject", "Toggle Disabled Breakpoint"), nullptr, "Ctrl+F9", nullptr},
    {DebugActions::BreakData, -1, UpdateText, "Debugger.Break.Data",
     QT_TRANSLATE_NOOP("QObject", "Add Data Breakpoint"), nullptr, nullptr, nullptr},
    {DebugActions::TraceInAdd, 10, UpdateText, "Debugger.Trace.In.Add",
     QT_TRANSLATE_NOOP("QObject", "Set Tracepoint In\tCtrl+F11"), nullptr, nullptr, nullptr},
    {DebugActions::TraceOutAdd, 11, UpdateText, "Debugger.Trace.Out.Add",
     QT_TRANSLATE_NOOP("QObject", "Set Tracepoint Out\tCtrl+F12"), nullptr, nullptr, nullptr},
    {DebugActions::TraceInDelete, -1, UpdateText, "Debugger.Trace.In.Delete",
     QT_TRANSLATE_NOOP("QObject", "Remove Tracepoint In\tCtrl+F11"), nullptr, nullptr, nullptr},
    {DebugActions::TraceOutDelete, -1, UpdateText, "Debugger.Trace.Out.Delete",
     QT_TRANSLATE_NOOP("QObject", "Remove Tracepoint Out\tCtrl+F12"), nullptr, nullptr, nullptr},
    {DebugActions::TraceInToggle, 10, UpdateText, "Debugger.Trace.In.Toggle",
     QT_TRANSLATE_NOOP("QObject", "Toggle Tracepoint In\tCtrl+F11"), nullptr, "Ctrl+F11", nullptr},
    {DebugActions::TraceOutToggle, 11, UpdateText, "Debugger.Trace.Out.Toggle",
     QT_TRANSLATE_NOOP("QObject", "Toggle Tracepoint Out\tCtrl+F12"), nullptr, "Ctrl+F12", nullptr},
    {DebugActions::WatchEditor, 49, UpdateText, "Debugger.Watch.Editor",
     QT_TRANSLATE_NOOP("QObject", "Add Expression Evaluator"), nullptr, nullptr, nullptr},
    {DebugActions::MemoryEditor, -1, Hide, "Debugger.Memory.Editor", QT_TRANSLATE_NOOP("QObject", "Memory Editor"),
     QT_TRANSLATE_NOOP("QObject", "Open Memory Editor"), nullptr, nullptr},
    {DebugActions::DisassemblerEditor, -1, Hide, "Debugger.Disassembler.Editor",
     QT_TRANSLATE_NOOP("QObject", "Disassembler"), QT_TRANSLATE_NOOP("QObject", "Open Disassembler"), nullptr, nullptr},
    {DebugActions::DisassemblerSource, 44, Hide, "Debugger.Disassembler.Source",
     QT_TRANSLATE_NOOP("QObject", "Show &Source"),
     QT_TRANSLATE_NOOP("QObject", "Go to Source from Disassembler Line's Address"), nullptr, nullptr},
    {DebugActions::DisassemblerBreakData, -1, Hide, "Debugger.Disassembler.Break.Data",
     QT_TRANSLATE_NOOP("QObject", "&Add Data Breakpoint"),
     QT_TRANSLATE_NOOP("QObject", "Add a Data Breakpoint based on address under cursor"), nullptr, nullptr},
    {DebugActions::SourceDisassemblerNew, -1, Hide, "Debugger.Source.Disassembler.New",
     QT_TRANSLATE_NOOP("QObject", "&New Disassembler"),
     QT_TRANSLATE_NOOP("QObject", "Create a new Disassembler view at Source Line's Address"), nullptr, nullptr},
    {DebugActions::SourceDisassembler, 43, Hide, "Debugger.Source.Disassembler",
     QT_TRANSLATE_NOOP("QObject", "Show &Disassembler"),
     QT_TRANSLATE_NOOP("QObject", "Go to Disassembler at Source Line's Address"), nullptr, nullptr},
    {DebugActions::SourceVariable, 45, Hide, "Debugger.Source.Variable", QT_TRANSLATE_NOOP("QObject", "Show &Variable"),
     QT_TRANSLATE_NOOP("QObject", "Show in Variable Window"), nullptr, nullptr},
    {DebugActions::SourceWatch, -1, Hide, "Debugger.Source.Watch", QT_TRANSLATE_NOOP("QObject", "Add &Watch"),
     QT_TRANSLATE_NOOP("QObject", "Add a Watch for this Variable"), nullptr, nullptr},
    {DebugActions::DisassemblerSetPC, -1, Hide, "Debugger.Disassembler.SetPC",
     QT_TRANSLATE_NOOP("QObject", "Set &Program Location"),
     QT_TRANSLATE_NOOP("QObject", "Set Program Location to current disassembled line"), nullptr, nullptr},
    {DebugActions::DisassemblerGoTo, -1, Hide, "Debugger.Disassembler.GotoTo",
     QT_TRANSLATE_NOOP("QObject", "Go to &Address"),
     QT_TRANSLATE_NOOP("QObject", "Disassembler code at a particular address"), nullptr, nullptr},
    {DebugActions::SourceSetPC, -1, Hide, "Debugger.Source.SetPC",
     QT_TRANSLATE_NOOP("QObject", "Set &Program Location"),
     QT_TRANSLATE_NOOP("QObject", "Set Program Location to current source line"), nullptr, nullptr},
    {DebugActions::DisassemblerRunTo, -1, Hide, "Debugger.Disassembler.RunTo",
     QT_TRANSLATE_NOOP("QObject", "Run To &Line"), QT_TRANSLATE_NOOP("QObject", "Run to current disassembled line"),
     nullptr, nullptr},
    {DebugActions::SourceRunTo, -1, Hide, "Debugger.Source.RunTo", QT_TRANSLATE_NOOP("QObject", "Run To &Line"),
     QT_TRANSLATE_NOOP("QObject", "Run to current source line"), nullptr, nullptr},
    {DebugActions::LoadLayout, -1, Hide, "Debugger.LoadLayout", QT_TRANSLATE_NOOP("QObject", "&Restore Layout"),
     QT_TRANSLATE_NOOP("QObject", "Restore the previously saved layout"), nullptr, nullptr},
    {DebugActions::SaveLayout, -1, Hide, "Debugger.SaveLayout", QT_TRANSLATE_NOOP("QObject", "&Save Layout"),
     QT_TRANSLATE_NOOP("QObject", "Save the current layout"), nullptr, nullptr},
    {DebugActions::ViewsRefresh, -1, Hide, "Debugger.Views.Refresh", QT_TRANSLATE_NOOP("QObject", "&Refresh Views"),
     QT_TRANSLATE_NOOP("QObject", "Refresh the content of all the current views"), nullptr, nullptr},
    {DebugActions::SourceLocate, 46, Hide, "Debugger.Source.Locate", QT_TRANSLATE_NOOP("QObject", "Show Location"),
     nullptr, nullptr, nullptr},
    {DebugActions::DisassemblerLocate, 46, Hide, "Debugger.Disassembler.Locate",
     QT_TRANSLATE_NOOP("QObject", "Show Location"), nullptr, nullptr, nullptr},
};

// Handlers are given by name, so the compiler does not notice when one is renamed. The name cannot
// be derived from the action: ShowLocation goes to handleLocateAny and SaveLayout to
// handleLayoutSave. The three delete actions, for breakpoints and for both kinds of tracepoint,
// share handleBreakDelete. Some actions have no row, among them Busy and DisassemblerSetPC, so a
// search here can come up empty. Rows name their action, so their order need not follow
// g_cActions.
const ActionSlot g_cSlots[] = {
    {DebugActions::Attach, "handleAttach"}, {DebugActions::BreakAdd, "handleBreakAdd"},
    {DebugActions::BreakAddDisabled, "handleBreakAddDisabled"}, {DebugActions::BreakData, "handleBreakData"},
    {DebugActions::BreakDelete, "handleBreakDelete"}, {DebugActions::BreakDisable, "handleBreakDisable"},
    {DebugActions::BreakEnable, "handleBreakEnable"}, {DebugActions::BreakToggle, "handleBreakToggle"},
    {DebugActions::BreakToggleDisabled, "handleBreakToggleDisabled"}, {DebugActions::TraceInAdd, "handleTraceInAdd"},
    {DebugActions::TraceOutAdd, "handleTraceOutAdd"}, {DebugActions::TraceInDelete, "handleBreakDelete"},
    {DebugActions::TraceOutDelete, "handleBreakDelete"}, {DebugActions::TraceInToggle, "handleTraceInToggle"},
    {DebugActions::TraceOutToggle, "handleTraceOutToggle"}, {DebugActions::Continue, "handleContinue"},
    {DebugActions::WatchEditor, "handleEditorWatch"}, {DebugActions::Pause, "handlePause"},
    {DebugActions::StartActive, "handleStartActive"},
    {DebugActions::StartActiveWithoutDeploy, "handleStartActiveWithoutDeploy"},
    {DebugActions::StartCurrent, "handleStartCurrent"},
    {DebugActions::StartCurrentWithoutDeploy, "handleStartCurrentWithoutDeploy"},
    {DebugActions::StepOver, "handleStepOver"}, {DebugActions::StepIn, "handleStepIn"},
    {DebugActions::StepOut, "handleStepOut"}, {DebugActions::Stop, "handleStop"},
    {DebugActions::Restart, "handleRestart"}, {DebugActions::ShowLocation, "handleLocateAny"},
    {DebugActions::MemoryEditor, "handleMemoryEditor"}, {DebugActions::DisassemblerEditor, "handleDisassembler"},
    {DebugActions::SaveLayout, "handleLayoutSave"}, {DebugActions::LoadLayout, "handleLayoutLoad"},
    {DebugActions::ViewsRefresh, "handleViewRefresh"},
};

// Takes just the two Start.Current commands; the Start.Active ones go to g_cDebug.
const char g_cProject[] = "Project.Menu.Project";
// The one menu here whose rows use both groups and no group: starting, attaching and restarting
// are in g_cOne, pausing, continuing and stopping in g_cTwo, and stepping and breakpoints have
// none.
const char g_cDebug[] = "ProjectExplorer.Menu.Debug";
const char g_cContext[] = "Debugger.Context";
const char g_cCpp[] = "CppEditor.ContextMenu";
// Its rows repeat those of g_cCpp one for one, so a command meant for both editors needs a row
// under each.
const char g_cAsm[] = "Zelk.AsmEditor.Context.Menu";
// Takes the Debugger.Disassembler ids where g_cCpp and g_cAsm take the Debugger.Source ones, for
// example for SetPC, RunTo and Locate; the variable and watch commands are the same in all three.
const char g_cAsmInternal[] = "Zelk.AsmEditor.Internal.Context.Menu";
const char g_cRun[] = "Project.Group.Run";
const char g_cOne[] = "QtCreator.Group.Default.One";
const char g_cTwo[] = "QtCreator.Group.Default.Two";

// Each row gives a menu, a group or null, and a command id or null. A row with a null id places no
// command, so test the id before using it as text. Ids must be spelled as in g_cActions, yet not
// every id comes from there: Debugger.Watch is a different id from the Debugger.Watch.Editor of
// the WatchEditor row. A command may stand in several menus, as Debugger.Source.Variable does.
const MenuPlacement g_cMenus[] = {
    {g_cProject, g_cRun, "Debugger.Start.Current"},
    {g_cProject, g_cRun, "Debugger.Start.Current.WithoutDeploy"},
    {g_cDebug, g_cOne, "Debugger.Start.Active"},
    {g_cDebug, g_cOne, "Debugger.Start.Active.WithoutDeploy"},
    {g_cDebug, g_cOne, "Debugger.Attach.ToRunning"},
    {g_cDebug, g_cOne, "Debugger.Restart"},
    {g_cDebug, g_cTwo, "Debugger.Pause"},
    {g_cDebug, g_cTwo, "Debugger.Continue"},
    {g_cDebug, g_cTwo, "Debugger.Stop"},
    {g_cDebug, g_cTwo, "Debugger.Abort"},
    {g_cDebug, nullptr, "Debugger.Next"},
    {g_cDebug, nullptr, "Debugger.Step.Over"},
    {g_cDebug, nullptr, "Debugger.Step.In"},
    {g_cDebug, nullptr, "Debugger.Step.Out"},
    {g_cDebug, nullptr, "Debugger.RunToLine"},
    {g_cDebug, nullptr, "Debugger.Break.Data"},
    {g_cDebug, nullptr, "Debugger.Break.Toggle"},
    {g_cDebug, nullptr, "Debugger.Break.Toggle.Disabled"},
    {g_cDebug, nullptr, "Debugger.Trace.In.Toggle"},
    {g_cDebug, nullptr, "Debugger.Trace.Out.Toggle"},
    {g_cDebug, nullptr, nullptr},
    {g_cDebug, nullptr, "Debugger.Watch"},
    {g_cContext, nullptr, nullptr},
    {g_cContext, nullptr, "Debugger.LoadLayout"},
    {g_cContext, nullptr, "Debugger.SaveLayout"},
    {g_cContext, nullptr, "Debugger.Views.Refresh"},
    {g_cContext, nullptr, nullptr},
    {g_cContext, nullptr, "Debugger.Memory.Editor"},
    {g_cContext, nullptr, "Debugger.Disassembler.Editor"},
    {g_cCpp, nullptr, nullptr},
    {g_cCpp, nullptr, "Debugger.Watch"},
    {g_cCpp, nullptr, "Debugger.Source.Disassembler.New"},
    {g_cCpp, nullptr, "Debugger.Source.Disassembler"},
    {g_cCpp, nullptr, "Debugger.Source.Locate"},
    {g_cCpp, nullptr, "Debugger.Source.SetPC"},
    {g_cCpp, nullptr, "Debugger.Source.RunTo"},
    {g_cCpp, nullptr, "Debugger.Source.Variable"},
    {g_cCpp, nullptr, "Debugger.Source.Watch"},
    {g_cAsm, nullptr, nullptr},
    {g_cAsm, nullptr, "Debugger.Watch"},
    {g_cAsm, nullptr, "Debugger.Source.Disassembler.New"},
    {g_cAsm, nullptr, "Debugger.Source.Disassembler"},
    {g_cAsm, nullptr, "Debugger.Source.Locate"},
    {g_cAsm, nullptr, "Debugger.Source.SetPC"},
    {g_cAsm, nullptr, "Debugger.Source.RunTo"},
    {g_cAsm, nullptr, "Debugger.Source.Variable"},
    {g_cAsm, nullptr, "Debugger.Source.Watch"},
    {g_cAsmInternal, nullptr, nullptr},
    {g_cAsmInternal, nullptr, "Debugger.Watch"},
    {g_cAsmInternal, nullptr, "Debugger.Disassembler.Source"},
    {g_cAsmInternal, nullptr, "Debugger.Disassembler.Locate"},
    {g_cAsmInternal, nullptr, "Debugger.Disassembler.SetPC"},
    {g_cAsmInternal, nullptr, "Debugger.Disassembler.RunTo"},
    {g_cAsmInternal, nullptr, "Debugger.Disassembler.Break.Data"},
    {g_cAsmInternal, nullptr, "Debugger.Source.Variable"},
    {g_cAsmInternal, nullptr, "Debugger.Source.Watch"},
};

// A macro and not a constant, because adjacent string literals are joined at compile time and a
// pointer could not be. Row 0 thus holds ":/morvanth/vrn/debugger/res/breakpoint_24.png", a path
// in Qt's resource system.
#define ZELK_DEBUG_RES ":/morvanth/vrn/debugger/res/"
// Each number equals its row's position, from 0 to 61. The assertion after the table checks just
// the number of rows, so a swapped or doubled number would still compile. The second column of
// g_cActions uses these numbers: 36 there means debugger_start_small.png, and -1 matches no icon.
// BreakpointIcons has 62 slots and fixed meanings for several of them, so add at the end instead
// of renumbering, and raise iconCount and that array with it.
const DebugIcon g_cIcons[] = {
    {0, ZELK_DEBUG_RES "breakpoint_24.png"}, {1, ZELK_DEBUG_RES "breakpoint_address_24.png"},
    {2, ZELK_DEBUG_RES "breakpoint_source_24.png"}, {3, ZELK_DEBUG_RES "breakpoint_disabled_24.png"},
    {4, ZELK_DEBUG_RES "breakpoint_disabled_address_24.png"}, {5, ZELK_DEBUG_RES "breakpoint_disabled_source_24.png"},
    {6, ZELK_DEBUG_RES "breakpoint_pending_24.png"}, {7, ZELK_DEBUG_RES "breakpoint_error_24.png"},
    {8, ZELK_DEBUG_RES "breakpoint_part_24.png"}, {9, ZELK_DEBUG_RES "breakpoint_insufficent_24.png"},
    {10, ZELK_DEBUG_RES "tracepoint_in_24.png"}, {11, ZELK_DEBUG_RES "tracepoint_out_24.png"},
    {12, ZELK_DEBUG_RES "tracepoint_in_address_24.png"}, {13, ZELK_DEBUG_RES "tracepoint_out_address_24.png"},
    {14, ZELK_DEBUG_RES "tracepoint_in_source_24.png"}, {15, ZELK_DEBUG_RES "tracepoint_out_source_24.png"},
    {16, ZELK_DEBUG_RES "tracepoint_in_pending_24.png"}, {17, ZELK_DEBUG_RES "tracepoint_out_pending_24.png"},
    {18, ZELK_DEBUG_RES "debug_mode.png"}, {19, ZELK_DEBUG_RES "debugger_attach_x2.png"},
    {20, ZELK_DEBUG_RES "debugger_breakpoints.png"}, {21, ZELK_DEBUG_RES "debugger_cancel_x2.png"},
    {22, ZELK_DEBUG_RES "debugger_clean_x2.png"}, {23, ZELK_DEBUG_RES "debugger_continue_small.png"},
    {24, ZELK_DEBUG_RES "debugger_continue_x2.png"}, {25, ZELK_DEBUG_RES "debugger_continue_small_alt.png"},
    {26, ZELK_DEBUG_RES "debugger_deploy_x2.png"}, {27, ZELK_DEBUG_RES "debugger_pause_small.png"},
    {28, ZELK_DEBUG_RES "debugger_pause_x2.png"}, {29, ZELK_DEBUG_RES "debugger_continue_small_outline.png"},
    {30, ZELK_DEBUG_RES "debugger_continue_small_outline_alt.png"},
    {31, ZELK_DEBUG_RES "debugger_sleeping_small_outline.png"}, {32, ZELK_DEBUG_RES "debugger_pause_small_outline.png"},
    {33, ZELK_DEBUG_RES "debugger_panic.png"}, {34, ZELK_DEBUG_RES "debugger_restart_small.png"},
    {35, ZELK_DEBUG_RES "debugger_restart_x2.png"}, {36, ZELK_DEBUG_RES "debugger_start_small.png"},
    {37, ZELK_DEBUG_RES "debugger_start_x2.png"}, {38, ZELK_DEBUG_RES "debugger_stepinto_small.png"},
    {39, ZELK_DEBUG_RES "debugger_stepout_small.png"}, {40, ZELK_DEBUG_RES "debugger_stepover_small.png"},
    {41, ZELK_DEBUG_RES "debugger_stop_small.png"}, {42, ZELK_DEBUG_RES "debugger_stop_x2.png"},
    {43, ZELK_DEBUG_RES "debugger_disassembler.png"}, {44, ZELK_DEBUG_RES "debugger_source.png"},
    {45, ZELK_DEBUG_RES "debugger_variable.png"}, {46, ZELK_DEBUG_RES "location_16.png"},
    {47, ZELK_DEBUG_RES "location_disabled_16.png"}, {48, ZELK_DEBUG_RES "tracepoint.png"},
    {49, ZELK_DEBUG_RES "watchpoint.png"}, {50, ZELK_DEBUG_RES "instruction_pointer_csl.png"},
    {51, ZELK_DEBUG_RES "instruction_pointer_rsl.png"}, {52, ZELK_DEBUG_RES "instruction_pointer_disabled.png"},
    {53, ZELK_DEBUG_RES "connected.png"}, {54, ZELK_DEBUG_RES "disconnected.png"},
    {55, ZELK_DEBUG_RES "reload.png"}, {56, ZELK_DEBUG_RES "search.png"},
    {57, ZELK_DEBUG_RES "up.png"}, {58, ZELK_DEBUG_RES "down.png"},
    {59, ZELK_DEBUG_RES "reload.png"}, {60, ZELK_DEBUG_RES "symbol_ok.png"},
    {61, ZELK_DEBUG_RES "symbol_error.png"},
};
#undef ZELK_DEBUG_RES
// clang-format on

static_assert(sizeof(g_cIcons) / sizeof(g_cIcons[0]) == DebugActions::iconCount, "one entry per icon");

} // namespace

// The table has no end row: read no further than actionCount. It lives as long as the program, so
// the pointer may be kept and must not be freed.
const Plugin::ActionDescriptor* DebugActions::actions()
{
    return g_cActions;
}

// The division works just where the array itself is visible; on the pointer from actions, sizeof
// would give the size of a pointer. A row added to the table is counted without a change here.
std::size_t DebugActions::actionCount()
{
    return sizeof(g_cActions) / sizeof(g_cActions[0]);
}

// Rows of one menu stand together; the length is menuPlacementCount.
const MenuPlacement* DebugActions::menuPlacements()
{
    return g_cMenus;
}

// Counts the rows with a null id as well, so it is higher than the number of commands placed.
std::size_t DebugActions::menuPlacementCount()
{
    return sizeof(g_cMenus) / sizeof(g_cMenus[0]);
}

// Has no count function beside it: the length is DebugActions::iconCount, which the assertion ties
// to the table.
const DebugIcon* DebugActions::icons()
{
    return g_cIcons;
}

// The length is actionSlotCount, which is lower than actionCount, so the two tables cannot be
// walked with one index.
const ActionSlot* DebugActions::actionSlotTable()
{
    return g_cSlots;
}

std::size_t DebugActions::actionSlotCount()
{
    return sizeof(g_cSlots) / sizeof(g_cSlots[0]);
}

// Returns the untranslated text, the same one the BreakDelete row points to.
const char* DebugActions::deleteBreakpointText()
{
    return g_cDeleteBreakpoint;
}

// Goes through g_cActions from the top and compares each row's action, so the rows may stand in
// any order. For Continue, the six rows before it fail and the seventh gives "Debugger.Continue".
// Were an action listed twice, the first row would win.
const char* DebugActions::commandId(Action in_eAction)
{
    for (const Plugin::ActionDescriptor& cRow : g_cActions)
        if (cRow.actionIndex == in_eAction)
            return cRow.id;
    // Reached for an action without a row; a caller has to check for null before using the result
    // as text.
    return nullptr;
}

} // namespace Morvanth::Vrn::Debugger
