// A file system that does not answer, as a network mount that hangs: its
// root folder lists one entry of the name given, and every look-up of that
// entry is held until the reader is killed (its process ends), the file
// system is told to let go (SIGUSR1: from then on an entry is not found), or
// it is unmounted. Any other name is not found at once: a desktop's own
// watchers look for their files on every new mount (the trash folders), and
// neither hang on it nor pass for the reader under test.
//
//   pelu_held_mount MOUNTPOINT ENTRY-NAME
//
// It runs in the foreground; SIGTERM unmounts it. Once mounted it writes
// "mounted" to its standard output, and "held PID" for each request it holds,
// PID being the process that asked.
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <fuse_lowlevel.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string entryName;
std::atomic<bool> letGo{false};

bool ending() {
    fuse_context* context = fuse_get_context();
    return context && context->fuse && fuse_session_exited(fuse_get_session(context->fuse));
}

// Hands each line of a thread's status to `take`; false when the thread is
// gone.
template <typename Take>
bool readStatus(pid_t thread, Take take) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", int(thread));
    FILE* status = std::fopen(path, "re");
    if (!status) return false;
    char line[256];
    while (std::fgets(line, sizeof line, status)) take(line);
    std::fclose(status);
    return true;
}

// Whether the thread that asked is being killed (its process ends): only
// that interrupts a held request, as on a hard network mount; a signal the
// reader handles does not.
bool readerIsKilled(pid_t reader) {
    bool killed = false;
    const bool there = readStatus(reader, [&](const char* line) {
        unsigned long long pending = 0;
        if (std::sscanf(line, "SigPnd: %llx", &pending) == 1 || std::sscanf(line, "ShdPnd: %llx", &pending) == 1) {
            killed = killed || (pending & (1ULL << (SIGKILL - 1))) != 0;
        }
    });
    return killed || !there;  // gone already
}

// The process of the thread that asked (the kernel names the thread).
long processOf(pid_t thread) {
    long process = thread;
    readStatus(thread, [&](const char* line) { std::sscanf(line, "Tgid: %ld", &process); });
    return process;
}

// Waits until the request may be answered: its reader is killed, the file
// system lets go or it ends.
int hold() {
    const pid_t reader = fuse_get_context()->pid;
    std::printf("held %ld\n", processOf(reader));
    std::fflush(stdout);
    for (;;) {
        if (letGo.load() || ending()) return -ENOENT;
        if (fuse_interrupted() && readerIsKilled(reader)) return -EINTR;
        ::usleep(10'000);
    }
}

int getAttributes(const char* path, struct stat* attributes, fuse_file_info*) {
    std::memset(attributes, 0, sizeof *attributes);
    if (std::strcmp(path, "/") == 0) {
        attributes->st_mode = S_IFDIR | 0755;
        attributes->st_nlink = 2;
        attributes->st_uid = ::getuid();
        attributes->st_gid = ::getgid();
        return 0;
    }
    if (entryName != path + 1) return -ENOENT;
    return hold();
}

int readFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    if (std::strcmp(path, "/") != 0) return -ENOENT;
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, entryName.c_str(), nullptr, 0, fuse_fill_dir_flags(0));
    return 0;
}

void* started(fuse_conn_info*, fuse_config* config) {
    // Nothing is remembered: every look-up reaches us.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    std::printf("mounted\n");
    std::fflush(stdout);
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MOUNTPOINT ENTRY-NAME\n", argv[0]);
        return 2;
    }
    entryName = argv[2];
    struct sigaction action {};
    action.sa_handler = [](int) { letGo.store(true); };
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, nullptr);

    fuse_operations operations{};
    operations.getattr = getAttributes;
    operations.readdir = readFolder;
    operations.init = started;
    char program[] = "pelu_held_mount";
    char foreground[] = "-f";
    char options[] = "-o";
    char optionList[] = "default_permissions,fsname=pelu-held,max_threads=16";
    char* arguments[] = {program, foreground, options, optionList, argv[1], nullptr};
    return fuse_main(5, arguments, &operations, nullptr);
}
