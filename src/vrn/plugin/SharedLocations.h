#pragma once

#include <QString>

namespace Morvanth::Helper {

// The shared folders that the decorations reader and the activity log use, and the file names in them.
// Both are off unless configured; nothing is read from, written to or copied into a shared folder then.
//
// Settings (environment variables of the IDE process, read at each call; unset or empty = off):
//   ZELK_DECORATIONS_FOLDER  absolute folder holding the decoration files "<machine value>.dat"
//   ZELK_ACTIVITY_FOLDER     absolute folder for the activity files "<machine value>.dat"; crash dump
//                            copies go to its subfolder "minidumps"
//   ZELK_NETWORK_DOMAIN      text the machine identity's domain must contain for either to be used
//                            (case-sensitive); unset or empty = any domain
//   ZELK_ACTIVITY_STATUS     the status word that starts every activity record; unset = empty
//   ZELK_LATEST_VERSION_FILE absolute path of the file that announces the newest IDE build to the home page
//   ZELK_EXCLUDED_ACTIVITY_HOST  machine name whose activity rows the home page's league leaves out
//
// File names are built from safe characters only, so that no part taken from the machine identity or a
// dump name can leave the configured folder. No function here touches the file system.
class SharedLocations
{
public:
    static QString decorationsFolder();
    static QString activityFolder();
    static QString networkDomain();
    static QString statusWord();
    static QString latestVersionFile();
    static QString excludedActivityHost();

    // The decoration file for an identity "<domain>:<machine value>"; empty when the folder is not
    // configured, the identity has not exactly two ':'-separated parts or its domain does not match.
    static QString decorationsFile(const QString& in_cIdentity);
    // The activity file for an identity; empty when the folder is not configured, the identity does not
    // contain the domain text or has no non-empty second ':'-separated part.
    static QString activityFile(const QString& in_cIdentity);
    // Where the copy of a crash dump goes; empty when the activity folder is not configured.
    static QString dumpCopyFile(const QString& in_cDumpName);

    // ASCII letters, digits, '-', '_' and '.' are kept, anything else becomes '_'; ".." and a leading
    // '.' become '_'. Empty for an empty name.
    static QString safeFileName(const QString& in_cName);

private:
    static QString setting(const char* in_pName);
    static QString fileIn(const QString& in_cFolder, const QString& in_cName);
};

} // namespace Morvanth::Helper
