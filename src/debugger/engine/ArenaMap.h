#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <memory_resource>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace Morvanth::Debugger {

// An ordered map from texts to values (a text or a number) whose nodes and texts all live in one arena of
// the map: filling it costs no allocation per entry and emptying it frees the arena at once. Keys and text
// values are handed out as views that stay valid until the map is emptied or destroyed. Byte-wise key order,
// as std::map<std::string, ...> has. A copy copies the entries into an arena of its own.
template <typename Value>
class ArenaMap
{
    static_assert(std::is_same_v<Value, std::string_view> || std::is_arithmetic_v<Value>,
                  "a text (as a view) or a number");

    using Map = std::pmr::map<std::string_view, Value>;

public:
    using const_iterator = typename Map::const_iterator;
    using value_type = typename Map::value_type;

    ArenaMap() = default;
    ArenaMap(ArenaMap&&) noexcept = default;
    ArenaMap& operator=(ArenaMap&&) noexcept = default;
    ArenaMap(const ArenaMap& in_cOther) { *this = in_cOther; }
    ArenaMap& operator=(const ArenaMap& in_cOther)
    {
        if (this == &in_cOther)
            return *this;
        clear();
        for (const value_type& cEntry : in_cOther)
            insert_or_assign(cEntry.first, cEntry.second);
        return *this;
    }

    bool empty() const { return !m_pData || m_pData->map.empty(); }
    size_t size() const { return m_pData ? m_pData->map.size() : 0; }
    void clear() { m_pData.reset(); }

    const_iterator begin() const { return m_pData ? m_pData->map.cbegin() : emptyMap().cbegin(); }
    const_iterator end() const { return m_pData ? m_pData->map.cend() : emptyMap().cend(); }
    const_iterator find(std::string_view in_cKey) const
    {
        return m_pData ? m_pData->map.find(in_cKey) : emptyMap().cend();
    }
    size_t count(std::string_view in_cKey) const { return find(in_cKey) == end() ? 0 : 1; }
    Value at(std::string_view in_cKey) const
    {
        const const_iterator it = find(in_cKey);
        if (it == end())
            throw std::out_of_range("ArenaMap::at");
        return it->second;
    }
    // The value of a key; empty or zero when the map has no such key.
    Value value(std::string_view in_cKey) const
    {
        const const_iterator it = find(in_cKey);
        return it == end() ? Value() : it->second;
    }

    // Keys mostly come in ascending order: the end is tried first.
    const_iterator insert_or_assign(std::string_view in_cKey, Value in_cValue)
    {
        Data& cData = data();
        auto itHint = cData.map.end();
        if (!cData.map.empty()) {
            auto itLast = std::prev(cData.map.end());
            if (!(itLast->first < in_cKey))
                itHint = cData.map.lower_bound(in_cKey);
            if (itHint != cData.map.end() && itHint->first == in_cKey) {
                itHint->second = copy(cData, in_cValue);
                return itHint;
            }
        }
        return cData.map.emplace_hint(itHint, copy(cData, in_cKey), copy(cData, in_cValue));
    }

    // The entries as a plain map, for comparing trees whole.
    std::map<std::string, std::conditional_t<std::is_arithmetic_v<Value>, Value, std::string>> toMap() const
    {
        std::map<std::string, std::conditional_t<std::is_arithmetic_v<Value>, Value, std::string>> cCopy;
        for (const value_type& cEntry : *this)
            cCopy.emplace_hint(cCopy.end(), std::string(cEntry.first), cEntry.second);
        return cCopy;
    }

private:
    struct Data
    {
        std::pmr::monotonic_buffer_resource arena;
        Map map{&arena};
    };

    static const Map& emptyMap()
    {
        static const Map s_cEmpty;
        return s_cEmpty;
    }

    Data& data()
    {
        if (!m_pData)
            m_pData = std::make_unique<Data>();
        return *m_pData;
    }

    static std::string_view copy(Data& io_cData, std::string_view in_cText)
    {
        if (in_cText.empty())
            return std::string_view();
        auto* pText = static_cast<char*>(io_cData.arena.allocate(in_cText.size(), 1));
        std::memcpy(pText, in_cText.data(), in_cText.size());
        return std::string_view(pText, in_cText.size());
    }
    template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
    static Number copy(Data&, Number in_nValue)
    {
        return in_nValue;
    }

    std::unique_ptr<Data> m_pData;
};

} // namespace Morvanth::Debugger
