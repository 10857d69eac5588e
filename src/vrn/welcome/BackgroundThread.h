#pragma once

#include "vrn/welcome/ActivityRecord.h"

#include <QThread>

namespace Morvanth::Vrn::Welcome {

// Reads the shared latest-version file and the newest activity file for the projects pane, off the GUI
// thread. Each run works on its own copy of the records it is started with and hands the merged list back
// through userDataAvailable; it touches nothing of the pane, so a pane that stops waiting for it (a share
// that never answers) can leave it to finish on its own.
class BackgroundThread : public QThread
{
    Q_OBJECT

public:
    struct Sources
    {
        QString latestVersionFile;
        QString activityFolder;
        QString excludedHost;
    };

    BackgroundThread();

    // Starts a run over the records unless one is running; false when one is.
    bool start(const Sources& in_cSources, const ActivityRecords& in_cRecords);
    // For the owner that goes: waits up to in_nMs; a run still busy then deletes the thread when it ends.
    void release(int in_nMs);

    // The installer link of a build newer than the running one; empty for none, for an unreadable file,
    // or for a link that names no existing file or folder.
    static QString readLatestVersion(const QString& in_cFile);
    // Merges the rows of the newest activity file of the folder into the records, prunes and sorts them;
    // false (records untouched) when the folder has no activity file or it cannot be opened.
    static bool readActivityLogs(const QString& in_cFolder, const QString& in_cExcludedHost, const QDateTime& in_cNow,
                                 ActivityRecords& io_cRecords);

    // The running IDE's own build: only later builds are announced.
    static constexpr quint64 ownBuild = 3477073;

signals:
    void newVersionAvailable(const QString& in_cLink);
    void userDataAvailable(const Morvanth::Vrn::Welcome::ActivityRecords& in_cRecords);

protected:
    void run() override;

private:
    Sources m_cSources;
    ActivityRecords m_cRecords;
};

} // namespace Morvanth::Vrn::Welcome
