/* A plug-in that answers well except for one fault, built once per fault: MOSV_FAULT says
 * what goes wrong, MOSV_FAULT_AT in which call, or at load or unload; MOSV_MARKER is the
 * marker's answer (1 unless given). Optional: MOSV_THEN, a second fault right after the
 * first; MOSV_WIDTH, the table width that MakeImageSize answers (the cut's width unless
 * given); MOSV_SLOW_UNLOAD, milliseconds that the unload takes. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <time.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MosvPlugin.h"
#include "PluginMarks.h"

#define FAULT_SEGV 1        /* a write to an unmapped address */
#define FAULT_STACK 2       /* endless recursion */
#define FAULT_ABORT 3
#define FAULT_EXIT 4        /* exit(3) */
#define FAULT_HEAP 5        /* the allocator's records overwritten, then malloc */
#define FAULT_THREAD 6      /* a thread of the plug-in faults while the call waits for it */
#define FAULT_LATE_THREAD 7 /* a thread started here faults once released at unload,
                               after every call has answered */
#define FAULT_LOOP 8        /* an endless loop, beside a forked process that waits for ever */
#define FAULT_GARBLE 9      /* words of its own into the host's answers */
#define FAULT_JOIN_GROUP 10 /* joins the process group of the program that started the host,
                               then waits for ever */
#define FAULT_LEAVE_GROUP 11   /* a child in a process group of its own waits for ever, and so
                                  does the call */
#define FAULT_LEAVE_SESSION 12 /* a grandchild in a session of its own waits for ever, and so
                                  does the call */
#define FAULT_STRAY 13         /* the same grandchild, but the call answers */
#define FAULT_STDOUT 14        /* writes to standard output, then answers */
#define FAULT_ORPHAN 15        /* a child in the host's group waits for ever, then a write to
                                  an unmapped address */
#define FAULT_QUICK_EXIT 16    /* _exit(4): no exit handlers */
#define FAULT_SIBLING 17       /* a process started as its own sibling (CLONE_PARENT) waits for
                                  ever in a session of its own; the call answers */
#define FAULT_DEAF 18          /* ignores SIGTERM, then the grandchild of FAULT_LEAVE_SESSION,
                                  which ignores it too, and the call wait for ever */

#define AT_MARKER 1
#define AT_SIZE 2
#define AT_METHOD 3
#define AT_SYMMETRY 4
#define AT_LOAD 5
#define AT_UNLOAD 6

#ifndef MOSV_MARKER
#define MOSV_MARKER 1
#endif

static volatile int unmapped = 16;
static volatile int deepest = 1 << 30;

static void WriteUnmapped(void) { *(volatile int*)(long)unmapped = 0; }

static int Deep(int depth) {
    volatile char frame[512];
    frame[0] = (char)depth;
    if (depth >= deepest) return frame[0];
    return Deep(depth + 1) + frame[0];
}

static void* FaultNow(void* unused) {
    (void)unused;
    WriteUnmapped();
    return NULL;
}

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t release = PTHREAD_COND_INITIALIZER;
static int released = 0;
static int lateStarted = 0;
static pthread_t late;

static void* FaultWhenReleased(void* unused) {
    (void)unused;
    pthread_mutex_lock(&lock);
    while (!released) pthread_cond_wait(&release, &lock);
    pthread_mutex_unlock(&lock);
    WriteUnmapped();
    return NULL;
}

/* Notes this process in the file of PluginMarks.h. */
static void Mark(void) {
    const char* path = getenv(MOSV_PLUGIN_MARKS_VARIABLE);
    if (!path) return;
    char line[32];
    const int length = snprintf(line, sizeof line, "%d\n", (int)getpid());
    const int file = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0) return;
    if (write(file, line, (size_t)length) != length) abort();
    close(file);
}

__attribute__((noreturn)) static void WaitForEver(void) {
    Mark();
    for (;;) pause();
}

static pid_t ParentOf(pid_t pid) {
    char path[64];
    char text[512];
    int parent = 1;
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return 1;
    const ssize_t n = read(file, text, sizeof text - 1);
    close(file);
    if (n <= 0) return 1;
    text[n] = '\0';
    /* "pid (name) state parent ...", the name may hold blanks and parentheses */
    const char* nameEnd = strrchr(text, ')');
    if (!nameEnd || sscanf(nameEnd + 1, " %*c %d", &parent) != 1) return 1;
    return parent;
}

/* The group of the nearest process above this one that lies in another group: the program
 * that started the host. */
static pid_t CallersGroup(void) {
    pid_t above = getppid();
    while (above > 1 && getpgid(above) == getpgrp()) above = ParentOf(above);
    return getpgid(above);
}

enum Away { STAYS, OWN_GROUP, OWN_SESSION };

/* Starts a process that waits for ever, in the host's process group, in one of its own, or
 * in a session of its own (fork, a session of its own, fork again: the usual way to leave
 * whoever started one); returns once it has noted itself. */
static void StartWaiting(enum Away away) {
    int ready[2];
    char byte;
    if (pipe(ready) != 0) abort();
    const pid_t child = fork();
    if (child == 0) {
        if (away == OWN_SESSION) {
            setsid();
            if (fork() != 0) _exit(0);
        }
        if (away == OWN_GROUP) setpgid(0, 0);
        Mark();
        if (write(ready[1], "", 1) != 1) abort();
        for (;;) pause();
    }
    close(ready[1]);
    if (read(ready[0], &byte, 1) != 1) abort();
    close(ready[0]);
    if (away == OWN_SESSION) waitpid(child, NULL, 0);
}

static char siblingStack[64 * 1024];

static int Sibling(void* unused) {
    (void)unused;
    setsid();
    WaitForEver();
}

static void Fault(int fault) {
    pthread_t thread;
    /* volatile, or the compiler drops the allocations and the overwrite */
    char* volatile first;
    char* volatile second;
    switch (fault) {
        case FAULT_SEGV: WriteUnmapped(); break;
        case FAULT_STACK: Deep(0); break;
        case FAULT_ABORT: abort();
        case FAULT_EXIT: exit(3);
        case FAULT_HEAP:
            /* Two freed blocks wait for reuse, each naming the next; the first's name is
             * overwritten, so the third malloc follows a wild pointer. */
            first = malloc(24);
            second = malloc(24);
            free(second);
            free(first);
            memset(first, 0x41, 24);
            first = malloc(24);
            first = malloc(24);
            first = malloc(24);
            first[0] = 1;
            break;
        case FAULT_THREAD:
            pthread_create(&thread, NULL, FaultNow, NULL);
            pthread_join(thread, NULL);
            break;
        case FAULT_LATE_THREAD:
            if (!lateStarted) lateStarted = pthread_create(&late, NULL, FaultWhenReleased, NULL) == 0;
            break;
        case FAULT_GARBLE:
            if (write(3, "junk", 4) != 4) abort();
            break;
        case FAULT_LOOP:
            if (fork() == 0)
                for (;;) pause();
            for (volatile unsigned long turn = 0;; ++turn) {
            }
        case FAULT_JOIN_GROUP:
            if (setpgid(0, CallersGroup()) != 0) abort();
            WaitForEver();
        case FAULT_LEAVE_GROUP:
            StartWaiting(OWN_GROUP);
            WaitForEver();
        case FAULT_LEAVE_SESSION:
            StartWaiting(OWN_SESSION);
            WaitForEver();
        case FAULT_STRAY: StartWaiting(OWN_SESSION); break;
        case FAULT_ORPHAN:
            StartWaiting(STAYS);
            WriteUnmapped();
            break;
        case FAULT_STDOUT:
            printf("a word from the plug-in\n");
            fflush(stdout);
            break;
        case FAULT_QUICK_EXIT: _exit(4);
        case FAULT_SIBLING:
            if (clone(Sibling, siblingStack + sizeof siblingStack, CLONE_PARENT | SIGCHLD, NULL) < 0) abort();
            break;
        case FAULT_DEAF:
            signal(SIGTERM, SIG_IGN);
            StartWaiting(OWN_SESSION);
            WaitForEver();
    }
}

static void Faults(void) {
    Fault(MOSV_FAULT);
#ifdef MOSV_THEN
    Fault(MOSV_THEN);
#endif
}

__attribute__((constructor)) static void Load(void) {
    if (MOSV_FAULT_AT == AT_LOAD) Faults();
}

__attribute__((destructor)) static void Unload(void) {
    if (MOSV_FAULT_AT == AT_UNLOAD) Faults();
#ifdef MOSV_SLOW_UNLOAD
    const struct timespec slow = {0, MOSV_SLOW_UNLOAD * 1000000L};
    nanosleep(&slow, NULL);
#endif
    if (!lateStarted) return;
    pthread_mutex_lock(&lock);
    released = 1;
    pthread_cond_signal(&release);
    pthread_mutex_unlock(&lock);
    pthread_join(late, NULL);
}

int32_t LumivexaDLL(void) {
    if (MOSV_FAULT_AT == AT_MARKER) Faults();
    return MOSV_MARKER;
}

void MakeImageSize(int32_t Width, int32_t Height, int32_t* OutWidth, int32_t* OutHeight) {
    if (MOSV_FAULT_AT == AT_SIZE) Faults();
#ifdef MOSV_WIDTH
    (void)Width;
    *OutWidth = MOSV_WIDTH;
#else
    *OutWidth = Width;
#endif
    *OutHeight = Height;
}

void MakeTransMethod(int32_t OutWidth, int32_t OutHeight, int32_t X, int32_t Y, int32_t* SrcX, int32_t* SrcY) {
    (void)OutWidth;
    (void)OutHeight;
    if (MOSV_FAULT_AT == AT_METHOD && X == 1 && Y == 2) Faults();
    *SrcX = X;
    *SrcY = Y;
}

int32_t SymmetryType(void) {
    if (MOSV_FAULT_AT == AT_SYMMETRY) Faults();
    return 4;
}
