#include "config/UriList.h"


namespace Morvanth::Config {

void UriList::clear()
{
    m_cPairs.clear();
    m_cIndex.clear();
}

void UriList::append(const std::string& in_cUri, const std::string& in_cValue)
{
    std::string key = in_cUri;
    toLowerCase(key);
    m_cIndex.emplace(std::move(key), m_cPairs.size());
    m_cPairs.emplace_back(in_cUri, in_cValue);
}

const UriList::Pair* UriList::findLowerCase(const std::string& in_cKey) const
{
    const auto it = m_cIndex.find(in_cKey);
    return it == m_cIndex.end() ? nullptr : &m_cPairs[it->second];
}

void UriList::toLowerCase(std::string& io_cText)
{
    for (char& c : io_cText)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
}

} // namespace Morvanth::Config
