// kitinfo [--alias name=folder]... <folder>: prints the information record of the kit in a folder and
// the records of its extension chain.
#include "KitInfoText.h"
#include "config/WinDevkitManager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using Morvanth::Config::DevkitManager;
using Morvanth::Config::WinDevkitManager;

namespace {

// The longest label, "description:", fills the 12 columns exactly, so the values line up.
void print(const DK_INFO& in_cInfo, const char* in_pIndent)
{
    for (const auto& field : KitInfoText::fields(in_cInfo))
        std::printf("%s%-12s %s\n", in_pIndent, (field.first + ":").c_str(), field.second.c_str());
}

} // namespace

// Returns 0 when the kit was read, 1 when reading failed and 2 for a wrong command line.
int main(int argc, char** argv)
{
    std::vector<std::string> aliases;
    const char* folder = nullptr;
    for (int i = 1; i < argc; ++i) {
        // An --alias without a following name=folder falls through to the last branch, as does a
        // second folder; that branch ends the loop and leads to the usage text.
        if (std::strcmp(argv[i], "--alias") == 0 && i + 1 < argc && std::strchr(argv[i + 1], '='))
            aliases.push_back(argv[++i]);
        else if (!folder && argv[i][0] != '-')
            folder = argv[i];
        else
            folder = nullptr, i = argc;
    }
    if (!folder) {
        std::fprintf(stderr, "usage: kitinfo [--alias name=folder]... <folder>\n");
        return 2;
    }
    std::vector<char*> items;
    // Splits in place: "a=/k" becomes "a" and "/k", with pointers to both. The aliases must not
    // change or go away while these pointers are in use.
    for (std::string& alias : aliases) {
        const std::size_t at = alias.find('=');
        alias[at] = '\0';
        items.push_back(&alias[0]);
        items.push_back(&alias[at + 1]);
    }
    // The count is in pairs, half the number of pointers.
    const DK_LIST roots{aliases.size(), items.data()};

    WinDevkitManager manager;
    manager.setRoots(aliases.empty() ? nullptr : &roots);
    DevkitManager::LockList locks;
    DK_INFO info{};
    const int result = manager.kitInfo(folder, locks, true, &info);
    std::printf("result:      %d\n", result);
    print(info, "");
    int index = 0;
    // Starts behind the kit's own record, which is already printed.
    for (const DK_INFO* extension = info.next; extension; extension = extension->next) {
        std::printf("extension %d:\n", ++index);
        print(*extension, "  ");
    }
    return result == DK_OK ? 0 : 1;
}
