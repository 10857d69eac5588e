/* Passes on zelk_tl_gone's result, so that symbol must be resolvable. */
int zelk_tl_gone(void);

int zelk_tl_orphan(void)
{
    return zelk_tl_gone();
}
