/*
 * Stores each board as XML files in its own folder and turns board names into paths, after
 * checking the name. A read takes no lock: it loads the description and overlays the state,
 * relying on files being replaced by rename, so that it meets an old or a new file but not a
 * half-written one. An update holds the board's lock from its read to its write, so that changes
 * by several processes follow one another.
 */
#include "BoardStore.h"

#include "BoardLock.h"
#include "DeviceUri.h"

#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace Sim {

namespace {

// Process and thread id in the temporary name keep concurrent writers apart. The file lies beside
// its target because a rename replaces a file in one step only within one file system.
bool saveAtomically(tinyxml2::XMLDocument& in_cDocument, const std::string& in_cPath)
{
    std::ostringstream cTemporary;
    cTemporary << in_cPath << ".tmp." << ::getpid() << "." << std::this_thread::get_id();
    if (in_cDocument.SaveFile(cTemporary.str().c_str()) != tinyxml2::XML_SUCCESS)
        return false;
    std::error_code cError;
    fs::rename(cTemporary.str(), in_cPath, cError);
    if (cError)
        fs::remove(cTemporary.str(), cError);
    return !cError;
}

} // namespace

BoardStore::BoardStore(const std::string& in_cFolder) : m_cFolder(in_cFolder)
{
}

std::string BoardStore::locate(const std::string& in_cConfigured, const std::string& in_cBase)
{
    if (!in_cConfigured.empty()) {
        const fs::path cPath(in_cConfigured);
        // With base "/opt/sim", "boards" becomes "/opt/sim/boards", while "/boards" stays as it
        // is.
        return cPath.is_absolute() || in_cBase.empty() ? cPath.string() : (fs::path(in_cBase) / cPath).string();
    }
    for (const char* pName : {"ZELK_SIM_BOARDS", "SIM_BOARDS"})
        if (const char* pValue = std::getenv(pName))
            if (*pValue)
                return pValue;
    return std::string();
}

const std::string& BoardStore::folder() const
{
    return m_cFolder;
}

bool BoardStore::exists() const
{
    std::error_code cError;
    return !m_cFolder.empty() && fs::is_directory(m_cFolder, cError);
}

std::vector<std::string> BoardStore::boardNames() const
{
    std::vector<std::string> cNames;
    std::error_code cError;
    if (!exists())
        return cNames;
    for (const fs::directory_entry& cEntry : fs::directory_iterator(m_cFolder, cError)) {
        const std::string cName = cEntry.path().filename().string();
        if (DeviceUri::validName(cName) && fs::exists(cEntry.path() / "board.xml", cError))
            cNames.push_back(cName);
    }
    std::sort(cNames.begin(), cNames.end());
    return cNames;
}

bool BoardStore::read(const std::string& in_cName, Board& in_cBoard) const
{
    if (!DeviceUri::validName(in_cName) || m_cFolder.empty())
        return false;
    tinyxml2::XMLDocument cDescription;
    if (cDescription.LoadFile((boardFolder(in_cName) + "/board.xml").c_str()) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* pBoard = cDescription.FirstChildElement("board");
    if (!pBoard)
        return false;
    // Clears leftovers from the caller's object, which readDescription() would otherwise keep for
    // absent attributes. Up to here a failed read leaves that object untouched.
    in_cBoard = Board();
    in_cBoard.readDescription(pBoard);
    // The folder name wins over the name in the XML, so a later writeState() goes back to the
    // folder the board came from.
    in_cBoard.name = in_cName;
    tinyxml2::XMLDocument cState;
    // A missing or unreadable state file is no error: the board then keeps the values from its
    // description.
    if (cState.LoadFile((boardFolder(in_cName) + "/state.xml").c_str()) == tinyxml2::XML_SUCCESS)
        if (const tinyxml2::XMLElement* pState = cState.FirstChildElement("state"))
            in_cBoard.readState(pState);
    return true;
}

// True also covers a callback that declined the change, in which case nothing is written. The
// callback runs with the lock held, so it must not update the same board again: that call would
// wait for a lock its own caller holds.
bool BoardStore::update(const std::string& in_cName, const std::function<bool(Board&)>& in_cChange) const
{
    if (!DeviceUri::validName(in_cName))
        return false;
    // Locking before the read keeps two writers from starting at the same state and losing one
    // change. The lock does not create folders, so an unknown board fails here.
    BoardLock cLock(boardFolder(in_cName) + "/board.lock");
    Board cBoard;
    if (!cLock.locked() || !read(in_cName, cBoard))
        return false;
    const std::vector<Core> cBefore = cBoard.cores;
    if (!in_cChange(cBoard))
        return true;
    // Counts the step into Off by comparing before and after: On or Asleep to Off adds one, Off to
    // Off adds nothing.
    for (size_t i = 0; i < cBoard.cores.size() && i < cBefore.size(); ++i)
        if (cBefore[i].power != Power::Off && cBoard.cores[i].power == Power::Off)
            ++cBoard.cores[i].powerOffs;
    ++cBoard.serial;
    // Only the state is saved, so changes the callback makes to description fields are lost.
    return writeState(cBoard);
}

bool BoardStore::create(const Board& in_cBoard) const
{
    if (!DeviceUri::validName(in_cBoard.name))
        return false;
    std::error_code cError;
    // The folder has to exist before the lock file can be created in it.
    fs::create_directories(boardFolder(in_cBoard.name), cError);
    if (cError)
        return false;
    BoardLock cLock(boardFolder(in_cBoard.name) + "/board.lock");
    tinyxml2::XMLDocument cDocument;
    cDocument.InsertEndChild(cDocument.NewDeclaration());
    in_cBoard.writeDescription(cDocument.InsertEndChild(cDocument.NewElement("board"))->ToElement());
    return saveAtomically(cDocument, boardFolder(in_cBoard.name) + "/board.xml") && writeState(in_cBoard);
}

std::string BoardStore::boardFolder(const std::string& in_cName) const
{
    return m_cFolder + "/" + in_cName;
}

bool BoardStore::writeState(const Board& in_cBoard) const
{
    tinyxml2::XMLDocument cDocument;
    cDocument.InsertEndChild(cDocument.NewDeclaration());
    in_cBoard.writeState(cDocument.InsertEndChild(cDocument.NewElement("state"))->ToElement());
    return saveAtomically(cDocument, boardFolder(in_cBoard.name) + "/state.xml");
}

} // namespace Sim
