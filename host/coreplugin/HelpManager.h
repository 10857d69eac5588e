#pragma once

#include <QStringList>

namespace Core {

// The IDE's help: the documentation files registered with it are kept in the user settings
// ("Help/RegisteredDocumentation") and so stay registered in later sessions.
class HelpManager
{
public:
    // Adds the files (as absolute, clean paths) that are not registered yet, and saves the list.
    static void registerDocumentation(const QStringList& in_cFiles);
    static QStringList registeredDocumentation();
};

} // namespace Core
