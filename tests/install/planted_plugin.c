/* A stranger's ifpic2.spi lying in a browsed folder: if anything loads it, it leaves a mark in the
   file that ZORVANE_PLANTED_MARK names. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void LeaveMark(void) {
    const char* mark = getenv("ZORVANE_PLANTED_MARK");
    if (!mark) return;
    FILE* file = fopen(mark, "w");
    if (file) fclose(file);
}
