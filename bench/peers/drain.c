/* drain: how fast a pseudo-terminal delivers a command's output when the
 * reader does nothing with it, the ceiling for any terminal on this machine.
 *
 *   cc -O2 -o drain drain.c -lutil
 *   drain CMD [ARGS...]
 *
 * The command runs on a new 80x24 pseudo-terminal with the line discipline a
 * terminal leaves its child (LF becomes CR LF on the way); the master side is
 * read in 64 KiB pieces and thrown away until the child side closes. Prints
 * the bytes read, the number of reads and the wall time, and exits with the
 * command's status.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <pty.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s CMD [ARGS...]\n", argv[0]);
        return 2;
    }
    struct winsize size = {.ws_row = 24, .ws_col = 80};
    static char piece[65536];
    const double start = seconds();
    int master;
    const pid_t child = forkpty(&master, NULL, NULL, &size);
    if (child < 0) {
        perror("forkpty");
        return 1;
    }
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    unsigned long long bytes = 0, reads = 0;
    for (;;) {
        const ssize_t n = read(master, piece, sizeof piece);
        if (n > 0) {
            bytes += (unsigned long long)n;
            ++reads;
        } else if (!(n < 0 && errno == EINTR)) {
            break; /* EIO or end of file: the child side is closed and empty */
        }
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const double wall = seconds() - start;
    printf("bytes=%llu reads=%llu seconds=%.6f\n", bytes, reads, wall);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
