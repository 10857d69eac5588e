/*
 * Keeps the pairs in append order and finds them by URI through a hash table whose slots refer to
 * m_cPairs by index. append makes room in the table, stores the pair and then enters it;
 * findLowerCase walks from the key's slot to a match or an empty slot. The two vectors must change
 * together.
 */
#include "config/UriList.h"

#include <cstring>
#include <utility>

namespace Morvanth::Config {

namespace {

char lowerCase(char in_cChar)
{
    return in_cChar >= 'A' && in_cChar <= 'Z' ? char(in_cChar - 'A' + 'a') : in_cChar;
}

constexpr std::uint64_t kBytes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Each byte of the word in ASCII lower case.
std::uint64_t lowerCaseWord(std::uint64_t in_nWord)
{
    // Without the high bits no byte's sum reaches 0x100, so nothing carries into the next byte.
    const std::uint64_t low = in_nWord & ~kHighBits;
    const std::uint64_t aboveZ = low + kBytes * (0x7f - 'Z');
    const std::uint64_t fromA = low + kBytes * (0x80 - 'A');
    // Marks the bytes from 'A' to 'Z': for 'A' (0x41) fromA is 0x80 and aboveZ 0x66, which differ
    // in the high bit, and 0x80 >> 2 is the 0x20 that makes it 0x61.
    const std::uint64_t upper = (fromA ^ aboveZ) & ~in_nWord & kHighBits;
    return in_nWord | (upper >> 2);
}

std::uint64_t mix(std::uint64_t in_nHash)
{
    in_nHash ^= in_nHash >> 32;
    in_nHash *= 0xd6e8feb86659fd93ull;
    return in_nHash ^ (in_nHash >> 32);
}

// Over the lower-cased text, eight bytes at a time.
std::uint64_t hashLowerCase(const std::string& in_cText)
{
    const char* text = in_cText.data();
    std::size_t size = in_cText.size();
    // The size goes into the seed because the last word is padded with zeros, which a text ending
    // in zero bytes would otherwise match.
    std::uint64_t hash = 0x9e3779b97f4a7c15ull ^ size;
    for (; size >= 8; text += 8, size -= 8) {
        std::uint64_t word;
        std::memcpy(&word, text, 8);
        hash = (hash ^ lowerCaseWord(word)) * 0x9fb21c651e98df25ull;
        hash ^= hash >> 29;
    }
    if (size > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, text, size);
        hash = (hash ^ lowerCaseWord(word)) * 0x9fb21c651e98df25ull;
    }
    return mix(hash);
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
    if (2 * in_nCount <= m_cSlots.size())
        return;
    // 8 pairs fit 16 slots; 9 need 18, so the table doubles to 32. Entering the pairs again in
    // list order keeps the first of equal URIs the one found.
    std::size_t size = 16;
    while (size < 2 * in_nCount)
        size *= 2;
    m_cSlots.assign(size, Slot{0, 0});
    for (std::size_t i = 0; i < m_cPairs.size(); ++i)
        index(i);
}

std::size_t UriList::slotOf(const std::string& in_cKey, bool in_bLowerCase, std::uint64_t in_nHash) const
{
    const std::size_t mask = m_cSlots.size() - 1;
    const auto hash = std::uint32_t(in_nHash >> 32);
    // Ends at an empty slot at the latest, which growIndex guarantees; the table must not be empty
    // here.
    for (std::size_t slot = std::size_t(in_nHash) & mask;; slot = (slot + 1) & mask) {
        const Slot& entry = m_cSlots[slot];
        if (entry.entry == 0
            || (entry.hash == hash && equalLowerCase(m_cPairs[entry.entry - 1].first, in_cKey, in_bLowerCase)))
            return slot;
    }
}

// Makes the pair found by its URI unless an earlier pair has the same URI.
void UriList::index(std::size_t in_nPair)
{
    const std::string& uri = m_cPairs[in_nPair].first;
    const std::uint64_t hash = hashLowerCase(uri);
    Slot& slot = m_cSlots[slotOf(uri, false, hash)];
    if (slot.entry == 0)
        slot = Slot{std::uint32_t(in_nPair + 1), std::uint32_t(hash >> 32)};
}

void UriList::append(std::string in_cUri, std::string in_cValue)
{
    growIndex(m_cPairs.size() + 1);
    m_cPairs.emplace_back(std::move(in_cUri), std::move(in_cValue));
    index(m_cPairs.size() - 1);
}

// The key must be in lower case already: an upper-case letter hashes alike but fails the
// comparison. A later append may invalidate the pointer.
const UriList::Pair* UriList::findLowerCase(const std::string& in_cKey) const
{
    if (m_cSlots.empty())
        return nullptr;
    const std::uint32_t entry = m_cSlots[slotOf(in_cKey, true, hashLowerCase(in_cKey))].entry;
    return entry == 0 ? nullptr : &m_cPairs[entry - 1];
}

void UriList::toLowerCase(std::string& io_cText)
{
    for (char& c : io_cText)
        c = lowerCase(c);
}

} // namespace Morvanth::Config
