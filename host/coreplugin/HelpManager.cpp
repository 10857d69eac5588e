/*
 * Keeps the list of registered help files in the settings and answers help requests by querying
 * each of them as an SQLite database. Keywords become qthelp URLs, and those URLs lead back to
 * page data, both through one shared query helper. Context help runs from the focused widget to a
 * context object, from its help item to a URL, and from there to a single reused viewer window.
 * Nothing is cached: the settings and files are read anew on each request.
 */
#include "coreplugin/HelpManager.h"

#include "coreplugin/EditorManager.h"
#include "coreplugin/HelpViewer.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IEditor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QSettings>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <functional>

namespace Core {

namespace {

const char g_cKey[] = "Help/RegisteredDocumentation";
const char g_cUserKey[] = "Help/UserDocumentation";

// Runs the query on each registered help file, read only; stops when the handler says so.
void queryHelpFiles(const QString& in_cQuery, const QVariantList& in_cValues,
                    const std::function<bool(QSqlQuery&)>& in_cHandler)
{
    // Files are visited in the order they were registered, which also orders the results; one that
    // no longer exists is skipped but stays registered.
    for (const QString& cFile : HelpManager::registeredDocumentation()) {
        if (!QFileInfo(cFile).isFile())
            continue;
        // A fresh name per use, since adding a database under a name already in use would replace
        // that connection.
        const QString cConnection = QUuid::createUuid().toString();
        bool bDone = false;
        {
            // The inner scope destroys the database and query objects before removeDatabase(),
            // which needs a connection that nothing uses any longer.
            QSqlDatabase cDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), cConnection);
            cDatabase.setDatabaseName(cFile);
            cDatabase.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (cDatabase.open()) {
                QSqlQuery cQuery(cDatabase);
                cQuery.prepare(in_cQuery);
                for (const QVariant& cValue : in_cValues)
                    cQuery.addBindValue(cValue);
                // The handler gets the query before its first row and must call next() itself. A
                // file where the query fails, for example for lack of a table, is passed over and
                // the next one is tried.
                if (cQuery.exec())
                    bDone = in_cHandler(cQuery);
                cQuery.finish();
                cDatabase.close();
            }
        }
        QSqlDatabase::removeDatabase(cConnection);
        if (bDone)
            return;
    }
}

// Closing the window deletes it, which clears the guarded pointer, so the next call makes a new
// one. The main window is its parent, yet the window flag keeps it a separate window.
HelpViewer* viewer()
{
    static QPointer<HelpViewer> s_pViewer;
    if (!s_pViewer) {
        s_pViewer = new HelpViewer(ICore::mainWindow());
        s_pViewer->setWindowFlags(Qt::Window);
        s_pViewer->setAttribute(Qt::WA_DeleteOnClose);
        s_pViewer->resize(800, 600);
    }
    return s_pViewer;
}

void store(const QStringList& in_cFiles)
{
    QSettings* pSettings = ICore::settings();
    pSettings->setValue(QLatin1String(g_cKey), in_cFiles);
    // Written out before the signal, so that listeners find the new list already stored.
    pSettings->sync();
    emit HelpManager::Signals::instance()->documentationChanged();
}

} // namespace

void HelpManager::registerDocumentation(const QStringList& in_cFiles)
{
    QStringList cRegistered = registeredDocumentation();
    const int nBefore = cRegistered.size();
    for (const QString& cFile : in_cFiles) {
        // Absolute, cleaned paths make different spellings of one file compare equal: "/a/b/../c"
        // and "/a/c" give a single entry.
        const QString cPath = QDir::cleanPath(QFileInfo(cFile).absoluteFilePath());
        if (!cRegistered.contains(cPath))
            cRegistered.append(cPath);
    }
    // Entries are only appended, so an equal size means nothing new, and neither a write nor a
    // signal is needed.
    if (cRegistered.size() != nBefore)
        store(cRegistered);
}

// Files are registered by path but removed by namespace, so each registered file is opened to read
// its name.
void HelpManager::unregisterDocumentation(const QStringList& in_cNamespaces)
{
    QStringList cRegistered = registeredDocumentation();
    const int nBefore = cRegistered.size();
    cRegistered.erase(std::remove_if(cRegistered.begin(), cRegistered.end(),
                                     [&](const QString& in_cFile) {
                                         const QString cNamespace = namespaceFromFile(in_cFile);
                                         // A file that is gone or unreadable has an empty
                                         // namespace and stays registered, whatever names are
                                         // given.
                                         return !cNamespace.isEmpty() && in_cNamespaces.contains(cNamespace);
                                     }),
                      cRegistered.end());
    if (cRegistered.size() != nBefore)
        store(cRegistered);
}

// A list of its own under a separate key; reading it does not touch the registered files.
QStringList HelpManager::userDocumentationPaths()
{
    return ICore::settings()->value(QLatin1String(g_cUserKey)).toStringList();
}

// A help file is an SQLite database; its namespace is the one row of its namespace table.
QString HelpManager::namespaceFromFile(const QString& in_cFile)
{
    // Missing files, files that cannot be opened and files without a namespace row all give an
    // empty string.
    if (!QFileInfo(in_cFile).isFile())
        return QString();
    const QString cConnection = QUuid::createUuid().toString();
    QString cNamespace;
    {
        QSqlDatabase cDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), cConnection);
        cDatabase.setDatabaseName(in_cFile);
        cDatabase.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (cDatabase.open()) {
            QSqlQuery cQuery(QStringLiteral("SELECT Name FROM NamespaceTable"), cDatabase);
            if (cQuery.next())
                cNamespace = cQuery.value(0).toString();
            cDatabase.close();
        }
    }
    QSqlDatabase::removeDatabase(cConnection);
    return cNamespace;
}

QStringList HelpManager::registeredDocumentation()
{
    return ICore::settings()->value(QLatin1String(g_cKey)).toStringList();
}

QList<QUrl> HelpManager::linksForKeyword(const QString& in_cKeyword)
{
    QList<QUrl> cLinks;
    queryHelpFiles(QStringLiteral("SELECT n.Name, f.Name, d.Name, i.Anchor FROM IndexTable i "
                                  "JOIN NamespaceTable n ON i.NamespaceId = n.Id "
                                  "JOIN FileNameTable d ON i.FileId = d.FileId "
                                  "JOIN FolderTable f ON d.FolderId = f.Id WHERE i.Name = ? ORDER BY i.Id"),
                   {in_cKeyword}, [&](QSqlQuery& io_cQuery) {
                       while (io_cQuery.next()) {
                           QUrl cUrl;
                           cUrl.setScheme(QStringLiteral("qthelp"));
                           cUrl.setHost(io_cQuery.value(0).toString());
                           cUrl.setPath(QLatin1Char('/') + io_cQuery.value(1).toString() + QLatin1Char('/')
                                        + io_cQuery.value(2).toString());
                           if (!io_cQuery.value(3).toString().isEmpty())
                               cUrl.setFragment(io_cQuery.value(3).toString());
                           // Drops a page and anchor already listed, keeping the first place it
                           // was found.
                           if (!cLinks.contains(cUrl))
                               cLinks << cUrl;
                       }
                       // False lets the search go on to the next file.
                       return false;
                   });
    return cLinks;
}

// A page is stored compressed, under its folder and file name, in the file of its namespace.
QByteArray HelpManager::fileData(const QUrl& in_cUrl)
{
    // The first path part is the folder and the rest is the file name, which may contain slashes
    // itself: "/doc/a/b.html" gives folder "doc" and name "a/b.html".
    const QString cPath = in_cUrl.path().mid(1);
    const int nSlash = cPath.indexOf(QLatin1Char('/'));
    // Refuses other schemes, and paths with no slash after the folder or with an empty folder
    // name.
    if (in_cUrl.scheme() != QLatin1String("qthelp") || nSlash <= 0)
        return QByteArray();
    QByteArray cData;
    queryHelpFiles(QStringLiteral("SELECT c.Data FROM FileDataTable c "
                                  "JOIN FileNameTable d ON d.FileId = c.Id "
                                  "JOIN FolderTable f ON d.FolderId = f.Id "
                                  "JOIN NamespaceTable n ON f.NamespaceId = n.Id "
                                  "WHERE n.Name = ? AND f.Name = ? AND d.Name = ?"),
                   {in_cUrl.host(), cPath.left(nSlash), cPath.mid(nSlash + 1)}, [&](QSqlQuery& io_cQuery) {
                       if (!io_cQuery.next())
                           return false;
                       // qUncompress() gives an empty array for damaged data; the search ends here
                       // all the same, because the page was found.
                       cData = qUncompress(io_cQuery.value(0).toByteArray());
                       return true;
                   });
    return cData;
}

void HelpManager::showHelpUrl(const QUrl& in_cUrl)
{
    HelpViewer* pViewer = viewer();
    pViewer->setSource(in_cUrl);
    pViewer->show();
    // Brings a viewer that was already open behind other windows to the front.
    pViewer->raise();
}

// A help file keeps its table of contents as one stream per namespace: depth, page (relative to the file's
// folder) and title per entry, in order.
QString HelpManager::contentsPage()
{
    QString cPage = QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1>").arg(QCoreApplication::translate("Core::HelpManager", "Contents"));
    int nEntries = 0;
    queryHelpFiles(QStringLiteral("SELECT n.Name, f.Name, c.Data FROM ContentsTable c "
                                  "JOIN NamespaceTable n ON c.NamespaceId = n.Id "
                                  "JOIN FolderTable f ON f.NamespaceId = n.Id ORDER BY c.Id"),
                   {}, [&](QSqlQuery& io_cQuery) {
                       while (io_cQuery.next()) {
                           // Links in the stream are relative, so this base of namespace and
                           // folder is put before each of them.
                           const QString cBase = QStringLiteral("qthelp://%1/%2/").arg(io_cQuery.value(0).toString(),
                                                                                       io_cQuery.value(1).toString());
                           QDataStream cStream(io_cQuery.value(2).toByteArray());
                           while (!cStream.atEnd()) {
                               qint32 nDepth = 0;
                               QString cLink;
                               QString cTitle;
                               cStream >> nDepth >> cLink >> cTitle;
                               // A cut-off or damaged stream ends here; the entries read so far
                               // stay on the page, and the next row is still read.
                               if (cStream.status() != QDataStream::Ok)
                                   break;
                               const QUrl cUrl(cBase + cLink);
                               // Depth sets the indent at 24 pixels a level, held between 0 and 8:
                               // depth 3 gives 72, depth 12 gives 192 and a negative one 0. Link
                               // and title are filled in by one arg() call, so a percent sequence
                               // such as %20 in the link is not taken for a placeholder.
                               cPage += QStringLiteral("<p style=\"margin-left:%1px\"><a href=\"%2\">%3</a></p>")
                                            .arg(qBound(0, nDepth, 8) * 24)
                                            .arg(cUrl.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                                 (cTitle.isEmpty() ? cLink : cTitle).toHtmlEscaped());
                               ++nEntries;
                           }
                       }
                       return false;
                   });
    if (!nEntries)
        cPage += QStringLiteral("<p>%1</p>").arg(QCoreApplication::translate("Core::HelpManager", "No help is installed."));
    return cPage + QStringLiteral("</body></html>");
}

void HelpManager::showContents()
{
    HelpViewer* pViewer = viewer();
    // A page of the history like any other: a page followed from it leads back to it.
    if (pViewer->source() == HelpViewer::contentsUrl())
        pViewer->reload();
    else
        pViewer->setSource(HelpViewer::contentsUrl());
    pViewer->show();
    pViewer->raise();
}

// Walks from the focused widget up through its parents, and the first one that is the widget of a
// context object decides, so the innermost context wins. When none matches, or nothing has the
// focus, the current editor is asked.
HelpItem HelpManager::contextHelpFor(QWidget* in_pFocus)
{
    QList<IContext*> cContexts = ICore::contextObjects();
    // Visible editors come after the registered contexts, so a registered one wins when both name
    // the same widget.
    for (IEditor* pEditor : EditorManager::visibleEditors())
        cContexts.append(pEditor);
    IContext* pTarget = EditorManager::currentEditor();
    for (QWidget* pWidget = in_pFocus; pWidget; pWidget = pWidget->parentWidget()) {
        const auto it = std::find_if(cContexts.cbegin(), cContexts.cend(),
                                     [pWidget](const IContext* in_pContext) { return in_pContext->widget() == pWidget; });
        if (it != cContexts.cend()) {
            pTarget = *it;
            break;
        }
    }
    HelpItem cAnswer;
    // The callback writes to a local variable by reference, so contextHelp() must call it before
    // returning. If it is not called, the answer stays empty.
    if (pTarget)
        pTarget->contextHelp([&cAnswer](const HelpItem& in_cItem) { cAnswer = in_cItem; });
    return cAnswer;
}

// A help id that is already a qthelp URL is used as it is; any other is looked up as a keyword,
// and the first link wins, which comes from the earliest registered file that has it. An empty URL
// means there is no help.
QUrl HelpManager::urlForItem(const HelpItem& in_cItem)
{
    if (in_cItem.isEmpty())
        return QUrl();
    if (in_cItem.helpId().startsWith(QLatin1String("qthelp://")))
        return QUrl(in_cItem.helpId());
    const QList<QUrl> cLinks = linksForKeyword(in_cItem.helpId());
    return cLinks.isEmpty() ? QUrl() : cLinks.constFirst();
}

bool HelpManager::showContextHelp()
{
    const QUrl cUrl = urlForItem(contextHelpFor(QApplication::focusWidget()));
    // No viewer is opened when nothing was found; the caller learns it from the result.
    if (cUrl.isEmpty())
        return false;
    showHelpUrl(cUrl);
    return true;
}

} // namespace Core
