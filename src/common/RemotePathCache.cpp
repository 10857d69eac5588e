/*
 * Lets static lookups reach the answers of the active object through one shared pointer into its
 * map.
 */
#include "common/RemotePathCache.h"


namespace Morvanth::Common {

namespace {
const std::map<std::string, bool>* s_pAnswers = nullptr;
}

RemotePathCache::RemotePathCache(std::map<std::string, bool> in_cAnswers)
    : m_cAnswers(std::move(in_cAnswers)), m_bActive(!s_pAnswers)
{
    if (m_bActive)
        s_pAnswers = &m_cAnswers;
}

RemotePathCache::~RemotePathCache()
{
    // An inner object never set the pointer; clearing it here would end the outer one's answers
    // early.
    if (!m_bActive)
        return;
    s_pAnswers = nullptr;
}

bool RemotePathCache::find(const std::string& in_cPath, bool& out_bRemote)
{
    if (!s_pAnswers)
        return false;
    const auto it = s_pAnswers->find(in_cPath);
    if (it == s_pAnswers->end())
        return false;
    out_bRemote = it->second;
    return true;
}

} // namespace Morvanth::Common
