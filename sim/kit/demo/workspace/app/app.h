#ifndef APP_H
#define APP_H

int app_run(void);

#endif
