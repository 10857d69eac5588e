/*
 * Declares app_run, which offsets a round by 14 and passes it to lib_scale.
 */
#ifndef APP_H
#define APP_H

int app_run(int round);

#endif
