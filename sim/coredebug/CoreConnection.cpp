/*
 * Ties a session to one simulated core: it reads the board's description from disk, starts a
 * CoreRunner on the core's flash image and lays out the memory map in arrays that callers may
 * point into. open does this in order and starts the watch thread last, when the runner it uses is
 * ready. That thread then polls the board's folder, reports a lost core to the runner and carries
 * out write requests left there as files. The watch mutex guards the stop flag, and the destructor
 * ends the thread before it takes down the runner and the map.
 */
#include "CoreConnection.h"

#include "BoardStore.h"
#include "DeviceUri.h"
#include "FlashImage.h"
#include "LastError.h"
#include "Ledger.h"
#include "LogicalAddress.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Morvanth::Device;

namespace Sim {

namespace {

// Sets how soon a lost core or a write request is noticed. Stopping does not wait it out, because
// stopWatch wakes the thread.
const std::chrono::milliseconds s_cWatchInterval(20);

// The boards folder: ZELK_SIM_BOARDS or SIM_BOARDS, else the kit's "boards" beside the library's folder.
std::string boardsFolder()
{
    const std::string cFolder = BoardStore::locate(std::string(), std::string());
    if (!cFolder.empty())
        return cFolder;
    // dladdr names the library file that contains this very function: from "kit/lib/libsim.so" the
    // path becomes "kit/lib/../boards", and lexically_normal makes that "kit/boards".
    Dl_info cInfo{};
    if (!::dladdr(reinterpret_cast<void*>(&boardsFolder), &cInfo) || !cInfo.dli_fname)
        return std::string();
    return (std::filesystem::path(cInfo.dli_fname).parent_path() / ".." / "boards").lexically_normal().string();
}

// The whole text must be a number of at most 32 bits: "12z" fails because parsing stops at the z,
// and an overflow fails because strtoull then returns its largest value. Base 0 reads the prefix,
// so "0x20" is 32 and "010" is 8. The output is written even on failure; use it only after true.
bool number(const std::string& in_cText, int in_nBase, uint32_t& out_nValue)
{
    char* pEnd = nullptr;
    const unsigned long long nValue = std::strtoull(in_cText.c_str(), &pEnd, in_nBase);
    out_nValue = uint32_t(nValue);
    return !in_cText.empty() && pEnd && *pEnd == '\0' && nValue <= 0xffffffffull;
}

// Checks the whole text before it adds a byte, so a failure leaves out_cBytes as it was. "0aFF"
// adds 10 and 255.
bool hexBytes(const std::string& in_cHex, std::vector<uint8_t>& out_cBytes)
{
    if (in_cHex.empty() || in_cHex.size() % 2 || in_cHex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    for (size_t i = 0; i < in_cHex.size(); i += 2) {
        uint32_t nByte = 0;
        // The result can be ignored: two hex digits are known to be there, and they fit.
        number(in_cHex.substr(i, 2), 16, nByte);
        out_cBytes.push_back(uint8_t(nByte));
    }
    return true;
}

} // namespace

// in_cConnection is set only on success. Where a check fails after the object is built, its
// destructor cleans up, which works without a watch thread as well.
int CoreConnection::open(const std::string& in_cUri, Ledger& in_cLedger, std::unique_ptr<CoreConnection>& in_cConnection)
{
    std::string cBoardName, cCoreName;
    const BoardStore cStore(boardsFolder());
    Board cBoard;
    if (!DeviceUri::parse(in_cUri, cBoardName, cCoreName) || !cStore.read(cBoardName, cBoard))
        return LastError::set(CD_ERR_INVALID_URI, "no board for " + in_cUri);
    const Core* pCore = cBoard.findCore(in_cUri);
    if (!pCore)
        return LastError::set(CD_ERR_INVALID_URI, "no core " + in_cUri);
    if (pCore->power == Power::Off)
        return LastError::set(CD_ERR_CHIP_ACCESS, "the core " + in_cUri + " has no power");
    if (cBoard.linkDown)
        return LastError::set(CD_ERR_CHIP_ACCESS, "the link to " + cBoardName + " is down");
    std::unique_ptr<CoreConnection> pConnection(new CoreConnection(in_cUri, cStore.folder(), cBoardName, in_cLedger));
    // Kept so that watchBoard notices a power cycle that falls between two polls: with 3 here and
    // 4 later, the core is lost even though it has power again.
    pConnection->m_nPowerOffs = pCore->powerOffs;
    pConnection->m_pRunner.reset(
        new CoreRunner(cBoard.memory, cBoard.rate, cBoard.programSlots, cBoard.dataSlots));
    FlashImage cImage;
    const std::string cFlash = FlashImage::path(cStore.folder() + "/" + cBoardName, pCore->name);
    std::string cError;
    // The image is optional: without the file the runner is not reset here and the signature stays
    // empty. A file that exists but fails to load ends the connection attempt.
    if (std::filesystem::exists(cFlash)) {
        if (!cImage.load(cFlash, &cError) || !pConnection->m_pRunner->reset(&cImage, &cError))
            return LastError::set(CD_ERR_CHIP_ACCESS, "cannot load the flash image of " + in_cUri + ": " + cError);
        pConnection->m_cImageSignature = cImage.signature;
    }
    pConnection->buildMemoryMap(cBoard.memory);
    // The thread gets the raw pointer because the unique_ptr is moved away below; the object
    // itself stays at the same address.
    CoreConnection* pStarted = pConnection.get();
    pStarted->m_cWatch = std::thread([pStarted] { pStarted->watchBoard(); });
    in_cConnection = std::move(pConnection);
    return CD_OK;
}

CoreConnection::CoreConnection(const std::string& in_cUri, const std::string& in_cFolder, const std::string& in_cBoard,
                               Ledger& in_cLedger)
    : m_cUri(in_cUri), m_cFolder(in_cFolder), m_cBoard(in_cBoard), m_cLedger(in_cLedger)
{
}

// The order matters: the watch thread uses the runner, so it must have ended before the runner
// goes. The map's addresses are released last, into a ledger that has to outlive this object.
CoreConnection::~CoreConnection()
{
    stopWatch();
    m_pRunner.reset();
    clearMemoryMap();
}

void CoreConnection::watchBoard()
{
    std::unique_lock<std::mutex> cLock(m_cWatchMutex);
    // wait_for returns false when the interval passes, which means another poll, and true once the
    // stop flag is set, which ends the loop.
    while (!m_cWatchWake.wait_for(cLock, s_cWatchInterval, [this] { return m_bWatchStop; })) {
        // The board is read without the lock, so stopWatch can set its flag without waiting for
        // the disk.
        cLock.unlock();
        Board cBoard;
        const bool bRead = BoardStore(m_cFolder).read(m_cBoard, cBoard);
        const Core* pCore = bRead ? cBoard.findCore(m_cUri) : nullptr;
        // A description that cannot be read, or no longer lists the core, counts as lost too.
        const bool bGone = !pCore || pCore->power == Power::Off || pCore->powerOffs != m_nPowerOffs || cBoard.linkDown;
        cLock.lock();
        // The flag is tested again since it may have been set during the read: a connection that
        // is being closed is not reported as lost.
        if (bGone && !m_bWatchStop) {
            m_pRunner->loseConnection();
            return;
        }
        if (pCore)
            applyToolWrites(pCore->name);
    }
}

// A tool of the kit on the device (its console) asks for writes with "<core>.write" in the board's
// folder, one "space address hex-bytes" a line; each is made as a debugger's write, and "<core>.done"
// answers "ok" or "failed" a line, in order.
void CoreConnection::applyToolWrites(const std::string& in_cCore)
{
    const std::filesystem::path cFolder = std::filesystem::path(m_cFolder) / m_cBoard;
    const std::filesystem::path cRequest = cFolder / (in_cCore + ".write");
    // No request file is the ordinary case, and nothing is answered then.
    std::ifstream cIn(cRequest);
    if (!cIn)
        return;
    std::string cAnswers;
    std::string cLine;
    while (std::getline(cIn, cLine)) {
        std::istringstream cFields(cLine);
        uint32_t nSpace = 0;
        std::string cAddress;
        std::string cHex;
        bool bDone = false;
        uint32_t nAddress = 0;
        std::vector<uint8_t> cBytes;
        // The line "1 0x20 0aff" writes the bytes 10 and 255 to address 32 of space 1. A line that
        // does not parse, even an empty one, still gets its "failed", so answers and lines stay
        // paired.
        if (cFields >> nSpace >> cAddress >> cHex && number(cAddress, 0, nAddress) && hexBytes(cHex, cBytes))
            bDone = m_pRunner->write(nSpace, nAddress, cBytes.data(), uint32_t(cBytes.size()));
        cAnswers += bDone ? "ok\n" : "failed\n";
    }
    cIn.close();
    const std::filesystem::path cAnswer = cFolder / (in_cCore + ".done");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // rename gives it the name a tool looks for.
    std::ofstream(cAnswer.string() + ".tmp") << cAnswers;
    std::error_code cError;
    std::filesystem::rename(cAnswer.string() + ".tmp", cAnswer, cError);
    // Removed after the answer is in place; a request left behind would be carried out again at
    // the next poll. The error_code forms keep a file error from throwing, which would end the
    // process from this thread.
    std::filesystem::remove(cRequest, cError);
}

// The flag is set under the mutex so that the waiting thread cannot miss it between its test and
// its sleep. joinable is false when open failed before the thread was started.
void CoreConnection::stopWatch()
{
    {
        std::lock_guard<std::mutex> cLock(m_cWatchMutex);
        m_bWatchStop = true;
    }
    m_cWatchWake.notify_all();
    if (m_cWatch.joinable())
        m_cWatch.join();
}

// Reads the board from disk on each call, so the answer follows changes made by other processes;
// an unreadable board gives false.
bool CoreConnection::waitingForDebugger() const
{
    Board cBoard;
    if (!BoardStore(m_cFolder).read(m_cBoard, cBoard))
        return false;
    const Core* pCore = cBoard.findCore(m_cUri);
    return pCore && pCore->run == RunState::Waiting;
}

const std::string& CoreConnection::uri() const
{
    return m_cUri;
}

CoreRunner& CoreConnection::runner()
{
    return *m_pRunner;
}

const std::string& CoreConnection::imageSignature() const
{
    return m_cImageSignature;
}

const AddressSpace* CoreConnection::spaces() const
{
    return m_cSpaces.data();
}

uint32_t CoreConnection::spaceCount() const
{
    return static_cast<uint32_t>(m_cSpaces.size());
}

// The board is read before the old map is cleared, so a failure leaves that map usable. Success
// invalidates the copies handed out earlier.
bool CoreConnection::loadMemoryMap(std::string* in_pError)
{
    Board cBoard;
    if (!BoardStore(m_cFolder).read(m_cBoard, cBoard)) {
        if (in_pError)
            *in_pError = "cannot read the description of board " + m_cBoard;
        return false;
    }
    // Must come before the rebuild, which overwrites the region lists that hold the old addresses
    // to release.
    clearMemoryMap();
    buildMemoryMap(cBoard.memory);
    return true;
}

const MemoryMap& CoreConnection::memoryMap() const
{
    return m_cMap;
}

// Compares the pointer and the count, not the contents, so only a plain copy of the current map
// passes.
bool CoreConnection::ownsMemoryMap(const MemoryMap& in_cMap) const
{
    return in_cMap.blocks == m_cMap.blocks && in_cMap.count == m_cMap.count;
}

void CoreConnection::setCallback(void* in_pContext, RunControlCallback in_pCallback)
{
    if (!in_pCallback) {
        m_pRunner->setListener(nullptr);
        return;
    }
    Ledger& cLedger = m_cLedger;
    m_pRunner->setListener([&cLedger, in_pContext, in_pCallback](const CoreRunner::Event& in_cEvent) {
        const void* pPc = LogicalAddress::create(cLedger, in_cEvent.pc, Processor::ProgramSpace);
        // This array lives on the stack, so the callback must copy the status if it needs it after
        // returning.
        const int aStatus[2] = {in_cEvent.status, static_cast<int>(in_cEvent.operation)};
        in_pCallback(in_pContext, in_cEvent.kind, in_cEvent.state, pPc, in_cEvent.hasStatus ? aStatus : nullptr);
    });
}

void CoreConnection::buildMemoryMap(const MemoryLayout& in_cLayout)
{
    const size_t nSpaces = in_cLayout.spaces.size();
    m_cNames.clear();
    m_cRegions.assign(nSpaces, {});
    m_cBlocks.assign(nSpaces, MemoryMapBlock{});
    // All names are stored before a c_str is taken: growing the vector later could move the
    // strings and leave the regions with stale pointers.
    for (const MemoryLayout::Space& cSpace : in_cLayout.spaces)
        for (const MemoryLayout::Region& cRegion : cSpace.regions)
            m_cNames.push_back(cRegion.name);
    size_t nName = 0;
    for (size_t nSpace = 0; nSpace < nSpaces; ++nSpace) {
        for (const MemoryLayout::Region& cRegion : in_cLayout.spaces[nSpace].regions) {
            MemoryMapRegion cEntry{};
            cEntry.name = m_cNames[nName++].c_str();
            cEntry.first = LogicalAddress::create(m_cLedger, cRegion.first, uint32_t(nSpace), true);
            cEntry.last = LogicalAddress::create(m_cLedger, cRegion.last, uint32_t(nSpace), true);
            cEntry.flags = cRegion.readOnly ? 0x08u : 0u;
            m_cRegions[nSpace].push_back(cEntry);
        }
        // Taken once the space's regions are all in, since another push_back could move the array.
        m_cBlocks[nSpace] = MemoryMapBlock{m_cRegions[nSpace].data(), uint32_t(m_cRegions[nSpace].size())};
    }
    if (m_cSpaces.empty()) {
        // Handed out once per connection: the descriptors stay put when the map is loaded again.
        for (const MemoryLayout::Space& cSpace : in_cLayout.spaces)
            m_cSpaceNames.push_back(cSpace.name);
        for (size_t nSpace = 0; nSpace < nSpaces; ++nSpace) {
            const MemoryLayout::Space& cSpace = in_cLayout.spaces[nSpace];
            m_cSpaces.push_back(AddressSpace{m_cSpaceNames[nSpace].c_str(), cSpace.addressSize, cSpace.wordSize, cSpace.byteOrder,
                                                cSpace.unitSize});
        }
    }
    m_cMap = MemoryMap{m_cBlocks.data(), uint32_t(m_cBlocks.size())};
}

// Releases with the same flag the bounds were created with. The address spaces are left alone, as
// callers may still hold them.
void CoreConnection::clearMemoryMap()
{
    for (const std::vector<MemoryMapRegion>& cRegions : m_cRegions)
        for (const MemoryMapRegion& cRegion : cRegions) {
            LogicalAddress::release(m_cLedger, cRegion.first, true);
            LogicalAddress::release(m_cLedger, cRegion.last, true);
        }
    m_cRegions.clear();
    m_cBlocks.clear();
    m_cMap = MemoryMap{};
}

FaultTable& CoreConnection::breakpointRefusals()
{
    return m_cBreakpointRefusals;
}

} // namespace Sim
