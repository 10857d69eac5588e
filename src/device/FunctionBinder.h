#pragma once

#include <QLibrary>

#include <string>
#include <vector>

namespace Morvanth {
namespace Device {

// Flags of the function lists: a Required function must be exported; an Optional one may be missing
// (its entry stays null, callers test it); an Unused one is never called and may be missing; a
// Preferred one may be missing when its fallback name fills the entry.
enum class FunctionFlag { Required, Optional, Preferred, Unused };

// Resolves a library's functions by their exact names into table entries and collects the names of
// required entries that stayed null.
class FunctionBinder
{
public:
    explicit FunctionBinder(QLibrary& in_cLibrary);

    template <typename F>
    void bind(F& in_rEntry, const char* in_pName)
    {
        in_rEntry = reinterpret_cast<F>(m_cLibrary.resolve(in_pName));
    }

    template <typename F>
    void bindFallback(F& in_rEntry, const char* in_pName)
    {
        if (!in_rEntry)
            bind(in_rEntry, in_pName);
    }

    template <typename F>
    void check(const F& in_rEntry, const char* in_pName, FunctionFlag in_nFlag)
    {
        if (!in_rEntry && (in_nFlag == FunctionFlag::Required || in_nFlag == FunctionFlag::Preferred))
            m_cMissing.emplace_back(in_pName);
    }

    bool complete() const;
    // "The library lacks the functions a, b."
    std::string missingText() const;

private:
    QLibrary& m_cLibrary;
    std::vector<std::string> m_cMissing;
};

} // namespace Device
} // namespace Morvanth
