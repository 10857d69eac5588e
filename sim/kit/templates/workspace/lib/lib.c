/*
 * Triples a value for the application, turning 14 into 42.
 */
#include "lib.h"

int lib_scale(int value)
{
    return value * 3;
}
