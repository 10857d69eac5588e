/* Adds 100 to the base counter: its first count gives 101. */
int zelk_tl_base_next(void);

int zelk_tl_mid_next(void)
{
    return 100 + zelk_tl_base_next();
}
