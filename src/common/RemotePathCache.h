#pragma once

#include <map>
#include <string>

namespace Morvanth::Common {

// While one lives, File::isRemotePath answers the paths it was made with from the answers given: a load that
// asks for many folders one by one finds the answers beforehand, together, on worker threads. Made and used
// on one thread; scopes do not nest (an inner one keeps the outer's answers).
class RemotePathCache
{
public:
    explicit RemotePathCache(std::map<std::string, bool> in_cAnswers);
    ~RemotePathCache();
    RemotePathCache(const RemotePathCache&) = delete;
    RemotePathCache& operator=(const RemotePathCache&) = delete;

    // True when the path's answer is held, in out_bRemote.
    static bool find(const std::string& in_cPath, bool& out_bRemote);

private:
    std::map<std::string, bool> m_cAnswers;
    bool m_bActive;
};

} // namespace Morvanth::Common
