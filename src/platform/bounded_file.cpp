#include "platform/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

PathKind path_kind(const char* path) {
    struct stat st;
    if (path == nullptr || stat(path, &st) != 0)
        return PathKind::missing;
    if (S_ISREG(st.st_mode))
        return PathKind::file;
    if (S_ISDIR(st.st_mode))
        return PathKind::folder;
    return PathKind::other;
}

gchar* read_file_head(const char* path, gsize limit, gsize* length, bool* truncated) {
    *length = 0;
    *truncated = false;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    gsize want = gsize(st.st_size) < limit ? gsize(st.st_size) : limit;
    gchar* text = static_cast<gchar*>(g_malloc(want + 1));
    gsize got = 0;
    while (got < want) {
        ssize_t n = read(fd, text + got, want - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += gsize(n);
    }
    // A file that grew since fstat still counts as longer than what was read.
    char probe;
    *truncated = gsize(st.st_size) > got || (got == limit && read(fd, &probe, 1) == 1);
    close(fd);
    text[got] = '\0';
    *length = got;
    return text;
}
