/*
 * Declares lib_scale for the application code that includes it.
 */
#ifndef LIB_H
#define LIB_H

int lib_scale(int value);

#endif
