/* What the demo program shares. */
#define ROUNDS 5

static inline void fault(void)
{
    (void)*(volatile int *)-4; /* outside every memory region */
}
