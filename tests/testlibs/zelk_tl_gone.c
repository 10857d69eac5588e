/* Gives the constant 1, which zelk_tl_orphan passes on unchanged. */
int zelk_tl_gone(void)
{
    return 1;
}
