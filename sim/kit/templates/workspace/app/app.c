/* @@@project@@@ by @@@author@@@: the application, for a board with @@@cores@@@ core(s). */
#include "@@@project@@@.h"
#include "@@@root@@@/lib/lib.h"

int @@@project^l@@@_count;
int @@@project^l@@@_last;

int @@@project^l@@@_step(int m)
{
    int twice = m + m;
    return twice + 1;
}

/* Works out 2 * (n + 1) + 1, so round 0 gives 3 and round 99 gives 201. */
int @@@project^l@@@_round(int n)
{
    return @@@project^l@@@_step(n + 1);
}

int @@@project^l@@@_run(void)
{
    return lib_scale(14);
}

int main(void)
{
    for (;;) {
        for (int round = 0; round < 100; round++) {
            int result = @@@project^l@@@_round(round);
            /* One ahead of round, so it stands at 100 when the loop ends and sleep is called. */
            @@@project^l@@@_count = round + 1;
            @@@project^l@@@_last = result;
        }
        sleep();
    }
}
