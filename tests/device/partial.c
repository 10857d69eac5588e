/* A kit library that exports only part of a list: one device-control and one core-debug name. */

int dc_connect(const char* uri, void** handle)
{
    (void)uri;
    *handle = 0;
    return 7;
}

int cd_open(void** handle)
{
    *handle = 0;
    return 12;
}
