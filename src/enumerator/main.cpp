// Lists the devices of one kit as lines on standard output, for the kit model that starts this program.

#include "enumerator/DeviceList.h"

#include <QLatin1String>
#include <QString>

#include <cstdio>

using namespace Morvanth::Device;

namespace {

// Two call forms: four arguments in this order, or the kit folder alone.
const char s_aUsage[] = "Usage:\nlumaro <device:db> <kit:path> <compatibility:uuid> <check authorisied:true|false>\n"
                        "lumaro <kit:path>";
const char s_aDefaultCompatibility[] = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";

// The initial values serve the short form: no database and hence no manual entries, the default
// compatibility and no verification. The pointers refer to argv or to constants, so nothing here
// is freed.
struct Arguments
{
    const char* database = nullptr;
    const char* kitFolder = nullptr;
    const char* compatibility = s_aDefaultCompatibility;
    bool verify = false;
};

// The count includes the program name, so 2 and 5 stand for one and four arguments.
bool readArguments(int in_nCount, char** in_pArguments, Arguments& in_cArguments)
{
    if (in_nCount == 2) {
        in_cArguments.kitFolder = in_pArguments[1];
        return true;
    }
    if (in_nCount != 5)
        return false;
    in_cArguments.database = in_pArguments[1];
    in_cArguments.kitFolder = in_pArguments[2];
    in_cArguments.compatibility = in_pArguments[3];
    // Only the exact text "true" turns verification on; "True" or "1" leaves it off.
    in_cArguments.verify = QString::fromLatin1(in_pArguments[4]) == QLatin1String("true");
    return true;
}

// The count line comes first, then one line per device; copyText has already turned line breaks in
// the texts into blanks.
void printDevices(const DeviceList& in_cList)
{
    std::printf("items:%u\n", unsigned(in_cList.count));
    const DeviceEntry* pRecords = in_cList.entries;
    for (size_t i = 0; i < in_cList.count; ++i) {
        const DeviceEntry& cRecord = pRecords[i];
        std::printf("%s,%s,description:\"%s\",default:%u,supported:%u,options:%u\n", cRecord.kit, cRecord.uri,
                    cRecord.description, unsigned(cRecord.defaults), unsigned(cRecord.supported),
                    unsigned(cRecord.options));
    }
}

} // namespace

int main(int argc, char** argv)
{
    Arguments cArguments;
    if (!readArguments(argc, argv, cArguments)) {
        std::printf("%s", s_aUsage);
        return -1;
    }
    DeviceList* pList = nullptr;
    const unsigned nResult = enumerateDevices(nullptr, cArguments.database, cArguments.kitFolder,
                                              cArguments.compatibility, cArguments.verify, &pList);
    // Errors go to standard output too, in place of the list: a folder that is no kit prints
    // "error:0x00000005" and the program returns -5.
    if (nResult != ENUMERATION_DONE)
        std::printf("error:0x%08x\n", nResult);
    else
        printDevices(*pList);
    // Needed after a failure as well, since enumerateDevices creates the empty list before its
    // checks.
    freeDeviceList(&pList);
    return -int(nResult);
}
