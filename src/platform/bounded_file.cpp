/*
 * Classifies paths and reads files in bounded amounts, taking nothing but regular files. The head,
 * first-line and whole-file readers share read_head, which opens and checks the descriptor through
 * open_regular_file, fills a buffer through read_into and tells whether bytes were left over. Each
 * reader then applies its own rule about links and leftover bytes. Returned text belongs to the
 * caller, who frees it with g_free.
 */
#include "platform/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

int open_regular_file(const char* path, bool follow_links, struct stat* st) {
    int fd =
        open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow_links ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return -1;
    // The check is made on the open descriptor, not on the path, so what was checked is what gets
    // read even if the path is replaced meanwhile.
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

gsize read_into(int fd, char* buffer, gsize want) {
    gsize got = 0;
    while (got < want) {
        ssize_t n = read(fd, buffer + got, want - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += gsize(n);
    }
    return got;
}

namespace {

gchar* read_head(const char* path, bool follow_links, gsize limit, gsize* length, bool* truncated) {
    *length = 0;
    *truncated = false;
    struct stat st;
    int fd = open_regular_file(path, follow_links, &st);
    if (fd < 0)
        return nullptr;
    // With a limit of 100, a file of 250 bytes gives want 100 and is truncated because 250 > 100.
    // A file of exactly 100 bytes is truncated only if the probe finds another byte. The extra
    // byte allocated below holds the NUL.
    gsize want = gsize(st.st_size) < limit ? gsize(st.st_size) : limit;
    gchar* text = static_cast<gchar*>(g_malloc(want + 1));
    gsize got = read_into(fd, text, want);
    // A file that grew since fstat still counts as longer than what was read.
    char probe;
    *truncated = gsize(st.st_size) > got || (got == limit && read(fd, &probe, 1) == 1);
    close(fd);
    text[got] = '\0';
    *length = got;
    return text;
}

} // namespace

gchar* read_file_head(const char* path, gsize limit, gsize* length, bool* truncated) {
    return read_head(path, true, limit, length, truncated);
}

gchar* read_first_line(const char* path, gsize limit) {
    gsize length = 0;
    bool truncated = false;
    gchar* text = read_head(path, false, limit, &length, &truncated);
    // When the line feed is the last byte read, newline[1] is the terminator already there, so the
    // write stays inside the buffer.
    if (text != nullptr)
        if (char* newline = static_cast<char*>(memchr(text, '\n', length)))
            newline[1] = '\0';
    return text;
}

gchar* read_regular_file(const char* path, gsize limit, gsize* length) {
    gsize got = 0;
    bool truncated = false;
    g_autofree gchar* text = read_head(path, true, limit, &got, &truncated);
    // A read that stopped short of the size from fstat also sets this flag, so the caller gets
    // nullptr, not part of a file.
    if (truncated)
        return nullptr;
    if (text != nullptr && length != nullptr)
        *length = got;
    return static_cast<gchar*>(g_steal_pointer(&text));
}

goffset regular_file_size(const char* path) {
    struct stat st;
    if (path == nullptr || stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return goffset(st.st_size);
}
