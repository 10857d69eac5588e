/*
 * Declares @@@project^l@@@_run, which returns what lib_scale makes of 14.
 */
#ifndef @@@project^U@@@_H
#define @@@project^U@@@_H

int @@@project^l@@@_run(void);

#endif
