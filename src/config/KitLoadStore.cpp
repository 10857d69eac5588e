/*
 * Keeps the results of loading kits in one file, so that a later run can reuse those whose files
 * are unchanged. load() reads the file into memory, checks it as a whole and drops entries with a
 * changed stamp; find() decodes an entry's body on first use and marks it used. New results arrive
 * in two steps, noteOpened() and then keep() for the same folder. save() writes the used old
 * entries and the new ones. load() and save() take no lock, so they must not run beside the other
 * calls.
 */
#include "config/KitLoadStore.h"

#include "common/Parallel.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_set>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Morvanth::Config {

namespace {

constexpr char kMagic[] = "ZKLS";
// A file with another number is refused whole. Raise it whenever the written layout changes, or
// old bytes would be read with a new meaning.
constexpr std::uint32_t kFormat = 1;
// readLists accepts either no lists or exactly this many, so an entry written with another number
// of lists is not found again.
constexpr std::size_t kLists = 6;

// Eight bytes at a time: the file is read whole at every start.
std::uint64_t checksum(const char* in_pData, std::size_t in_nSize)
{
    // The length goes into the start value, so it counts towards the sum as well as the bytes do.
    std::uint64_t hash = 14695981039346656037ull ^ in_nSize;
    std::size_t at = 0;
    for (; at + 8 <= in_nSize; at += 8) {
        std::uint64_t word = 0;
        // memcpy allows a word to begin at an unaligned address. The word has the machine's byte
        // order, as do the numbers in the file.
        std::memcpy(&word, in_pData + at, sizeof word);
        hash = (hash ^ word) * 1099511628211ull;
        // Multiplying carries changes only towards the higher bits; the shift brings them back
        // down before the next word.
        hash ^= hash >> 29;
    }
    // The rest, seven bytes at most: 20 bytes are two words and then four single steps.
    for (; at < in_nSize; ++at)
        hash = (hash ^ static_cast<unsigned char>(in_pData[at])) * 1099511628211ull;
    return hash;
}

// Appends values one after another with neither tags nor padding, so Reader has to ask for the
// same types in the same order.
class Writer
{
public:
    template <typename T>
    void number(T in_nValue)
    {
        m_cData.append(reinterpret_cast<const char*>(&in_nValue), sizeof in_nValue);
    }
    void text(const std::string& in_cText)
    {
        // A 32-bit length precedes the bytes, so "kit" takes seven bytes and a text may contain
        // null characters.
        number(std::uint32_t(in_cText.size()));
        m_cData += in_cText;
    }
    template <std::size_t N>
    void field(const char (&in_cField)[N])
    {
        // strnlen stops at the array's end, so a field without a terminator is not read past its
        // bounds.
        text(std::string(in_cField, strnlen(in_cField, N)));
    }
    void stamp(const MergeDumpMemo::Stamp& in_cStamp) { in_cStamp.appendTo(m_cData); }
    std::string& data() { return m_cData; }

private:
    std::string m_cData;
};

// Reads between two offsets of a block it does not own. The position never passes the end, which
// keeps the subtractions below from wrapping round. After a false result the output may be half
// filled and the position somewhere inside the item, so callers give up on the whole item.
class Reader
{
public:
    Reader(const char* in_pData, std::size_t in_nBegin, std::size_t in_nEnd)
        : m_pData(in_pData), m_nEnd(in_nEnd), m_nAt(in_nBegin)
    {
    }

    template <typename T>
    bool number(T& out_nValue)
    {
        // Compares with what is left and does not add to the position, so that a huge length
        // cannot overflow the test.
        if (m_nEnd - m_nAt < sizeof out_nValue)
            return false;
        std::memcpy(&out_nValue, m_pData + m_nAt, sizeof out_nValue);
        m_nAt += sizeof out_nValue;
        return true;
    }
    bool view(std::string_view& out_cText)
    {
        std::uint32_t size = 0;
        if (!number(size) || m_nEnd - m_nAt < size)
            return false;
        // The view points into the block and is valid only as long as the block is; text() makes a
        // copy.
        out_cText = std::string_view(m_pData + m_nAt, size);
        m_nAt += size;
        return true;
    }
    bool text(std::string& out_cText)
    {
        std::string_view value;
        if (!view(value))
            return false;
        out_cText.assign(value);
        return true;
    }
    template <std::size_t N>
    bool field(char (&out_cField)[N])
    {
        std::string_view value;
        // One byte must stay free for the terminator: a field of 64 accepts up to 63 characters.
        // Longer values are refused, not cut.
        if (!view(value) || value.size() >= N)
            return false;
        std::memset(out_cField, 0, N);
        std::memcpy(out_cField, value.data(), value.size());
        return true;
    }
    bool stamp(MergeDumpMemo::Stamp& out_cStamp)
    {
        // Six numbers of eight bytes each, which must stay in step with what Stamp::appendTo
        // writes.
        std::int64_t values[6];
        for (std::int64_t& value : values)
            if (!number(value))
                return false;
        out_cStamp.known = values[0] != 0;
        out_cStamp.device = std::uint64_t(values[1]);
        out_cStamp.inode = std::uint64_t(values[2]);
        out_cStamp.size = values[3];
        out_cStamp.modified = values[4];
        out_cStamp.changed = values[5];
        return true;
    }
    bool count(std::uint32_t& out_nCount)
    {
        // Every counted item takes at least four bytes.
        return number(out_nCount) && out_nCount <= (m_nEnd - m_nAt) / 4;
    }
    // Skips a sized text, giving where its bytes begin.
    bool skipText(std::size_t& out_nBegin)
    {
        std::uint32_t size = 0;
        if (!number(size) || m_nEnd - m_nAt < size)
            return false;
        out_nBegin = m_nAt;
        m_nAt += size;
        return true;
    }
    std::size_t at() const { return m_nAt; }
    bool atEnd() const { return m_nAt == m_nEnd; }

private:
    const char* m_pData;
    std::size_t m_nEnd;
    std::size_t m_nAt;
};

// The order and types must mirror readInfo. The next link is left out, as a pointer has no meaning
// in another run.
void writeInfo(Writer& io_cOut, const DK_INFO& in_cInfo)
{
    io_cOut.field(in_cInfo.uri);
    io_cOut.field(in_cInfo.group);
    io_cOut.field(in_cInfo.name);
    io_cOut.field(in_cInfo.description);
    io_cOut.field(in_cInfo.file);
    io_cOut.field(in_cInfo.target);
    io_cOut.field(in_cInfo.fsprefix);
    io_cOut.field(in_cInfo.filter);
    io_cOut.number(in_cInfo.build_time);
    io_cOut.number(in_cInfo.flags);
    io_cOut.number(in_cInfo.version);
    io_cOut.number(in_cInfo.build);
    io_cOut.field(in_cInfo.build_text);
}

bool readInfo(Reader& io_cIn, DK_INFO& out_cInfo)
{
    // Reset first, so that members the file does not hold start from their initial value.
    out_cInfo = DK_INFO();
    return io_cIn.field(out_cInfo.uri) && io_cIn.field(out_cInfo.group) && io_cIn.field(out_cInfo.name)
           && io_cIn.field(out_cInfo.description) && io_cIn.field(out_cInfo.file) && io_cIn.field(out_cInfo.target)
           && io_cIn.field(out_cInfo.fsprefix) && io_cIn.field(out_cInfo.filter) && io_cIn.number(out_cInfo.build_time)
           && io_cIn.number(out_cInfo.flags) && io_cIn.number(out_cInfo.version) && io_cIn.number(out_cInfo.build)
           && io_cIn.field(out_cInfo.build_text);
}

void writePairs(Writer& io_cOut, const KitLoadStore::Pairs& in_cPairs)
{
    io_cOut.number(std::uint32_t(in_cPairs.size()));
    for (const auto& pair : in_cPairs) {
        io_cOut.text(pair.first);
        io_cOut.text(pair.second);
    }
}

bool readPairs(Reader& io_cIn, KitLoadStore::Pairs& out_cPairs)
{
    std::uint32_t count = 0;
    if (!io_cIn.count(count))
        return false;
    // Grown as read: a count is no promise that the items are there.
    out_cPairs.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::pair<std::string, std::string> pair;
        if (!io_cIn.text(pair.first) || !io_cIn.text(pair.second))
            return false;
        out_cPairs.push_back(std::move(pair));
    }
    return true;
}

template <typename Stamped>
void writeStamped(Writer& io_cOut, const Stamped& in_cList)
{
    io_cOut.number(std::uint32_t(in_cList.size()));
    for (const auto& item : in_cList) {
        io_cOut.text(item.first);
        io_cOut.stamp(item.second);
    }
}

template <typename Stamped>
bool readStamped(Reader& io_cIn, Stamped& out_cList)
{
    std::uint32_t count = 0;
    if (!io_cIn.count(count))
        return false;
    out_cList.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        typename Stamped::value_type item;
        if (!io_cIn.text(item.first) || !io_cIn.stamp(item.second))
            return false;
        out_cList.push_back(std::move(item));
    }
    return true;
}

template <typename Kept>
void writeEntry(Writer& io_cOut, const std::string& in_cFolder, const Kept& in_cEntry)
{
    io_cOut.text(in_cFolder);
    writeStamped(io_cOut, in_cEntry.inputs);
    writeStamped(io_cOut, in_cEntry.outputs);
    // The body is built apart and stored as one sized text, so that read() can step over it
    // without decoding. Folder and stamps stay outside because load() needs them for each entry.
    Writer body;
    body.number(std::int32_t(in_cEntry.record.result));
    body.number(std::uint32_t(in_cEntry.record.infos.size()));
    for (const DK_INFO& info : in_cEntry.record.infos)
        writeInfo(body, info);
    writePairs(body, in_cEntry.record.locks);
    body.number(std::int32_t(in_cEntry.opened.compatibility));
    body.number(std::uint8_t(in_cEntry.opened.opened));
    body.number(std::uint32_t(in_cEntry.opened.lists.size()));
    for (const auto& list : in_cEntry.opened.lists)
        writePairs(body, list);
    io_cOut.text(body.data());
}

// Walks the lists, calling in_cPair (when given) with each pair; false when they do not fit the bytes.
bool readLists(Reader& io_cIn,
               const std::function<void(std::size_t, std::string_view, std::string_view)>* in_pPair = nullptr)
{
    std::uint32_t lists = 0;
    if (!io_cIn.count(lists))
        return false;
    for (std::uint32_t list = 0; list < lists; ++list) {
        std::uint32_t count = 0;
        if (!io_cIn.count(count))
            return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string_view uri;
            std::string_view value;
            if (!io_cIn.view(uri) || !io_cIn.view(value))
                return false;
            if (in_pPair)
                (*in_pPair)(list, uri, value);
        }
    }
    // Serves both as a check, without a callback, and as the walk behind forEachPair.
    return lists == 0 || lists == kLists;
}

bool readBody(Reader& io_cIn, KitLoadStore::Entry& out_cEntry, const char* in_pData)
{
    std::int32_t result = 0;
    std::uint32_t infos = 0;
    if (!io_cIn.number(result) || !io_cIn.count(infos))
        return false;
    out_cEntry.record.result = result;
    for (std::uint32_t i = 0; i < infos; ++i) {
        DK_INFO info;
        if (!readInfo(io_cIn, info))
            return false;
        out_cEntry.record.infos.push_back(info);
    }
    std::int32_t compatibility = 0;
    std::uint8_t opened = 0;
    if (!readPairs(io_cIn, out_cEntry.record.locks) || !io_cIn.number(compatibility) || !io_cIn.number(opened))
        return false;
    out_cEntry.compatibility = compatibility;
    out_cEntry.opened = opened != 0;
    // The lists are walked once only to prove that they fit; what is kept is a view of their raw
    // bytes, which forEachPair decodes on demand. Offsets count from in_pData, so it must be the
    // pointer the reader was made with.
    const std::size_t lists = io_cIn.at();
    if (!readLists(io_cIn) || !io_cIn.atEnd())
        return false;
    out_cEntry.lists = std::string_view(in_pData + lists, io_cIn.at() - lists);
    return true;
}

} // namespace

// The context is stored in the file, and a file with a different one is refused. The margin says
// how much older than a reading its files must be for keep() to accept them.
KitLoadStore::KitLoadStore(std::string in_cPath, std::string in_cContext, std::int64_t in_nMarginNs)
    : m_cPath(std::move(in_cPath)), m_cContext(std::move(in_cContext)), m_nMargin(in_nMarginNs)
{
}

void KitLoadStore::load()
{
    m_cFound.clear();
    m_nRead = 0;
    // A failure halfway leaves the entries read so far, and these must not be used.
    if (!read())
        m_cFound.clear();
    // Counted before the changed entries are dropped, so that save() notices the loss and rewrites
    // the file.
    m_nRead = m_cFound.size();
    dropChanged();
}

void KitLoadStore::forEachPair(std::string_view in_cLists,
                               const std::function<void(std::size_t, std::string_view, std::string_view)>& in_cPair)
{
    Reader in(in_cLists.data(), 0, in_cLists.size());
    // The result can be ignored for lists that come from find(), since readBody has already walked
    // them.
    readLists(in, &in_cPair);
}

bool KitLoadStore::read()
{
    const int descriptor = ::open(m_cPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || status.st_size < std::int64_t(sizeof(std::uint64_t))) {
        ::close(descriptor);
        return false;
    }
    const std::size_t size = std::size_t(status.st_size);
    // The content is copied into memory of its own and not mapped from the file, so a later change
    // to the file does not alter entries in use. Slots hold offsets into this block.
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (block == MAP_FAILED) {
        ::close(descriptor);
        return false;
    }
    // munmap needs the size again, so the deleter carries it.
    m_pData = std::shared_ptr<char>(static_cast<char*>(block), [size](char* in_pBlock) { ::munmap(in_pBlock, size); });
    std::size_t used = 0;
    while (used < size) {
        const ssize_t count = ::read(descriptor, m_pData.get() + used, size - used);
        if (count < 0 && errno == EINTR)
            continue;
        // A file that shrank meanwhile ends the loop early; the checksum below is then taken over
        // what was read.
        if (count <= 0)
            break;
        used += std::size_t(count);
    }
    ::close(descriptor);
    std::uint64_t sum = 0;
    if (used < sizeof sum)
        return false;
    // The last eight bytes hold the sum of all bytes before them: in a file of 1000 bytes it
    // covers the first 992.
    const std::size_t end = used - sizeof sum;
    std::memcpy(&sum, m_pData.get() + end, sizeof sum);
    if (sum != checksum(m_pData.get(), end))
        return false;
    Reader in(m_pData.get(), 0, end);
    std::string magic;
    std::string context;
    std::uint32_t format = 0;
    std::uint32_t count = 0;
    if (!in.text(magic) || magic != kMagic || !in.number(format) || format != kFormat || !in.text(context)
        || context != m_cContext || !in.count(count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto slot = std::make_unique<Slot>();
        // The range starts before the folder name, so that save() can copy the entry unchanged
        // from begin to end.
        slot->begin = in.at();
        std::string folder;
        if (!in.text(folder) || !readStamped(in, slot->entry.inputs) || !readStamped(in, slot->entry.outputs)
            || !in.skipText(slot->body))
            return false;
        slot->end = in.at();
        // When a folder occurs twice, the later entry wins; save() relies on this by writing new
        // entries last.
        m_cFound[folder] = std::move(slot);
    }
    return in.atEnd();
}

// Puts the stamps of all entries into one flat list and checks them in parallel, so an entry with
// many files does not hold up a single thread. An entry goes as soon as one input or output
// differs.
void KitLoadStore::dropChanged()
{
    std::vector<Slot*> held;
    std::vector<std::pair<std::size_t, const std::pair<std::string, MergeDumpMemo::Stamp>*>> stamps;
    for (const auto& found : m_cFound) {
        for (const auto& input : found.second->entry.inputs)
            stamps.emplace_back(held.size(), &input);
        for (const auto& output : found.second->entry.outputs)
            stamps.emplace_back(held.size(), &output);
        held.push_back(found.second.get());
    }
    // The final parentheses set each flag to false.
    const std::unique_ptr<std::atomic<bool>[]> changed(new std::atomic<bool>[held.size()]());
    Common::forEachIndex(stamps.size(), [&](std::size_t in_nIndex) {
        const std::size_t s = stamps[in_nIndex].first;
        const auto& stamped = *stamps[in_nIndex].second;
        // Once an entry is marked, its remaining files need no further look. Relaxed order is
        // enough because a flag goes only from false to true and guards no other data.
        if (!changed[s].load(std::memory_order_relaxed) && !(MergeDumpMemo::stampOf(stamped.first) == stamped.second))
            changed[s].store(true, std::memory_order_relaxed);
    });
    // The index counts entries in the map's order, as the first loop did; nothing may change the
    // map in between. It also advances past an erased entry.
    std::size_t at = 0;
    for (auto it = m_cFound.begin(); it != m_cFound.end(); ++at)
        it = changed[at].load(std::memory_order_relaxed) ? m_cFound.erase(it) : std::next(it);
}

const KitLoadStore::Entry* KitLoadStore::find(const std::string& in_cFolder)
{
    const auto it = m_cFound.find(in_cFolder);
    if (it == m_cFound.end())
        return nullptr;
    Slot& slot = *it->second;
    // Threads asking for the same folder wait for one decoding. A body that does not fit stays
    // invalid, and the folder then counts as not found.
    std::call_once(slot.parsed, [this, &slot] {
        Reader body(m_pData.get(), slot.body, slot.end);
        slot.valid = readBody(body, slot.entry, m_pData.get());
    });
    if (!slot.valid)
        return nullptr;
    const std::lock_guard<std::mutex> lock(m_cMutex);
    // Only entries asked for are carried over by save(), so folders no longer loaded drop out of
    // the file.
    slot.used = true;
    return &slot.entry;
}

void KitLoadStore::noteOpened(const std::string& in_cFolder, Opened in_cOpened)
{
    const std::lock_guard<std::mutex> lock(m_cMutex);
    m_cOpened[in_cFolder] = std::move(in_cOpened);
}

void KitLoadStore::keep(const std::string& in_cFolder, KitRecordCache::Record in_cRecord,
                        const KitRecordCache::Reading& in_cReading)
{
    Opened opened;
    {
        const std::lock_guard<std::mutex> lock(m_cMutex);
        const auto it = m_cOpened.find(in_cFolder);
        // Without a preceding noteOpened() there is only half a result, and nothing is kept.
        if (it == m_cOpened.end())
            return;
        opened = std::move(it->second);
        // Removed even if a check below refuses the entry, so that it cannot be paired with a
        // later record.
        m_cOpened.erase(it);
    }
    if (!in_cReading.settled(m_nMargin))
        return;
    // With a start of 10000 and a margin of 2000, an output stamped 7999 passes and one stamped
    // 8000 does not. File times have limited resolution, so a very fresh stamp might stay the same
    // through another write.
    const std::int64_t limit = in_cReading.start() - m_nMargin;
    std::unordered_set<std::string> seen;
    Outputs outputs;
    for (const std::string& path : in_cReading.outputs()) {
        if (!seen.insert(path).second)
            continue;
        const MergeDumpMemo::Stamp stamp = MergeDumpMemo::stampOf(path);
        // One output that is unknown or too fresh discards the whole entry, as its stamp could not
        // vouch for it later.
        if (!stamp.known || stamp.newest() >= limit)
            return;
        outputs.emplace_back(path, stamp);
    }
    for (DK_INFO& info : in_cRecord.infos)
        info.next = nullptr;
    // Inputs keep the stamps noted during the reading, while outputs were stamped just now.
    Kept entry{std::move(in_cRecord), std::move(opened), KitRecordCache::withoutRepeats(in_cReading.inputs()), std::move(outputs)};
    const std::lock_guard<std::mutex> lock(m_cMutex);
    m_cKept[in_cFolder] = std::move(entry);
}

bool KitLoadStore::save()
{
    std::size_t used = 0;
    for (const auto& found : m_cFound)
        used += found.second->used ? 1 : 0;
    // Nothing new, and every entry read was found unchanged and used: the file holds this already.
    if (m_cKept.empty() && used == m_nRead)
        return true;
    Writer out;
    out.text(kMagic);
    out.number(kFormat);
    out.text(m_cContext);
    // Must equal the number of entries written by the two loops below, or read() refuses the file.
    out.number(std::uint32_t(m_cKept.size() + used));
    // Copied as raw bytes, without decoding. These come before the new entries, so that a new one
    // for the same folder replaces the old on reading.
    for (const auto& found : m_cFound)
        if (found.second->used)
            out.data().append(m_pData.get() + found.second->begin, found.second->end - found.second->begin);
    for (const auto& entry : m_cKept)
        writeEntry(out, entry.first, entry.second);
    m_cKept.clear();
    std::string& data = out.data();
    // Taken before the sum itself is appended, as read() leaves out those last bytes.
    const std::uint64_t sum = checksum(data.data(), data.size());
    data.append(reinterpret_cast<const char*>(&sum), sizeof sum);
    const std::string temporary = m_cPath + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        // Flushing here brings out a write error, such as a full disk, while the old file is still
        // in place. The block closes the stream before the rename.
        if (!file.write(data.data(), std::streamsize(data.size())) || !file.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The rename replaces the file in one step, so another program opening it finds either the old
    // content or the new.
    if (std::rename(temporary.c_str(), m_cPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace Morvanth::Config
