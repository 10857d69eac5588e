#include "common/RemotePathCache.h"

#include "common/FileFunctions.h"
#include "common/Parallel.h"

namespace Morvanth::Common {

namespace {
const std::map<std::string, bool>* s_pAnswers = nullptr;
}

RemotePathCache::RemotePathCache(const std::vector<std::string>& in_cPaths) : m_bActive(!s_pAnswers)
{
    if (!m_bActive)
        return;
    std::vector<char> cRemote(in_cPaths.size());
    forEachIndex(in_cPaths.size(), [&](std::size_t i) { cRemote[i] = File::isRemotePath(in_cPaths[i]); });
    for (std::size_t i = 0; i < in_cPaths.size(); ++i)
        m_cAnswers.emplace(in_cPaths[i], cRemote[i] != 0);
    s_pAnswers = &m_cAnswers;
}

RemotePathCache::~RemotePathCache()
{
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
