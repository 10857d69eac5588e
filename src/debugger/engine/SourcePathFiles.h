#pragma once

#include <string>
#include <vector>

namespace Morvanth::Debugger {

// The line files beside a symbol file (".exclude", ".map"): UTF-8 lines, each trimmed. Writing replaces the
// file through a temporary file, so that a crash never leaves it cut short.
class SourcePathFiles
{
public:
    enum EmptyLine { StopAtEmptyLine, SkipEmptyLines };

    // False when the file cannot be opened.
    static bool readLines(const std::string& in_cPath, std::vector<std::string>& out_cLines,
                          EmptyLine in_nEmpty = StopAtEmptyLine);
    static bool writeLines(const std::string& in_cPath, const std::vector<std::string>& in_cLines);
    // Adds one line at the end, after a line break if the file lacks its last one; false when the file
    // cannot be opened.
    static bool appendLine(const std::string& in_cPath, const std::string& in_cLine);
};

} // namespace Morvanth::Debugger
