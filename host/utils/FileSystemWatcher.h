#pragma once

#include "utils/FileStamp.h"

#include <QHash>
#include <QObject>

namespace Utils {

// Watches files and reports their changes. WatchModifiedDate reports a change only when the file's
// modification time moved (or the file went or came back); WatchAllChanges reports every change the
// system signals. A file replaced by renaming another over it stays watched. All watchers share one system
// watch per folder of their files (plus one on a file whose folder would not see all its changes: a symbolic
// link, a file with several names), so a path several of them watch costs nothing more (GUI thread only).
class FileSystemWatcher : public QObject
{
    Q_OBJECT

public:
    enum WatchMode { WatchModifiedDate = 0, WatchAllChanges = 1 };

    explicit FileSystemWatcher(QObject* in_pParent = nullptr);
    ~FileSystemWatcher() override;

    void addFile(const QString& in_cPath, WatchMode in_nMode);
    void addFiles(const QStringList& in_cPaths, WatchMode in_nMode);
    void removeFile(const QString& in_cPath);
    void removeFiles(const QStringList& in_cPaths);
    bool watchesFile(const QString& in_cPath) const;
    // The watched file as it was when added or last reported.
    FileStamp stamp(const QString& in_cPath) const;
    QStringList files() const;

signals:
    void fileChanged(const QString& in_cPath);

private:
    struct Entry
    {
        WatchMode nMode;
        FileStamp cStamp;
    };

    void report(const QString& in_cPath, const FileStamp& in_cStamp);

    QHash<QString, Entry> m_cFiles;
};

} // namespace Utils
