#include "coreplugin/HelpManager.h"

#include "coreplugin/ICore.h"

#include <QDir>
#include <QSettings>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>

namespace Core {

namespace {

const char g_cKey[] = "Help/RegisteredDocumentation";
const char g_cUserKey[] = "Help/UserDocumentation";

void store(const QStringList& in_cFiles)
{
    QSettings* pSettings = ICore::settings();
    pSettings->setValue(QLatin1String(g_cKey), in_cFiles);
    pSettings->sync();
    emit HelpManager::Signals::instance()->documentationChanged();
}

} // namespace

void HelpManager::registerDocumentation(const QStringList& in_cFiles)
{
    QStringList cRegistered = registeredDocumentation();
    const int nBefore = cRegistered.size();
    for (const QString& cFile : in_cFiles) {
        const QString cPath = QDir::cleanPath(QFileInfo(cFile).absoluteFilePath());
        if (!cRegistered.contains(cPath))
            cRegistered.append(cPath);
    }
    if (cRegistered.size() != nBefore)
        store(cRegistered);
}

void HelpManager::unregisterDocumentation(const QStringList& in_cNamespaces)
{
    QStringList cRegistered = registeredDocumentation();
    const int nBefore = cRegistered.size();
    cRegistered.erase(std::remove_if(cRegistered.begin(), cRegistered.end(),
                                     [&](const QString& in_cFile) {
                                         const QString cNamespace = namespaceFromFile(in_cFile);
                                         return !cNamespace.isEmpty() && in_cNamespaces.contains(cNamespace);
                                     }),
                      cRegistered.end());
    if (cRegistered.size() != nBefore)
        store(cRegistered);
}

QStringList HelpManager::userDocumentationPaths()
{
    return ICore::settings()->value(QLatin1String(g_cUserKey)).toStringList();
}

// A help file is an SQLite database; its namespace is the one row of its namespace table.
QString HelpManager::namespaceFromFile(const QString& in_cFile)
{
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

} // namespace Core
