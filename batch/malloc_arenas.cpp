// batch/malloc_arenas.cpp - one arena when the address space is limited.
#include "batch/malloc_arenas.h"

#include <sys/resource.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ShareOneArenaUnderAddressLimit() {
#if defined(__GLIBC__)
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) mallopt(M_ARENA_MAX, 1);
#endif
}
