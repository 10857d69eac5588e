/*
 * Keeps a map of decorations in step with a file that a reader thread polls. The constructor
 * starts run(), which goes through readInto() and readAwardsFile() to applyLine() for each line
 * after the first; decorations() hands out a copy of the latest map. Thread and object exchange
 * their data through Shared, with one mutex for the map and another for the pointer back to the
 * owner.
 */
#include "vrn/plugin/Awards.h"

#include "vrn/plugin/SharedLocations.h"
#include "vrn/plugin/VersionText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <mutex>

namespace Morvanth::Helper {

// Held by both the object and the thread's callable, so a thread that outlasts the destructor's
// bounded wait still has its data. The path is set before the thread starts and then only read,
// hence without a lock.
struct Awards::Shared
{
    QString m_cPath;
    mutable std::mutex m_cMapMutex;
    Decorations m_cMap;
    std::mutex m_cOwnerMutex;
    Awards* m_pOwner = nullptr;
};

namespace {

// What tells a changed file: its time and size; no value while it cannot be found.
std::optional<QPair<QDateTime, qint64>> fileStamp(const QString& in_cPath)
{
    const QFileInfo cInfo(in_cPath);
    if (!cInfo.exists())
        return std::nullopt;
    return qMakePair(cInfo.lastModified(), cInfo.size());
}

} // namespace

Awards* Awards::s_pInstance = nullptr;

Awards::Awards(const QString& in_cIdentity)
{
    delete s_pInstance;
    s_pInstance = this;
    m_cDataFile = SharedLocations::decorationsFile(in_cIdentity);
    m_pShared = std::make_shared<Shared>();
    m_pShared->m_cPath = m_cDataFile;
    m_pShared->m_pOwner = this;
    if (!m_cDataFile.isEmpty())
        m_cThread.start([pShared = m_pShared](ShareThread::Control& in_cControl) { run(pShared, in_cControl); });
}

Awards::~Awards()
{
    {
        // Cleared before stop(), whose wait is bounded: a late reading then finds no owner to
        // signal. Taking the mutex also waits out an emission in progress.
        std::lock_guard<std::mutex> cLock(m_pShared->m_cOwnerMutex);
        m_pShared->m_pOwner = nullptr;
    }
    m_cThread.stop();
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

Awards* Awards::instance()
{
    return s_pInstance;
}

Awards::Decorations Awards::decorations() const
{
    std::lock_guard<std::mutex> cLock(m_pShared->m_cMapMutex);
    return m_pShared->m_cMap;
}

QString Awards::dataFile() const
{
    return m_cDataFile;
}

bool Awards::isWatching() const
{
    return m_cThread.isRunning();
}

std::optional<Awards::Decorations> Awards::readAwardsFile(const QString& in_cPath)
{
    QFile cFile(in_cPath);
    if (!cFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    Decorations cMap;
    cFile.readLine();
    for (;;) {
        const QByteArray cLine = cFile.readLine();
        // A blank line still holds its line break, so only the end of the file or a failed read
        // ends the loop.
        if (cLine.isEmpty())
            break;
        applyLine(QString::fromUtf8(cLine), cMap);
    }
    return cMap;
}

void Awards::run(const std::shared_ptr<Shared>& in_pShared, ShareThread::Control& in_cControl)
{
    // Taken before the reading, so that a write during it shows as a new stamp at the next look.
    auto cStamp = fileStamp(in_pShared->m_cPath);
    if (!readInto(*in_pShared))
        return;
    while (in_cControl.pause(pollMs)) {
        const auto cNow = fileStamp(in_pShared->m_cPath);
        if (!cNow || cNow == cStamp)
            continue;
        cStamp = cNow;
        readInto(*in_pShared);
    }
}

bool Awards::readInto(Shared& in_cShared)
{
    std::optional<Decorations> cMap = readAwardsFile(in_cShared.m_cPath);
    if (!cMap)
        return false;
    {
        std::lock_guard<std::mutex> cLock(in_cShared.m_cMapMutex);
        in_cShared.m_cMap = *cMap;
    }
    // The map mutex is already released here, so a directly connected slot can call decorations().
    std::lock_guard<std::mutex> cLock(in_cShared.m_cOwnerMutex);
    if (in_cShared.m_pOwner)
        emit in_cShared.m_pOwner->awardsChanged();
    return true;
}

void Awards::applyLine(const QString& in_cLine, Decorations& in_cMap)
{
    if (in_cLine.startsWith(QLatin1String("//")))
        return;
    const QStringList cFields = in_cLine.split(QLatin1String(",,"));
    if (cFields.size() < 8)
        return;
    const QString& cGate = cFields[0];
    const qint64 nGate = cGate.mid(2).toLongLong();
    const bool bFromBuild = cGate.startsWith(QLatin1Char('B'));
    // With buildNumber at 120, a gate starting with B keeps the line for 150 and drops it for 100;
    // any other gate keeps it for 100 and drops it for 150. Equal numbers keep it either way.
    if (bFromBuild ? nGate < Vrn::Plugin::buildNumber : nGate > Vrn::Plugin::buildNumber)
        return;

    Decoration cDecoration;
    cDecoration.m_cFont.setFamily(cFields[2]);
    const int nPoints = cFields[3].toInt();
    if (nPoints > 0)
        cDecoration.m_cFont.setPointSize(nPoints);
    const QString& cGlyph = cFields[4];
    // 'A' in apostrophes and the decimal code 65 both give A; a lone apostrophe gives a null
    // character.
    if (cGlyph.contains(QLatin1Char('\'')))
        cDecoration.m_cGlyph = cGlyph.size() > 1 ? cGlyph[1] : QChar();
    else
        cDecoration.m_cGlyph = QChar(ushort(cGlyph.toUInt()));
    cDecoration.m_nWidth = quint8(cFields[5].toInt());
    if (QColor::isValidColor(cFields[6]))
        cDecoration.m_cColour.setNamedColor(cFields[6]);
    cDecoration.m_cStyle = cFields[7];
    in_cMap.insert(cFields[1], cDecoration);
}

} // namespace Morvanth::Helper
