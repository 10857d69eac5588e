/* The demo program of the simulated cores: main counts rounds of a call chain three deep,
   then sleeps until it is run again. */
#include "demo.h"

int rounds;
int last;
int fault_request;

int inner(int m)
{
    int twice = m + m;
    return twice - 1;
}

int middle(int n)
{
    return inner(n + 1);
}

int outer(int n)
{   long long twice = n;
    return middle(n);
}

int main(void)
{
    for (;;) {
        for (int round = 0; round < ROUNDS; round++) {
            int result = outer(round);
            rounds = round;
            last = result;
        }
        sleep();
        if (fault_request != 0)
            fault();
    }
}
