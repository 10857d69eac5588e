#pragma once

#include "debugger/engine/Breakpoint.h"

#include <cstddef>
#include <new>
#include <utility>

namespace TestSupport {

// A breakpoint class whose copies (the list's clones) are made in the memory that the last deleted one of the
// class left: a new breakpoint lands where a removed one lay, every time, without waiting for the heap to hand
// that memory out again. The class behaves as its base in everything else.
template <class T>
class RecycledBreakpoint : public T
{
public:
    using T::T;
    explicit RecycledBreakpoint(const T& in_cOther) : T(in_cOther) {}

    Morvanth::Debugger::Breakpoint* clone() const override { return new RecycledBreakpoint(*this); }

    static void* operator new(std::size_t in_nSize)
    {
        if (in_nSize == sizeof(RecycledBreakpoint) && s_pFreed)
            return std::exchange(s_pFreed, nullptr);
        return ::operator new(in_nSize);
    }

    // The newest freed block is kept for the next object; an older one goes back to the heap.
    static void operator delete(void* in_pMemory, std::size_t in_nSize)
    {
        if (in_nSize != sizeof(RecycledBreakpoint)) {
            ::operator delete(in_pMemory);
            return;
        }
        if (s_pFreed)
            ::operator delete(s_pFreed);
        s_pFreed = in_pMemory;
    }

private:
    static inline void* s_pFreed = nullptr;
};

} // namespace TestSupport
