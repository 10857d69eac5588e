/*
 * Defines the string ids under which contexts, menus, groups and commands are registered and
 * looked up. The arrays are const at namespace scope and so have internal linkage in C++, which
 * lets several sources include them without duplicate definitions. The string identifies an item,
 * not the constant's name, and neighbouring constants may differ in their prefix.
 */
#pragma once

// Ids of the host's contexts, modes, menus, groups and commands.
namespace Core {
namespace Constants {

// ActionManager puts this id into each active context it builds, so actions registered without a
// context of their own can be current at any time.
const char C_GLOBAL[] = "Global Context";

const char MODE_WELCOME[] = "Welcome";
const char MODE_EDIT[] = "Edit";

// Shares one table with the menu ids in ActionManager and must therefore differ from them.
const char MENU_BAR[] = "QtCreator.MenuBar";
const char M_FILE[] = "QtCreator.Menu.File";
const char M_EDIT[] = "QtCreator.Menu.Edit";
const char M_EDIT_ADVANCED[] = "QtCreator.Menu.Edit.Advanced";
const char M_BUILD[] = "ProjectExplorer.Menu.Build";
const char M_DEBUG[] = "ProjectExplorer.Menu.Debug";
const char M_TOOLS[] = "QtCreator.Menu.Tools";
const char M_WINDOW[] = "QtCreator.Menu.Window";
const char M_WINDOW_VIEWS[] = "QtCreator.Menu.Window.Views";
const char M_HELP[] = "QtCreator.Menu.Help";

// Every container has the three default groups, in this order, before the groups appended to it.
const char G_DEFAULT_ONE[] = "QtCreator.Group.Default.One";
// Items added without a valid group id go here.
const char G_DEFAULT_TWO[] = "QtCreator.Group.Default.Two";
const char G_DEFAULT_THREE[] = "QtCreator.Group.Default.Three";

const char G_FILE_OPEN[] = "QtCreator.Group.File.Open";
const char G_FILE_PROJECT[] = "QtCreator.Group.File.Project";
const char G_FILE_SAVE[] = "QtCreator.Group.File.Save";
const char G_FILE_PRINT[] = "QtCreator.Group.File.Print";
const char G_FILE_OTHER[] = "QtCreator.Group.File.Other";
const char G_EDIT_OTHER[] = "QtCreator.Group.Edit.Other";
const char G_BUILD_RUN[] = "ProjectExplorer.Group.Run";
const char G_DEBUG_GENERAL[] = "Debugger.Group.General";
const char G_TOOLS_OPTIONS[] = "QtCreator.Group.Tools.Options";
const char G_WINDOW_VIEWS[] = "QtCreator.Group.Window.Views";
const char G_WINDOW_OTHER[] = "QtCreator.Group.Window.Other";
const char G_HELP_HELP[] = "QtCreator.Group.Help.Help";
const char G_HELP_ABOUT[] = "QtCreator.Group.Help.About";

const char NEW[] = "QtCreator.New";
const char SAVE[] = "QtCreator.Save";
const char SAVEAS[] = "QtCreator.SaveAs";
const char SAVEALL[] = "QtCreator.SaveAll";
const char CLOSE[] = "QtCreator.Close";
const char EXIT[] = "QtCreator.Exit";
const char OPTIONS[] = "QtCreator.Options";
// A prefix, not a complete id: ActionContainer::addSeparator adds a running number to it.
const char SEPARATOR[] = "QtCreator.Separator.";

const char COPY[] = "QtCreator.Copy";
const char GOTO[] = "QtCreator.Goto";
const char SELECT_ENCODING[] = "TextEditor.SelectEncoding";
const char LINE_FILTER[] = "Line in current document";

} // namespace Constants
} // namespace Core
