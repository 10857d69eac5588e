/*
 * Keeps a 48-byte value on the dump file itself: the 16-byte digest of the inputs, then 32 bytes
 * that describe the file. The digest is made once and handed to both other methods: holds compares
 * the value with the file as it is now, store writes it. The value goes stale by itself when the
 * file is replaced or rewritten, since its description then differs.
 */
#include "config/MergeDumpStamp.h"

#include <QCryptographicHash>

#include <tinyxml2.h>

#include <sys/xattr.h>

#include <cstdint>
#include <cstring>

namespace Morvanth::Config {

namespace {

constexpr char kAttribute[] = "user.zelk.merge-inputs";
// Changes whenever merging or printing gives another dump for the same inputs.
constexpr char kFormat[] = "merged dump 1\n";
// Hashed with the inputs, so that a dump printed by another TinyXML-2 version is not taken for
// current.
constexpr int kPrinter[] = {TIXML2_MAJOR_VERSION, TIXML2_MINOR_VERSION, TIXML2_PATCH_VERSION};
constexpr std::size_t kDigestSize = 16;

// The dump file's identity, size and content time; not its status time, which storing changes.
std::string fileImage(const MergeDumpMemo::Stamp& in_cStamp)
{
    const std::int64_t values[] = {std::int64_t(in_cStamp.device), std::int64_t(in_cStamp.inode), in_cStamp.size,
                                   in_cStamp.modified};
    return std::string(reinterpret_cast<const char*>(values), sizeof values);
}

bool isFile(const MergeDumpMemo::Stamp& in_cStamp)
{
    // A missing file is known as well, with a negative size, so both have to be tested.
    return in_cStamp.known && in_cStamp.size >= 0;
}

} // namespace

std::string MergeDumpStamp::digest(const std::string& in_cInputs)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(kFormat, int(sizeof kFormat - 1));
    hash.addData(reinterpret_cast<const char*>(kPrinter), int(sizeof kPrinter));
    hash.addData(in_cInputs.data(), int(in_cInputs.size()));
    return hash.result().toStdString();
}

bool MergeDumpStamp::holds(const std::string& in_cDump, const std::string& in_cDigest,
                           MergeDumpMemo::Stamp& out_cDumpStamp)
{
    const MergeDumpMemo::Stamp stamp = MergeDumpMemo::stampOf(in_cDump);
    out_cDumpStamp = stamp;
    if (!isFile(stamp) || in_cDigest.size() != kDigestSize)
        return false;
    const std::string expected = in_cDigest + fileImage(stamp);
    char value[128];
    // A missing attribute, or one too long for the buffer, gives -1, which is not the expected 48.
    const ssize_t size = ::getxattr(in_cDump.c_str(), kAttribute, value, sizeof value);
    return size == ssize_t(expected.size()) && std::memcmp(value, expected.data(), expected.size()) == 0;
}

MergeDumpMemo::Stamp MergeDumpStamp::store(const std::string& in_cDump, const std::string& in_cDigest,
                                           const MergeDumpMemo::Stamp& in_cDumpStamp)
{
    const MergeDumpMemo::Stamp stamp = MergeDumpMemo::stampOf(in_cDump);
    // Comparing images rather than whole stamps lets a mere change of the status time pass.
    if (!isFile(stamp) || in_cDigest.size() != kDigestSize || fileImage(stamp) != fileImage(in_cDumpStamp))
        return in_cDumpStamp;
    const std::string value = in_cDigest + fileImage(stamp);
    if (::setxattr(in_cDump.c_str(), kAttribute, value.data(), value.size(), 0) != 0)
        return in_cDumpStamp;
    return MergeDumpMemo::stampOf(in_cDump);
}

} // namespace Morvanth::Config
