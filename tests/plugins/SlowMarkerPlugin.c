/* A plug-in for the settings window's check, which calls only the marker: each call
 * waits half a second, then answers 0, so the check lasts a second and ends with the
 * warning. */
#include <time.h>

#include "MosvPlugin.h"

int32_t LumivexaDLL(void) {
    const struct timespec pause = {0, 500000000};
    nanosleep(&pause, NULL);
    return 0;
}
