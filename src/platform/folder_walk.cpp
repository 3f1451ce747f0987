#include "platform/folder_walk.h"
#include "platform/folder_walk_seam.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

struct FolderId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FolderId& other) const { return dev == other.dev && ino == other.ino; }
};

struct FolderIdHash {
    size_t operator()(const FolderId& id) const {
        return std::hash<unsigned long long>()(static_cast<unsigned long long>(id.ino) * 31u +
                                               static_cast<unsigned long long>(id.dev));
    }
};

EntryKind kind_of_mode(mode_t mode) {
    if (S_ISREG(mode))
        return EntryKind::file;
    if (S_ISDIR(mode))
        return EntryKind::folder;
    return EntryKind::other;
}

EntryKind kind_of_target(int dir_fd, const char* name) {
    struct stat st;
    if (fstatat(dir_fd, name, &st, 0) != 0)
        return EntryKind::other; // dangling, or a loop of links
    return kind_of_mode(st.st_mode);
}

bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

} // namespace

void (*folder_entered_hook)(const std::string& folder) = nullptr;

EntryKind entry_kind(int dir_fd, const char* name, unsigned char d_type) {
    switch (d_type) {
    case DT_REG:
        return EntryKind::file;
    case DT_DIR:
        return EntryKind::folder;
    case DT_LNK:
        return kind_of_target(dir_fd, name);
    case DT_UNKNOWN: {
        struct stat st;
        if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryKind::other;
        if (S_ISLNK(st.st_mode))
            return kind_of_target(dir_fd, name);
        return kind_of_mode(st.st_mode);
    }
    default:
        return EntryKind::other;
    }
}

std::string folder_child(const std::string& folder, const char* name) {
    std::string path;
    path.reserve(folder.size() + 1 + strlen(name));
    path = folder;
    if (path.empty() || path.back() != G_DIR_SEPARATOR)
        path += G_DIR_SEPARATOR_S;
    path += name;
    return path;
}

namespace {

// What the workers of one walk share, under `lock`.
struct SharedWalk {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> pending; // folders found and not yet entered
    std::unordered_set<FolderId, FolderIdHash> entered;
    int busy = 0; // workers inside a folder, which may find more
};

// Reads one folder: its files go to the visitor, its folders (when recursive) to `found`.
void read_folder(SharedWalk& walk, const std::string& path, bool recursive, int worker,
                 const WorkerFileVisitor& on_file, const std::atomic<bool>* cancel,
                 std::vector<std::string>* found) {
    if (folder_entered_hook != nullptr)
        folder_entered_hook(path);
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    bool first = false;
    if (fstat(fd, &st) == 0) {
        std::lock_guard<std::mutex> hold(walk.lock);
        first = walk.entered.insert({st.st_dev, st.st_ino}).second;
    }
    DIR* dir = first ? fdopendir(fd) : nullptr;
    if (dir == nullptr) {
        close(fd);
        return;
    }
    while (const struct dirent* entry = readdir(dir)) {
        if (cancelled(cancel))
            break;
        const char* name = entry->d_name;
        if (is_dot_entry(name))
            continue;
        // Folders are only ever walked into, so their kind matters in recursive mode alone.
        if (!recursive && entry->d_type == DT_DIR)
            continue;
        switch (entry_kind(fd, name, entry->d_type)) {
        case EntryKind::file:
            on_file(worker, path, name, strlen(name));
            break;
        case EntryKind::folder:
            if (recursive)
                found->push_back(folder_child(path, name));
            break;
        case EntryKind::other:
            break;
        }
    }
    closedir(dir);
}

// Takes folders from the shared stack until none is left and no worker can find more.
void work(SharedWalk& walk, bool recursive, int worker, const WorkerFileVisitor& on_file,
          const std::atomic<bool>* cancel) {
    std::vector<std::string> found;
    std::unique_lock<std::mutex> hold(walk.lock);
    for (;;) {
        walk.changed.wait(hold, [&] { return !walk.pending.empty() || walk.busy == 0; });
        if (walk.pending.empty() || cancelled(cancel))
            break;
        std::string path = std::move(walk.pending.back());
        walk.pending.pop_back();
        ++walk.busy;
        hold.unlock();
        read_folder(walk, path, recursive, worker, on_file, cancel, &found);
        hold.lock();
        --walk.busy;
        for (std::string& folder : found)
            walk.pending.push_back(std::move(folder));
        found.clear();
        walk.changed.notify_all();
    }
    // A cancelled walk leaves its folders: the others stop waiting for them.
    walk.pending.clear();
    walk.changed.notify_all();
}

} // namespace

void walk_folder_shared(const char* folder, bool recursive, int workers,
                        const WorkerFileVisitor& on_file, const std::atomic<bool>* cancel) {
    // A stack rather than recursion: a deep tree cannot exhaust the call stack, and a worker
    // has only one folder open at a time.
    SharedWalk walk;
    walk.pending.push_back(folder);
    std::vector<std::thread> helpers;
    for (int worker = 1; worker < workers; ++worker)
        helpers.emplace_back(work, std::ref(walk), recursive, worker, std::cref(on_file), cancel);
    work(walk, recursive, 0, on_file, cancel);
    for (std::thread& helper : helpers)
        helper.join();
}

void walk_folder(const char* folder, bool recursive, const FileVisitor& on_file,
                 const std::atomic<bool>* cancel) {
    walk_folder_shared(
        folder, recursive, 1,
        [&on_file](int, const std::string& where, const char* name, size_t length) {
            on_file(where, name, length);
        },
        cancel);
}
