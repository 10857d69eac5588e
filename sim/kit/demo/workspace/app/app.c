#include "app.h"
#include "../lib/lib.h"

int app_run(void)
{
    return lib_scale(14);
}
