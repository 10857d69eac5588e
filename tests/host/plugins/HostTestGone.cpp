// A library of one function, for the loader tests.
int hostTestGone()
{
    return 1;
}
