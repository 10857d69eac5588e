#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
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
    void append(const std::string& in_cUri, const std::string& in_cValue);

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
    std::vector<Pair> m_cPairs;
    std::unordered_map<std::string, std::size_t> m_cIndex;
};

} // namespace Morvanth::Config
