// batch/malloc_arenas.h - the allocator's arenas under an address-space limit.
//
// The C library gives each thread that allocates an arena of its own and
// reserves 64 MiB of address space for it. Under a limit on the address
// space (ulimit -v, prlimit --as) that reservation fails, and is tried again
// at every allocation of the thread: 3 x 10^5 small shapes under a 60 MB
// limit took 42 s, nearly all of it failed mmap calls, instead of 0.3 s.
// With the address space limited, the threads share the one arena instead:
// they may wait for each other's allocations, but never fail to make one.
#pragma once

// Call before the first thread is started; does nothing without a limit or
// where the C library has no such arenas.
void ShareOneArenaUnderAddressLimit();
