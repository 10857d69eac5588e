/*
 * Defines plain character arrays that code registering a menu, group, mode or command shares with
 * code that looks it up, so both sides spell it alike. Being const at namespace scope, they exist
 * once per source file that includes them, so they are to be compared by content or as ids, not by
 * address.
 */
#pragma once

// Ids of the project explorer's step lists, views, modes, menus, commands and categories.
namespace ProjectExplorer {
namespace Constants {

const char BUILDSTEPS_BUILD[] = "ProjectExplorer.BuildSteps.Build";
const char BUILDSTEPS_CLEAN[] = "ProjectExplorer.BuildSteps.Clean";
const char BUILDSTEPS_DEPLOY[] = "ProjectExplorer.BuildSteps.Deploy";

const char PROJECTTREE_ID[] = "Projects";
const char C_PROJECT_TREE[] = "ProjectExplorer.ProjectTreeContext";
const char MODE_SESSION[] = "Project";

const char M_RECENTPROJECTS[] = "ProjectExplorer.Menu.Recent";
const char M_PROJECTCONTEXT[] = "Project.Menu.Project";
const char M_SUBPROJECTCONTEXT[] = "Project.Menu.SubProject";
const char M_FOLDERCONTEXT[] = "Project.Menu.Folder";
const char M_FILECONTEXT[] = "Project.Menu.File";
// The project and subproject menus both get the two project groups; the folder and file menus have
// one group each.
const char G_PROJECT_OPEN[] = "Project.Group.Open";
const char G_PROJECT_FILES[] = "Project.Group.Files";
const char G_FOLDER_FILES[] = "ProjectFolder.Group.Files";
const char G_FILE_OPEN[] = "ProjectFile.Group.Open";

const char OPEN[] = "ProjectExplorer.Open";
const char CLEARSESSION[] = "ProjectExplorer.ClearSession";
const char SHOWINGRAPHICALSHELL[] = "ProjectExplorer.ShowInGraphicalShell";

const char TASK_CATEGORY_COMPILE[] = "Task.Category.Compile";
const char TASK_CATEGORY_BUILDSYSTEM[] = "Task.Category.Buildsystem";
const char TASK_CATEGORY_DEPLOYMENT[] = "Task.Category.Deploy";

const char NORMAL_RUN_MODE[] = "RunConfiguration.NormalRunMode";
const char DEBUG_RUN_MODE[] = "RunConfiguration.DebugRunMode";

const char DESKTOP_DEVICE_TYPE[] = "Desktop";

} // namespace Constants
} // namespace ProjectExplorer
