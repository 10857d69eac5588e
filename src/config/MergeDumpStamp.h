#pragma once

#include "config/MergeDumpMemo.h"

#include <string>

namespace Morvanth::Config {

// What a merged dump was found to hold, kept with the dump file itself (an extended attribute) so that later
// processes can leave it alone too: the digest of the inputs it was printed from, and the dump file as it was
// then. File systems without extended attributes keep nothing, and every process compares the dump again.
class MergeDumpStamp
{
public:
    // The digest of a load's inputs (what MergeDumpMemo keeps as text).
    static std::string digest(const std::string& in_cInputs);
    // True when the dump carries this digest and is still the file that was stamped; out_cDumpStamp receives
    // the stamp of the file found so.
    static bool holds(const std::string& in_cDump, const std::string& in_cDigest, MergeDumpMemo::Stamp& out_cDumpStamp);
    // Stamps the dump found holding the output of these inputs; in_cDumpStamp is its stamp from before it was
    // read. Nothing is kept when the file is no longer that one. Answers the dump's stamp afterwards (storing
    // changes the file's status time).
    static MergeDumpMemo::Stamp store(const std::string& in_cDump, const std::string& in_cDigest,
                                      const MergeDumpMemo::Stamp& in_cDumpStamp);
};

} // namespace Morvanth::Config
