// Enumerating the game folders. Everything here differs between operating systems.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

// What an entry of a folder is, after following links.
enum class EntryKind { file, folder, other };

// Kind of the entry `name` of the open folder `dir_fd`, from readdir's type when it is known,
// else from lstat (and stat for a link). A link counts as what it points to; a dangling link,
// a device, a pipe or a socket is `other`.
EntryKind entry_kind(int dir_fd, const char* name, unsigned char d_type);

// Called for each file found: the folder as it was walked (no trailing separator unless it
// is the root), the file name and its length.
using FileVisitor = std::function<void(const std::string& folder, const char* name, size_t length)>;

// Reports every file of `folder` and, when `recursive`, of every folder below it. Links to
// folders are followed; a folder already entered in this walk (same device and inode) is never
// entered again, so a link loop ends. A folder that cannot be opened contributes nothing and
// the walk goes on with the others. The order of the reports is unspecified.
// With `cancel`, the walk stops soon after it turns true: before the next folder and the next
// entry.
void walk_folder(const char* folder, bool recursive, const FileVisitor& on_file,
                 const std::atomic<bool>* cancel = nullptr);

// The same walk by `workers` threads at once (this one among them), for the folders of a tree
// are read as fast as the disk allows only when several are read together. The visitor is
// called from all of them, with the number of the one calling (0 to workers - 1), and must keep
// what each finds apart; the walk returns once all have ended.
using WorkerFileVisitor =
    std::function<void(int worker, const std::string& folder, const char* name, size_t length)>;
void walk_folder_shared(const char* folder, bool recursive, int workers,
                        const WorkerFileVisitor& on_file,
                        const std::atomic<bool>* cancel = nullptr);

// The path of `name` in `folder`, with exactly one separator between them.
std::string folder_child(const std::string& folder, const char* name);
