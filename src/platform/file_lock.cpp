#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <glib.h>

FileLock::FileLock(const char* path, int timeout_ms) {
    g_autofree gchar* folder = g_path_get_dirname(path);
    g_mkdir_with_parents(folder, 0700);
    fd_ = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        return;
    // Polled rather than blocking, so that a front-end that hangs while holding it can never
    // stop another one for good.
    const gint64 deadline = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
    for (;;) {
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || g_get_monotonic_time() >= deadline)
            return;
        g_usleep(10000);
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0)
        close(fd_); // releases the lock with it
}
