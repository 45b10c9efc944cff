#include "ProcessTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

/// The processes found so far, the root first; each newcomer gets `signal` as it is found.
struct Tree {
    pid_t* pids = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
    int signal = SIGSTOP;
    bool grew = false;
};

bool Record(Tree& tree, pid_t pid) {
    if (tree.size == tree.capacity) {
        const std::size_t capacity = tree.capacity ? 2 * tree.capacity : 16;
        pid_t* pids = static_cast<pid_t*>(std::realloc(tree.pids, capacity * sizeof(pid_t)));
        if (!pids) return false;
        tree.pids = pids;
        tree.capacity = capacity;
    }
    tree.pids[tree.size++] = pid;
    return true;
}

void Add(Tree& tree, pid_t pid) {
    for (std::size_t i = 0; i < tree.size; ++i)
        if (tree.pids[i] == pid) return;
    kill(pid, tree.signal);
    // Without room it is signalled all the same; only its own children go unlooked-for.
    if (Record(tree, pid)) tree.grew = true;
}

/// Adds the children of `parent`, those of each of its threads.
void AddChildren(Tree& tree, pid_t parent) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task", static_cast<int>(parent));
    DIR* threads = opendir(path);
    if (!threads) return;
    while (const dirent* thread = readdir(threads)) {
        if (thread->d_name[0] == '.') continue;
        std::snprintf(path, sizeof path, "/proc/%d/task/%.16s/children", static_cast<int>(parent), thread->d_name);
        const int file = open(path, O_RDONLY | O_CLOEXEC);
        if (file < 0) continue;
        // Numbers separated by blanks, which a read may cut anywhere.
        pid_t pid = 0;
        char text[512];
        for (;;) {
            const ssize_t n = read(file, text, sizeof text);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            for (ssize_t i = 0; i < n; ++i) {
                if (text[i] >= '0' && text[i] <= '9') {
                    pid = pid * 10 + (text[i] - '0');
                    continue;
                }
                if (pid > 0) Add(tree, pid);
                pid = 0;
            }
        }
        if (pid > 0) Add(tree, pid);
        close(file);
    }
    closedir(threads);
}

/// Looks below every process found until a whole pass finds no new one.
void Collect(Tree& tree) {
    do {
        tree.grew = false;
        for (std::size_t i = 0; i < tree.size; ++i) AddChildren(tree, tree.pids[i]);
    } while (tree.grew);
}

}  // namespace

void KillProcessTree(pid_t root, TreeRoot rootToo) {
    Tree tree;
    if (rootToo == TreeRoot::Included) kill(root, SIGSTOP);
    if (Record(tree, root)) {
        tree.signal = SIGSTOP;
        Collect(tree);
        for (std::size_t i = 1; i < tree.size; ++i) kill(tree.pids[i], SIGKILL);
        // One that was still starting a process when it was stopped.
        tree.signal = SIGKILL;
        Collect(tree);
    }
    if (rootToo == TreeRoot::Included) kill(root, SIGKILL);
    std::free(tree.pids);
}
