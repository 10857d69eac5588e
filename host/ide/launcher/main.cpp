// The program `ide` that users and tests start: it runs the IDE's window program, ide.bin beside it, with
// glibc's allocator told to grow its heaps in large steps that the kernel may back with huge pages, so that
// start-up touches far fewer fresh pages. The user's own GLIBC_TUNABLES come after ours, so theirs win; ide.bin
// gives them back to the processes it starts (ZELK_IDE_USER_TUNABLES carries them). Arguments go as they are.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

const char g_cProgram[] = "ide.bin";
const char g_cTunables[] = "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=8388608";
const char g_cUserTunables[] = "ZELK_IDE_USER_TUNABLES";

// Empty when the launcher's own path can't be read: never a program of the current folder.
std::string programBeside()
{
    char cSelf[PATH_MAX];
    const ssize_t nLength = readlink("/proc/self/exe", cSelf, sizeof cSelf - 1);
    if (nLength <= 0)
        return std::string();
    const std::string cPath(cSelf, size_t(nLength));
    return cPath.substr(0, cPath.rfind('/') + 1) + g_cProgram;
}

} // namespace

int main(int, char** argv)
{
    const std::string cProgram = programBeside();
    if (cProgram.empty()) {
        std::fprintf(stderr, "ide: cannot find its own folder: %s\n", std::strerror(errno));
        return 127;
    }
    const char* pUser = std::getenv("GLIBC_TUNABLES");
    const std::string cSaved = pUser ? std::string("set:") + pUser : std::string("unset");
    std::string cTunables = g_cTunables;
    if (pUser && *pUser)
        cTunables.append(1, ':').append(pUser);
    if (setenv(g_cUserTunables, cSaved.c_str(), 1) == 0 && setenv("GLIBC_TUNABLES", cTunables.c_str(), 1) == 0)
        execv(cProgram.c_str(), argv);
    std::fprintf(stderr, "ide: cannot start %s: %s\n", cProgram.c_str(), std::strerror(errno));
    return 127;
}
