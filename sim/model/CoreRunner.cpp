/*
 * Executes a simulated core on a thread of its own while other threads start, pause and inspect
 * it. start() records what to do in m_cPending and wakes the thread, whose main() alternates
 * between delivering queued events and running a slice of instructions. Each instruction goes
 * through execute(), and a run that ends there passes through stop(), which sets the new state and
 * queues an event. One mutex guards all of this state; it is released while the listener is
 * called, so a listener may call back into the runner.
 */
#include "CoreRunner.h"

#include "FlashImage.h"
#include "LastError.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace Sim {

namespace {

const std::chrono::milliseconds s_cSlice(10);
// Tied to the slice length: 100 slices of 10 ms make one second. Changing one without the other
// would shift the real instruction rate.
const int s_nSlicesPerSecond = 100;
const uint32_t s_nStepSeconds = 2; // a step that runs longer times out
const int s_nInvalidAddress = 10;
const int s_nInvalidParameter = 12;
const int s_nChipAccess = 13;
const int s_nRequiresConnection = 16;
const int s_nNoFreeSlot = 33;
const int s_nInProgress = 97;

// Tests that must not depend on how fast a run begins hold each run's first instruction this long.
std::chrono::milliseconds testFirstInstructionHold()
{
    const char* pValue = std::getenv("SIM_TEST_FIRST_INSTRUCTION_HOLD_MS");
    // Without the variable the hold is 0, which runSlice() takes as no hold at all.
    return std::chrono::milliseconds(pValue ? std::strtol(pValue, nullptr, 10) : 0);
}

} // namespace

bool CoreRunner::Watch::operator==(const Watch& in_cOther) const
{
    return first == in_cOther.first && last == in_cOther.last && read == in_cOther.read && write == in_cOther.write;
}

CoreRunner::CoreRunner(const MemoryLayout& in_cLayout, uint32_t in_nRate, uint32_t in_nProgramSlots,
                       uint32_t in_nDataSlots)
    : m_cMemory(in_cLayout), m_nRate(std::max(1u, in_nRate)), m_nProgramSlots(in_nProgramSlots),
      m_nDataSlots(in_nDataSlots)
{
    // Processor and memory are set up before the thread starts, because main() uses them at once.
    reset(nullptr);
    m_cThread = std::thread(&CoreRunner::main, this);
}

// The flag is set under the mutex so that the thread cannot miss it between testing its wait
// condition and going to sleep. The lock is dropped before the join because main() needs it to
// finish. Events still queued are discarded.
CoreRunner::~CoreRunner()
{
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        m_bQuit = true;
    }
    m_cWake.notify_all();
    m_cThread.join();
}

// Waits for a listener call in progress, since deliver() holds the same mutex around it. For that
// reason it must not be called from inside the listener.
void CoreRunner::setListener(std::function<void(const Event&)> in_cListener)
{
    std::lock_guard<std::mutex> cLock(m_cListenerMutex);
    m_cListener = std::move(in_cListener);
}

// Refused during a run, with false and no text in in_pError. A failed load also returns false, but
// still leaves the core stopped with its program counter at 0.
bool CoreRunner::reset(const FlashImage* in_pImage, std::string* in_pError)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (m_nState == Running)
        return false;
    bool bLoaded = true;
    if (in_pImage)
        bLoaded = m_cMemory.load(*in_pImage, in_pError);
    else
        m_cMemory.clear();
    uint32_t nStackTop = 0;
    const MemoryLayout& cLayout = m_cMemory.layout();
    if (cLayout.spaces.size() > Processor::DataSpace)
        for (const MemoryLayout::Region& cRegion : cLayout.spaces[Processor::DataSpace].regions)
            if (!cRegion.readOnly) {
                // The stack starts just past the first writable data region, rounded down to a
                // word: a last address of 0x1FFF gives 0x2000, and 0x2001 gives 0x2000 as well.
                // Without such a region it stays 0.
                nStackTop = static_cast<uint32_t>(cRegion.last + 1) & ~3u;
                break;
            }
    m_cProcessor.reset(in_pImage && bLoaded ? in_pImage->entry : 0, nStackTop);
    m_nState = Stopped;
    // Raised even when the core was already stopped, so that someone comparing stopSerial() values
    // notices the reset.
    ++m_nStopSerial;
    return bLoaded;
}

// Operations listed here are subject to the time limit in execute() and to failSteps(). RunTo is
// not, so it may run on without limit.
bool CoreRunner::isStep(Operation in_nOperation) const
{
    return in_nOperation == Operation::Step || in_nOperation == Operation::StepOver ||
           in_nOperation == Operation::StepOut || in_nOperation == Operation::StepLine ||
           in_nOperation == Operation::StepOverLine;
}

void CoreRunner::setLines(std::map<uint32_t, uint64_t> in_cRows)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_cLines = std::move(in_cRows);
}

uint64_t CoreRunner::lineHolding(uint32_t in_nPc) const
{
    auto it = m_cLines.upper_bound(in_nPc);
    return it == m_cLines.begin() ? 0 : std::prev(it)->second;
}

// Follows the saved frame pointers outward from the inner frame. The bound of 1024 ends a chain
// that loops through corrupted memory.
bool CoreRunner::isCaller(uint32_t in_nFrame, uint32_t in_nInner) const
{
    uint32_t nFrame = in_nInner;
    for (int i = 0; i < 1024 && nFrame != 0; ++i) {
        uint32_t nCaller = 0;
        if (!m_cMemory.load(Processor::DataSpace, nFrame, 4, nCaller))
            return false;
        // Compared before the loop tests for zero, so an outermost frame pointer of 0 is found
        // too.
        if (nCaller == in_nFrame)
            return true;
        nFrame = nCaller;
    }
    return false;
}

bool CoreRunner::lineStepEnds() const
{
    auto it = m_cLines.find(m_cProcessor.pc);
    if (it == m_cLines.end() || it->second == 0)
        return false;
    const uint32_t nFrame = m_cProcessor.registers[Isa::FP];
    const bool bSameFrame = nFrame == m_cPending.frame;
    if (m_cPending.operation == Operation::StepOverLine && !bSameFrame && isCaller(m_cPending.frame, nFrame))
        return false; // inside a call made from the line
    // Jumping back to the start of the same line in the same frame continues the step, as in a
    // one-line loop. The same line in another frame ends it, as in recursion.
    return it->second != m_cPending.line || !bSameFrame;
}

int CoreRunner::start(Operation in_nOperation, uint32_t in_nTarget)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (m_bLost)
        return LastError::set(s_nRequiresConnection, "the connection to the core was lost");
    if (m_nState == Running)
        return LastError::set(s_nInProgress, "a run control operation is already in progress");
    // Built aside and stored only after all checks have passed, so a refused start leaves the core
    // as it was.
    Pending cPending;
    cPending.operation = in_nOperation;
    cPending.target = in_nTarget;
    if (in_nOperation == Operation::StepOver) {
        cPending.target = m_cProcessor.pc + Isa::WordSize;
        // The stack pointer is kept with the return address because a recursive call can pass that
        // address deeper in the stack, which must not end the step.
        cPending.frame = m_cProcessor.registers[Isa::SP];
    } else if (in_nOperation == Operation::StepOut) {
        uint32_t nFrame = m_cProcessor.registers[Isa::FP];
        // For StepOut the target is the number of frames to leave. 0 and 1 both leave the current
        // one; 2 follows one saved frame pointer first.
        for (uint32_t i = 1; i < in_nTarget && nFrame; ++i)
            if (!m_cMemory.load(Processor::DataSpace, nFrame, 4, nFrame))
                nFrame = 0;
        if (nFrame == 0 || !m_cMemory.load(Processor::DataSpace, nFrame + 4, 4, cPending.target))
            return LastError::set(s_nInvalidParameter, "no caller frame to step out to");
        // The stack pointer expected after the return, once the frame record has been dropped. The
        // return address itself sits one word above the saved frame pointer.
        cPending.frame = nFrame + Isa::FrameSize;
    } else if (in_nOperation == Operation::StepLine || in_nOperation == Operation::StepOverLine) {
        cPending.line = lineHolding(m_cProcessor.pc);
        if (!cPending.line)
            return LastError::set(NoCompileUnit, "the program counter lies outside every compilation unit");
        cPending.frame = m_cProcessor.registers[Isa::FP];
    }
    m_cPending = cPending;
    // A pause request left over from before would otherwise stop the new run at once.
    m_bPause = false;
    m_nState = Running;
    ++m_nStopSerial;
    Event cEvent;
    cEvent.state = Running;
    cEvent.pc = m_cProcessor.pc;
    // Queued before any stop event can be, so the listener hears of the run before its end.
    post(cEvent);
    // A step chosen to fail ends here without executing an instruction. start() still returns 0,
    // and the failure arrives as an event like a real timeout.
    if (isStep(in_nOperation) && m_nFailSteps > 0) {
        --m_nFailSteps;
        stop(Stopped, 3, StepTimedOut, "Step Timed Out");
    }
    m_cWake.notify_all();
    return 0;
}

int CoreRunner::pause()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (m_bLost)
        return LastError::set(s_nRequiresConnection, "the connection to the core was lost");
    if (m_nState == Running) {
        // Only a request: the call returns before the core has stopped. The thread holds the mutex
        // for a whole burst of instructions, so it acts on the flag when the next burst begins.
        m_bPause = true;
        m_cWake.notify_all();
    } else if (m_nState == Sleeping) {
        // A sleeping core has no slice running that could see the flag, so it is stopped here. The
        // operation is set first because stop() copies it into the event.
        m_cPending.operation = Operation::Pause;
        stop(Stopped, 1);
        m_cWake.notify_all();
    }
    return 0;
}

// Also brings a sleeping or ended core back to Stopped. No event is queued; only the serial shows
// the move.
int CoreRunner::setPc(uint32_t in_nPc)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (m_bLost)
        return LastError::set(s_nRequiresConnection, "the connection to the core was lost");
    if (m_nState == Running)
        return LastError::set(s_nInProgress, "a run control operation is already in progress");
    m_cProcessor.pc = in_nPc;
    m_nState = Stopped;
    ++m_nStopSerial;
    return 0;
}

void CoreRunner::failSteps(int in_nCount)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_nFailSteps = in_nCount;
}

// The first call queues one event and ends any run without a status; further calls do nothing.
// Afterwards start(), pause() and setPc() are refused.
void CoreRunner::loseConnection()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (m_bLost)
        return;
    m_bLost = true;
    m_nState = Unpowered;
    m_cPending = Pending();
    ++m_nStopSerial;
    Event cEvent;
    cEvent.kind = 1;
    cEvent.state = Unpowered;
    cEvent.pc = m_cProcessor.pc;
    post(cEvent);
    m_cWake.notify_all();
}

int CoreRunner::state() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_nState;
}

bool CoreRunner::lost() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_bLost;
}

uint32_t CoreRunner::pc() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cProcessor.pc;
}

uint64_t CoreRunner::stopSerial() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_nStopSerial;
}

Processor CoreRunner::processor() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cProcessor;
}

const MemoryLayout& CoreRunner::layout() const
{
    return m_cMemory.layout();
}

// Works during a run too. The mutex is free between bursts, so the bytes all come from one moment
// between two instructions.
bool CoreRunner::read(uint32_t in_nSpace, uint32_t in_nAddress, uint8_t* in_pBuffer, uint32_t in_nCount) const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cMemory.read(in_nSpace, in_nAddress, in_pBuffer, in_nCount);
}

bool CoreRunner::write(uint32_t in_nSpace, uint32_t in_nAddress, const uint8_t* in_pData, uint32_t in_nCount)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cMemory.write(in_nSpace, in_nAddress, in_pData, in_nCount, false);
}

bool CoreRunner::loadWord(uint32_t in_nSpace, uint32_t in_nAddress, uint32_t& out_nValue) const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cMemory.load(in_nSpace, in_nAddress, 4, out_nValue);
}

bool CoreRunner::setRegister(uint32_t in_nRegister, uint32_t in_nValue)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (in_nRegister >= Isa::RegisterCount)
        return false;
    m_cProcessor.registers[in_nRegister] = in_nValue;
    return true;
}

void CoreRunner::setPsr(uint32_t in_nValue)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_cProcessor.setPsr(in_nValue);
}

void CoreRunner::setCycles(uint64_t in_nValue)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_cProcessor.cycles = in_nValue;
}

// The first entry is the program counter and the rest are return addresses, so a depth of 3 gives
// at most two callers. A depth of 0 means up to 1024 entries.
std::vector<uint32_t> CoreRunner::unwind(uint32_t in_nDepth) const
{
    const uint32_t nLimit = in_nDepth ? in_nDepth : 1024;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    std::vector<uint32_t> cFrames{m_cProcessor.pc};
    uint32_t nFrame = m_cProcessor.registers[Isa::FP];
    while (cFrames.size() < nLimit && nFrame != 0) {
        uint32_t nCaller = 0, nReturn = 0;
        // Callers' frames lie at higher addresses, so a saved pointer that does not rise marks a
        // broken chain and also rules out endless loops. A saved pointer of 0 is accepted: its
        // return address is still listed, then the walk ends.
        if (nFrame % Isa::WordSize || !m_cMemory.load(Processor::DataSpace, nFrame, 4, nCaller) ||
            !m_cMemory.load(Processor::DataSpace, nFrame + 4, 4, nReturn) || (nCaller && nCaller <= nFrame))
            break;
        cFrames.push_back(nReturn);
        nFrame = nCaller;
    }
    return cFrames;
}

int CoreRunner::addBreakpoint(uint32_t in_nAddress)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // Tested before the slots, so setting an existing breakpoint again succeeds even when all
    // slots are taken.
    if (std::find(m_cBreakpoints.begin(), m_cBreakpoints.end(), in_nAddress) != m_cBreakpoints.end())
        return 0;
    if (!m_cMemory.layout().find(Processor::ProgramSpace, in_nAddress))
        return LastError::set(s_nInvalidAddress, "no program memory at that address");
    if (m_cBreakpoints.size() >= m_nProgramSlots)
        return LastError::set(s_nNoFreeSlot, "no free hardware breakpoint");
    m_cBreakpoints.push_back(in_nAddress);
    return 0;
}

bool CoreRunner::removeBreakpoint(uint32_t in_nAddress)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = std::find(m_cBreakpoints.begin(), m_cBreakpoints.end(), in_nAddress);
    if (it == m_cBreakpoints.end())
        return false;
    m_cBreakpoints.erase(it);
    return true;
}

void CoreRunner::removeBreakpoints()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_cBreakpoints.clear();
}

std::vector<uint32_t> CoreRunner::breakpoints() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cBreakpoints;
}

int CoreRunner::addWatch(const Watch& in_cWatch)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // Both ends belong to the range, so equal ends watch a single byte. The access kinds are part
    // of a watch's identity: the same range for reading and for writing takes two slots.
    if (in_cWatch.last < in_cWatch.first || (!in_cWatch.read && !in_cWatch.write))
        return LastError::set(s_nInvalidParameter, "an empty data breakpoint range");
    if (std::find(m_cWatches.begin(), m_cWatches.end(), in_cWatch) != m_cWatches.end())
        return 0;
    if (m_cWatches.size() >= m_nDataSlots)
        return LastError::set(s_nNoFreeSlot, "no free hardware data breakpoint");
    m_cWatches.push_back(in_cWatch);
    return 0;
}

bool CoreRunner::removeWatch(const Watch& in_cWatch)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = std::find(m_cWatches.begin(), m_cWatches.end(), in_cWatch);
    if (it == m_cWatches.end())
        return false;
    m_cWatches.erase(it);
    return true;
}

void CoreRunner::removeWatches()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_cWatches.clear();
}

std::vector<CoreRunner::Watch> CoreRunner::watches() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cWatches;
}

void CoreRunner::main()
{
    std::unique_lock<std::mutex> cLock(m_cMutex);
    while (!m_bQuit) {
        deliver(cLock);
        // deliver() releases the mutex around the listener, so a quit request may have arrived
        // meanwhile.
        if (m_bQuit)
            break;
        if (m_nState == Running)
            runSlice(cLock);
        else
            m_cWake.wait(cLock, [this] { return m_bQuit || m_nState == Running || !m_cEvents.empty(); });
    }
}

void CoreRunner::runSlice(std::unique_lock<std::mutex>& in_cLock)
{
    const auto cStart = std::chrono::steady_clock::now();
    if (m_cPending.first) {
        const auto cHold = testFirstInstructionHold();
        // The hold ends early on quit or when the run is stopped from outside; then no instruction
        // may execute.
        if (cHold.count() > 0 && m_cWake.wait_for(in_cLock, cHold, [this] { return m_bQuit || m_nState != Running; }))
            return;
    }
    // A rate of 1000000 gives 10000 instructions per slice. Rates below 100 would give 0, so at
    // least one is executed.
    const uint32_t nCount = std::max(1u, m_nRate / s_nSlicesPerSecond);
    for (uint32_t i = 0; i < nCount && m_nState == Running; ++i) {
        if (m_bPause) {
            m_cPending.operation = Operation::Pause;
            stop(Stopped, 1);
            break;
        }
        if (execute())
            break;
    }
    // Sleeps for what is left of the slice, counting the time already spent executing. With an
    // event waiting it returns at once so that the listener is not kept waiting.
    if (m_nState == Running && m_cEvents.empty())
        m_cWake.wait_until(in_cLock, cStart + s_cSlice, [this] { return m_bQuit || m_bPause || m_nState != Running; });
}

bool CoreRunner::execute()
{
    Pending& cPending = m_cPending;
    const uint32_t nPc = m_cProcessor.pc;
    // These tests are skipped for the first instruction; otherwise a run that starts on a
    // breakpoint could not leave it.
    if (!cPending.first) {
        const bool bReturned = (cPending.operation == Operation::StepOver || cPending.operation == Operation::StepOut) &&
                               nPc == cPending.target && m_cProcessor.registers[Isa::SP] == cPending.frame;
        // Tested before the breakpoints, so a run that reaches its target on a breakpoint reports
        // Stopped and not AtBreakpoint.
        if (bReturned || (cPending.operation == Operation::RunTo && nPc == cPending.target)) {
            stop(Stopped, 1);
            return true;
        }
        if (std::find(m_cBreakpoints.begin(), m_cBreakpoints.end(), nPc) != m_cBreakpoints.end()) {
            stop(AtBreakpoint, 1);
            return true;
        }
        if ((cPending.operation == Operation::StepLine || cPending.operation == Operation::StepOverLine) &&
            lineStepEnds()) {
            stop(Stopped, 1);
            return true;
        }
    }
    // Has to be determined before step(), which moves the program counter off the call.
    const bool bOverCall = cPending.first && cPending.operation == Operation::StepOver && m_cProcessor.atCall(m_cMemory);
    const bool bFirst = cPending.first;
    cPending.first = false;
    const Processor::Result cResult = m_cProcessor.step(m_cMemory);
    ++cPending.executed;
    switch (cResult.outcome) {
    case Processor::Outcome::Fault:
        stop(Exception, 3, s_nChipAccess, cResult.fault);
        return true;
    case Processor::Outcome::Halted:
        stop(Ended, 1);
        return true;
    case Processor::Outcome::Slept:
        stop(Sleeping, 1);
        return true;
    case Processor::Outcome::Breakpoint:
        stop(AtBreakpoint, 1);
        return true;
    case Processor::Outcome::Executed:
        break;
    }
    // Checked after execution, so the access has already taken place when the core stops.
    if (watched(cResult)) {
        stop(AtWatch, 1);
        return true;
    }
    // Stepping over anything but a call is the same as a single step. Over a call, the run goes on
    // until the return test above matches.
    const bool bSingle = cPending.operation == Operation::Step || (cPending.operation == Operation::StepOver && bFirst && !bOverCall);
    if (bSingle) {
        stop(Stopped, 1);
        return true;
    }
    // The limit counts instructions, not clock time: at a rate of 1000000 a step fails after
    // 2000000. The 64-bit product keeps high rates from wrapping.
    if (isStep(cPending.operation) && cPending.executed >= uint64_t(m_nRate) * s_nStepSeconds) {
        stop(Stopped, 3, StepTimedOut, "Step Timed Out");
        return true;
    }
    return false;
}

bool CoreRunner::watched(const Processor::Result& in_cResult) const
{
    for (int i = 0; i < in_cResult.accessCount; ++i) {
        const Processor::Access& cAccess = in_cResult.accesses[i];
        // The last byte touched, in 64 bits so that an access at the top of the address space does
        // not wrap. Four bytes at 0x100 reach 0x103 and so hit a watch on 0x102 alone.
        const uint64_t nLast = uint64_t(cAccess.address) + cAccess.size - 1;
        for (const Watch& cWatch : m_cWatches)
            if (cAccess.address <= cWatch.last && nLast >= cWatch.first &&
                (cAccess.write ? cWatch.write : cWatch.read))
                return true;
    }
    return false;
}

// The caller holds the mutex. The event is filled in before m_cPending is cleared because it
// reports the operation that was under way.
void CoreRunner::stop(int in_nState, int in_nStatus, int in_nError, const std::string& in_cText)
{
    Event cEvent;
    cEvent.state = in_nState;
    cEvent.pc = m_cProcessor.pc;
    cEvent.hasStatus = true;
    cEvent.status = in_nStatus;
    cEvent.operation = m_cPending.operation;
    cEvent.error = in_nError;
    cEvent.errorText = in_cText;
    m_nState = in_nState;
    m_cPending = Pending();
    m_bPause = false;
    ++m_nStopSerial;
    post(cEvent);
}

void CoreRunner::post(const Event& in_cEvent)
{
    m_cEvents.push_back(in_cEvent);
}

void CoreRunner::deliver(std::unique_lock<std::mutex>& in_cLock)
{
    while (!m_cEvents.empty() && !m_bQuit) {
        // Copied and removed before the mutex is released, since other threads may add events
        // during the listener call. The loop picks those up in order.
        const Event cEvent = m_cEvents.front();
        m_cEvents.pop_front();
        in_cLock.unlock();
        {
            std::lock_guard<std::mutex> cListenerLock(m_cListenerMutex);
            // The error is recorded before the listener runs, so it is already in place when the
            // failure is reported.
            if (cEvent.hasStatus && cEvent.status == 3)
                LastError::set(cEvent.error, cEvent.errorText);
            if (m_cListener)
                m_cListener(cEvent);
        }
        in_cLock.lock();
    }
}

} // namespace Sim
