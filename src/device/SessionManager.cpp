/*
 * Opens kits, shares each open kit among the users of the same folder and system, and loads debug
 * libraries from it on demand. A look-up goes from the handle to its session, from the kit's text
 * to a checked real path, and from there to a library already loaded or a new one. m_cMutex guards
 * sessions, libraries and the last error; helpers such as findSession and loadLibrary rely on
 * getInterface holding it. Tables handed out belong to objects in m_cLibraries.
 */
#include "device/SessionManager.h"

#include "common/FileFunctions.h"
#include "config/DevkitFunctions.h"
#include "device/CoreDebugObject.h"
#include "device/DeviceControlObject.h"
#include "device/KitSessions.h"

#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace Morvanth {
namespace Device {

namespace {

const char s_aDefaultsUri[] = "kit://plugins/debug/system/defaults/";

std::mutex s_cInstanceMutex;
SessionManager* s_pInstance = nullptr;

DK_HANDLE kitHandle(int64_t in_nSession)
{
    return reinterpret_cast<DK_HANDLE>(static_cast<intptr_t>(in_nSession));
}

// The kit's text at a URI; empty when there is none.
std::string kitValue(int64_t in_nSession, const std::string& in_cUri)
{
    char* pValue = nullptr;
    if (dk_get_value(kitHandle(in_nSession), in_cUri.c_str(), &pValue) != DK_OK || !pValue)
        return std::string();
    // Copied first, because dk_free_value gives the kit's buffer back.
    const std::string cValue(pValue);
    dk_free_value(&pValue);
    return cValue;
}

// Symbolic links, "." and ".." resolved; empty when nothing exists at the path.
std::string canonicalPath(const std::string& in_cPath)
{
    return QFileInfo(QString::fromStdString(in_cPath)).canonicalFilePath().toStdString();
}

bool liesBelow(const std::string& in_cPath, const std::string& in_cFolder)
{
    // The folder is empty when canonicalPath found nothing. back() needs a character, and a bare
    // "/" as prefix would match every absolute path.
    if (in_cFolder.empty())
        return false;
    // The closing slash keeps siblings out: "/kits/one2/x.so" begins with "/kits/one" but not with
    // "/kits/one/".
    const std::string cPrefix = in_cFolder.back() == '/' ? in_cFolder : in_cFolder + '/';
    return in_cPath.size() > cPrefix.size() && in_cPath.compare(0, cPrefix.size(), cPrefix) == 0;
}

} // namespace

// The mutex covers creating and deleting the instance, not its use: the reference is valid only
// until destroyInstance.
SessionManager& SessionManager::instance()
{
    std::lock_guard<std::mutex> cLock(s_cInstanceMutex);
    if (!s_pInstance)
        s_pInstance = new SessionManager;
    return *s_pInstance;
}

bool SessionManager::destroyInstance()
{
    std::lock_guard<std::mutex> cLock(s_cInstanceMutex);
    if (!s_pInstance)
        return false;
    delete s_pInstance;
    s_pInstance = nullptr;
    return true;
}

// The libraries of sessions still open stay loaded: their tables may still be in use.
SessionManager::~SessionManager()
{
    for (const std::unique_ptr<Library>& pLibrary : m_cLibraries)
        static_cast<void>(pLibrary->object.release());
}

int64_t SessionManager::openSession(const DK_LIST* in_pRoots, const std::string& in_cKitFolder,
                                    const char* in_pCompatibility, bool in_bVerify, const std::string& in_cSystem)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    int64_t nHandle = -1;
    // At most one session matches, because a new one is added only when none did. Folder and
    // system are compared as text, so another spelling of the same folder gets its own session.
    for (Session& cSession : m_cSessions) {
        if (cSession.kitFolder == in_cKitFolder && cSession.system == in_cSystem) {
            ++cSession.uses;
            nHandle = cSession.handle;
        }
    }
    if (nHandle != -1)
        return nHandle;
    // Checked before dk_open, so a refused kit leaves no handle to close.
    if (dk_check_compatibility(in_pRoots, in_cKitFolder.c_str(), in_pCompatibility, in_bVerify) != DK_OK)
        return -1;
    const DK_HANDLE pKit = dk_open(in_pRoots, in_cKitFolder.c_str());
    if (pKit == DK_INVALID_HANDLE || !pKit)
        return -1;
    nHandle = static_cast<int64_t>(reinterpret_cast<intptr_t>(pKit));
    m_cSessions.push_back({in_cKitFolder, in_cSystem, nHandle, 1});
    return nHandle;
}

bool SessionManager::closeSession(int64_t in_nSession)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto itSession = std::find_if(m_cSessions.begin(), m_cSessions.end(),
                                  [&](const Session& in_cSession) { return in_cSession.handle == in_nSession; });
    if (itSession == m_cSessions.end())
        return false;
    // After two opens uses is 2: the first close makes it 1 and leaves everything loaded, the
    // second makes it 0 and goes on to the teardown.
    if (--itSession->uses > 0)
        return true;
    // Erasing the entries destroys their objects and with them the tables handed out for this
    // session.
    m_cLibraries.erase(std::remove_if(m_cLibraries.begin(), m_cLibraries.end(),
                                      [&](const std::unique_ptr<Library>& in_pLibrary) {
                                          return in_pLibrary->session == in_nSession;
                                      }),
                       m_cLibraries.end());
    m_cSessions.erase(itSession);
    // Takes the parameter, since the session's own record is already erased.
    dk_close(kitHandle(in_nSession));
    return true;
}

int SessionManager::getInterface(int64_t in_nSession, const std::string& in_cComponent, Kind in_nKind,
                                 void** io_pTable)
{
    if (!io_pTable || *io_pTable)
        return DS_OUT_NOT_NULL;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    const Session* pSession = findSession(in_nSession);
    if (!pSession)
        return DS_NO_ENTRY;
    const std::string cResolved = resolveComponentPath(*pSession, in_cComponent);
    if (cResolved.empty())
        return DS_NO_ENTRY;
    const std::string cPath = checkedComponentPath(*pSession, cResolved);
    if (cPath.empty())
        return DS_NOT_LOADABLE;
    // The canonical path is compared, so two component entries that lead to one file share its
    // library. The kind must match too, because it decides the type of the table.
    for (const std::unique_ptr<Library>& pLibrary : m_cLibraries) {
        if (pLibrary->session == in_nSession && pLibrary->path == cPath && pLibrary->kind == in_nKind) {
            *io_pTable = pLibrary->table;
            return DS_DONE;
        }
    }
    return loadLibrary(*pSession, cPath, in_nKind, io_pTable);
}

std::string SessionManager::lastError() const
{
    // The text is copied under the lock, as a look-up on another thread may replace it.
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cLastError;
}

// The pointer goes into m_cSessions. getInterface uses it only while holding the mutex, so no open
// or close can change the list meanwhile.
SessionManager::Session* SessionManager::findSession(int64_t in_nSession)
{
    for (Session& cSession : m_cSessions)
        if (cSession.handle == in_nSession)
            return &cSession;
    return nullptr;
}

// Kit folder + "/" + root text + "/" + component text; empty when the component entry has no text.
std::string SessionManager::resolveComponentPath(const Session& in_cSession, const std::string& in_cComponent) const
{
    const std::string cComponent = kitValue(in_cSession.handle, in_cComponent);
    if (cComponent.empty())
        return std::string();
    // With folder "/kits/one", root "bin" and component "dev.so" this gives
    // "/kits/one/bin/dev.so". Without a root text two slashes meet, which canonicalPath later
    // reduces to one.
    const std::string cRoot = kitValue(in_cSession.handle, in_cSession.system + "/root");
    return in_cSession.kitFolder + "/" + cRoot + "/" + cComponent;
}

std::string SessionManager::checkedComponentPath(const Session& in_cSession, const std::string& in_cPath)
{
    if (!Common::File::fileExists(in_cPath)) {
        setLastError("Unable to find component '" + in_cPath + "'.\n\nPlease check your SDK installation.");
        return std::string();
    }
    // Both sides are resolved before they are compared: a component text with enough ".." steps
    // starts with the kit folder as written, yet leads out of it.
    const std::string cFile = canonicalPath(in_cPath);
    if (!liesBelow(cFile, canonicalPath(in_cSession.kitFolder))) {
        setLastError("The component '" + in_cPath + "' lies outside the kit folder '" + in_cSession.kitFolder
                     + "' and is not loaded.");
        qWarning("%s", m_cLastError.c_str());
        return std::string();
    }
    // The resolved path is returned, so the file that is loaded is the one compared above.
    return cFile;
}

int SessionManager::loadLibrary(const Session& in_cSession, const std::string& in_cPath, Kind in_nKind,
                                void** io_pTable)
{
    auto pLibrary = std::make_unique<Library>();
    pLibrary->session = in_cSession.handle;
    pLibrary->path = in_cPath;
    pLibrary->kind = in_nKind;
    if (in_nKind == DeviceControl) {
        auto pObject = std::make_unique<DeviceControlObject>(in_cPath);
        // On refusal both objects are destroyed and nothing is recorded, so the next look-up tries
        // the file again.
        if (!pObject->isBound()) {
            setLastError(pObject->errorString());
            return DS_NOT_LOADABLE;
        }
        // An optional function, so it may be null. The defaults are set once per load, before a
        // caller gets the table.
        if (pObject->dc_set_global_defaults)
            applyDebugDefaults(in_cSession, *pObject);
        // Taken before the move empties pObject. The cast picks the DEVICE_CONTROL part of the
        // object: the address is kept as void* and later cast straight back to that type, so it
        // must be exactly this one.
        pLibrary->table = static_cast<DEVICE_CONTROL*>(pObject.get());
        pLibrary->object = std::move(pObject);
    } else {
        auto pObject = std::make_unique<CoreDebugObject>(in_cPath);
        if (!pObject->isBound()) {
            setLastError(pObject->errorString());
            return DS_NOT_LOADABLE;
        }
        pLibrary->table = static_cast<CORE_DEBUG*>(pObject.get());
        pLibrary->object = std::move(pObject);
    }
    *io_pTable = pLibrary->table;
    m_cLibraries.push_back(std::move(pLibrary));
    return DS_DONE;
}

// The kit's "defaults" entries as (name, value) pairs, the name being the entry below the defaults URI.
void SessionManager::applyDebugDefaults(const Session& in_cSession, const DEVICE_CONTROL& in_cTable) const
{
    DK_LIST* pList = nullptr;
    if (dk_find(kitHandle(in_cSession.handle), s_aDefaultsUri, &pList) != DK_OK || !pList)
        return;
    // sizeof counts the closing NUL, which is not part of the prefix to cut.
    const size_t nCut = sizeof(s_aDefaultsUri) - 1;
    std::vector<GlobalDefault> cDefaults(pList->count);
    for (uint64_t i = 0; i < pList->count; ++i) {
        // Uris and values alternate: entry 1 has its uri at index 2 and its value at index 3.
        const char* pUri = pList->items[2 * i];
        // The prefix followed by "speed" gives "speed"; for a uri shorter than the prefix, min
        // stops at its end and the name is empty.
        cDefaults[i].name = pUri + std::min(nCut, std::strlen(pUri));
        cDefaults[i].value = pList->items[2 * i + 1];
    }
    // Names and values point into pList, so it is freed only after this call.
    in_cTable.dc_set_global_defaults(cDefaults.data(), uint32_t(cDefaults.size()));
    dk_free_list(&pList);
}

void SessionManager::setLastError(const std::string& in_cText)
{
    m_cLastError = in_cText;
}

} // namespace Device
} // namespace Morvanth
