/*
 * Owns a project's breakpoints in an ordered list and keeps an index over the same pointers for
 * lookups, so an addition or removal has to reach both. Changes go out as signals: set and unset
 * for one breakpoint, update for the list as a whole. Loading rebuilds the list from numbered
 * settings entries, passing each through the same duplicate check as any other addition; saving
 * writes the keys that loading reads. Handlers of the unset signal may change the list while it is
 * being worked on, which shapes the order of steps in removal, clearing and moving.
 */
#include "vrn/debugger/BreakpointHandler.h"

#include "common/FileFunctions.h"
#include "common/UserSettings.h"
#include "debugger/engine/AddressTracepoint.h"
#include "debugger/engine/DataBreakpoint.h"
#include "debugger/engine/SourceTracepoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace Morvanth::Vrn::Debugger {

using Morvanth::Common::File::UserSettings;
using Morvanth::Debugger::AddressTracepoint;
using Morvanth::Debugger::BreakpointContainer;
using Morvanth::Debugger::DataBreakpoint;
using Morvanth::Debugger::SourceTracepoint;

namespace {

const std::string s_cRoot = "breakpoints";
// A 64-bit address has at most 16 hex digits.
constexpr int s_nMaxPadding = 16;
// More stored entries than a project can sensibly hold are not read.
constexpr int s_nMaxEntries = 100000;

// Entry 3 has the prefix "breakpoints/3/", the key's own name follows.
std::string entryPrefix(int in_nIndex)
{
    return s_cRoot + "/" + std::to_string(in_nIndex) + "/";
}

std::string readString(const UserSettings& in_cSettings, const std::string& in_cKey)
{
    std::string cValue;
    in_cSettings.getString(in_cKey, cValue);
    return cValue;
}

// The default is in place before the read, so it is the result whenever the read writes nothing.
int readInt(const UserSettings& in_cSettings, const std::string& in_cKey, int in_nDefault)
{
    int nValue = in_nDefault;
    in_cSettings.getInt(in_cKey, nValue);
    return nValue;
}

std::uint64_t readUInt64(const UserSettings& in_cSettings, const std::string& in_cKey)
{
    std::uint64_t nValue = 0;
    in_cSettings.getUInt64(in_cKey, nValue);
    return nValue;
}

} // namespace

BreakpointHandler::BreakpointHandler(QObject* in_pParent) : QObject(in_pParent)
{
    // Lets the pointer type travel through queued connections and variants.
    qRegisterMetaType<Breakpoint*>();
}

BreakpointHandler::~BreakpointHandler()
{
    // Unlike clear(), this sends no unset or update signal.
    qDeleteAll(m_cBreakpoints);
}

// Stores a clone: the caller keeps ownership of its argument and has to use the returned pointer
// for the stored one. Null means an equal breakpoint is already listed; an equal child inside a
// container does not count as one.
BreakpointHandler::Breakpoint* BreakpointHandler::addBreakpoint(Breakpoint* in_pBreakpoint, bool in_bApply)
{
    if (findBreakpoint(in_pBreakpoint, false))
        return nullptr;
    Breakpoint* pClone = in_pBreakpoint->clone();
    m_cBreakpoints.append(pClone);
    m_cIndex.append(pClone);
    if (in_bApply)
        applyBreakpoints(true);
    return pClone;
}

BreakpointHandler::Breakpoint* BreakpointHandler::at(int in_nIndex) const
{
    // An index outside the list gives null.
    return m_cBreakpoints.value(in_nIndex, nullptr);
}

int BreakpointHandler::size() const
{
    return m_cBreakpoints.size();
}

int BreakpointHandler::unsetAll()
{
    int nCount = 0;
    // By index: the IDE may look the list up, or add to it, while it handles an unset.
    for (int i = 0; i < m_cBreakpoints.size(); ++i) {
        Breakpoint* pBreakpoint = m_cBreakpoints[i];
        if (pBreakpoint->state() != Breakpoint::State::Disabled) {
            emit unsetBreakpoint(pBreakpoint);
            // Set after the signal, so the breakpoint ends as Pending whatever state a handler
            // gave it. Disabled ones get no signal and are left out of the count.
            pBreakpoint->setState(Breakpoint::State::Pending);
            ++nCount;
        }
        // Reached for disabled containers too, so their children are reset in any case.
        if (auto pContainer = qobject_cast<BreakpointContainer*>(pBreakpoint))
            pContainer->unsetAll();
    }
    return nCount;
}

BreakpointHandler::SourceBreakpoint* BreakpointHandler::findSourceBreakpoint(const QString& in_cFile, int in_nLine,
                                                                             int in_nKind,
                                                                             int in_nResourceType) const
{
    return m_cIndex.findSource(in_cFile.toStdString(), in_nLine, in_nKind, in_nResourceType);
}

BreakpointHandler::AddressBreakpoint* BreakpointHandler::findAddressBreakpoint(const std::string& in_cCore,
                                                                               std::uint64_t in_nAddress,
                                                                               int in_nKind,
                                                                               int in_nResourceType) const
{
    return m_cIndex.findAddress(in_cCore, in_nAddress, in_nKind, in_nResourceType);
}

// A shallow search compares listed breakpoints only. A deep one also compares the children of
// containers and returns the first match in list order: if a child of the first entry and the
// second entry itself are both equal, the child wins.
BreakpointHandler::Breakpoint* BreakpointHandler::findBreakpoint(Breakpoint* in_pLike, bool in_bDeep) const
{
    Breakpoint* pFound = m_cIndex.findEqual(in_pLike);
    if (!in_bDeep)
        return pFound;
    // The children of the breakpoints listed before the first equal one come first.
    for (Breakpoint* pBreakpoint : m_cBreakpoints) {
        // With no equal entry pFound is null, the loop never stops here, and the children of every
        // container are searched.
        if (pBreakpoint == pFound)
            break;
        auto pContainer = qobject_cast<BreakpointContainer*>(pBreakpoint);
        for (int i = 0; pContainer && i < pContainer->size(); ++i) {
            if (pContainer->at(i)->isEqual(in_pLike))
                return pContainer->at(i);
        }
    }
    return pFound;
}

BreakpointHandler::Breakpoint* BreakpointHandler::findByKind(int in_nKind, int in_nResourceType) const
{
    return m_cIndex.findByKind(in_nKind, in_nResourceType);
}

bool BreakpointHandler::hasPending() const
{
    // Looks at the listed breakpoints only, not at children of containers.
    for (Breakpoint* pBreakpoint : m_cBreakpoints) {
        if (pBreakpoint->state() == Breakpoint::State::Pending)
            return true;
    }
    return false;
}

// The project folder and the text builder must be set before this, since loadEntry() reads both.
// Null settings leave the present list untouched.
void BreakpointHandler::load(Common::File::UserSettings* in_pProjectSettings, const BreakpointIcons* in_pIcons)
{
    if (!in_pProjectSettings)
        return;
    clear();
    const int nCount = readInt(*in_pProjectSettings, s_cRoot + "/number", -1);
    for (const int i : in_pProjectSettings->entryNumbers(s_cRoot, nCount, s_nMaxEntries)) {
        const std::string cPrefix = entryPrefix(i);
        // addBreakpoint() keeps a clone, so this original is freed at the end of each pass, also
        // when it turns out to be a duplicate.
        std::unique_ptr<Breakpoint> pBreakpoint(loadEntry(*in_pProjectSettings, cPrefix, in_pIcons));
        if (!pBreakpoint)
            continue;
        // State and padding have to be set before the add: later changes to the original would not
        // reach the stored clone.
        pBreakpoint->setEnabled(in_pProjectSettings->getBool(cPrefix + "Enabled"));
        // Only the upper end is limited: a stored 40 becomes 16, while -1, the value for a missing
        // key, passes through.
        pBreakpoint->setAddressPadding(
            std::min(readInt(*in_pProjectSettings, cPrefix + "Padding", -1), s_nMaxPadding));
        // No update per entry; a single one follows the loop.
        addBreakpoint(pBreakpoint.get(), false);
    }
    applyBreakpoints(true);
}

// Returns a new object that the caller owns, or null for a combination of type and category that
// it does not build.
BreakpointHandler::Breakpoint* BreakpointHandler::loadEntry(const UserSettings& in_cSettings,
                                                            const std::string& in_cPrefix,
                                                            const BreakpointIcons* in_pIcons) const
{
    const int nType = readInt(in_cSettings, in_cPrefix + "Type", -1);
    const int nCategory = readInt(in_cSettings, in_cPrefix + "Category", -1);
    const std::string cCore = readString(in_cSettings, in_cPrefix + "CoreName");
    // Both trace categories lead to tracepoint classes, and nStart tells them apart: 1 for the
    // start, 0 for the end.
    const bool bTrace = nCategory == Breakpoint::ResourceType::TraceStart ||
                        nCategory == Breakpoint::ResourceType::TraceEnd;
    const int nStart = nCategory == Breakpoint::ResourceType::TraceStart ? 1 : 0;
    if (nType == Breakpoint::Kind::Data) {
        auto pData = new DataBreakpoint(cCore, in_pIcons);
        pData->setRange(readUInt64(in_cSettings, in_cPrefix + "AddressStart"),
                        readUInt64(in_cSettings, in_cPrefix + "AddressEnd"));
        pData->setAccess(in_cSettings.getBool(in_cPrefix + "TriggerRead"),
                         in_cSettings.getBool(in_cPrefix + "TriggerWrite"));
        return pData;
    }
    // Stands behind the data branch on purpose: data breakpoints are built whatever their
    // category, address and source ones only for program or trace.
    if (!bTrace && nCategory != Breakpoint::ResourceType::Program)
        return nullptr;
    if (nType == Breakpoint::Kind::Address) {
        auto pAddress =
            bTrace ? new AddressTracepoint(nStart, cCore, in_pIcons) : new AddressBreakpoint(cCore, in_pIcons);
        pAddress->setAddress(readUInt64(in_cSettings, in_cPrefix + "Address"));
        pAddress->setSymbol(readString(in_cSettings, in_cPrefix + "FunctionName"));
        return pAddress;
    }
    if (nType == Breakpoint::Kind::Source) {
        const SourceBreakpoint::TextBuilder cBuilder = m_cTextBuilder;
        auto pSource =
            bTrace ? new SourceTracepoint(nStart, in_pIcons, cBuilder) : new SourceBreakpoint(in_pIcons, cBuilder);
        // The stored path may be relative to the project folder or come from another location, so
        // it is resolved before it becomes the breakpoint's location.
        const QString cStored = QString::fromStdString(readString(in_cSettings, in_cPrefix + "Filename"));
        pSource->setLocation(resolvePath(cStored, m_cProjectFolder).toStdString(),
                             readInt(in_cSettings, in_cPrefix + "LineNumber", -1));
        pSource->setFunctionName(readString(in_cSettings, in_cPrefix + "FunctionName"));
        return pSource;
    }
    return nullptr;
}

// Only passes the flag on in a signal. Callers in this class give true after adding, loading or
// enabling, and false after removing, clearing, disabling or moving.
void BreakpointHandler::applyBreakpoints(bool in_bApplyNow)
{
    emit update(in_bApplyNow);
}

// False means the index does not hold the breakpoint. The unset signal goes out while it is still
// listed and alive, so a handler can look it up.
bool BreakpointHandler::removeBreakpoint(Breakpoint* in_pBreakpoint)
{
    if (!m_cIndex.contains(in_pBreakpoint))
        return false;
    emit unsetBreakpoint(in_pBreakpoint);
    // What handled the signal may have removed it already.
    if (!m_cIndex.remove(in_pBreakpoint))
        return true;
    m_cBreakpoints.removeOne(in_pBreakpoint);
    // Deleted only once neither the index nor the list holds the pointer.
    delete in_pBreakpoint;
    applyBreakpoints(false);
    return true;
}

void BreakpointHandler::clear()
{
    // List and index are emptied before the first signal. A handler that tries to remove one of
    // these breakpoints then finds nothing, so none is deleted twice.
    const QList<Breakpoint*> cBreakpoints = std::exchange(m_cBreakpoints, {});
    m_cIndex.clear();
    for (Breakpoint* pBreakpoint : cBreakpoints) {
        emit unsetBreakpoint(pBreakpoint);
        delete pBreakpoint;
    }
    applyBreakpoints(false);
}

int BreakpointHandler::save(Common::File::UserSettings* in_pProjectSettings)
{
    if (!in_pProjectSettings)
        return 0;
    // Clears the entries of a longer earlier list: after saving 5 and then 3, entries 3 and 4
    // would otherwise remain.
    in_pProjectSettings->remove(s_cRoot);
    in_pProjectSettings->setInt(s_cRoot + "/number", size());
    for (int i = 0; i < size(); ++i)
        saveEntry(*in_pProjectSettings, entryPrefix(i), m_cBreakpoints[i]);
    return 0;
}

void BreakpointHandler::saveEntry(UserSettings& io_cSettings, const std::string& in_cPrefix,
                                  Breakpoint* in_pBreakpoint) const
{
    // Pending counts as enabled here, so a breakpoint that was waiting to be set is loaded as
    // enabled again.
    io_cSettings.setBool(in_cPrefix + "Enabled", in_pBreakpoint->state() != Breakpoint::State::Disabled);
    io_cSettings.setInt(in_cPrefix + "Type", in_pBreakpoint->kind());
    io_cSettings.setInt(in_cPrefix + "Category", in_pBreakpoint->resourceType());
    io_cSettings.setInt(in_cPrefix + "Padding", in_pBreakpoint->addressPadding());
    // A tracepoint is written by the branch of the breakpoint type it extends; the category stored
    // above tells loadEntry() which class to build.
    if (auto pAddress = qobject_cast<AddressBreakpoint*>(in_pBreakpoint)) {
        io_cSettings.setString(in_cPrefix + "CoreName", pAddress->coreName());
        io_cSettings.setUInt64(in_cPrefix + "Address", pAddress->address());
        io_cSettings.setString(in_cPrefix + "FunctionName", pAddress->symbol());
    } else if (auto pData = qobject_cast<DataBreakpoint*>(in_pBreakpoint)) {
        io_cSettings.setString(in_cPrefix + "CoreName", pData->coreName());
        io_cSettings.setUInt64(in_cPrefix + "AddressStart", pData->startAddress());
        io_cSettings.setUInt64(in_cPrefix + "AddressEnd", pData->lastAddress());
        io_cSettings.setBool(in_cPrefix + "TriggerRead", pData->isRead());
        io_cSettings.setBool(in_cPrefix + "TriggerWrite", pData->isWrite());
    } else if (auto pSource = qobject_cast<SourceBreakpoint*>(in_pBreakpoint)) {
        QString cFile = QString::fromStdString(pSource->fileName());
        // For the folder /p/app, the file /p/lib/a.c is stored as "../lib/a.c"; resolvePath()
        // joins it to the folder again. Without a folder the path is stored as it is.
        if (!m_cProjectFolder.isEmpty())
            cFile = QDir(m_cProjectFolder).relativeFilePath(cFile);
        io_cSettings.setString(in_cPrefix + "Filename", cFile.toStdString());
        io_cSettings.setInt(in_cPrefix + "LineNumber", pSource->lineNumber(true));
        io_cSettings.setString(in_cPrefix + "FunctionName", pSource->functionName());
    }
}

// Returns whether the call asked for a change. Pending and Enabled both count as on, so enabling a
// pending breakpoint does nothing and disabling it sends an unset.
bool BreakpointHandler::setBreakpointEnabled(Breakpoint* in_pBreakpoint, bool in_bEnable)
{
    const int nState = in_pBreakpoint->state();
    if (nState == Breakpoint::State::Pending || nState == Breakpoint::State::Enabled) {
        if (in_bEnable)
            return false;
        // No state is written on this path: what the breakpoint ends up as rests with the handler
        // of the signal.
        emit unsetBreakpoint(in_pBreakpoint);
        applyBreakpoints(false);
        return true;
    }
    if (!in_bEnable)
        return false;
    // Set before the signal, so that a state the handler assigns is not overwritten afterwards.
    in_pBreakpoint->setState(Breakpoint::State::Pending);
    emit setBreakpoint(in_pBreakpoint);
    applyBreakpoints(true);
    return true;
}

// Takes the old and new folder and returns how many breakpoints moved. The files must already be
// at the new place, because a breakpoint whose file is not found there stays as it was.
int BreakpointHandler::moveSourceFiles(const QString& in_cOld, const QString& in_cNew)
{
    // The trailing slash keeps /p/lib from matching /p/library/a.c.
    const QString cOld = QDir::cleanPath(in_cOld) + QLatin1Char('/');
    // Taken first: the IDE may change the list while it handles an unset.
    QList<QPointer<SourceBreakpoint>> cSources;
    for (Breakpoint* pBreakpoint : qAsConst(m_cBreakpoints))
        if (auto* pSource = qobject_cast<SourceBreakpoint*>(pBreakpoint))
            cSources.append(pSource);
    int nMoved = 0;
    for (const QPointer<SourceBreakpoint>& pSource : qAsConst(cSources)) {
        if (!pSource)
            continue;
        // A file not found when the store was read keeps the store's path, relative to the project's folder.
        const QString cStored = QString::fromStdString(pSource->fileName());
        const QString cFile = QDir::cleanPath(QDir::isAbsolutePath(cStored) || m_cProjectFolder.isEmpty()
                                                  ? cStored
                                                  : m_cProjectFolder + QLatin1Char('/') + cStored);
        // From /p/src to /p/core, the file /p/src/io/a.c loses the 7 characters of "/p/src/" and
        // becomes /p/core/io/a.c. For a file outside the old folder the result is meaningless, and
        // the next check discards it.
        const QString cMoved = QDir::cleanPath(in_cNew) + QLatin1Char('/') + cFile.mid(cOld.size());
        if (!cFile.startsWith(cOld) || !QFileInfo(cMoved).isFile())
            continue;
        // Remembered now, since the handler of the unset may change the state.
        const bool bActive = pSource->state() != Breakpoint::State::Disabled;
        if (bActive)
            emit unsetBreakpoint(pSource);
        // The handler may have deleted the breakpoint, which turns the guarded pointer null, or
        // taken it out of the index.
        if (!pSource || !m_cIndex.contains(pSource))
            continue;
        pSource->unsetAll();
        pSource->setLocation(cMoved.toStdString(), pSource->lineNumber(true));
        ++nMoved;
        // Only a breakpoint that was on is set again; a disabled one moves without set or unset
        // signals.
        if (bActive) {
            pSource->setState(Breakpoint::State::Pending);
            emit setBreakpoint(pSource);
        }
    }
    if (nMoved)
        applyBreakpoints(false);
    return nMoved;
}

void BreakpointHandler::setProjectFolder(const QString& in_cFolder)
{
    m_cProjectFolder = in_cFolder;
}

QString BreakpointHandler::projectFolder() const
{
    return m_cProjectFolder;
}

void BreakpointHandler::setTextBuilder(const SourceBreakpoint::TextBuilder& in_cBuilder)
{
    m_cTextBuilder = in_cBuilder;
}

// Lines count from 1. The result is empty for a line below 1, a file that cannot be opened, or one
// that ends before the line.
std::string BreakpointHandler::sourceLineText(SourceBreakpoint* in_pBreakpoint)
{
    QFile cFile(QString::fromStdString(in_pBreakpoint->fileName()));
    const int nLine = in_pBreakpoint->lineNumber(false);
    if (nLine < 1 || !Common::File::openRegularFile(cFile))
        return std::string();
    for (int i = 1; i < nLine; ++i) {
        if (cFile.readLine().isEmpty())
            return std::string();
    }
    return QString::fromUtf8(cFile.readLine()).trimmed().toStdString();
}

// Tries the stored path, then the path under the folder, then the rerooted one, and takes the
// first that is a file. If none is, the stored path comes back unchanged, so the breakpoint is
// kept.
QString BreakpointHandler::resolvePath(const QString& in_cStored, const QString& in_cFolder)
{
    // A relative path must not be tested by itself, as it would be looked up in the working
    // directory.
    if (QDir::isAbsolutePath(in_cStored) && QFileInfo(in_cStored).isFile())
        return in_cStored;
    if (in_cFolder.isEmpty())
        return in_cStored;
    // What the user opened stays what is shown: a folder reached through a link keeps the link.
    const QString cUnder = QDir::cleanPath(in_cFolder + QLatin1Char('/') + in_cStored);
    if (QFileInfo(cUnder).isFile())
        return cUnder;
    const QString cRerooted = rerootedPath(in_cStored, in_cFolder);
    if (!cRerooted.isEmpty() && QFileInfo(cRerooted).isFile())
        return cRerooted;
    return in_cStored;
}

// Joins the two paths at a folder name they share. For /old/app/src/a.c and the folder /work/app,
// the shared name is "app": what precedes it in the folder, /work, plus app/src/a.c gives
// /work/app/src/a.c. Whether that file exists is left to the caller.
QString BreakpointHandler::rerootedPath(const QString& in_cStored, const QString& in_cFolder)
{
    const QStringList cPath = in_cStored.split(QLatin1Char('/'));
    const QStringList cFolder = in_cFolder.split(QLatin1Char('/'));
    int nPathIndex = -1;
    int nFolderIndex = -1;
    for (int i = cPath.size() - 1; i >= 0; --i) {
        // If the folder holds the name twice, the deeper one counts.
        const int nFound = cFolder.lastIndexOf(cPath[i]);
        // Names missing from the folder are skipped until the first match; after that a missing
        // name ends the run. Each further match moves the join upwards, so it ends at the topmost
        // name of the run.
        if (nFound < 0 && nPathIndex >= 0)
            break;
        if (nFound >= 0) {
            nPathIndex = i;
            nFolderIndex = nFound;
        }
    }
    // Reached when the paths share no component at all.
    if (nPathIndex < 0)
        return QString();
    QString cCandidate = cFolder.mid(0, nFolderIndex).join(QLatin1Char('/'));
    for (int i = nPathIndex; i < cPath.size(); ++i)
        cCandidate += QLatin1Char('/') + cPath[i];
    return cCandidate;
}

} // namespace Morvanth::Vrn::Debugger
