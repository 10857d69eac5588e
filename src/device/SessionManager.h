#pragma once

#include "config/DevkitTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Morvanth {
namespace Common {
namespace File {
class ToolPlugin;
}
} // namespace Common

namespace Device {

struct DEVICE_CONTROL;

// The open kits of the process and the debug libraries loaded from them. Users of the same kit folder
// and system entry share one session; each library file is loaded once per session and unloaded when
// the session's last user closes it. One lock serialises everything, kit functions and loading included.
class SessionManager
{
public:
    enum Kind { DeviceControl = 0, CoreDebug = 1 };

    // Created on first use.
    static SessionManager& instance();
    // False when there was none. Sessions still open are not closed.
    static bool destroyInstance();
    virtual ~SessionManager();

    // The session handle (the kit handle), -1 when the kit is incompatible, fails its checksums or
    // cannot be opened.
    int64_t openSession(const DK_LIST* in_pRoots, const std::string& in_cKitFolder, const char* in_pCompatibility,
                        bool in_bVerify, const std::string& in_cSystem);
    // Drops one use; false when no session has that handle.
    bool closeSession(int64_t in_nSession);
    // 0 with the table of the component's library in *io_pTable; 1 no session or no text at the
    // entry; 3 *io_pTable was not null; 4 the file is missing, lies outside the kit folder or did not load.
    int getInterface(int64_t in_nSession, const std::string& in_cComponent, Kind in_nKind, void** io_pTable);

    // The text of the last failed library look-up.
    std::string lastError() const;

private:
    struct Session
    {
        std::string kitFolder;
        std::string system;
        int64_t handle;
        int64_t uses;
    };

    struct Library
    {
        int64_t session;
        std::string path; // canonical: each file is loaded once per session, however the kit names it
        Kind kind;
        std::unique_ptr<Common::File::ToolPlugin> object;
        void* table;
    };

    SessionManager() = default;
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    Session* findSession(int64_t in_nSession);
    std::string resolveComponentPath(const Session& in_cSession, const std::string& in_cComponent) const;
    // The file to load: the component's canonical path, or empty (with the last error set) when the
    // component is missing or lies outside the kit folder.
    std::string checkedComponentPath(const Session& in_cSession, const std::string& in_cPath);
    int loadLibrary(const Session& in_cSession, const std::string& in_cPath, Kind in_nKind, void** io_pTable);
    void applyDebugDefaults(const Session& in_cSession, const DEVICE_CONTROL& in_cTable) const;
    void setLastError(const std::string& in_cText);

    mutable std::mutex m_cMutex;
    std::vector<Session> m_cSessions;
    std::vector<std::unique_ptr<Library>> m_cLibraries;
    std::string m_cLastError;
};

} // namespace Device
} // namespace Morvanth
