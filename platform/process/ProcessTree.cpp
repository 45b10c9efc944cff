#include "process/ProcessTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>

// Only calls that a signal handler may make, and no heap (a large tree takes pages straight
// from the kernel): a forked call ends its processes from a signal handler, whatever was
// running then, and the plug-in host does without the C++ run-time.

namespace {

/// The processes found so far, the root first; each newcomer gets `signal` as it is found.
/// The first ones fit here; a larger tree goes to pages of its own, so no tree is too large
/// to be searched to its end.
struct Tree {
    Tree() = default;
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    ~Tree() {
        if (pids != inPlace) munmap(pids, capacity * sizeof(pid_t));
    }

    pid_t inPlace[128];
    pid_t* pids = inPlace;
    std::size_t capacity = std::size(inPlace);
    std::size_t size = 0;
    int signal = SIGSTOP;
    bool grew = false;
};

/// Room for one more; false when the system has no memory left for it.
bool Reserve(Tree& tree) {
    if (tree.size < tree.capacity) return true;
    const std::size_t capacity = 2 * tree.capacity;
    void* pages = mmap(nullptr, capacity * sizeof(pid_t), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return false;
    std::memcpy(pages, tree.pids, tree.size * sizeof(pid_t));
    if (tree.pids != tree.inPlace) munmap(tree.pids, tree.capacity * sizeof(pid_t));
    tree.pids = static_cast<pid_t*>(pages);
    tree.capacity = capacity;
    return true;
}

void Add(Tree& tree, pid_t pid) {
    for (std::size_t i = 0; i < tree.size; ++i)
        if (tree.pids[i] == pid) return;
    kill(pid, tree.signal);
    // One that cannot be kept is still signalled; only what lies below it is not searched.
    if (!Reserve(tree)) return;
    tree.pids[tree.size++] = pid;
    tree.grew = true;
}

char* Put(char* at, const char* text, std::size_t most) {
    for (std::size_t i = 0; i < most && text[i]; ++i) *at++ = text[i];
    return at;
}

char* Put(char* at, pid_t number) {
    char digits[16];
    int count = 0;
    do digits[count++] = static_cast<char>('0' + number % 10);
    while ((number /= 10) > 0);
    while (count > 0) *at++ = digits[--count];
    return at;
}

/// Adds the processes that the file `path` lists: numbers separated by blanks, which a
/// read may cut anywhere.
void AddListed(Tree& tree, const char* path) {
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return;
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

/// Adds the children of `parent`, those of each of its threads.
void AddChildren(Tree& tree, pid_t parent) {
    char path[64];
    char* const threadsEnd = Put(Put(Put(path, "/proc/", 6), parent), "/task", 5);
    *threadsEnd = '\0';
    const int threads = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (threads < 0) return;
    alignas(dirent64) char entries[1024];
    for (ssize_t n; (n = getdents64(threads, entries, sizeof entries)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const dirent64* thread = reinterpret_cast<const dirent64*>(entries + at);
            at += thread->d_reclen;
            if (thread->d_name[0] == '.') continue;
            // A thread's number has at most ten digits.
            *Put(Put(Put(threadsEnd, "/", 1), thread->d_name, 10), "/children", 9) = '\0';
            AddListed(tree, path);
        }
    }
    close(threads);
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
    tree.pids[tree.size++] = root;
    Collect(tree);
    for (std::size_t i = 1; i < tree.size; ++i) kill(tree.pids[i], SIGKILL);
    // One that was still starting a process when it was stopped.
    tree.signal = SIGKILL;
    Collect(tree);
    if (rootToo == TreeRoot::Included) kill(root, SIGKILL);
}

// Killed ones whose children come to this process meanwhile are looked below again.
void EndEverythingBelow() {
    do KillProcessTree(getpid(), TreeRoot::Spared);
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR);
}
