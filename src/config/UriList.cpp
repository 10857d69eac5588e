#include "config/UriList.h"

#include <utility>

namespace Morvanth::Config {

namespace {

char lowerCase(char in_cChar)
{
    return in_cChar >= 'A' && in_cChar <= 'Z' ? char(in_cChar - 'A' + 'a') : in_cChar;
}

// FNV-1a over the lower-cased text.
std::uint64_t hashLowerCase(const std::string& in_cText)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : in_cText)
        hash = (hash ^ static_cast<unsigned char>(lowerCase(c))) * 1099511628211ull;
    return hash;
}

bool equalLowerCase(const std::string& in_cText, const std::string& in_cKey, bool in_bKeyLowerCase)
{
    if (in_cText.size() != in_cKey.size())
        return false;
    for (std::size_t i = 0; i < in_cText.size(); ++i)
        if (lowerCase(in_cText[i]) != (in_bKeyLowerCase ? in_cKey[i] : lowerCase(in_cKey[i])))
            return false;
    return true;
}

} // namespace

void UriList::clear()
{
    m_cPairs.clear();
    m_cSlots.clear();
}

void UriList::reserve(std::size_t in_nCount)
{
    m_cPairs.reserve(in_nCount);
    growIndex(in_nCount);
}

// At most half of the slots are used.
void UriList::growIndex(std::size_t in_nCount)
{
    std::size_t size = 16;
    while (size < 2 * in_nCount)
        size *= 2;
    if (size <= m_cSlots.size())
        return;
    m_cSlots.assign(size, 0);
    for (std::size_t i = 0; i < m_cPairs.size(); ++i) {
        const std::string& uri = m_cPairs[i].first;
        std::uint32_t& slot = m_cSlots[slotOf(uri, false, hashLowerCase(uri))];
        if (slot == 0)
            slot = std::uint32_t(i + 1);
    }
}

std::size_t UriList::slotOf(const std::string& in_cKey, bool in_bLowerCase, std::uint64_t in_nHash) const
{
    const std::size_t mask = m_cSlots.size() - 1;
    for (std::size_t slot = std::size_t(in_nHash) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t entry = m_cSlots[slot];
        if (entry == 0 || equalLowerCase(m_cPairs[entry - 1].first, in_cKey, in_bLowerCase))
            return slot;
    }
}

void UriList::append(std::string in_cUri, std::string in_cValue)
{
    growIndex(m_cPairs.size() + 1);
    m_cPairs.emplace_back(std::move(in_cUri), std::move(in_cValue));
    const std::string& uri = m_cPairs.back().first;
    std::uint32_t& slot = m_cSlots[slotOf(uri, false, hashLowerCase(uri))];
    if (slot == 0)
        slot = std::uint32_t(m_cPairs.size());
}

const UriList::Pair* UriList::findLowerCase(const std::string& in_cKey) const
{
    if (m_cSlots.empty())
        return nullptr;
    const std::uint32_t entry = m_cSlots[slotOf(in_cKey, true, hashLowerCase(in_cKey))];
    return entry == 0 ? nullptr : &m_cPairs[entry - 1];
}

void UriList::toLowerCase(std::string& io_cText)
{
    for (char& c : io_cText)
        c = lowerCase(c);
}

} // namespace Morvanth::Config
