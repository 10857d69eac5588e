#pragma once

#include <string>
#include <vector>

namespace Morvanth::Debugger {

// The line files beside a symbol file (".exclude", ".map"): UTF-8 lines, each trimmed; reading stops at
// the first empty line. Writing replaces the file through a temporary file, so that a crash never leaves
// it cut short.
class SourcePathFiles
{
public:
    // False when the file cannot be opened.
    static bool readLines(const std::string& in_cPath, std::vector<std::string>& out_cLines);
    static bool writeLines(const std::string& in_cPath, const std::vector<std::string>& in_cLines);
};

} // namespace Morvanth::Debugger
