// A file system that does not answer, as a network mount that hangs: its
// root folder lists one entry of the name given, and every look-up of that
// entry is held until the reader is killed (its process ends), the file
// system is told to let go (SIGUSR1: from then on an entry is not found), or
// it is unmounted. Any other name is not found at once: a desktop's own
// watchers look for their files on every new mount (the trash folders), and
// neither hang on it nor pass for the reader under test.
//
//   pelu_held_mount MOUNTPOINT ENTRY-NAME [--answering]
//
// With --answering the entry is a folder of two small files that answers as
// any folder does, until the file system is told to stop answering
// (SIGUSR2): from then on every look at the folder or below it is held as
// above, as a network mount whose server went away after a folder of it was
// copied.
//
// It runs in the foreground; SIGTERM unmounts it. Once mounted it writes
// "mounted" to its standard output, and "held PID" for each request it holds,
// PID being the process that asked.
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <fuse_lowlevel.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string entryName;
std::atomic<bool> letGo{false};
// The --answering mode: whether the entry is a folder that answers, and
// whether it has stopped answering.
bool answeringFolder = false;
std::atomic<bool> stoppedAnswering{false};

// The files of the answering folder, by name, and what they hold.
struct FolderFile {
    const char* name;
    const char* content;
};
constexpr FolderFile folderFiles[] = {{"notes.txt", "the notes of a shared folder\n"},
                                      {"numbers.csv", "1,2,3\n4,5,6\n"}};

// The file of the answering folder at `path` ("/ENTRY/NAME"), or null.
const FolderFile* folderFile(const char* path) {
    const std::string prefix = '/' + entryName + '/';
    if (!answeringFolder || std::strncmp(path, prefix.c_str(), prefix.size()) != 0) return nullptr;
    for (const FolderFile& file : folderFiles) {
        if (std::strcmp(path + prefix.size(), file.name) == 0) return &file;
    }
    return nullptr;
}

// Whether `path` is the entry or below it.
bool underEntry(const char* path) {
    const std::string entry = '/' + entryName;
    return std::strncmp(path, entry.c_str(), entry.size()) == 0 &&
           (path[entry.size()] == '\0' || path[entry.size()] == '/');
}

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
    if (!underEntry(path)) return -ENOENT;
    if (!answeringFolder || stoppedAnswering.load()) {
        return entryName == path + 1 || answeringFolder ? hold() : -ENOENT;
    }
    attributes->st_uid = ::getuid();
    attributes->st_gid = ::getgid();
    if (entryName == path + 1) {
        attributes->st_mode = S_IFDIR | 0755;
        attributes->st_nlink = 2;
        return 0;
    }
    const FolderFile* file = folderFile(path);
    if (!file) return -ENOENT;
    attributes->st_mode = S_IFREG | 0644;
    attributes->st_nlink = 1;
    attributes->st_size = off_t(std::strlen(file->content));
    return 0;
}

int openFile(const char* path, fuse_file_info* info) {
    if (answeringFolder && underEntry(path) && stoppedAnswering.load()) return hold();
    if (!folderFile(path)) return -ENOENT;
    return (info->flags & O_ACCMODE) == O_RDONLY ? 0 : -EACCES;
}

int readFile(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*) {
    if (answeringFolder && stoppedAnswering.load()) return hold();
    const FolderFile* file = folderFile(path);
    if (!file) return -ENOENT;
    const size_t length = std::strlen(file->content);
    if (offset < 0 || size_t(offset) >= length) return 0;
    const size_t count = std::min(size, length - size_t(offset));
    std::memcpy(buffer, file->content + offset, count);
    return int(count);
}

int readFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    const bool root = std::strcmp(path, "/") == 0;
    const bool folder = answeringFolder && entryName == path + 1;
    if (!root && !folder) return -ENOENT;
    if (folder && stoppedAnswering.load()) return hold();
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags(0));
    if (root) {
        fill(buffer, entryName.c_str(), nullptr, 0, fuse_fill_dir_flags(0));
    } else {
        for (const FolderFile& file : folderFiles) fill(buffer, file.name, nullptr, 0, fuse_fill_dir_flags(0));
    }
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
    answeringFolder = argc == 4 && std::strcmp(argv[3], "--answering") == 0;
    if (argc != 3 && !answeringFolder) {
        std::fprintf(stderr, "usage: %s MOUNTPOINT ENTRY-NAME [--answering]\n", argv[0]);
        return 2;
    }
    entryName = argv[2];
    struct sigaction action {};
    action.sa_handler = [](int) { letGo.store(true); };
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, nullptr);
    action.sa_handler = [](int) { stoppedAnswering.store(true); };
    ::sigaction(SIGUSR2, &action, nullptr);

    fuse_operations operations{};
    operations.getattr = getAttributes;
    operations.readdir = readFolder;
    operations.open = openFile;
    operations.read = readFile;
    operations.init = started;
    char program[] = "pelu_held_mount";
    char foreground[] = "-f";
    char options[] = "-o";
    char optionList[] = "default_permissions,fsname=pelu-held,max_threads=16";
    char* arguments[] = {program, foreground, options, optionList, argv[1], nullptr};
    return fuse_main(5, arguments, &operations, nullptr);
}
