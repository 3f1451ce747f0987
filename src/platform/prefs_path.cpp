#include "platform/prefs_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

bool fail_with_errno(GError** error, const char* what, const char* path, int saved) {
    g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(saved), "%s %s: %s", what, path,
                g_strerror(saved));
    return false;
}

bool write_all(int fd, const char* data, gsize length) {
    while (length > 0) {
        ssize_t done = write(fd, data, length);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += done;
        length -= static_cast<gsize>(done);
    }
    return true;
}

// The rename is only durable once the folder's entry is on the disk too; failing here no
// longer endangers either file, so it is not an error.
void sync_folder(const char* folder) {
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Under a file-size limit a write past it sends SIGXFSZ, whose default ends the process with
// the temporary file left behind; ignored, the write fails with EFBIG and is cleaned up.
class IgnoreFileSizeSignal {
  public:
    IgnoreFileSizeSignal() {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        restore_ = sigaction(SIGXFSZ, &ignore, &previous_) == 0;
    }
    ~IgnoreFileSizeSignal() {
        if (restore_)
            sigaction(SIGXFSZ, &previous_, nullptr);
    }
    IgnoreFileSizeSignal(const IgnoreFileSizeSignal&) = delete;
    IgnoreFileSizeSignal& operator=(const IgnoreFileSizeSignal&) = delete;

  private:
    struct sigaction previous_ = {};
    bool restore_ = false;
};

} // namespace

gchar* prefs_file_path() {
    return g_build_filename(g_get_user_config_dir(), "rovena", "rovena.ini", nullptr);
}

gchar* history_file_path() {
    return g_build_filename(g_get_user_data_dir(), "rovena", "history.ini", nullptr);
}

bool write_file_atomically(const char* path, const char* data, gsize length, int mode,
                           GError** error) {
    g_autofree gchar* folder = g_path_get_dirname(path);
    if (g_mkdir_with_parents(folder, 0700) != 0)
        return fail_with_errno(error, "cannot create folder", folder, errno);

    IgnoreFileSizeSignal ignore_size_signal;
    g_autofree gchar* temp = g_strconcat(path, ".XXXXXX", nullptr);
    int fd = g_mkstemp_full(temp, O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0)
        return fail_with_errno(error, "cannot create", temp, errno);
    // mkstemp's mode is filtered by the umask; the file holds secrets, so set it exactly.
    bool ok =
        fchmod(fd, static_cast<mode_t>(mode)) == 0 && write_all(fd, data, length) && fsync(fd) == 0;
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && rename(temp, path) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        unlink(temp);
        return fail_with_errno(error, "cannot write", path, saved);
    }
    sync_folder(folder);
    return true;
}

bool is_temporary_name(const char* name, const char* base) {
    size_t base_length = strlen(base);
    if (strncmp(name, base, base_length) != 0 || name[base_length] != '.')
        return false;
    // g_mkstemp replaces the six X with letters and digits.
    const char* suffix = name + base_length + 1;
    if (strlen(suffix) != 6)
        return false;
    for (const char* c = suffix; *c != '\0'; ++c)
        if (!g_ascii_isalnum(*c))
            return false;
    return true;
}

int remove_stale_temporaries(const char* path) {
    g_autofree gchar* folder = g_path_get_dirname(path);
    g_autofree gchar* base = g_path_get_basename(path);
    GDir* dir = g_dir_open(folder, 0, nullptr);
    if (dir == nullptr)
        return 0;
    int removed = 0;
    while (const char* name = g_dir_read_name(dir)) {
        if (!is_temporary_name(name, base))
            continue;
        g_autofree gchar* child = g_build_filename(folder, name, nullptr);
        struct stat st;
        if (lstat(child, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
            unlink(child) == 0)
            ++removed;
    }
    g_dir_close(dir);
    return removed;
}
