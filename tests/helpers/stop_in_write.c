/* stop_in_write.c -- a preloaded library for the output-failure test: the first write() of the
 * process into a temporary output file (a name holding ".tmp-", as tools/common/output.cpp names
 * them) writes half its bytes and then stops the process with SIGSTOP. The test then sends its
 * signal and SIGCONT, so the signal lands while the file is being written, at a point the test
 * knows, instead of somewhere in a race it could lose. Only the process it is preloaded into is
 * stopped: it takes itself out of LD_PRELOAD for the programs that process starts (ffmpeg). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int stopped_once;

__attribute__((constructor)) static void leave_children_alone(void)
{
    unsetenv("LD_PRELOAD");
}

static int is_temporary_output(int fd)
{
    struct stat st;
    char link[64], target[PATH_MAX];
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return 0;
    target[n] = 0;
    return strstr(target, ".tmp-") != NULL;
}

ssize_t write(int fd, const void* data, size_t size)
{
    static ssize_t (*real_write)(int, const void*, size_t);
    if (!real_write) real_write = (ssize_t (*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (stopped_once || size < 2 || !is_temporary_output(fd)) return real_write(fd, data, size);
    stopped_once = 1;
    const ssize_t written = real_write(fd, data, size / 2);
    raise(SIGSTOP);
    return written;
}
