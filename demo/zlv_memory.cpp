/*
 * Raises glibc's malloc trim and mmap thresholds for the whole process.
 */
#include "zlv_memory.h"

#include <malloc.h>

void keepFrameMemory()
{
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
}
