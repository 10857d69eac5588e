/*
 * Gathers the devices reachable through one kit into a list the caller owns: entries made by hand
 * come first, then those the kit's device-control library finds. enumerateDevices checks the kit's
 * identity, reads the manual entries and opens a session; listSessionDevices then collects
 * candidates and turns them into records. Both stages use the library's function table, so the
 * session stays open until the last record is filled. The list is one C heap block grown by
 * realloc, so its address can change with each append, and it goes back through freeDeviceList.
 */
#include "enumerator/DeviceList.h"

#include "config/DevkitFunctions.h"
#include "device/DeviceListEntry.h"
#include "device/KitSessions.h"
#include "device/ManualDeviceList.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace Morvanth {
namespace Device {

namespace {

const char s_aSystemUri[] = "kit://plugins/debug/system";
const char s_aDeviceControlUri[] = "kit://plugins/debug/system/device";
const char s_aFilterUri[] = "kit://id/filter";
const char s_aLockedDescription[] = "<locked>";

using Candidates = std::vector<DeviceListEntry>;

// DeviceList already contains one entry, which is taken off before the wanted number is added. A
// count of 0 therefore leaves just the header, and a count of 3 the header and three entries.
size_t blockSize(size_t in_nCount)
{
    return sizeof(DeviceList) - sizeof(DeviceEntry) + in_nCount * sizeof(DeviceEntry);
}

// A null list makes a new block, whose count the caller must set, since realloc does not
// initialise memory. When realloc fails the old block stays valid and still belongs to the caller.
DeviceList* resizeList(DeviceList* in_pList, size_t in_nCount)
{
    void* pBlock = std::realloc(in_pList, blockSize(in_nCount));
    if (!pBlock)
        throw std::bad_alloc();
    return static_cast<DeviceList*>(pBlock);
}

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
std::string lowerCase(std::string in_cText)
{
    for (char& c : in_cText)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return in_cText;
}

// The text cut to the field, never inside a UTF-8 character; line breaks become blanks so that a
// device stays one output line.
void copyText(char* in_pField, size_t in_nSize, const std::string& in_cText)
{
    // One byte is kept for the terminator, so the field size must be at least 1; with 0 the
    // subtraction would wrap.
    size_t nLength = std::min(in_cText.size(), in_nSize - 1);
    // Steps back while the first byte dropped is a continuation byte. For "ab€" (61 62 E2 82 AC)
    // in a field of 4, the length goes from 3 (byte 82) to 2 (byte E2, a lead byte), which leaves
    // "ab".
    if (nLength < in_cText.size())
        while (nLength > 0 && (static_cast<unsigned char>(in_cText[nLength]) & 0xC0) == 0x80)
            --nLength;
    for (size_t i = 0; i < nLength; ++i)
        in_pField[i] = in_cText[i] == '\n' || in_cText[i] == '\r' ? ' ' : in_cText[i];
    in_pField[nLength] = '\0';
}

// The kit's identity; false when the folder cannot be opened as a kit.
bool readKitIdentity(const char* in_pKitFolder, std::string& in_cIdentity)
{
    const DK_HANDLE pKit = dk_open(nullptr, in_pKitFolder);
    if (pKit == DK_INVALID_HANDLE)
        return false;
    DK_INFO cInfo{};
    // The identity may fill its array without a terminator, hence the bounded length. If the call
    // fails the identity stays as it was and the result is still true, so the caller has to test
    // for an empty text too.
    if (dk_get_info(pKit, &cInfo) == DK_OK)
        in_cIdentity.assign(cInfo.uri, strnlen(cInfo.uri, sizeof(cInfo.uri)));
    dk_close(pKit);
    return true;
}

// An empty result covers a kit that does not open, a missing value and an empty one alike. The
// text is copied before dk_free_value releases it.
std::string readKitValue(const char* in_pKitFolder, const char* in_pUri)
{
    std::string cValue;
    const DK_HANDLE pKit = dk_open(nullptr, in_pKitFolder);
    if (pKit == DK_INVALID_HANDLE)
        return cValue;
    char* pValue = nullptr;
    if (dk_get_value(pKit, in_pUri, &pValue) == DK_OK && pValue) {
        cValue = pValue;
        dk_free_value(&pValue);
    }
    dk_close(pKit);
    return cValue;
}

// Empty parts are dropped: "a;;b" gives "a" and "b", because the second search ends at its own
// start. A text ending in ";" adds nothing either.
std::vector<std::string> splitFilters(const std::string& in_cText)
{
    std::vector<std::string> cFilters;
    size_t nStart = 0;
    while (nStart <= in_cText.size()) {
        size_t nEnd = in_cText.find(';', nStart);
        if (nEnd == std::string::npos)
            nEnd = in_cText.size();
        if (nEnd > nStart)
            cFilters.push_back(in_cText.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return cFilters;
}

void applyFilters(const DEVICE_CONTROL& in_cControl, const char* in_pKitFolder)
{
    if (!in_cControl.dc_set_device_filters)
        return;
    const std::string cValue = readKitValue(in_pKitFolder, s_aFilterUri);
    if (cValue.empty())
        return;
    // The pointers passed on refer to the strings in cFilters, which must neither change nor go
    // away before the call returns.
    const std::vector<std::string> cFilters = splitFilters(cValue);
    std::vector<const char*> cTexts;
    for (const std::string& cFilter : cFilters)
        cTexts.push_back(cFilter.c_str());
    in_cControl.dc_set_device_filters(cTexts.data(), uint32_t(cTexts.size()), 1);
}

// Three outcomes: result 1 leaves the state unknown and the device not locked, result 0 takes the
// answer from nLocked, and any other result counts as known and locked. Without the function the
// entry keeps its initial values.
void readLockState(const DEVICE_CONTROL& in_cControl, void* in_pId, DeviceListEntry& in_cDevice)
{
    if (!in_cControl.dc_device_identifier_is_locked)
        return;
    int nLocked = 0;
    const int nResult = in_cControl.dc_device_identifier_is_locked(in_pId, &nLocked);
    in_cDevice.lockKnown = nResult != 1;
    in_cDevice.locked = nResult == 0 ? nLocked != 0 : nResult != 1;
}

std::string readDescription(const DEVICE_CONTROL& in_cControl, void* in_pId)
{
    const char* pText = nullptr;
    const int nResult = in_cControl.dc_device_identifier_get_description(in_pId, &pText);
    if (nResult == DC_OK)
        return pText ? pText : "";
    return nResult == DC_ERR_DEVICE_LOCKED ? s_aLockedDescription : "";
}

// False when the library gives no debugging options for the device: it is left out.
bool readDevice(const DEVICE_CONTROL& in_cControl, void* in_pId, DeviceListEntry& in_cDevice)
{
    in_cDevice.discovered = true;
    const char* pUri = nullptr;
    if (in_cControl.dc_device_identifier_get_uri(in_pId, &pUri) == DC_OK && pUri)
        in_cDevice.uri = lowerCase(pUri);
    // Neither the lock state nor the description decides whether the device is kept; only the
    // options call below does.
    readLockState(in_cControl, in_pId, in_cDevice);
    in_cDevice.description = readDescription(in_cControl, in_pId);
    const int nResult =
        in_cControl.dc_device_identifier_get_debugging_options(in_pId, &in_cDevice.supported, &in_cDevice.defaults);
    // A locked device may refuse its options and is still listed, so that the user sees it with
    // its lock flag.
    return nResult == DC_OK || nResult == DC_ERR_DEVICE_LOCKED;
}

void findDevices(const DEVICE_CONTROL& in_cControl, const std::string& in_cKit, Candidates& in_cCandidates)
{
    DeviceIdList cIds{0, nullptr};
    const int nResult = in_cControl.dc_device_list_get(&cIds);
    // A transport error is tolerated when some devices were found all the same; with none, it
    // counts as a failure like any other.
    if (nResult != DC_OK && (nResult != DC_ERR_TRANSPORT || cIds.count == 0))
        return;
    for (uint32_t i = 0; i < cIds.count; ++i) {
        DeviceListEntry cDevice;
        cDevice.kit = in_cKit;
        if (readDevice(in_cControl, cIds.ids[i], cDevice))
            in_cCandidates.push_back(cDevice);
    }
    // The identifiers belong to the library's list, so they are used only before this call; the
    // candidates keep their own copies of the texts.
    in_cControl.dc_device_list_free(&cIds);
}

// The options of a device entered by hand, asked from the device itself; a failed connect leaves them 0.
void askOptions(const DEVICE_CONTROL& in_cControl, DeviceEntry& in_cRecord)
{
    void* pConnection = nullptr;
    if (in_cControl.dc_connect(in_cRecord.uri, &pConnection) != DC_OK)
        return;
    in_cControl.dc_get_debugging_options(pConnection, &in_cRecord.supported, &in_cRecord.defaults);
    in_cControl.dc_disconnect(pConnection);
}

uint32_t optionFlag(bool in_bSet, DeviceOption in_nFlag)
{
    return in_bSet ? uint32_t(in_nFlag) : 0u;
}

// Needs the function table as well as the candidate, because one option bit tells whether the
// library offers dc_signal_debugger_ready2.
void fillRecord(const DEVICE_CONTROL& in_cControl, const DeviceListEntry& in_cDevice, DeviceEntry& in_cRecord)
{
    // copyText writes no further than the terminator, so clearing first keeps heap remains out of
    // the rest of each field.
    std::memset(&in_cRecord, 0, sizeof(in_cRecord));
    copyText(in_cRecord.kit, sizeof(in_cRecord.kit), in_cDevice.kit);
    copyText(in_cRecord.uri, sizeof(in_cRecord.uri), in_cDevice.uri);
    copyText(in_cRecord.description, sizeof(in_cRecord.description), in_cDevice.description);
    in_cRecord.supported = in_cDevice.supported;
    in_cRecord.defaults = in_cDevice.defaults;
    in_cRecord.options = optionFlag(in_cDevice.discovered, DEVICE_OPTION_DISCOVERED)
                         | optionFlag(in_cDevice.locked, DEVICE_OPTION_LOCKED)
                         | optionFlag(in_cDevice.lockKnown, DEVICE_OPTION_LOCK_KNOWN)
                         | optionFlag(in_cControl.dc_signal_debugger_ready2 != nullptr, DEVICE_OPTION_READY2);
    // Comes last because askOptions connects with the URI already copied into the record.
    // Discovered devices brought their options along, and hand-made entries with defaults of their
    // own are not contacted.
    if (!in_cDevice.discovered && in_cRecord.defaults == 0)
        askOptions(in_cControl, in_cRecord);
}

void appendRecords(const DEVICE_CONTROL& in_cControl, const Candidates& in_cCandidates, DeviceList*& in_pList)
{
    const size_t nFirst = in_pList->count;
    in_pList = resizeList(in_pList, nFirst + in_cCandidates.size());
    // Taken after the resize, which may have moved the block. With 2 records present and 3
    // candidates, the block grows to 5, entries 2 to 4 are filled and the count becomes 5.
    DeviceEntry* pRecords = in_pList->entries;
    for (size_t i = 0; i < in_cCandidates.size(); ++i)
        fillRecord(in_cControl, in_cCandidates[i], pRecords[nFirst + i]);
    in_pList->count = nFirst + in_cCandidates.size();
}

// The candidates may already hold manual entries on entry. A binding failure is reported only when
// there are such entries; without them the answer is ENUMERATION_NO_DEVICE, whatever the binding
// gave.
unsigned listSessionDevices(int64_t in_nSession, const char* in_pKitFolder, const std::string& in_cKit,
                            Candidates& in_cCandidates, DeviceList*& in_pList)
{
    DEVICE_CONTROL* pControl = nullptr;
    const int nBinding = ds_get_device_control(in_nSession, s_aDeviceControlUri, &pControl);
    if (nBinding == DC_OK) {
        // The filters are handed over before the library is asked for its devices.
        applyFilters(*pControl, in_pKitFolder);
        findDevices(*pControl, in_cKit, in_cCandidates);
    }
    if (in_cCandidates.empty())
        return ENUMERATION_NO_DEVICE;
    // Manual entries cannot become records without the table, so the list keeps its former content
    // here.
    if (nBinding != DC_OK)
        return unsigned(nBinding);
    appendRecords(*pControl, in_cCandidates, in_pList);
    return ENUMERATION_DONE;
}

} // namespace

unsigned enumerateDevices(const DK_LIST* in_pRoots, const char* in_pDatabase, const char* in_pKitFolder,
                          const char* in_pCompatibility, bool in_bVerify, DeviceList** in_pList)
{
    if (!in_pList)
        return ENUMERATION_NO_LIST;
    // Done before the first test that can fail, so after any result but ENUMERATION_NO_LIST the
    // caller holds a list it can read and must free.
    if (!*in_pList) {
        *in_pList = resizeList(nullptr, 0);
        (*in_pList)->count = 0;
    }
    std::string cKit;
    if (!readKitIdentity(in_pKitFolder, cKit) || cKit.empty())
        return ENUMERATION_NO_KIT;
    Candidates cCandidates;
    // Read before the session opens, so a failure here has nothing to close. A null database skips
    // the manual entries.
    if (in_pDatabase && !ds_read_device_list(in_pDatabase, cKit.c_str(), cCandidates))
        return ENUMERATION_NO_SESSION;
    const int64_t nSession = ds_open(in_pRoots, in_pKitFolder, in_pCompatibility, in_bVerify ? 1 : 0, s_aSystemUri);
    if (nSession == -1)
        return ENUMERATION_NO_SESSION;
    // *in_pList is passed by reference, so the caller's pointer follows the block when it moves.
    const unsigned nResult = listSessionDevices(nSession, in_pKitFolder, cKit, cCandidates, *in_pList);
    ds_close(nSession);
    return nResult;
}

// Pairs with the realloc in resizeList. Clearing the pointer makes a second call harmless, as free
// accepts null.
unsigned freeDeviceList(DeviceList** in_pList)
{
    if (!in_pList)
        return 1;
    std::free(*in_pList);
    *in_pList = nullptr;
    return 0;
}

} // namespace Device
} // namespace Morvanth
