#pragma once

#include "coreplugin/HelpItem.h"
#include "coreplugin/HelpManagerSignals.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QUrl>

class QWidget;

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
    // The tables of contents of the registered help files, as a page of links to their pages.
    static QString contentsPage();
    // Shows that page in the help viewer.
    static void showContents();

    // Context help: the context object (an editor included) whose widget holds the focus widget, else the
    // current editor, is asked for its help; empty when it does not answer.
    static HelpItem contextHelpFor(QWidget* in_pFocus);
    // The page of a help item: a "qthelp://" link as it stands, else the first page its keyword names.
    static QUrl urlForItem(const HelpItem& in_cItem);
    // Shows the page of the focused context's help; false when there is none.
    static bool showContextHelp();
};

} // namespace Core
