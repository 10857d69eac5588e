#pragma once

#include "Memory.h"
#include "Processor.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Sim {

class FlashImage;

// Run-control operations, numbered as the core-debug library reports them.
enum class Operation : int {
    None = 0, Run = 1, Pause = 2, Step = 3, StepOver = 4, StepLine = 5, StepOverLine = 6, StepOut = 7,
    RunTo = 9
};

// One core executing on a thread of its own, in slices at a bounded rate. An operation sets it
// running; it stops at a program breakpoint (not on the operation's first instruction), after an
// instruction that touched a watched range, on a pause, at the operation's end, at a sleep (the
// thread then waits without spinning), at a fault (exception) or at a halt (the program's end).
// Every start and stop is reported to the listener on the core's thread, in order.
class CoreRunner
{
public:
    // Core states as the core-debug library reports them.
    enum State : int {
        Stopped = 0, Running = 1, Sleeping = 2, AtBreakpoint = 3, AtWatch = 4, Ended = 5, Exception = 6,
        Unpowered = 7
    };

    struct Event
    {
        int kind = 0; // 0 run control, 1 the core is gone
        int state = Stopped;
        uint32_t pc = 0;
        bool hasStatus = false;
        int status = 1; // 1 done, 3 failed
        Operation operation = Operation::None;
        int error = 0; // with status 3: the code and text of the failure
        std::string errorText;
    };

    struct Watch
    {
        uint32_t first;
        uint32_t last;
        bool read;
        bool write;
        bool operator==(const Watch& in_cOther) const;
    };

    static const int StepTimedOut = 50;
    static const int NoCompileUnit = 41;

    // in_nRate instructions per second; the slot counts bound the breakpoints.
    CoreRunner(const MemoryLayout& in_cLayout, uint32_t in_nRate, uint32_t in_nProgramSlots,
               uint32_t in_nDataSlots);
    // Stops the thread; no report follows.
    ~CoreRunner();

    // Replaces the listener; waits for a report in delivery, so that none reaches the old listener
    // afterwards. Not to be called from a listener.
    void setListener(std::function<void(const Event&)> in_cListener);

    // Power-up or reset: memory from the image (empty without one), registers reset, stopped.
    bool reset(const FlashImage* in_pImage, std::string* in_pError = nullptr);

    // in_nTarget: the address of RunTo, the number of frames of StepOut (0 and 1: one).
    // 0 when the operation started; 97 while another one runs; 12 for a step out of the outermost
    // frame; 41 for a source-line step outside every source line; 16 after the connection was lost.
    // A source-line step (StepLine) runs until the start of a row of another line, or of the same line
    // in another frame; StepOverLine does not stop in the frames of calls.
    int start(Operation in_nOperation, uint32_t in_nTarget = 0);
    // Stops a running core (reported as operation 2); wakes a sleeping core into the stopped state.
    int pause();
    // 97 while running.
    int setPc(uint32_t in_nPc);
    // The next in_nCount steps fail with a time-out instead of executing.
    void failSteps(int in_nCount);
    // The connection to the core is lost: execution ends, kind 1 state 7 is reported, and every
    // later operation answers 16.
    void loseConnection();

    int state() const;
    bool lost() const;
    uint32_t pc() const;
    // Counts the starts and stops: what was read at one stop is stale once it changed.
    uint64_t stopSerial() const;
    Processor processor() const;
    const MemoryLayout& layout() const;
    bool read(uint32_t in_nSpace, uint32_t in_nAddress, uint8_t* in_pBuffer, uint32_t in_nCount) const;
    // A debugger's write: false when the bytes are not all in one writable region.
    bool write(uint32_t in_nSpace, uint32_t in_nAddress, const uint8_t* in_pData, uint32_t in_nCount);
    // 32-bit values in the space's byte order.
    bool loadWord(uint32_t in_nSpace, uint32_t in_nAddress, uint32_t& out_nValue) const;
    bool setRegister(uint32_t in_nRegister, uint32_t in_nValue);
    void setPsr(uint32_t in_nValue);
    void setCycles(uint64_t in_nValue);
    // The frame pointer chain from the program counter: code locations and frame pointers, at most
    // in_nDepth entries (0: all).
    std::vector<uint32_t> unwind(uint32_t in_nDepth) const;

    // 0, 33 without a free slot, 12 for an address outside program memory; adding an address twice
    // answers 0 and keeps one breakpoint.
    // The line table of the loaded symbol files: row address -> a key of its source line, 0 where no
    // source holds. Source-line steps use it.
    void setLines(std::map<uint32_t, uint64_t> in_cRows);

    int addBreakpoint(uint32_t in_nAddress);
    bool removeBreakpoint(uint32_t in_nAddress);
    void removeBreakpoints();
    std::vector<uint32_t> breakpoints() const;
    int addWatch(const Watch& in_cWatch);
    bool removeWatch(const Watch& in_cWatch);
    void removeWatches();
    std::vector<Watch> watches() const;

private:
    struct Pending
    {
        Operation operation = Operation::None;
        uint32_t target = 0;
        uint32_t frame = 0; // stack pointer the step over / out returns to; frame pointer of a line step
        uint64_t line = 0;  // the source line a line step leaves
        uint64_t executed = 0;
        bool first = true;
    };

    void main();
    void runSlice(std::unique_lock<std::mutex>& in_cLock);
    // Executes one instruction of the operation; true when it stopped.
    bool execute();
    void stop(int in_nState, int in_nStatus, int in_nError = 0, const std::string& in_cText = std::string());
    void post(const Event& in_cEvent);
    void deliver(std::unique_lock<std::mutex>& in_cLock);
    bool watched(const Processor::Result& in_cResult) const;
    bool isStep(Operation in_nOperation) const;
    uint64_t lineHolding(uint32_t in_nPc) const;
    // True when a source-line step ends at the current instruction.
    bool lineStepEnds() const;
    // The frame of in_nFrame is one that the frame at in_nInner was called from, directly or not.
    bool isCaller(uint32_t in_nFrame, uint32_t in_nInner) const;

    mutable std::mutex m_cMutex;
    std::condition_variable m_cWake;
    std::mutex m_cListenerMutex;
    std::function<void(const Event&)> m_cListener;

    Memory m_cMemory;
    Processor m_cProcessor;
    const uint32_t m_nRate;
    const uint32_t m_nProgramSlots;
    const uint32_t m_nDataSlots;
    std::vector<uint32_t> m_cBreakpoints;
    std::vector<Watch> m_cWatches;
    std::map<uint32_t, uint64_t> m_cLines;
    std::deque<Event> m_cEvents;

    int m_nState = Stopped;
    Pending m_cPending;
    bool m_bPause = false;
    bool m_bQuit = false;
    bool m_bLost = false;
    int m_nFailSteps = 0;
    uint64_t m_nStopSerial = 0;
    std::thread m_cThread;
};

} // namespace Sim
