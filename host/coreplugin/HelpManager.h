#pragma once

#include "coreplugin/HelpManagerSignals.h"

#include <QStringList>

namespace Core {

// The IDE's help: the documentation files registered with it are kept in the user settings
// ("Help/RegisteredDocumentation") and so stay registered in later sessions. The files the user added
// himself are listed under "Help/UserDocumentation".
class HelpManager
{
public:
    using Signals = HelpManagerSignals;

    // Adds the files (as absolute, clean paths) that are not registered yet, and saves the list.
    static void registerDocumentation(const QStringList& in_cFiles);
    // Removes the registered files whose help namespace is one of those given.
    static void unregisterDocumentation(const QStringList& in_cNamespaces);
    static QStringList registeredDocumentation();
    static QStringList userDocumentationPaths();
    // The namespace a help file (".qch") declares; empty when the file cannot be read as one.
    static QString namespaceFromFile(const QString& in_cFile);
};

} // namespace Core
