/* Counts calls from 1 up, for zelk_tl_mid_next to build on. */
static int g_nCount;

int zelk_tl_base_next(void)
{
    return ++g_nCount;
}
