// Reading small files the user may have put anywhere, without ever blocking on them.
#pragma once

#include <glib.h>
#include <sys/stat.h>

// What a path names once links are followed.
enum class PathKind { missing, file, folder, other };

// The kind of `path` (stat, following links): a dangling link is `missing`, a FIFO, device or
// socket `other`. Never opens the path.
PathKind path_kind(const char* path);

// Opens a regular file for reading without blocking in the open (a FIFO would wait for a
// writer there); -1 for anything else, or a link when `follow_links` is false. *st describes it.
int open_regular_file(const char* path, bool follow_links, struct stat* st);

// Reads from an open file into `buffer` until `want` bytes are there, the file ends or a read
// fails (an interrupted read is tried again); returns how many bytes were read.
gsize read_into(int fd, char* buffer, gsize want);

// The first `limit` bytes of the regular file `path`, NUL-terminated, with their count in
// *length. nullptr for anything that is not a readable regular file: a folder, a FIFO (opened
// without blocking and left unread), a device. *truncated tells that the file holds more.
gchar* read_file_head(const char* path, gsize limit, gsize* length, bool* truncated);

// The first line of the regular file `path` with its line feed, reading at most `limit` bytes:
// a link is not followed, and a FIFO, device or folder is not read. nullptr when nothing could
// be read.
gchar* read_first_line(const char* path, gsize limit);

// A whole regular file (links followed) of at most `limit` bytes, NUL-terminated; nullptr when
// it is longer, not such a file or cannot be read. *length, when given, is its length.
gchar* read_regular_file(const char* path, gsize limit, gsize* length);

// The size of the regular file `path` (links followed), or -1 when it is none.
goffset regular_file_size(const char* path);
