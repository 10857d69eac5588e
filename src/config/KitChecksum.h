#pragma once

#include "config/DevkitManager.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Morvanth::Config {

// Appended to every hashed description text. Every program that writes or tests kit checksums uses
// this one value; checksums made with another value do not verify.
inline constexpr char KIT_CHECKSUM_SALT[] = "{7C3E9A14-52D8-4B6F-A0E1-9D2F58C4B763}";
static_assert(sizeof(KIT_CHECKSUM_SALT) == 39, "the salt has 38 characters");

inline constexpr char CHECKSUM_OPEN_TAG[] = "<checksum>";
inline constexpr char CHECKSUM_CLOSE_TAG[] = "</checksum>";

// Where the stored checksum of a description text lies: the text between the first "<checksum>" and
// the first "</checksum>" after it. False when either tag is missing.
bool locateChecksum(std::string_view in_cText, std::size_t& in_nBegin, std::size_t& in_nEnd);

// Each carriage return followed by a line feed becomes one line feed.
std::string normalizeLineEnds(std::string_view in_cText);
void normalizeLineEndsInPlace(std::string& in_cText);

// The file's text with line ends normalised; empty when the file cannot be read.
std::string readDescriptionText(const std::string& in_cPath);

// 32 lower-case hexadecimal digits of the MD5 digest of the text around the checksum element
// (line ends already normalised) followed by the salt.
std::string checksumDigest(std::string_view in_cBefore, std::string_view in_cAfter);

// True when the file's stored checksum matches and every file it depends on verifies. A file met
// again while its dependencies are followed counts as verified.
bool verifyFileChecksum(const std::string& in_cKitFolder, const std::string& in_cPath);

// Tests the description files directly in a folder (only those that define a locked URI once locks
// are known); ok tells whether every tested file verified. False when the folder holds no "*.xml" file.
// A cache shared with the loading spares reading the files again.
bool verifyKitChecksums(const std::string& in_cKitFolder, const std::string& in_cFolder,
                        DevkitManager::LockList& in_cLocks, bool& in_bOk, KitFileCache* in_pCache = nullptr);

} // namespace Morvanth::Config
