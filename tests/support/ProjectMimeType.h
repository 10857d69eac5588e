#pragma once

#include "utils/MimeDatabase.h"

#include <QLatin1String>

// The project file's MIME type as the plug-in declares it, for tests that open project files without the plug-in.
namespace TestSupport {

const char g_cProjectMimeXml[] =
    "<?xml version='1.0'?>\n"
    "<mime-info xmlns='http://www.freedesktop.org/standards/shared-mime-info'>\n"
    "  <mime-type type='text/x-zelk-project'>\n"
    "    <sub-class-of type='text/plain'/>\n"
    "    <glob pattern='*.x2p' weight='20'/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

inline bool addProjectMimeType()
{
    return Utils::MimeDatabase::addMimeTypes(QLatin1String(g_cProjectMimeXml));
}

const char g_cWorkspaceMimeXml[] =
    "<?xml version='1.0'?>\n"
    "<mime-info xmlns='http://www.freedesktop.org/standards/shared-mime-info'>\n"
    "  <mime-type type='text/x-zelk-workspace'>\n"
    "    <sub-class-of type='text/plain'/>\n"
    "    <glob pattern='*.x2w' weight='20'/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

// The workspace file's MIME type, for tests that open workspaces without the plug-in.
inline bool addWorkspaceMimeType()
{
    return Utils::MimeDatabase::addMimeTypes(QLatin1String(g_cWorkspaceMimeXml));
}

const char g_cEditorMimeXml[] =
    "<?xml version='1.0'?>\n"
    "<mime-info xmlns='http://www.freedesktop.org/standards/shared-mime-info'>\n"
    "  <mime-type type='text/x-zelk-props'>\n"
    "    <sub-class-of type='text/plain'/>\n"
    "    <comment>Zelk Property Editor</comment>\n"
    "    <glob pattern='*.props'/>\n"
    "  </mime-type>\n"
    "  <mime-type type='text/x-zelk-asm'>\n"
    "    <sub-class-of type='text/x-qtcreator-generic-asm'/>\n"
    "    <comment>Zelk ASM Editor</comment>\n"
    "    <glob pattern='*.asm'/>\n"
    "  </mime-type>\n"
    "  <mime-type type='text/x-zelk-htf'>\n"
    "    <sub-class-of type='text/plain'/>\n"
    "    <comment>Zelk HTF Editor</comment>\n"
    "    <glob pattern='*.htf'/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

// The editors' file types as the plug-in declares them, for tests that create or open such files without it.
inline bool addEditorMimeTypes()
{
    return Utils::MimeDatabase::addMimeTypes(QLatin1String(g_cEditorMimeXml));
}

} // namespace TestSupport
