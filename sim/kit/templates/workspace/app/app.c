/* @@@project@@@ by @@@author@@@: the application, for a board with @@@cores@@@ core(s). */
#include "@@@project@@@.h"
#include "@@@root@@@/lib/lib.h"

int @@@project^l@@@_run(void)
{
    return lib_scale(14);
}
