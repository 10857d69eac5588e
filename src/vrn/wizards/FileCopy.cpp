/*
 * Copies a file or folder on its own thread and shows the work as a task that can be cancelled.
 * start() stores the arguments, registers the task and connects the signals, but does not launch
 * the thread; run() then waits, counts, copies and checks the result. A cancel can show up in
 * m_bCancelled or in the future, so both are tested throughout. The running copies are listed in
 * g_cRunning, which confirmClose() uses to hold up closing the IDE.
 */
#include "vrn/wizards/FileCopy.h"

#include "common/FileFunctions.h"

#include "coreplugin/ICore.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/ProgressManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

namespace Morvanth::Vrn {

namespace {

// The copies inside run, changed under the lock (a standard mutex, which thread checkers see).
std::mutex g_cLock;
QList<FileCopy*> g_cRunning;
// GUI thread only.
bool g_bCloseListenerInstalled = false;
bool g_bQuestionOpen = false;

} // namespace

FileCopy::FileCopy(unsigned long in_nWaitMs) : m_nWaitMs(in_nWaitMs)
{
    // The listener is a static function that covers all copies, so the first object installs it
    // once for the whole process.
    if (!g_bCloseListenerInstalled) {
        g_bCloseListenerInstalled = true;
        Core::ICore::addPreCloseListener(&FileCopy::confirmClose);
    }
}

// A copy prepared but never run leaves no task behind.
FileCopy::~FileCopy()
{
    if (m_cFuture.isStarted() && !m_cFuture.isFinished()) {
        m_cFuture.reportCanceled();
        m_cFuture.reportFinished();
    }
}

bool FileCopy::start(const QString& in_cTitle, const QString& in_cSource, const QString& in_cDestination,
                     bool in_bOverwrite, const QStringList& in_cExclusions)
{
    // Returns before a task or connection exists, so after false the object does not delete itself
    // and stays with the caller. After true, it is deleted once its thread has finished.
    if (!QFileInfo::exists(in_cSource))
        return false;
    m_cSource = in_cSource;
    m_cDestination = in_cDestination;
    m_bOverwrite = in_bOverwrite;
    m_cExclusions = in_cExclusions;
    // The files are counted on the copy thread; until then the task shows that it is busy.
    m_cFuture.setProgressRange(0, 0);
    Core::ProgressManager::addTask(m_cFuture.future(), in_cTitle, "Vrn.FileCopy",
                                   Core::ProgressManager::ShowInApplicationIcon);
    m_bCancelled = false;
    m_cWatcher.setFuture(m_cFuture.future());
    connect(&m_cWatcher, &QFutureWatcherBase::canceled, this, &FileCopy::onCancelCopying, Qt::UniqueConnection);
    m_cFuture.reportStarted();
    // The signal comes from the copy thread, but the slots run in the thread this object lives in.
    // The report is connected before deleteLater, so it still finds the object alive; unique
    // connections keep a repeated start() from doubling them.
    connect(this, &QThread::finished, this, &FileCopy::onThreadFinished, Qt::UniqueConnection);
    connect(this, &QThread::finished, this, &QObject::deleteLater, Qt::UniqueConnection);
    return true;
}

void FileCopy::run()
{
    {
        // Listed before the wait, so a copy that is still waiting already counts as running.
        const std::lock_guard<std::mutex> cLock(g_cLock);
        g_cRunning.append(this);
    }
    waitBeforeCopying();
    // A cancel during the wait may reach the future before its handler sets the flag.
    if (!m_bCancelled && !m_cFuture.isCanceled()) {
        const std::uint64_t nFiles = Common::File::countFiles(m_cSource.toStdString());
        // One step more than the files: the last step carries the closing text.
        m_cFuture.setProgressRange(0, int(std::min<std::uint64_t>(nFiles, INT_MAX - 1) + 1));
        std::vector<std::string> cExclusions;
        for (const QString& cPrefix : qAsConst(m_cExclusions))
            cExclusions.push_back(cPrefix.toStdString());
        Common::File::copyDirectory(m_cSource.toStdString(), m_cDestination.toStdString(), m_bOverwrite, cExclusions,
                                    &FileCopy::reportProgress, this);
    }
    // A cancelled copy is not checked for missing files, as gaps are expected there.
    if (m_bCancelled || m_cFuture.isCanceled()) {
        m_cFuture.reportCanceled();
    } else {
        m_nMissing = missingFiles(m_cSource, m_cDestination);
        m_cFuture.setProgressValueAndText(m_cFuture.progressMaximum(),
                                          m_nMissing ? tr("Copy incomplete: %1 files not copied").arg(m_nMissing)
                                                     : tr("Copy Complete"));
    }
    m_cFuture.reportFinished();
    const std::lock_guard<std::mutex> cLock(g_cLock);
    g_cRunning.removeAll(this);
}

// Sleeps in slices of at most 50 ms so that a cancel is noticed soon: a wait of 120 ms takes about
// 50, 50 and 20. Should the time run out between the two clock readings, the unsigned difference
// wraps to a huge value and the minimum still limits the sleep to 50.
void FileCopy::waitBeforeCopying() const
{
    QElapsedTimer cTimer;
    cTimer.start();
    while (!m_bCancelled && !m_cFuture.isCanceled() && cTimer.elapsed() < qint64(m_nWaitMs))
        QThread::msleep(std::min<unsigned long>(50, m_nWaitMs - static_cast<unsigned long>(cTimer.elapsed())));
}

// Static so that it can serve as a plain callback, with the object coming back as the context
// pointer. The result is false once a cancel is seen. The count is capped one below INT_MAX, in
// step with the range set in run().
bool FileCopy::reportProgress(void* in_pContext, const std::string& in_cName, std::uint64_t in_nCount)
{
    auto* pCopy = static_cast<FileCopy*>(in_pContext);
    pCopy->m_cFuture.setProgressValueAndText(int(std::min<std::uint64_t>(in_nCount, INT_MAX - 1)),
                                             tr("Copying %1").arg(QString::fromStdString(in_cName)));
    return !pCopy->m_bCancelled && !pCopy->m_cFuture.isCanceled();
}

// Ends the task at once, while the thread may still be busy; run() sees the flag at its next test.
void FileCopy::onCancelCopying()
{
    m_bCancelled = true;
    m_cFuture.reportCanceled();
    m_cFuture.reportFinished();
}

bool FileCopy::isExcluded(const QString& in_cPath) const
{
    return std::any_of(m_cExclusions.begin(), m_cExclusions.end(), [&in_cPath](const QString& in_cExcluded) {
        return Common::File::isExcludedPath(in_cPath, in_cExcluded);
    });
}

// Counts source files that have no counterpart at the destination, by existence alone; sizes and
// contents are not compared. If a folder holds a.c, b.c and sub/c.c and only sub was not copied,
// the sum is 0 + 0 + 1 = 1. A missing folder adds nothing itself, only the files in it.
int FileCopy::missingFiles(const QString& in_cSource, const QString& in_cDestination) const
{
    const QFileInfo cSource(in_cSource);
    if (isExcluded(in_cSource) || isExcluded(in_cDestination))
        return 0;
    if (!cSource.isDir())
        return QFileInfo::exists(in_cDestination) ? 0 : 1;
    int nMissing = 0;
    const QDir cFolder(in_cSource);
    for (const QFileInfo& cEntry : cFolder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // A linked folder may lead back up the tree.
        if (cEntry.isDir() && cEntry.isSymLink())
            continue;
        nMissing += missingFiles(cEntry.filePath(), in_cDestination + QLatin1Char('/') + cEntry.fileName());
    }
    return nMissing;
}

void FileCopy::onThreadFinished()
{
    if (!m_nMissing)
        return;
    Core::MessageManager::write(tr("WARNING: copy of '%1' to '%2' is incomplete: %3 files not copied")
                                    .arg(QDir::toNativeSeparators(m_cSource), QDir::toNativeSeparators(m_cDestination))
                                    .arg(m_nMissing),
                                Core::MessageManager::Flash);
}

int FileCopy::runningCopies()
{
    const std::lock_guard<std::mutex> cLock(g_cLock);
    return g_cRunning.size();
}

// True lets the IDE close. exec() runs its own event loop, so a second close request can arrive
// while the question is open; it is refused instead of opening another box.
bool FileCopy::confirmClose()
{
    if (g_bQuestionOpen)
        return false;
    if (runningCopies() == 0)
        return true;
    g_bQuestionOpen = true;
    QMessageBox cBox(QMessageBox::Question, QStringLiteral("Copying Files"),
                     QStringLiteral("Are you sure you wish to close the IDE?\n\n"
                                    "Interrupting this operation may result in an unusable project."),
                     QMessageBox::Yes | QMessageBox::No);
    const bool bYes = cBox.exec() == QMessageBox::Yes;
    g_bQuestionOpen = false;
    if (!bYes)
        return false;
    // No event is handled from here on, so no copy deletes itself before it is joined.
    std::vector<FileCopy*> cRunning;
    {
        // The list is copied so that the lock is released before wait(): run() needs the same lock
        // to take itself off the list, and holding it here would block both threads for good.
        const std::lock_guard<std::mutex> cLock(g_cLock);
        cRunning.assign(g_cRunning.begin(), g_cRunning.end());
    }
    // All copies are cancelled before the first wait, so they wind down side by side and not one
    // after another.
    for (FileCopy* pCopy : cRunning)
        pCopy->onCancelCopying();
    for (FileCopy* pCopy : cRunning)
        pCopy->wait();
    return true;
}

} // namespace Morvanth::Vrn
