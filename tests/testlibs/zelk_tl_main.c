#include <unistd.h>

int zelk_tl_mid_next(void);

static char g_cLoadFolder[4096];
static int g_nCount;

__attribute__((constructor)) static void onLoad(void)
{
    if (!getcwd(g_cLoadFolder, sizeof g_cLoadFolder))
        g_cLoadFolder[0] = 0;
}

/* The current folder while the library was loaded. */
const char* zelk_tl_load_folder(void)
{
    return g_cLoadFolder;
}

/* Starts at 1 again after the library was unloaded. */
int zelk_tl_next(void)
{
    return ++g_nCount;
}

int zelk_tl_mid(void)
{
    return zelk_tl_mid_next();
}
