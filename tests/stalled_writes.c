// A stand-in for a save folder that stops answering, loaded into the player with LD_PRELOAD by
// the whole-player tests: fsync of a file whose path holds STALL_WRITES_UNDER never returns
// (or, with STALL_WRITES_MODE=fail, fails with EIO), after the first STALL_WRITES_SKIP such
// calls have gone through. Nothing of the player knows of it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static atomic_int matched;

static int Stalls(int fd) {
  const char* under = getenv("STALL_WRITES_UNDER");
  if (!under || !*under) return 0;
  char link[64];
  char path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n < 0) return 0;
  path[n] = '\0';
  if (!strstr(path, under)) return 0;
  const char* skip = getenv("STALL_WRITES_SKIP");
  return atomic_fetch_add(&matched, 1) >= (skip ? atoi(skip) : 0);
}

static int Stall(void) {
  const char* mode = getenv("STALL_WRITES_MODE");
  if (mode && strcmp(mode, "fail") == 0) {
    errno = EIO;
    return -1;
  }
  for (;;) pause();
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  if (Stalls(fd)) return Stall();
  return real(fd);
}

int fdatasync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  if (Stalls(fd)) return Stall();
  return real(fd);
}
