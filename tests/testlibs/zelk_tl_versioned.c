/* Gives the constant 123, with no state between calls. */
int zelk_tl_versioned_value(void)
{
    return 123;
}
