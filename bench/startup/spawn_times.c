/* Times whole runs of several commands, alternating them on every round so that all of them see
   the same load, and prints each one's lower quartile, median and upper quartile in
   milliseconds, then its median minor page faults and median peak resident size in KB.
   Each run gets standard input from a file and standard output and error sent to /dev/null.
     spawn_times [--cpu CORE] ROUNDS INPUT -- COMMAND ARGS... [-- COMMAND ARGS...]...
   With --cpu every run is pinned to CORE and timed by its CPU time (user and system), which a
   shared machine disturbs far less than the wall clock. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static int CompareDoubles(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static int cpu_time = 0;
static double faults, peak_kb;

static double RunOnce(char **command, const char *input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child;
    if (posix_spawn(&child, command[0], &actions, NULL, command, environ) != 0) {
        perror(command[0]);
        exit(1);
    }
    int status;
    struct rusage usage;
    wait4(child, &status, 0, &usage);
    clock_gettime(CLOCK_MONOTONIC, &end);
    posix_spawn_file_actions_destroy(&actions);
    faults = (double)usage.ru_minflt;
    peak_kb = (double)usage.ru_maxrss;
    if (cpu_time) {
        return (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    return (double)(end.tv_sec - start.tv_sec) * 1e3 + (double)(end.tv_nsec - start.tv_nsec) / 1e6;
}

int main(int argc, char **argv) {
    if (argc > 2 && strcmp(argv[1], "--cpu") == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(atoi(argv[2]), &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) {
            perror("sched_setaffinity");
            return 1;
        }
        cpu_time = 1;
        argv += 2;
        argc -= 2;
    }
    if (argc < 5 || strcmp(argv[3], "--") != 0) {
        fprintf(stderr, "usage: spawn_times [--cpu CORE] ROUNDS INPUT -- COMMAND ARGS... [-- COMMAND ARGS...]...\n");
        return 2;
    }
    int rounds = atoi(argv[1]);
    const char *input = argv[2];
    char **commands[64];
    int count = 0;
    for (int i = 3; i < argc && count < 64; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            argv[i] = NULL;
            if (i + 1 < argc) commands[count++] = &argv[i + 1];
        }
    }
    double *times = malloc(sizeof(double) * (size_t)(rounds * count));
    double *fault_counts = malloc(sizeof(double) * (size_t)(rounds * count));
    double *peaks = malloc(sizeof(double) * (size_t)(rounds * count));
    for (int c = 0; c < count; ++c) {
        for (int warm = 0; warm < 5; ++warm) RunOnce(commands[c], input);
    }
    for (int r = 0; r < rounds; ++r) {
        for (int c = 0; c < count; ++c) {
            times[c * rounds + r] = RunOnce(commands[c], input);
            fault_counts[c * rounds + r] = faults;
            peaks[c * rounds + r] = peak_kb;
        }
    }
    for (int c = 0; c < count; ++c) {
        double *own = times + c * rounds;
        double *own_faults = fault_counts + c * rounds;
        double *own_peaks = peaks + c * rounds;
        qsort(own, (size_t)rounds, sizeof(double), CompareDoubles);
        qsort(own_faults, (size_t)rounds, sizeof(double), CompareDoubles);
        qsort(own_peaks, (size_t)rounds, sizeof(double), CompareDoubles);
        printf("%.3f %.3f %.3f %.0f %.0f\n", own[rounds / 4], own[rounds / 2], own[(3 * rounds) / 4],
               own_faults[rounds / 2], own_peaks[rounds / 2]);
    }
    free(times);
    free(fault_counts);
    free(peaks);
    return 0;
}
