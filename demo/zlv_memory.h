// The program's choice of allocator policy for the whole process.
#pragma once

// The software GL driver allocates its binning memory for every frame and frees it after: with
// glibc's defaults the freed memory goes back to the kernel each time, and the next frame takes
// it back page by page, faulting on every one of them (the logo's section plays at a third of
// its frame rate so). Keeps it in the heap instead, which then stays at the largest frame's
// size. For the demo's main and the benchmarks that play as it does; a library leaves the
// process's allocator alone.
void keepFrameMemory();
