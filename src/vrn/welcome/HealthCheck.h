#pragma once

#include "config/Configurations.h"
#include "vrn/welcome/HealthReport.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace Morvanth::Vrn::Welcome {

// Looks an installed kit, or a folder holding project workspaces, over for known problems and appends
// what it finds to a report as rich text: one fragment per finding, each ending in "<hr/>". It reads
// files and writes none. Each folder is walked once; paths are compared as cleaned absolute paths.
class HealthCheck
{
public:
    // Either may be missing: a null kit skips the kit's checks, an empty folder the folder's.
    HealthCheck(const Config::Configurations::Kit* in_pKit, const QString& in_cFolder);

    void run(HealthReport& io_cReport) const;

private:
    // The files of a walk, by the pattern they matched, in walk order.
    struct Files
    {
        QStringList helpFiles;
        QStringList mapFiles;
        QStringList projects;
        QStringList workspaces;
    };
    using GroupTable = QMap<QString, QStringList>;
    // What one project file gives: its findings, and the groups its configurations name in file order.
    struct ProjectFindings
    {
        HealthReport report;
        QStringList groups;
    };

    void checkSdkStatus(HealthReport& io_cReport) const;
    void checkMergedDescription(HealthReport& io_cReport, const Files& in_cFiles) const;
    void checkIdentities(HealthReport& io_cReport, const QString& in_cPath) const;
    void checkMappings(HealthReport& io_cReport) const;
    void checkHelpFiles(HealthReport& io_cReport, const Files& in_cFiles) const;
    void checkMapFiles(HealthReport& io_cReport, const Files& in_cFiles) const;
    void checkProjectFiles(HealthReport& io_cReport, const QStringList& in_cFiles, const QString& in_cExcluded) const;
    void checkWorkspaceFiles(HealthReport& io_cReport, const QStringList& in_cFiles, const QString& in_cExcluded) const;
    // Each project file is read once for both its markers and its groups; safe on any thread.
    static ProjectFindings readProjectFile(const QString& in_cPath);
    static void findMarkers(HealthReport& io_cReport, const QString& in_cPath, const QString& in_cKind,
                            const QStringList& in_cMarkers);
    static void findMarkers(HealthReport& io_cReport, const QString& in_cPath, QByteArray in_cContent,
                            const QString& in_cKind, const QStringList& in_cMarkers);
    static Files walk(const QString& in_cRoot, const QString& in_cMapFolder);
    static void walkFolder(const QString& in_cFolder, const QString& in_cMapFolder, Files& io_cFiles);
    static bool isExcluded(const QString& in_cPath, const QString& in_cExcluded);
    QString sdkFolder() const;
    QString templateFolder() const;

    const Config::Configurations::Kit* m_pKit;
    QString m_cFolder;
};

} // namespace Morvanth::Vrn::Welcome
