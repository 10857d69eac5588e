#pragma once

#include "Board.h"

#include <functional>
#include <string>
#include <vector>

namespace Sim {

// The boards folder: one folder per board holding "board.xml" (description), "state.xml" (state,
// replaced atomically) and "board.lock" (held while a process changes the state). Every process that
// opens the same folder sees the same boards.
class BoardStore
{
public:
    explicit BoardStore(const std::string& in_cFolder);

    // The boards folder: in_cConfigured (relative to in_cBase) when given, else the environment
    // variable ZELK_SIM_BOARDS, else SIM_BOARDS; empty when none is set.
    static std::string locate(const std::string& in_cConfigured, const std::string& in_cBase);

    const std::string& folder() const;
    bool exists() const;
    // Names of the folders that hold a board description, in name order.
    std::vector<std::string> boardNames() const;
    bool read(const std::string& in_cName, Board& in_cBoard) const;
    // Reads the board under its lock and writes its state when in_cChange answers true.
    bool update(const std::string& in_cName, const std::function<bool(Board&)>& in_cChange) const;
    // Writes a board's description and its first state (replacing a board of that name).
    bool create(const Board& in_cBoard) const;

private:
    std::string boardFolder(const std::string& in_cName) const;
    bool writeState(const Board& in_cBoard) const;

    std::string m_cFolder;
};

} // namespace Sim
