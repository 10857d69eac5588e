/* App, the application of the example workspace, on the board's second core (the kit's demo program runs on
   the first): main counts rounds, each scaled by the library Lib, then sleeps until it is run again. */
#include "app.h"
#include "../lib/lib.h"

int app_count;
int app_last;

int app_run(int round)
{
    int value = round + 14;
    return lib_scale(value);
}

int main(void)
{
    for (;;) {
        for (int round = 0; round < 100; round++) {
            app_last = app_run(round);
            app_count = round + 1;
        }
        sleep();
    }
}
