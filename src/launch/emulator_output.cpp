#include "launch/emulator_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/bounded_file.h"

gchar* emulator_error_line(const char* text) {
    if (text == nullptr)
        return nullptr;
    const char* last = strrchr(text, '\n');
    if (last == nullptr || last == text)
        return nullptr;
    // The piece before the last line feed starts after the line feed before it, if any.
    const char* end = last;
    const char* start = end;
    while (start > text && start[-1] != '\n')
        --start;
    if (start == text)
        return nullptr; // only two pieces
    if (end > start && end[-1] == '\r')
        --end;
    return g_strndup(start, gsize(end - start));
}

gchar* read_emulator_output(const char* path, gsize limit, bool* truncated) {
    *truncated = false;
    // A FIFO planted as the output file must not hang the window.
    struct stat st;
    int fd = open_regular_file(path, true, &st);
    FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    gchar* text = nullptr;
    gsize size = gsize(st.st_size);
    // Of a long file, read one byte more than the tail: it tells whether the tail starts a line.
    gsize start = size > limit ? size - limit - 1 : 0;
    if (start == 0 || fseeko(file, off_t(start), SEEK_SET) == 0) {
        text = static_cast<gchar*>(g_malloc(size - start + 1));
        gsize got = fread(text, 1, size - start, file);
        text[got] = '\0';
        if (size > limit) {
            *truncated = true;
            char* newline = static_cast<char*>(memchr(text, '\n', got));
            gsize keep = newline != nullptr ? gsize(newline + 1 - text) : got;
            memmove(text, text + keep, got - keep + 1);
        }
    }
    fclose(file);
    return text;
}
