#pragma once

#include "coreplugin/HelpManagerSignals.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QUrl>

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

    // The pages of the registered help files that a keyword of theirs names ("qthelp://" links, anchors
    // kept), in registration order; the keyword is matched exactly.
    static QList<QUrl> linksForKeyword(const QString& in_cKeyword);
    // The contents of a "qthelp://namespace/folder/file" page of a registered help file; empty when none
    // has it.
    static QByteArray fileData(const QUrl& in_cUrl);
    // Shows the page in the help viewer, which is made on first use.
    static void showHelpUrl(const QUrl& in_cUrl);
};

} // namespace Core
