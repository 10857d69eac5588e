#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Morvanth::Config {

// (kit:// URI, value) pairs of a kit in the order they were appended, with an index from the URI in lower
// case to its first pair, so that a value is found without walking the list.
class UriList
{
public:
    using Pair = std::pair<std::string, std::string>;
    using const_iterator = std::vector<Pair>::const_iterator;

    void clear();
    void reserve(std::size_t in_nCount);
    void append(std::string in_cUri, std::string in_cValue);

    // The first pair whose URI, lower-cased (ASCII), equals the key; null when none does.
    const Pair* findLowerCase(const std::string& in_cKey) const;

    const std::vector<Pair>& pairs() const { return m_cPairs; }
    const_iterator begin() const { return m_cPairs.begin(); }
    const_iterator end() const { return m_cPairs.end(); }
    std::size_t size() const { return m_cPairs.size(); }
    bool empty() const { return m_cPairs.empty(); }
    const Pair& operator[](std::size_t in_nIndex) const { return m_cPairs[in_nIndex]; }

    // ASCII letters only.
    static void toLowerCase(std::string& io_cText);

private:
    struct Slot
    {
        std::uint32_t entry; // 1 + the index of a pair in m_cPairs, or 0 for an empty slot
        std::uint32_t hash;  // of the pair's URI, which is compared only when the hashes are equal
    };

    // The slot that holds the first pair whose lower-cased URI equals the key, or the empty slot where it
    // would go.
    std::size_t slotOf(const std::string& in_cKey, bool in_bLowerCase, std::uint64_t in_nHash) const;
    void growIndex(std::size_t in_nCount);
    void index(std::size_t in_nPair);

    std::vector<Pair> m_cPairs;
    // Open addressing, a power of two long.
    std::vector<Slot> m_cSlots;
};

} // namespace Morvanth::Config
