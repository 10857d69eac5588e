#pragma once

#include <QFutureInterface>
#include <QFutureWatcher>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <string>

namespace Morvanth::Vrn {

// The background copy of a template folder (or file) into a new project: a thread that waits a while, copies
// without overwriting, shows its progress as a task in the host's progress area (where it can be cancelled)
// and deletes itself when it ends. While copies run, closing the IDE asks first.
class FileCopy : public QThread
{
    Q_OBJECT

public:
    // The wait before the first file is copied, in milliseconds.
    explicit FileCopy(unsigned long in_nWaitMs = 5000);
    ~FileCopy() override;

    // Prepares the copy and shows its task; false, with nothing prepared, when nothing exists at the source.
    // The thread is started by the caller.
    bool start(const QString& in_cTitle, const QString& in_cSource, const QString& in_cDestination, bool in_bOverwrite,
               const QStringList& in_cExclusions);
    using QThread::start;

    QFuture<void> future() { return m_cFuture.future(); }

    // The IDE's pre-close listener: true when no copy runs or the user agrees; then the running copies are
    // stopped and joined before it answers.
    static bool confirmClose();
    static int runningCopies();

protected:
    void run() override;

private slots:
    void onCancelCopying();

private:
    static bool reportProgress(void* in_pContext, const std::string& in_cName, std::uint64_t in_nCount);
    void waitBeforeCopying() const;
    bool isExcluded(const QString& in_cPath) const;
    // The source files, not excluded, that have no file at their target.
    int missingFiles(const QString& in_cSource, const QString& in_cDestination) const;
    void onThreadFinished();

    QFutureInterface<void> m_cFuture;
    QFutureWatcher<void> m_cWatcher;
    QString m_cSource;
    QString m_cDestination;
    QStringList m_cExclusions;
    std::atomic<bool> m_bCancelled{false};
    bool m_bOverwrite = false;
    unsigned long m_nWaitMs;
    // Written by the copy thread before it finishes, read after.
    int m_nMissing = 0;
};

} // namespace Morvanth::Vrn
