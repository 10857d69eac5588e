/*
 * Tracks a kit load begun ahead of its step and decides whether its inputs changed before the step
 * came. After start(), the callables from beforeLoad() and afterLoad() run on the loading thread
 * while adopt() speaks for the step; whichever of load end and adoption comes second makes the
 * check. Both callables capture the Shared block of the latest start(), so they have to be fetched
 * after it, and they keep that block alive past end().
 */
#include "vrn/plugin/KitReadAhead.h"

#include "common/Parallel.h"
#include "config/Configurations.h"
#include "config/DevkitFunctions.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace Morvanth::Vrn::Plugin {

namespace {

// These two and the -1 of a failed watch are all at or below zero, so a single sign test tells a
// real handle from them.
constexpr std::intptr_t noWatchYet = 0;
constexpr std::intptr_t watchEnded = -2;

// The entry's modification time in milliseconds since the epoch as QFileInfo takes it (a broken link's own),
// without the local time conversions of QFileInfo::lastModified.
bool modifiedMSecs(const QString& in_cPath, qint64& out_nMSecs)
{
    const QByteArray cPath = QFile::encodeName(in_cPath);
    struct stat64 cStatus;
    if (stat64(cPath.constData(), &cStatus) != 0 && lstat64(cPath.constData(), &cStatus) != 0)
        return false;
    // 12 s and 345678901 ns give 12345. The cast comes first so that the product is computed in 64
    // bits.
    out_nMSecs = qint64(cStatus.st_mtim.tv_sec) * 1000 + cStatus.st_mtim.tv_nsec / 1000000;
    return true;
}

// Looks at direct entries only, so a change deeper down counts only if it also dates the subfolder
// itself. Entries whose time cannot be read are passed over, and a missing folder gives false.
bool folderChangedWithin(const QString& in_cFolder, qint64 in_nFromMs, qint64 in_nToMs)
{
    const QDir cDir(in_cFolder);
    for (const QString& cName : cDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        qint64 nModified = 0;
        if (!cName.endsWith(QLatin1String(".merge.chk"))
            && modifiedMSecs(cDir.filePath(cName), nModified) && nModified >= in_nFromMs
            && nModified < in_nToMs)
            return true;
    }
    return false;
}

QStringList installedKitFolders(const Config::Configurations& in_cModel)
{
    std::vector<std::string> cFolders;
    in_cModel.installedKitFolders(cFolders);
    QStringList cList;
    for (const std::string& cFolder : cFolders)
        cList << QString::fromUtf8(cFolder.c_str(), int(cFolder.size()));
    return cList;
}

} // namespace

struct KitReadAhead::Shared
{
    qint64 startMs = 0;
    // Set by the loading thread: 0 until the watch is made, -1 when it could not be made.
    std::atomic<std::intptr_t> watch{noWatchYet};
    // Guards stepMs, adopted and ended. outdated() reads stepMs without it, after its caller has
    // set adopted or seen it set under the mutex.
    std::mutex mutex;
    qint64 stepMs = 0;
    bool adopted = false;
    bool ended = false;

    // A watch that could not be made (the registry has no kits key) or was not made before this asks cannot
    // tell: taken as a change. The watch ends.
    bool outdated(const Config::Configurations& in_cModel)
    {
        const std::intptr_t nWatch = watch.load();
        const bool bRegistry = nWatch <= 0 || dk_kits_changed(DK_WATCH(nWatch)) != 0;
        unwatch();
        // The upper bound is exclusive, hence the 1: a start at 10000 and a step at 10400 cover
        // 9900 up to and including 10400. A registry change spares the look at the folders.
        return bRegistry || changedWithin(installedKitFolders(in_cModel), startMs - clockMarginMs, stepMs + 1);
    }

    // A watch the loading thread makes after this ends at once.
    void unwatch()
    {
        // The exchange hands the handle to one caller only, so it is released once even when both
        // threads get here.
        const std::intptr_t nWatch = watch.exchange(watchEnded);
        if (nWatch > 0)
            dk_unwatch_kits(DK_WATCH(nWatch));
    }
};

KitReadAhead::KitReadAhead() = default;

KitReadAhead::~KitReadAhead()
{
    end();
}

void KitReadAhead::start(const QString& in_cFolder, qint64 in_nStartMs)
{
    end();
    m_cFolder = in_cFolder;
    // A new block instead of a reset one: callables of an earlier load still hold theirs.
    m_pShared = std::make_shared<Shared>();
    m_pShared->startMs = in_nStartMs;
}

std::function<void()> KitReadAhead::beforeLoad() const
{
    return [pShared = m_pShared] {
        const std::intptr_t nWatch = std::intptr_t(dk_watch_kits());
        std::intptr_t nExpected = noWatchYet;
        // Fails when unwatch() came first and left watchEnded; the new handle is then stored
        // nowhere and has to be released here.
        if (!pShared->watch.compare_exchange_strong(nExpected, nWatch) && nWatch > 0)
            dk_unwatch_kits(DK_WATCH(nWatch));
    };
}

// Once: a later load is the step's own.
std::function<bool(const Config::Configurations&)> KitReadAhead::afterLoad() const
{
    return [pShared = m_pShared](const Config::Configurations& in_cModel) {
        {
            const std::lock_guard<std::mutex> lock(pShared->mutex);
            if (pShared->ended)
                return false;
            pShared->ended = true;
            // No step has come yet, so adopt() will find ended set and make the check itself.
            if (!pShared->adopted)
                return false;
        }
        return pShared->outdated(in_cModel);
    };
}

KitReadAhead::Adoption KitReadAhead::adopt(const QString& in_cFolder, qint64 in_nStepMs)
{
    if (!m_pShared || in_cFolder != m_cFolder) {
        end();
        return Adoption::Refused;
    }
    bool bEnded = false;
    {
        const std::lock_guard<std::mutex> lock(m_pShared->mutex);
        m_pShared->adopted = true;
        m_pShared->stepMs = in_nStepMs;
        // Read under the same lock that sets adopted: either the loading thread sees the adoption
        // or this side sees the end, so exactly one of them calls outdated().
        bEnded = m_pShared->ended;
    }
    if (!bEnded)
        return Adoption::Running;
    const bool bOutdated = m_pShared->outdated(*Config::Configurations::instance());
    end();
    return bOutdated ? Adoption::EndedOutdated : Adoption::Ended;
}

void KitReadAhead::end()
{
    if (m_pShared)
        m_pShared->unwatch();
    m_pShared.reset();
}

bool KitReadAhead::changedWithin(const QStringList& in_cFolders, qint64 in_nFromMs, qint64 in_nToMs)
{
    std::atomic<bool> bChanged{false};
    Common::forEachIndex(std::size_t(in_cFolders.size()), [&](std::size_t in_nIndex) {
        // The flag only spares further folder scans and carries no other data, so relaxed order is
        // enough; a stale read costs one extra scan.
        if (!bChanged.load(std::memory_order_relaxed)
            && folderChangedWithin(in_cFolders[int(in_nIndex)], in_nFromMs, in_nToMs))
            bChanged.store(true, std::memory_order_relaxed);
    });
    return bChanged.load();
}

} // namespace Morvanth::Vrn::Plugin
